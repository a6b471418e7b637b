#pragma once

#include <QAbstractButton>

#include <optional>

#include "shared/models/models.h"

class QFrame;
class QLabel;
class QToolButton;

// The desk's student field: a tap anywhere opens the picker. Empty it invites a search or a scan;
// with a student it is highlighted and shows the name, the grade and the phone, with a button that
// lets the student go.
class QuickStudentBox final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickStudentBox)
public:
    explicit QuickStudentBox(QWidget *parent = nullptr);

    void setStudent(const std::optional<Student> &student);

signals:
    void clearRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override;

private:
    void restyle();

    bool m_hasStudent = false;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_hint;
    QLabel *m_stage;
    QLabel *m_phone;
    QFrame *m_searchTag;
    QLabel *m_searchIcon;
    QLabel *m_searchText;
    QToolButton *m_clear;
};
