#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "shared/models/models.h"

// What the details screen shows of one student. A failed step keeps what the steps before it stored.
struct StudentDetailsState
{
    bool isLoading = true;
    std::optional<QString> error;
    std::optional<Student> student;
    // student_courses rows with their course under "courses" ("id", "name", "fee").
    QList<QJsonObject> courseRows;
    // Newest first.
    QList<AttendanceRecord> attendanceRecords;
    QList<Payment> payments;
    // Present and late marks over all marks, in percent.
    double attendanceRate = 0.0;

    bool operator==(const StudentDetailsState &other) const = default;
};
