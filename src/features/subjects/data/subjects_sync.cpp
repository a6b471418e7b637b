/*
 * Connects the subjects to the sync engine in both directions. Queued operations and unsynced rows
 * both end in push, which reads the local row, looks the course up on the backend, updates or adds
 * it and then marks the row as synced. Pull fetches the centre's courses and writes them to the
 * local table as synced, passing over those that SyncedRows does not allow to be replaced.
 */
#include "features/subjects/data/subjects_sync.h"

#include "core/database/app_database.h"
#include "core/error/record_not_found_exception.h"
#include "core/sync/row_pull.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_table_registry.h"
#include "core/sync/synced_rows.h"
#include "features/subjects/data/subjects_local_source.h"
#include "features/subjects/data/subjects_remote_source.h"

namespace {

// Puts the columns the row holds over `subject` and leaves every other field as it was.
void overlay(Subject &subject, const SubjectData &row)
{
    subject.id = row.id;
    subject.name = row.name;
    subject.description = row.description;
    subject.fee = row.monthlyFee;
    subject.isActive = row.isActive;
}

QCoro::Task<> pushQueued(SyncService &engine, SyncOperation operation, std::optional<QJsonObject> record)
{
    // The kind of operation is not passed on: push finds out from the backend whether to add or
    // update, so a queued create still works if the course has arrived meanwhile.
    co_await SubjectsSync::push(engine, operation.recordId, std::move(record));
}

QCoro::Task<> deleteOnBackend(SyncService &, QString id)
{
    // The temporary source lives until the whole awaited expression is finished, so it is still
    // there when the request completes.
    co_await SubjectsRemoteSource().deleteSubject(id);
}

} // namespace

void SubjectsSync::registerWith(SyncTableRegistry &tables)
{
    // Both names lead to the same handlers, so an operation queued under either one is carried
    // out.
    tables.addQueuedRecords({ .tableNames = { QStringLiteral("subjects"), QStringLiteral("courses") },
        .push = &pushQueued,
        .remove = &deleteOnBackend });
    tables.addUnsyncedRowsPush({ .tableName = QStringLiteral("subjects"),
        .countLabel = QStringLiteral(" subjects..."),
        .rowFailure = QStringLiteral("Error pushing subject "),
        .tableFailure = QStringLiteral("Error in _pushSubjects: "),
        .unsyncedIds
        = [](AppDatabase &db) { return SyncedRows::unsyncedIds(db.subjects(), Subjects::isSynced); },
        .send = &SubjectsSync::push });
    tables.addPull({ QStringLiteral("subjects"), &SubjectsSync::pull });
}

QCoro::Task<> SubjectsSync::push(SyncService &engine, QString id, std::optional<QJsonObject> record)
{
    AppDatabase &db = engine.database();
    const std::optional<SubjectData> row = db.subjects().selectOneOrNone(Subjects::id.equals(id));
    // A deleted row has nothing to send and a synced one was sent before, so a record reached
    // through both the queue and the unsynced rows is not sent twice.
    if (!row || row->isSynced)
        co_return;
    SubjectsRemoteSource remote;
    std::optional<Subject> stored;
    // Only the missing course is caught. A connection failure leaves the method here, so it is
    // never mistaken for a course that has to be added.
    try {
        stored = co_await remote.getSubject(id);
    } catch (const RecordNotFoundException &) {
    }
    // The queued record is preferred, then the backend's copy, then a blank subject. The row is
    // laid over it last, being the newest: a record with fee 100 and a row with fee 120 send 120.
    Subject subject = record ? SubjectsLocalSource::_mapToSubject(*record) : stored.value_or(Subject {});
    overlay(subject, *row);
    if (stored)
        co_await remote.updateSubject(subject);
    else
        co_await remote.addSubject(subject);
    // Reached only when the request succeeded; after a failure the row stays unsynced and can be
    // pushed again.
    SyncedRows::markSynced(db.subjects(), Subjects::id, id);
}

QCoro::Task<bool> SubjectsSync::pull(SyncService &engine, QString centerId)
{
    AppDatabase &db = engine.database();
    // The names must match those registered above, so that an operation waiting under either one
    // is considered before a row is replaced.
    const QStringList names { QStringLiteral("subjects"), QStringLiteral("courses") };
    const auto write = [&](const Subject &subject, const QDateTime &now) {
        if (!SyncedRows::mayPullOver(db.subjects(), Subjects::id, subject.id, engine.queue(), names))
            return;
        // The true value marks the row as synced, because it comes from the backend and must not
        // be pushed back.
        db.subjects().insertOrUpdate(SubjectData { subject.id, centerId, subject.name, subject.description,
            subject.fee, subject.isActive, true, now });
    };
    const RowPullTexts texts { QStringLiteral("Error in _pullSubjects: "),
        QStringLiteral(" subjects from server..."), QStringLiteral("Error pulling subject ") };
    SubjectsRemoteSource remote;
    // The source, the texts and the write function are locals of this coroutine, so they outlast
    // the pull that uses them while it is awaited.
    QCoro::Task<bool> pulling = SyncedRows::pullRows<Subject>(db, texts, remote.getSubjects(), write);
    co_return co_await std::move(pulling);
}
