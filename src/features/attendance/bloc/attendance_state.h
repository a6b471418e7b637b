#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

#include "features/attendance/data/student_billing_source.h"
#include "shared/models/attendance_stats.h"
#include "shared/models/models.h"
#include "shared/models/schedule_models.h"

// Where the marking flow stands.
enum class AttendanceStep {
    selectingContext,
    selectingSession,
    marking,
    submitting,
    success,
};

// Where the log's load stands.
enum class AttendanceLoadingStatus {
    initial,
    loading,
    success,
    failure,
};

// What the take-attendance and log screens show. Immutable; equal when every field is equal.
struct AttendanceState
{
    AttendanceStep step = AttendanceStep::selectingContext;
    // The group that limits the sessions offered.
    std::optional<QString> selectedGroupId;
    std::optional<ScheduleSession> selectedSession;
    QList<ScheduleSession> availableSessions;
    // The students eligible for the selected session, in roster order.
    QList<Student> students;
    // The marks set so far; a student without an entry is waiting (saved as absent).
    QMap<QString, AttendanceStatus> attendanceMap;
    AttendanceLoadingStatus status = AttendanceLoadingStatus::initial;
    QDateTime selectedDate;
    // The log: the saved records of `selectedDate` and their statistics (none available offline).
    QList<AttendanceRecord> records;
    AttendanceStats stats;
    std::optional<QString> errorMessage;
    // The listed students' billing in the selected session's group, by student id, read once when
    // the list comes (none for a session without a group). A student whose read runs is in
    // billingLoading and not yet in billing; a read that fails leaves the clear status.
    QHash<QString, StudentBillingStatus> billing;
    QSet<QString> billingLoading;
    // How many blocked debtors the last bulk present mark left waiting; bulkPresentMarks counts
    // those marks, so that each one's outcome is told.
    int blockedLeftWaiting = 0;
    quint64 bulkPresentMarks = 0;

    // Dated now.
    static AttendanceState initial();

    // Replacements; a field left empty keeps its value.
    struct Changes
    {
        std::optional<AttendanceStep> step {};
        std::optional<QString> selectedGroupId {};
        std::optional<ScheduleSession> selectedSession {};
        std::optional<QList<ScheduleSession>> availableSessions {};
        std::optional<QList<Student>> students {};
        std::optional<QMap<QString, AttendanceStatus>> attendanceMap {};
        std::optional<AttendanceLoadingStatus> status {};
        std::optional<QDateTime> selectedDate {};
        std::optional<QList<AttendanceRecord>> records {};
        std::optional<AttendanceStats> stats {};
        std::optional<QString> errorMessage {};
    };
    AttendanceState copyWith(Changes changes) const;

    // While the log holds records, its counts; otherwise the marks' counts.
    int presentCount() const;
    int absentCount() const;
    int lateCount() const;
    int excusedCount() const;
    // Present records as a share of all records, in percent; 0 without records.
    double attendanceRate() const;

    bool operator==(const AttendanceState &other) const = default;

private:
    int countOf(AttendanceStatus status) const;
};
