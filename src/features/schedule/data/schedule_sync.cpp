/*
 * Moves timetable slots between the local table and the backend on behalf of the sync engine.
 * registerWith hands the engine the functions for queued operations, unsynced rows and pulls. Both
 * push routes end in ScheduleSync::push, which combines the queued copy, if any, with the current
 * row and marks the row synced once the backend has taken it. pull goes the other way and writes
 * backend slots as synced rows, except where mayPullOver forbids it.
 */
#include "features/schedule/data/schedule_sync.h"

#include "core/database/app_database.h"
#include "core/supabase/transient_failure.h"
#include "core/sync/row_pull.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_table_registry.h"
#include "core/sync/synced_rows.h"
#include "features/schedule/data/schedule_remote_source.h"
#include "shared/models/schedule_models.h"

namespace {

// Puts the columns the row holds over `slot` and leaves every other field as it was.
void overlay(ScheduleSession &slot, const Session &row)
{
    slot.id = row.id;
    slot.subjectId = row.subjectId;
    slot.roomId = row.roomId;
    // A row without a group does not clear the group a queued copy brought along.
    if (row.groupId)
        slot.groupId = row.groupId;
    slot.dayOfWeek = row.dayOfWeek;
    slot.startTime = row.startTime;
    slot.endTime = row.endTime;
    slot.status = SyncedRows::enumOr(row.status, SessionStatus::scheduled);
}

// Adapts the queue's signature to push. Of the operation only the record id is used, since the
// values come from the record and the row.
QCoro::Task<> pushQueued(SyncService &engine, SyncOperation operation, std::optional<QJsonObject> record)
{
    co_await ScheduleSync::push(engine, operation.recordId, std::move(record));
}

// Needs no local row: by the time a queued delete runs, the row has normally been removed by
// deleteSession.
QCoro::Task<> deleteOnBackend(SyncService &, QString id)
{
    co_await ScheduleRemoteSource().deleteSession(id);
}

} // namespace

void ScheduleSync::registerWith(SyncTableRegistry &tables)
{
    tables.addQueuedRecords({ .tableNames = { QStringLiteral("sessions"), QStringLiteral("schedules") },
        .push = &pushQueued,
        .remove = &deleteOnBackend });
    tables.addUnsyncedRowsPush({ .tableName = QStringLiteral("sessions"),
        .countLabel = QStringLiteral(" sessions..."),
        .rowFailure = QStringLiteral("Error pushing session "),
        .tableFailure = QStringLiteral("Error in _pushSessions: "),
        .unsyncedIds
        = [](AppDatabase &db) { return SyncedRows::unsyncedIds(db.sessions(), Sessions::isSynced); },
        .send = &ScheduleSync::push });
    tables.addPull({ QStringLiteral("sessions"), &ScheduleSync::pull });
}

// Tries an update first and inserts only when the backend reports no such slot, so one path serves
// both new and changed slots.
QCoro::Task<> ScheduleSync::push(SyncService &engine, QString id, std::optional<QJsonObject> record)
{
    AppDatabase &db = engine.database();
    const std::optional<Session> row = db.sessions().selectOneOrNone(Sessions::id.equals(id));
    if (!row || row->isSynced)
        co_return;
    // The queued copy supplies what the row cannot hold, and the row then wins for its own
    // columns. If the copy says 08:00 with a teacher and the row says 09:00, the slot goes out at
    // 09:00 with that teacher.
    ScheduleSession slot = record ? ScheduleSession::fromJson(*record) : ScheduleSession {};
    overlay(slot, *row);
    // The row keeps no teacher and no grade: without a queued copy the backend's stay.
    const QStringList kept = record
        ? QStringList {}
        : QStringList { QStringLiteral("teacher_id"), QStringLiteral("grade_level") };
    ScheduleRemoteSource remote;
    if (!co_await remote.updateSession(slot, kept)) {
        // The failure is carried out of the handler because co_await is not allowed inside a catch
        // block, and the second update needs one.
        std::exception_ptr failure;
        try {
            co_await remote.addSession(slot);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // A duplicate key means the slot reached the backend after the first update found
            // none, so it is updated instead. Any other failure goes to the engine.
            if (!isDuplicateKeyFailure(failure))
                std::rethrow_exception(failure);
            co_await remote.updateSession(slot, kept);
        }
    }
    // Reached only when a send has gone through; a throw above leaves the row unsynced, so it can
    // be sent again.
    SyncedRows::markSynced(db.sessions(), Sessions::id, id);
}

QCoro::Task<bool> ScheduleSync::pull(SyncService &engine, QString centerId)
{
    AppDatabase &db = engine.database();
    const QStringList names { QStringLiteral("sessions"), QStringLiteral("schedules") };
    // Called for the pulled slots while this coroutine waits below, which keeps the captured
    // database, engine, centre id and names alive.
    const auto write = [&](const ScheduleSession &slot, const QDateTime &now) {
        // Both table names are passed because a change to the slot may be waiting in the queue
        // under either.
        if (!SyncedRows::mayPullOver(db.sessions(), Sessions::id, slot.id, engine.queue(), names))
            return;
        // A companion writes only the columns that are set, which is what lets the group below be
        // left untouched.
        SessionsCompanion row;
        row.id = slot.id;
        row.centerId = centerId;
        row.subjectId = slot.subjectId;
        row.roomId = slot.roomId;
        row.dayOfWeek = slot.dayOfWeek;
        row.startTime = slot.startTime;
        row.endTime = slot.endTime;
        row.status = enumName(slot.status);
        // The slot's group, so that offline its session lists the group's members; a
        // slot the backend gives without one keeps the local row's.
        if (slot.groupId && !slot.groupId->isEmpty())
            row.groupId = slot.groupId;
        // Marks the values as the backend's own, so the push does not send them back.
        row.isSynced = true;
        row.updatedAt = now;
        db.sessions().insertOrUpdate(row);
    };
    const RowPullTexts texts { QStringLiteral("Error in _pullSessions: "),
        QStringLiteral(" sessions from server..."), QStringLiteral("Error pulling session ") };
    ScheduleRemoteSource remote;
    QCoro::Task<bool> pulling = SyncedRows::pullRows<ScheduleSession>(db, texts, remote.getSessions(), write);
    co_return co_await std::move(pulling);
}
