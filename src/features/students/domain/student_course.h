#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One course a student is enrolled in, as the details page and the profile document show it.
struct StudentCourse
{
    // False for an enrolment whose course could not be read with it (a course since removed): it
    // counts among the student's courses but has nothing to show.
    bool hasCourse = false;
    QString courseId;
    // None when the course has no name.
    std::optional<QString> courseName;
    double fee = 0;
    bool isActive = false;
    QStringList teacherNames;

    bool operator==(const StudentCourse &other) const = default;
};

using StudentCourses = QList<StudentCourse>;
