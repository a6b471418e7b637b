#pragma once

#include <QWidget>

class AppButton;
class QLabel;
class QToolButton;
class TintedPill;

// The roster's head: its title, the three figures of the loaded students (all, active, overdue)
// and its buttons: refresh, export, add, and print, which is not offered yet.
class StudentsHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentsHeader)
public:
    explicit StudentsHeader(QWidget *parent = nullptr);

    void setFigures(int total, int active, int overdue);
    // Shows the add button only to a user who may add students.
    void setAddOffered(bool offered);
    // Texts and colours after a change of language or theme.
    void render();

signals:
    void refreshClicked();
    void exportClicked();
    void addClicked();

private:
    QLabel *m_title;
    TintedPill *m_total;
    TintedPill *m_active;
    TintedPill *m_overdue;
    QToolButton *m_refresh;
    AppButton *m_export;
    AppButton *m_add;
    AppButton *m_print;
    int m_totalCount = 0;
    int m_activeCount = 0;
    int m_overdueCount = 0;
};
