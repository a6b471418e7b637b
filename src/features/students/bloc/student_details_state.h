#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "features/students/domain/student_course.h"
#include "shared/models/models.h"

// What the details screen shows of one student. A failed step keeps what the steps before it stored.
struct StudentDetailsState
{
    bool isLoading = true;
    std::optional<QString> error;
    std::optional<Student> student;
    StudentCourses courses;
    // Newest first.
    QList<AttendanceRecord> attendanceRecords;
    QList<Payment> payments;
    // Present and late marks over all marks, in percent.
    double attendanceRate = 0.0;
    // A change of the student's subjects is being saved.
    bool isSavingSubjects = false;

    // The ids of the enrolled courses in their order, once each.
    QStringList courseIds() const;

    bool operator==(const StudentDetailsState &other) const = default;
};
