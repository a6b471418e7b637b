/*
 * Plugs groups and memberships into the synchronisation engine: registerWith hands over the
 * callbacks that replay queued operations, push unsynced groups and pull from the backend. On the
 * way out, push lays the local row over a fuller copy of the group and marks the row synced once
 * the backend has accepted it. On the way in, a pull finishes its backend read before it opens a
 * transaction, and it skips rows whose local changes must not be overwritten. Ordinary pull
 * failures are logged and returned as false, while storage failures are thrown on.
 */
#include "features/groups/data/groups_sync.h"

#include <QSet>

#include "core/database/app_database.h"
#include "core/error/record_not_found_exception.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/transient_failure.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_table_registry.h"
#include "core/sync/synced_rows.h"
#include "core/utils/wire_formats.h"
#include "features/groups/data/group_row_overlay.h"
#include "features/groups/data/groups_local_source.h"
#include "features/groups/data/groups_remote_source.h"
#include "features/groups/data/membership_replay.h"
#include "platform/clock.h"
#include "platform/console.h"

using BackendRequests::currentError;

namespace {

// The list the screens read offline: the backend's groups as pulled, then the cached groups
// changed here that the backend does not have yet. A machine that has only synchronised lists them.
void keepListForOffline(AppDatabase &db, const QList<Group> &pulled)
{
    QSet<QString> unsynced;
    for (const GroupData &row : db.groups().select(Groups::isSynced.equals(false)))
        unsynced.insert(row.id);
    QSet<QString> listed;
    for (const Group &group : pulled)
        listed.insert(group.id);
    GroupsLocalSource cache;
    QList<Group> kept = pulled;
    // With A and B pulled, and B and C (both unsynced) and D (synced) in the cache, the saved list
    // is A, B, C. B appears once, as pulled, and D goes because the backend no longer lists it.
    for (const Group &group : cache.getGroups()) {
        if (unsynced.contains(group.id) && !listed.contains(group.id))
            kept.append(group);
    }
    cache.saveGroups(kept);
}

// The operation's type is not passed on, because push finds out for itself whether the backend has
// the group and then updates or inserts.
QCoro::Task<> pushQueued(SyncService &engine, SyncOperation operation, std::optional<QJsonObject> record)
{
    co_await GroupsSync::push(engine, operation.recordId, std::move(record));
}

QCoro::Task<> deleteOnBackend(SyncService &, QString id)
{
    co_await GroupsRemoteSource().deleteGroup(id);
}

// A created membership is an enrolment; an updated one, a withdrawal.
QCoro::Task<> replayMembership(
    SyncService &engine, SyncOperation operation, std::optional<QJsonObject> record)
{
    MembershipReplay replay(engine.database());
    // An enrolment also needs recordId, the local id its row was saved under. A withdrawal is
    // identified by the group and student in its record.
    if (operation.type == SyncOperationType::Create)
        co_await replay.enroll(operation.recordId, std::move(record));
    else
        co_await replay.withdraw(std::move(record));
}

QCoro::Task<> replayTransfer(SyncService &engine, SyncOperation operation, std::optional<QJsonObject> record)
{
    MembershipReplay replay(engine.database());
    co_await replay.transfer(operation.recordId, std::move(record));
}

// Adapts pullEnrollments to the form addPull takes; the centre id is dropped because the
// memberships are requested without one.
QCoro::Task<bool> pullEnrollmentsOf(SyncService &engine, QString)
{
    co_return co_await GroupsSync::pullEnrollments(engine);
}

} // namespace

void GroupsSync::registerWith(SyncTableRegistry &tables)
{
    tables.addQueuedRecords(
        { .tableNames = { QStringLiteral("groups") }, .push = &pushQueued, .remove = &deleteOnBackend });
    tables.addQueuedRecords(
        { .tableNames = { QStringLiteral("group_enrollments") }, .push = &replayMembership });
    // GroupsRepository::transferStudentToGroup queues a transfer as a Create under this same name,
    // so creations are the only type that has to be replayed here.
    tables.addQueuedRecords({ .tableNames = { QStringLiteral("group_enrollments_transfer") },
        .push = &replayTransfer,
        .pushesCreationsOnly = true });
    // A failure of the groups as a whole is only written: the tables after them still go.
    tables.addUnsyncedRowsPush({ .tableName = QStringLiteral("groups"),
        .countLabel = QStringLiteral(" groups..."),
        .rowFailure = QStringLiteral("⚠️ Failed to push group "),
        .tableFailure = QStringLiteral("Error in _pushGroups: "),
        .failsThePush = false,
        .unsyncedIds = [](AppDatabase &db) { return SyncedRows::unsyncedIds(db.groups(), Groups::isSynced); },
        .send = &GroupsSync::push });
    tables.addPull({ QStringLiteral("groups"), &GroupsSync::pullGroups });
    tables.addPull({ QStringLiteral("group enrollments"), &pullEnrollmentsOf });
}

// Failures other than a missing record or a duplicate key leave as an exception before the row is
// marked, so it stays unsynced and can be sent again.
QCoro::Task<> GroupsSync::push(SyncService &engine, QString id, std::optional<QJsonObject> record)
{
    AppDatabase &db = engine.database();
    const std::optional<GroupData> row = db.groups().selectOneOrNone(Groups::id.equals(id));
    if (!row || row->isSynced)
        co_return;
    GroupsRemoteSource remote;
    std::optional<Group> stored;
    try {
        stored = co_await remote.getGroup(id);
    } catch (const RecordNotFoundException &) {
    }
    // The base is the queued copy if there is one, otherwise the backend's, otherwise a blank
    // group. The local row is laid over it last, so where both have a value the row's wins.
    Group group = record ? Group::fromJson(*record) : stored.value_or(Group {});
    overlayGroupRow(group, *row);
    if (!group.createdAt.isValid())
        group.createdAt = row->updatedAt;
    // Only a queued copy that lists the slots says what they are now; otherwise they stay.
    const bool carriesSlots = record && record->contains(QStringLiteral("sessions"));
    if (stored) {
        co_await remote.updateGroup(group, carriesSlots ? SlotWrite::replace : SlotWrite::keep);
    } else {
        // C++ does not allow co_await inside a catch handler, so the failure is carried out of it
        // and dealt with afterwards. A duplicate key means the backend holds the group although
        // getGroup did not find it, so the insert turns into an update.
        std::exception_ptr failure;
        try {
            co_await remote.addGroup(group);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (!isDuplicateKeyFailure(failure))
                std::rethrow_exception(failure);
            co_await remote.updateGroup(group, carriesSlots ? SlotWrite::replace : SlotWrite::keep);
        }
    }
    SyncedRows::markSynced(db.groups(), Groups::id, id);
}

QCoro::Task<bool> GroupsSync::pullGroups(SyncService &engine, QString centerId)
{
    Console::print(QStringLiteral("📥 Pulling groups from server..."));
    AppDatabase &db = engine.database();
    const QStringList names { QStringLiteral("groups") };
    try {
        const QList<Group> groups = co_await GroupsRemoteSource().getGroups();
        // All or none: a row that fails undoes the groups of this pull.
        db.transaction([&] {
            for (const Group &group : groups) {
                // Decides from the local row and the queued operations under `names` whether this
                // group may be overwritten. A skipped group is still counted in the log line below
                // and still goes into the offline list.
                if (!SyncedRows::mayPullOver(db.groups(), Groups::id, group.id, engine.queue(), names))
                    continue;
                GroupsCompanion row;
                row.id = group.id;
                row.centerId = centerId;
                row.courseId = group.courseId;
                row.groupName = group.groupName;
                row.groupCode = group.groupCode;
                row.gradeLevel = group.gradeLevel;
                row.description = group.description;
                row.maxStudents = group.maxStudents;
                row.currentStudents = group.currentStudents;
                row.monthlyFee = group.monthlyFee;
                row.status = enumName(group.status);
                row.isActive = group.isActive;
                row.isSynced = true;
                row.updatedAt = group.updatedAt;
                db.groups().insertOrUpdate(row);
            }
        });
        // Comes after the transaction on purpose: if that throws, this is skipped, and the offline
        // list is not replaced by groups whose rows were rolled back.
        keepListForOffline(db, groups);
        Console::print(
            QStringLiteral("✅ Pulled ") + QString::number(groups.size()) + QStringLiteral(" groups."));
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullGroups: ") + currentError());
        // A storage failure leaves the pull as an exception; any other error, such as a failed
        // request, ends it with false.
        SyncedRows::rethrowIfStorageFailure();
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> GroupsSync::pullEnrollments(SyncService &engine)
{
    // The database keeps whole seconds: a row written during this second counts as written after the read.
    QDateTime readFrom = Clock::instance().now();
    // Example: at 10:15:30.742 readFrom becomes 10:15:30.000. A row written at 10:15:30.900 is
    // stored as 10:15:30, which is not earlier, so writeEnrollments leaves it active. The clock is
    // read before the request so that memberships added while it runs are covered too.
    readFrom.setTime(QTime(readFrom.time().hour(), readFrom.time().minute(), readFrom.time().second()));
    QList<StudentGroupEnrollment> enrollments;
    try {
        enrollments = co_await GroupsRemoteSource().getActiveEnrollments();
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullEnrollments: ") + currentError());
        co_return false;
    }
    Console::print(QStringLiteral("Pulling ") + QString::number(enrollments.size())
        + QStringLiteral(" group enrollments from server..."));
    try {
        writeEnrollments(engine.database(), enrollments, readFrom);
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullEnrollments: ") + currentError());
        SyncedRows::rethrowIfStorageFailure();
        co_return false;
    }
    co_return true;
}

void GroupsSync::writeEnrollments(
    AppDatabase &db, const QList<StudentGroupEnrollment> &enrollments, const QDateTime &readFrom)
{
    const QString active = QStringLiteral("active");
    db.transaction([&] {
        QSet<QString> unsynced;
        for (const GroupEnrollment &row :
            db.groupEnrollments().select(GroupEnrollments::isSynced.equals(false)))
            unsynced.insert(row.id);
        const QDateTime now = Clock::instance().now();
        QSet<QString> listed;
        for (const StudentGroupEnrollment &enrollment : enrollments) {
            listed.insert(enrollment.id);
            // A membership changed here and not yet sent keeps the change.
            if (unsynced.contains(enrollment.id))
                continue;
            db.groupEnrollments().insertOrUpdate(GroupEnrollment { enrollment.id, enrollment.groupId,
                enrollment.studentId, WireFormats::isoDateTime(enrollment.enrollmentDate),
                enumName(enrollment.status), true, now });
        }
        // isSynced is not among the changes, so an ended row stays synced and is not sent back: it
        // only follows what the backend already says.
        GroupEnrollmentsCompanion ended;
        ended.status = QStringLiteral("withdrawn");
        ended.updatedAt = now;
        for (const GroupEnrollment &row : db.groupEnrollments().select(
                 GroupEnrollments::isSynced.equals(true) && GroupEnrollments::status.equals(active))) {
            // With m1 and m2 listed, a synced active m3 last written an hour before the read
            // becomes withdrawn. An m4 written during the read stays, because the backend may have
            // answered before m4 reached it. An empty list ends every synced active row older than
            // readFrom.
            if (!listed.contains(row.id) && row.updatedAt < readFrom)
                db.groupEnrollments().update(ended, GroupEnrollments::id.equals(row.id));
        }
    });
}
