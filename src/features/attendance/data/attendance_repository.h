#pragma once

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/attendance_table.h"
#include "core/sync/record_changes.h"
#include "features/attendance/data/attendance_local_source.h"
#include "features/attendance/data/attendance_remote_source.h"
#include "features/attendance/domain/attendance_mark.h"
#include "shared/models/models.h"

class AppDatabase;
class NetworkMonitor;

// The one gateway through which screens and state holders read and write attendance. A record
// lands in its day's list and the local table first (unsynced), then goes to the backend when
// online; offline, or after a failure on the way, its change is queued for the sync engine with
// the record's day-list map. A correction or deletion the backend refuses is undone locally and
// reaches the caller; refused marks stay here, queued, and the caller gets MarksKeptLocallyException.
// A student has one mark per session (or group) and day on this machine, and one mark of the day
// without a session: saving it again changes that row.
// The live QR operations have offline stand-ins so the QR screens work without the cloud. The
// local database and the sync engine come from the service locator at each use; steps that need an
// absent one are skipped.
class AttendanceRepository final
{
public:
    explicit AttendanceRepository(NetworkMonitor &network,
        std::shared_ptr<AttendanceRemoteSource> remote = std::make_shared<AttendanceRemoteSource>());

    // Records without an id take that of this machine's mark of the same student, session and day,
    // else a new one. Each record is merged by id into its own day's list.
    QCoro::Task<> addBulkAttendance(QList<AttendanceRecord> records);
    QCoro::Task<> updateAttendance(AttendanceRecord record);
    QCoro::Task<> deleteAttendance(QString recordId);

    // Online the backend's records of the day (30 seconds at most) with this machine's unsynced
    // records of that day, the later of two marks of one student and session standing, stored as
    // the day list; offline, or when that fails, this machine's rows of the day and the day list.
    QCoro::Task<QList<AttendanceRecord>> getAttendanceByDate(QDateTime date);
    // Online only; [] offline or when the backend fails.
    QCoro::Task<QList<AttendanceRecord>> getAttendanceRange(QDateTime start, QDateTime end);
    // The backend's figures online; none available offline or when the backend fails.
    QCoro::Task<AttendanceStats> getAttendanceStats(std::optional<QDateTime> date = std::nullopt);
    // The student's marks, newest first: the backend's online; offline, or when the backend cannot
    // be reached, this machine's rows.
    QCoro::Task<QList<AttendanceRecord>> getAttendanceByStudent(QString studentId);
    // The local rows of the current centre for one student and slot on a calendar day (this
    // machine's marks, synced or not). An empty `sessionId` matches rows without a slot.
    QList<AttendanceData> localRecordsOn(const QString &studentId, const QString &sessionId, QDate day) const;

    // Offline, or when the backend cannot start one, a stand-in with a new id, the group and no
    // session id.
    QCoro::Task<LiveSession> startAttendanceSession(QString groupId);
    // Offline a stand-in marked offline with every figure 0; a backend failure reaches the caller.
    QCoro::Task<LiveSessionStatus> getAttendanceSessionStatus(QString sessionId);
    // Needs the backend: offline it fails with PaymentRepository::onlineOnlyMessage, and a
    // backend failure reaches the caller, so a screen never reports an open session as ended.
    QCoro::Task<> endAttendanceSession(QString sessionId);
    // Offline, or when the backend cannot make one, a stand-in with a new id and the group.
    QCoro::Task<LiveSession> createSmartSession(
        QDateTime closesAt, QString groupId, QDateTime onTimeUntil, QDateTime opensAt);
    // Online the backend's text; offline or when it fails "SESSION:<id>:<ms since 1970>".
    QCoro::Task<QString> getSessionQr(QString sessionId);
    // Online the backend's text (caching the centre's key); offline the text of the cached key
    // for the current 15-second window. Without a cached key it fails with
    // "No internet and no cached key for Offline QR".
    QCoro::Task<QString> getUniversalQr();

    // "UNIVERSAL:DEFAULT:<w>:<md5 of key + w>" with w the 15-second window of `epochMs`.
    static QString offlineUniversalQr(const QString &key, qint64 epochMs);

private:
    // What a write replaced locally, so that a refused write can put it back.
    struct LocalCopy
    {
        QList<QPair<QDateTime, QList<AttendanceRecord>>> dayLists;
        QList<QPair<QString, std::optional<AttendanceData>>> rows;
    };

    static std::shared_ptr<AppDatabase> _localDatabase();
    // What the day lists and the rows hold now for the records, as the step that puts it back.
    RecordChanges::UndoLocal _undoFor(const QList<AttendanceRecord> &records, const QStringList &ids);
    void _restoreLocalCopy(const LocalCopy &copy);
    // Runs a write's local step `change` (its day lists and rows) in one transaction and gives how
    // to undo it.
    RecordChanges::UndoLocal _changeLocally(
        const QList<AttendanceRecord> &records, const QStringList &ids, const std::function<void()> &change);
    // Puts each record, as its map (toMap, same order), into its own day's list by id.
    void _mergeIntoDayLists(const QList<AttendanceRecord> &records, const QList<QJsonObject> &maps);
    void _removeFromDayLists(const QString &id);
    // Replaces the lists together; a refusal is printed, not passed on.
    void _saveDayLists(const QList<QPair<QDateTime, QList<QJsonObject>>> &lists);
    void _saveLocalRows(const QList<AttendanceRecord> &records, bool synced);
    // Marks the sent records' rows synced, the ones the backend keeps under another id
    // (`keptAs`: record id -> the backend's id) renamed to it, in their rows and day lists.
    void _storeSent(QList<AttendanceRecord> records, const QHash<QString, QString> &keptAs);
    void _deleteLocalRow(const QString &id);
    std::optional<AttendanceData> _localRow(const QString &id) const;
    // The local marks of the day (only the unsynced ones when asked), each with its row's time and
    // the names the day list gives it, else the student's local name.
    QList<AttendanceMark> _localMarksOn(
        const QDateTime &date, const QList<AttendanceRecord> &dayList, bool unsyncedOnly) const;
    // The current centre's local marks of one student, newest first, named by the student's row.
    QList<AttendanceRecord> _localMarksOf(const QString &studentId) const;
    // What this machine holds for the day: its rows, and the day list's entries no row stands for.
    QList<AttendanceRecord> _onThisMachine(
        const QDateTime &date, const QList<AttendanceRecord> &dayList) const;
    // The current centre's rows on the calendar days of `dates`.
    QList<AttendanceData> _localRowsOn(const QList<QDateTime> &dates) const;
    // The id of the local row of each record's student, session and day, where there is one.
    QHash<QString, QString> _localIdsByMark(const QList<AttendanceRecord> &records) const;
    static LiveSession _standInSession(const QString &groupId);

    NetworkMonitor &m_network;
    std::shared_ptr<AttendanceRemoteSource> m_remote;
    AttendanceLocalSource m_local;
};
