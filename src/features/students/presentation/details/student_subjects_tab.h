#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>

#include <optional>

#include "features/students/domain/student_course.h"

class AppButton;

// One enrolled course: name, teacher, schedule, fee and status.
class StudentSubjectRow final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentSubjectRow)
public:
    struct Content
    {
        QString courseName;
        QString teacherText;
        QString scheduleText;
        QString feeText;
        QString statusText;
    };

    StudentSubjectRow(const QString &objectName, const Content &content, QWidget *parent = nullptr);

    // What an enrolled course shows; none for one whose course could not be read.
    static std::optional<Content> contentOf(const StudentCourse &course);
};

// The subjects tab: the enrolled courses and the button that asks to change them (disabled while a
// change is being saved).
class StudentSubjectsTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentSubjectsTab)
public:
    StudentSubjectsTab(const StudentCourses &courses, bool isSaving, QWidget *parent = nullptr);

    bool isSaving() const { return m_isSaving; }

signals:
    void manageRequested();

private:
    bool m_isSaving = false;
    AppButton *m_manageButton;
};
