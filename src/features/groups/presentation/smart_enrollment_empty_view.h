#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// What the smart enrolment shows without candidates: why the list is empty and, while it holds
// only the subject's students, how to see the whole centre's.
class SmartEnrollmentEmptyView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmartEnrollmentEmptyView)
public:
    explicit SmartEnrollmentEmptyView(QWidget *parent = nullptr);

    void render(bool showingAllStudents, bool searching);

signals:
    void showAllRequested();

private:
    QLabel *m_icon;
    QLabel *m_message;
    QWidget *m_explanation;
    QPushButton *m_showAll;
    bool m_showingAll = false;
};
