#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "features/attendance/domain/attendance_mark.h"
#include "features/attendance/domain/live_session.h"
#include "shared/models/attendance_stats.h"
#include "shared/models/models.h"

// The attendance area's gateway to the backend: the `attendance` table, the live QR session
// procedures, scheduled smart sessions and the centre's QR key. Every centre query is scoped by
// CenterScope; failures keep their kind (isTransientFailure). Holds no state: the attendance
// repository and the sync engine each make their own.
class AttendanceRemoteSource final
{
public:
    // "YYYY-MM-DD" of a date-time in its own zone: what the backend compares `date` with.
    static QString dayText(const QDateTime &value);

    // Upserts one row per record on the student, session and day (the session goes in `session_id`
    // and `schedule_id`), marked now: a mark saved again, or by another desk, replaces the row. A
    // record without a session, which that key never reaches (its `schedule_id` is empty), is
    // written by id: onto the backend's row of the same student and day when there is one. Gives
    // the records the backend keeps under another id: record id -> the backend's id. Fails with
    // "Center ID غير موجود" without a centre (nothing is sent).
    QCoro::Task<QHash<QString, QString>> addBulkAttendance(QList<AttendanceRecord> records);
    // Writes the whole row of the record's id; true when the centre had such a row.
    QCoro::Task<bool> updateAttendance(AttendanceRecord record);
    // Writes the marks in one request as addBulkAttendance does, each with the moment it was marked.
    QCoro::Task<> upsertMarks(QList<AttendanceMark> marks);
    // Writes the marks in one request onto the rows of their ids (setting `schedule_id` too), each
    // with the moment it was marked: for rows the key cannot reach, as their `schedule_id` is empty.
    QCoro::Task<> upsertMarksById(QList<AttendanceMark> marks);
    // A mark the backend holds; `onKey` is false for a row whose `schedule_id` is empty (written
    // by a backend that never filled it), which an upsert on the key never matches.
    struct SavedMark
    {
        AttendanceMark mark;
        bool onKey = true;
    };
    // The centre's marks of `studentIds` in the session (none: without a session) on the day of
    // `date`, with their times.
    QCoro::Task<QList<SavedMark>> savedMarks(
        std::optional<QString> sessionId, QDateTime date, QStringList studentIds);
    // The ids under which the backend keeps marks without a session of the same students and days
    // as `records`, where they differ from the records': record id -> the backend's id.
    QCoro::Task<QHash<QString, QString>> backendIdsOfDayMarks(QList<AttendanceRecord> records);
    // Removes the centre's row with the id; an unknown id changes nothing.
    QCoro::Task<> deleteAttendance(QString recordId);

    // The centre's newest 500 records, for synchronisation.
    QCoro::Task<QList<AttendanceRecord>> getAttendance();
    QCoro::Task<QList<AttendanceMark>> getMarks();
    QCoro::Task<QList<AttendanceRecord>> getAttendanceByDate(QDateTime date);
    QCoro::Task<QList<AttendanceMark>> getMarksByDate(QDateTime date);
    // Both end days included.
    QCoro::Task<QList<AttendanceRecord>> getAttendanceRange(QDateTime start, QDateTime end);
    // The figures of the centre's rows (of one day when given); none available without a centre
    // or when the read fails.
    QCoro::Task<AttendanceStats> getAttendanceStats(std::optional<QDateTime> date = std::nullopt);
    // Newest first; [] without a centre.
    QCoro::Task<QList<AttendanceRecord>> getAttendanceByStudent(QString studentId);

    // The live session as the backend started it.
    QCoro::Task<LiveSession> startAttendanceSession(QString groupId);
    QCoro::Task<LiveSessionStatus> getAttendanceSessionStatus(QString sessionId);
    QCoro::Task<> endAttendanceSession(QString sessionId);
    QCoro::Task<QString> generateSessionQr(QString sessionId);
    QCoro::Task<QString> generateUniversalQr();
    // None when the centre has no key, no settings row, or the read is refused.
    QCoro::Task<std::optional<QString>> fetchUniversalQrKey();
    // The inserted `attendance_sessions` row.
    QCoro::Task<LiveSession> createSmartSession(
        QString groupId, QDateTime opensAt, QDateTime onTimeUntil, QDateTime closesAt);
};
