#include "features/attendance/data/attendance_sync.h"

#include "core/database/app_database.h"
#include "core/sync/row_pull.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_table_registry.h"
#include "core/sync/synced_rows.h"
#include "features/attendance/data/attendance_local_source.h"
#include "features/attendance/data/attendance_remote_source.h"

namespace {

// Puts the columns the row holds over `record`; an empty slot or note in the row is none and an
// unknown status is absent.
void overlay(AttendanceRecord &record, const AttendanceData &row)
{
    record.id = row.id;
    record.studentId = row.studentId;
    record.sessionId = row.sessionId && !row.sessionId->isEmpty() ? row.sessionId : std::nullopt;
    record.date = row.date.toLocalTime();
    record.status = SyncedRows::enumOr(row.status, AttendanceStatus::absent);
    record.notes = row.notes && !row.notes->isEmpty() ? row.notes : std::nullopt;
    record.checkInTime = row.checkInTime;
    record.checkOutTime = row.checkOutTime;
}

// The marks to send for `id`: none when its row is gone or already synced (a newer push took it).
std::optional<AttendanceRecord> unsyncedMark(AppDatabase &db, const QString &id, const std::optional<QJsonObject> &record)
{
    const std::optional<AttendanceData> row = db.attendance().selectOneOrNone(Attendance::id.equals(id));
    if (!row || row->isSynced)
        return std::nullopt;
    AttendanceRecord mark = record ? AttendanceLocalSource::fromMap(*record) : AttendanceRecord{};
    overlay(mark, *row);
    mark.studentName = SyncedRows::studentName(db, row->studentId);
    return mark;
}

// The marks of one session and day, as the attendance screen saves them together.
QString sessionOf(const std::optional<QJsonObject> &record)
{
    if (!record)
        return {};
    const QString sessionId = record->value(QStringLiteral("sessionId")).toString();
    const QString day = record->value(QStringLiteral("date")).toString().left(10);
    if (sessionId.isEmpty() || day.isEmpty())
        return {};
    return sessionId + QLatin1Char('|') + day;
}

// A session's waiting marks in one request, by their ids; each row is marked synced after.
QCoro::Task<> pushSession(SyncService &engine, QList<QueuedPush> pushes)
{
    AppDatabase &db = engine.database();
    QList<AttendanceRecord> marks;
    QStringList ids;
    for (const QueuedPush &push : std::as_const(pushes)) {
        const QString &id = push.operation.recordId;
        if (ids.contains(id))
            continue;
        if (std::optional<AttendanceRecord> mark = unsyncedMark(db, id, push.record)) {
            marks.append(std::move(*mark));
            ids.append(id);
        }
    }
    if (marks.isEmpty())
        co_return;
    co_await AttendanceRemoteSource().upsertAttendanceById(marks);
    db.transaction([&] {
        for (const QString &id : std::as_const(ids))
            SyncedRows::markSynced(db.attendance(), Attendance::id, id);
    });
}

QCoro::Task<> pushQueued(SyncService &engine, SyncOperation operation, std::optional<QJsonObject> record)
{
    co_await AttendanceSync::push(engine, operation.recordId, std::move(record));
}

QCoro::Task<> deleteOnBackend(SyncService &, QString id)
{
    // The backend deletes by filter: a mark it no longer has is simply gone.
    co_await AttendanceRemoteSource().deleteAttendance(id);
}

} // namespace

void AttendanceSync::registerWith(SyncTableRegistry &tables)
{
    tables.addQueuedRecords({.tableNames = {QStringLiteral("attendance")},
                             .push = &pushQueued,
                             .remove = &deleteOnBackend,
                             .togetherKey = &sessionOf,
                             .pushTogether = &pushSession});
    tables.addUnsyncedRowsPush({
        .tableName = QStringLiteral("attendance"),
        .countLabel = QStringLiteral(" attendance records..."),
        .rowFailure = QStringLiteral("Error pushing attendance "),
        .tableFailure = QStringLiteral("Error in _pushAttendance: "),
        .unsyncedIds = [](AppDatabase &db) { return SyncedRows::unsyncedIds(db.attendance(), Attendance::isSynced); },
        .send = &AttendanceSync::push});
    tables.addPull({QStringLiteral("attendance"), &AttendanceSync::pull});
}

QCoro::Task<> AttendanceSync::push(SyncService &engine, QString id, std::optional<QJsonObject> record)
{
    AppDatabase &db = engine.database();
    const std::optional<AttendanceRecord> mark = unsyncedMark(db, id, record);
    if (!mark)
        co_return;
    AttendanceRemoteSource remote;
    if (!co_await remote.updateAttendance(*mark))
        co_await remote.addAttendance(*mark);
    SyncedRows::markSynced(db.attendance(), Attendance::id, id);
}

QCoro::Task<bool> AttendanceSync::pull(SyncService &engine, QString centerId)
{
    AppDatabase &db = engine.database();
    const QStringList names{QStringLiteral("attendance")};
    const auto write = [&](const AttendanceRecord &record, const QDateTime &now) {
        if (!SyncedRows::mayPullOver(db.attendance(), Attendance::id, record.id, engine.queue(), names))
            return;
        db.attendance().insertOrUpdate(AttendanceData{record.id, centerId, record.studentId,
                                                      record.sessionId, record.date,
                                                      enumName(record.status), record.notes,
                                                      record.checkInTime, record.checkOutTime, true, now});
    };
    const RowPullTexts texts{QStringLiteral("Error in _pullAttendance: "),
                             QStringLiteral(" attendance records from server..."),
                             QStringLiteral("Error pulling attendance ")};
    AttendanceRemoteSource remote;
    QCoro::Task<bool> pulling = SyncedRows::pullRows<AttendanceRecord>(db, texts, remote.getAttendance(), write);
    co_return co_await std::move(pulling);
}
