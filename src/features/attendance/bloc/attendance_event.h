#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>

#include "shared/models/models.h"
#include "shared/models/schedule_models.h"

// Starts the marking flow for a date (and a group, when the screen was opened for one).
struct SetAttendanceContext
{
    QDateTime date;
    std::optional<QString> subjectId {};
    std::optional<QString> groupId {};
};

struct SelectSession
{
    ScheduleSession session;
};

struct UpdateStudentStatus
{
    QString studentId;
    AttendanceStatus status = AttendanceStatus::present;
};

// Every listed student gets the status, marks already set included; the students of `keep` stay
// as they are (debtors the billing check refuses).
struct MarkAllStudents
{
    AttendanceStatus status = AttendanceStatus::present;
    QSet<QString> keep {};
};

// Every listed student without a mark gets the status, but those of `keep`.
struct MarkRemainingStudents
{
    AttendanceStatus status = AttendanceStatus::present;
    QSet<QString> keep {};
};

// Present for every listed student (or only those waiting), but for the blocked debtors of the
// session's group, whose billing is read afresh in one request; a read that fails lets everyone
// be marked.
struct MarkPresentChecked
{
    bool waitingOnly = false;
};

struct ClearAllMarks
{
};

struct SubmitAttendance
{
};

struct ResetAttendance
{
};

struct LoadAttendance
{
};

struct ChangeSelectedDate
{
    QDateTime date;
};

struct LoadAttendanceByDate
{
    QDateTime date;
};

struct DeleteAttendanceRecord
{
    QString recordId;
};

struct UpdateSavedAttendanceRecord
{
    QString recordId;
    AttendanceStatus status = AttendanceStatus::present;
};

using AttendanceEvent = std::variant<SetAttendanceContext, SelectSession, UpdateStudentStatus,
    MarkAllStudents, MarkRemainingStudents, ClearAllMarks, SubmitAttendance, ResetAttendance, LoadAttendance,
    ChangeSelectedDate, LoadAttendanceByDate, DeleteAttendanceRecord, UpdateSavedAttendanceRecord,
    MarkPresentChecked>;
