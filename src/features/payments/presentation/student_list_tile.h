#pragma once

#include <QAbstractButton>

#include "shared/models/models.h"

class QLabel;

// One student in the payment form's picker: initial, name with the search text marked, phone and
// grade. A click chooses the student.
class StudentListTile final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentListTile)
public:
    explicit StudentListTile(Student student, QWidget *parent = nullptr);

    const Student &student() const { return m_student; }
    // Marks `highlightText` in the name.
    void setHighlightText(const QString &highlightText);

    // The name as rich text: semi-bold, and the first match of `searchText` (any letter case) in
    // black on light yellow, in the name's own letters.
    static QString _buildHighlightedText(const QString &name, const QString &searchText);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Student m_student;
    QLabel *m_name;
};
