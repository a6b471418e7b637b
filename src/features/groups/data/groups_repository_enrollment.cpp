/*
 * Enrols, withdraws and transfers students and answers who belongs to a group, using the backend
 * and the local group_enrollments rows. A membership change is packed into one
 * RecordChanges::Write: a local step that marks rows unsynced and hands back its undo, the backend
 * call with its follow-up, and a queued operation that GroupsSync can replay later. Member reads
 * ask the backend when online, save what it lists and add the local rows it does not have yet. The
 * row helpers catch their own database errors, so a missing or failing local store does not by
 * itself stop a change.
 */
#include "features/groups/data/groups_repository.h"

#include <QSet>

#include <algorithm>

#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/error/app_exceptions.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/sync/record_changes.h"
#include "core/sync/sync_operation.h"
#include "core/sync/write_through.h"
#include "core/utils/wire_formats.h"
#include "features/groups/data/membership_replay.h"
#include "features/students/data/students_local_source.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"

using BackendRequests::currentError;
using RecordChanges::writeThrough;

namespace {

// Limits the backend reads of isEnrolled and getGroupEnrollments to 30 seconds each. isEnrolled
// can use up two of them, about 60 seconds, when its own read times out and it goes on to
// getGroupEnrollments while still online.
constexpr qint64 remoteReadTimeLimitMs = 30'000;
// Must stay equal to the table name that GroupsSync::registerWith registers for memberships, since
// queued enrolments and withdrawals carry it as their entity.
const QString enrollmentsEntity = QStringLiteral("group_enrollments");
const QString tag = QStringLiteral("GroupsRepo");
const QString active = QStringLiteral("active");

// Payload of a queued enrolment and of a queued withdrawal alike. It does not say which of the two
// it is, so the operation type beside it has to: Create for an enrolment, Update for a withdrawal.
QJsonObject membershipRecord(const QString &groupId, const QString &studentId)
{
    return QJsonObject { { QStringLiteral("group_id"), groupId },
        { QStringLiteral("student_id"), studentId } };
}

// The local row holds neither a centre nor a creation time, so the caller supplies the centre and
// updatedAt stands in for createdAt. An enrolment date that does not parse also becomes updatedAt,
// and a status name the enum does not know counts as active.
StudentGroupEnrollment enrollmentFromRow(const GroupEnrollment &row, const QString &centerId)
{
    StudentGroupEnrollment enrollment;
    enrollment.id = row.id;
    enrollment.studentId = row.studentId;
    enrollment.groupId = row.groupId;
    enrollment.centerId = centerId;
    enrollment.enrollmentDate = WireFormats::parseIsoDateTime(row.enrollmentDate).value_or(row.updatedAt);
    enrollment.status = enumFromName<EnrollmentStatus>(row.status).value_or(EnrollmentStatus::active);
    enrollment.createdAt = row.updatedAt;
    enrollment.updatedAt = row.updatedAt;
    return enrollment;
}

} // namespace

// Keeps read errors from the caller unless it asks for them. An empty result can mean no active
// members, no database or a failed read; only the last fills `failure`, which lets
// getGroupEnrollments tell an unreadable table from an empty group.
QList<StudentGroupEnrollment> GroupsRepository::_getLocalEnrollments(
    const QString &groupId, std::exception_ptr *failure) const
{
    try {
        const std::shared_ptr<AppDatabase> db = _localDatabase();
        if (!db)
            return {};
        const QString centerId = CenterScope::currentOrEmpty();
        QList<StudentGroupEnrollment> enrollments;
        for (const GroupEnrollment &row : db->groupEnrollments().select(
                 GroupEnrollments::groupId.equals(groupId) && GroupEnrollments::status.equals(active)))
            enrollments.append(enrollmentFromRow(row, centerId));
        return enrollments;
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupsRepo] _getLocalEnrollments error: ") + currentError());
        if (failure)
            *failure = std::current_exception();
        return {};
    }
}

// Stamps the row with the current time as updatedAt. Without a database it does nothing, and a
// failed write is only logged, so the caller cannot tell from here whether the row exists.
void GroupsRepository::_saveEnrollmentToDrift(const QString &id, const QString &groupId,
    const QString &studentId, const QDateTime &enrollmentDate, const QString &status, bool isSynced) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return;
    try {
        db->groupEnrollments().insertOrUpdate(GroupEnrollment { id, groupId, studentId,
            WireFormats::isoDateTime(enrollmentDate), status, isSynced, Clock::instance().now() });
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupsRepo] _saveEnrollmentToDrift error: ") + currentError());
    }
}

// Meant for memberships that came from the backend, hence isSynced is true for each row. The time
// is taken once before the batch, so the rows of one read share the same updatedAt.
void GroupsRepository::_saveEnrollmentsToDrift(const QList<StudentGroupEnrollment> &enrollments) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db || enrollments.isEmpty())
        return;
    try {
        const QDateTime now = Clock::instance().now();
        db->batch([&](Batch &batch) {
            for (const StudentGroupEnrollment &e : enrollments) {
                batch.insert(db->groupEnrollments(),
                    GroupEnrollment { e.id, e.groupId, e.studentId,
                        WireFormats::isoDateTime(e.enrollmentDate), enumName(e.status), true, now },
                    InsertMode::InsertOrUpdate);
            }
        });
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupsRepo] _saveEnrollmentToDrift error: ") + currentError());
    }
}

// Ends a membership by changing its status; the row itself stays. The filter on active protects
// earlier memberships of the same pair: with one withdrawn and one active row, only the active one
// gets the new status, sync flag and time.
void GroupsRepository::_markEnrollmentInDrift(
    const QString &groupId, const QString &studentId, const QString &status, bool isSynced) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return;
    try {
        GroupEnrollmentsCompanion changes;
        changes.status = status;
        changes.isSynced = isSynced;
        changes.updatedAt = Clock::instance().now();
        db->groupEnrollments().update(changes,
            GroupEnrollments::groupId.equals(groupId) && GroupEnrollments::studentId.equals(studentId)
                && GroupEnrollments::status.equals(active));
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [GroupsRepo] _markEnrollmentWithdrawnInDrift error: ") + currentError());
    }
}

// Only the sync flag is among the changes, so the status and updatedAt set when the membership was
// changed are kept.
void GroupsRepository::_updateEnrollmentSyncStatus(const QStringList &ids) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db || ids.isEmpty())
        return;
    try {
        GroupEnrollmentsCompanion changes;
        changes.isSynced = true;
        db->groupEnrollments().update(
            changes, GroupEnrollments::id.isIn(QList<QString>(ids.begin(), ids.end())));
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [GroupsRepo] _updateEnrollmentSyncStatus error: ") + currentError());
    }
}

// Takes back a row that _saveEnrollmentToDrift wrote under a fresh local id, when the undo of an
// enrolment or a transfer runs.
void GroupsRepository::_deleteEnrollmentRow(const QString &id) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return;
    try {
        db->groupEnrollments().deleteWhere(GroupEnrollments::id.equals(id));
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [GroupsRepo] Could not remove a local membership: ") + currentError());
    }
}

// Returns the pair's rows whatever their status, because the result is the snapshot that
// _restoreMemberships puts back after deleting all rows of the pair. Filtering on active here
// would lose the ended memberships on an undo.
QList<GroupEnrollment> GroupsRepository::_localMemberships(
    const QString &groupId, const QString &studentId) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return {};
    try {
        return db->groupEnrollments().select(
            GroupEnrollments::groupId.equals(groupId) && GroupEnrollments::studentId.equals(studentId));
    } catch (...) {
        return {};
    }
}

void GroupsRepository::_restoreMemberships(
    const QString &groupId, const QString &studentId, const QList<GroupEnrollment> &rows) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return;
    try {
        db->batch([&](Batch &batch) {
            // Deletion comes first so that the changed rows are gone when the snapshot's rows,
            // which have the same ids, go in. They come back whole, with their former status, sync
            // flag and updatedAt.
            batch.deleteWhere(db->groupEnrollments(),
                GroupEnrollments::groupId.equals(groupId) && GroupEnrollments::studentId.equals(studentId));
            batch.insertAll(db->groupEnrollments(), rows);
        });
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupsRepo] Could not put the local memberships back: ")
            + currentError());
    }
}

// An exception from the getGroupEnrollments fallback reaches the caller, so a lookup that could
// not be made is not mistaken for a student who is not enrolled.
QCoro::Task<bool> GroupsRepository::isEnrolled(QString groupId, QString studentId)
{
    if (m_network.isOnline()) {
        try {
            const QStringList statuses = co_await Async::withTimeout(
                m_remote->membershipStatuses(groupId, studentId), remoteReadTimeLimitMs);
            if (!statuses.isEmpty()) {
                // An empty status counts as active. The statuses withdrawn and active together
                // give true; withdrawn alone gives false at once, without a look at the local
                // rows. Only an empty list or an error goes on to the fallback below.
                co_return std::any_of(statuses.cbegin(), statuses.cend(),
                    [](const QString &status) { return status.isEmpty() || status == active; });
            }
        } catch (...) {
            Console::print(QStringLiteral("⚠️ [GroupsRepo] isEnrolled: ") + currentError());
        }
    }
    // No row, or no answer: only a membership this machine knows of lets the student in.
    const QList<StudentGroupEnrollment> members = co_await getGroupEnrollments(groupId);
    co_return std::any_of(members.cbegin(), members.cend(),
        [&](const StudentGroupEnrollment &enrollment) { return enrollment.studentId == studentId; });
}

// Returns the backend's list plus the unsent local memberships it lacks or, when offline or after
// a failed read, the local list alone. The local rows are read first because each of these paths
// may need them.
QCoro::Task<QList<StudentGroupEnrollment>> GroupsRepository::getGroupEnrollments(QString groupId)
{
    std::exception_ptr localFailure;
    const QList<StudentGroupEnrollment> local = _getLocalEnrollments(groupId, &localFailure);
    Console::print(QStringLiteral("💾 [GroupsRepo] Local enrollments for ") + groupId
        + QStringLiteral(": %1").arg(local.size()));
    if (!m_network.isOnline()) {
        Console::print(
            QStringLiteral("📴 [GroupsRepo] Offline: returning %1 local enrollments").arg(local.size()));
        // Offline there is no second source, so a failed local read is thrown and not shown as an
        // empty group. Online the same failure is passed over when the backend answers.
        if (localFailure)
            std::rethrow_exception(localFailure);
        co_return local;
    }
    try {
        // Collects unsynced ids of any status, ended memberships included. `local` holds active
        // rows only, so the merge below can add an unsent enrolment but not an unsent withdrawal.
        QSet<QString> unsyncedIds;
        if (const std::shared_ptr<AppDatabase> db = _localDatabase()) {
            for (const GroupEnrollment &row : db->groupEnrollments().select(
                     GroupEnrollments::groupId.equals(groupId) && GroupEnrollments::isSynced.equals(false)))
                unsyncedIds.insert(row.id);
        }
        QList<StudentGroupEnrollment> merged
            = co_await Async::withTimeout(m_remote->getGroupEnrollments(groupId), remoteReadTimeLimitMs);
        const qsizetype remoteCount = merged.size();
        Console::print(QStringLiteral("🌐 [GroupsRepo] Remote enrollments for ") + groupId
            + QStringLiteral(": %1").arg(remoteCount));
        _saveEnrollmentsToDrift(merged);
        QSet<QString> remoteIds;
        for (const StudentGroupEnrollment &enrollment : std::as_const(merged))
            remoteIds.insert(enrollment.id);
        qsizetype unsyncedCount = 0;
        for (const StudentGroupEnrollment &enrollment : local) {
            // Example: the backend lists a and b, and the local active rows are b (synced), c
            // (unsynced) and d (synced). Only c is appended, so the log shows 3 merged, 2 remote
            // and 1 unsynced-local. b is already there, and d is left out because the backend did
            // not return it.
            if (unsyncedIds.contains(enrollment.id) && !remoteIds.contains(enrollment.id)) {
                merged.append(enrollment);
                ++unsyncedCount;
            }
        }
        Console::print(
            QStringLiteral("✅ [GroupsRepo] Merged enrollments: %1 (remote: %2, unsynced-local: %3)")
                .arg(merged.size())
                .arg(remoteCount)
                .arg(unsyncedCount));
        co_return merged;
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupsRepo] Remote enrollments fetch failed for ") + groupId
            + QStringLiteral(" (") + currentError()
            + QStringLiteral("), falling back to %1 local records").arg(local.size()));
        // Nothing kept here to stand in: a list that could not be read is not an empty group.
        if (local.isEmpty())
            throw;
    }
    if (localFailure)
        std::rethrow_exception(localFailure);
    co_return local;
}

// Offline the result is an empty list, with no local copy consulted, so a caller that needs to
// tell this from a group without statuses must check the connection itself. Online, a backend
// failure is passed on.
QCoro::Task<QList<GroupPaymentStatus>> GroupsRepository::getGroupPaymentStatus(QString groupId)
{
    if (!m_network.isOnline()) {
        Console::print(QStringLiteral("📴 [GroupsRepo] getGroupPaymentStatus: offline — returning empty"));
        co_return QList<GroupPaymentStatus> {};
    }
    co_return co_await m_remote->getGroupPaymentStatus(groupId);
}

QCoro::Task<QString> GroupsRepository::enrollStudentInGroup(QString groupId, QString studentId)
{
    co_return co_await _enroll(groupId, studentId, m_network.isOnline(), nullptr);
}

// Shared by the single and the bulk enrolment. Returns the backend's id if the backend stored the
// membership, otherwise the local id its row was given. `backendReached` may be null and is only
// ever set to false, so the caller has to initialise it.
QCoro::Task<QString> GroupsRepository::_enroll(
    QString groupId, QString studentId, bool askBackend, bool *backendReached)
{
    // The lambdas below hold references to this id and to the parameters. That works because the
    // parameters are taken by value and live, like the locals, in this coroutine's frame while it
    // awaits writeThrough.
    const QString localId = Ids::newUuid();
    RecordChanges::Write<QString> write {
        .local = [&]() -> RecordChanges::UndoLocal {
            _saveEnrollmentToDrift(localId, groupId, studentId, Clock::instance().now(), active, false);
            return [&] { _deleteEnrollmentRow(localId); };
        },
        .remote = [&] { return m_remote->enrollStudentInGroup(groupId, studentId); },
        // Kept under the backend's id, so a later read of the group's members finds the same row.
        .stored =
            [&](const QString &backendId) {
                if (const std::shared_ptr<AppDatabase> db = _localDatabase())
                    MembershipReplay(*db).keepUnderBackendId(localId, backendId, groupId, studentId);
            },
        .queued = { SyncOperationType::Create, enrollmentsEntity, localId,
            membershipRecord(groupId, studentId), tag },
        .failureLine = QStringLiteral("⚠️ [GroupsRepo] Online enrollment failed, queued: "),
    };
    const std::optional<QString> backendId = co_await writeThrough(askBackend, std::move(write));
    // No id although the backend was asked means it did not store the enrolment. When it was not
    // asked, a missing id says nothing about the backend, so the flag is left alone.
    if (askBackend && !backendId && backendReached)
        *backendReached = false;
    co_return backendId.value_or(localId);
}

// Goes through the students one at a time, and an exception for one does not stop the others. An
// enrolment that was only queued counts as a success, because _enroll returns normally. Five ids
// with one exception give total 5, successCount 4 and failedCount 1.
QCoro::Task<SmartEnrollmentResult> GroupsRepository::bulkEnrollStudents(
    QString groupId, QStringList studentIds)
{
    SmartEnrollmentResult result;
    result.total = int(studentIds.size());
    bool askBackend = m_network.isOnline();
    for (const QString &studentId : studentIds) {
        try {
            // askBackend goes in by value and may come back false through the pointer. If the
            // backend fails on the second of five students, the last three go straight to the
            // queue and do not each wait for another failing call.
            co_await _enroll(groupId, studentId, askBackend, &askBackend);
            ++result.successCount;
        } catch (...) {
            ++result.failedCount;
        }
    }
    co_return result;
}

QCoro::Task<> GroupsRepository::withdrawStudentFromGroup(QString groupId, QString studentId)
{
    // The pair can have several rows, so no single row id fits the queued withdrawal and one is
    // built from the pair: g1 and s1 give g1-s1. The replay is handed only the record with
    // group_id and student_id, not this id.
    const QString recordId = groupId + QLatin1Char('-') + studentId;
    QList<GroupEnrollment> before;
    RecordChanges::Write<void> write {
        .local = [&]() -> RecordChanges::UndoLocal {
            // The snapshot must be taken before the marking. Taken afterwards it would already
            // hold the withdrawn status: the undo would put that back, and the stored step below
            // would find no active row to flag.
            before = _localMemberships(groupId, studentId);
            _markEnrollmentInDrift(groupId, studentId, QStringLiteral("withdrawn"), false);
            return [&] { _restoreMemberships(groupId, studentId, before); };
        },
        .remote = [&] { return m_remote->withdrawStudentFromGroup(groupId, studentId); },
        .stored =
            [&] {
                // Picks the rows that were active before the change, which are the ones
                // _markEnrollmentInDrift altered. `before` still shows their old status, hence the
                // comparison with active although the table now says withdrawn.
                QStringList withdrawn;
                for (const GroupEnrollment &row : std::as_const(before)) {
                    if (row.status == active)
                        withdrawn.append(row.id);
                }
                _updateEnrollmentSyncStatus(withdrawn);
            },
        .queued = { SyncOperationType::Update, enrollmentsEntity, recordId,
            membershipRecord(groupId, studentId), tag },
        .failureLine = QStringLiteral("⚠️ [GroupsRepo] Online withdrawal failed, queued: "),
    };
    co_await writeThrough(m_network, std::move(write));
}

// Ending the old membership and opening the new one form a single write, so the undo, the backend
// call and the queued operation each cover both groups and a student is not left with half a
// transfer.
QCoro::Task<> GroupsRepository::transferStudentToGroup(
    QString oldGroupId, QString studentId, QString newGroupId)
{
    const QString localId = Ids::newUuid();
    const QString transferred = QStringLiteral("transferred");
    QList<GroupEnrollment> before;
    RecordChanges::Write<QString> write {
        .local = [&]() -> RecordChanges::UndoLocal {
            // Only the old group needs a snapshot. The new group's row is created here under
            // localId, so the undo can simply delete it.
            before = _localMemberships(oldGroupId, studentId);
            _markEnrollmentInDrift(oldGroupId, studentId, transferred, false);
            _saveEnrollmentToDrift(localId, newGroupId, studentId, Clock::instance().now(), active, false);
            return [&] {
                _restoreMemberships(oldGroupId, studentId, before);
                _deleteEnrollmentRow(localId);
            };
        },
        .remote = [&] { return m_remote->transferStudentToGroup(oldGroupId, studentId, newGroupId); },
        .stored =
            [&](const QString &newId) {
                if (const std::shared_ptr<AppDatabase> db = _localDatabase()) {
                    MembershipReplay replay(*db);
                    replay.settleMemberships(oldGroupId, studentId, transferred, transferred);
                    replay.keepUnderBackendId(localId, newId, newGroupId, studentId);
                }
            },
        .queued = { SyncOperationType::Create, QStringLiteral("group_enrollments_transfer"), localId,
            QJsonObject { { QStringLiteral("student_id"), studentId },
                { QStringLiteral("from_group_id"), oldGroupId },
                { QStringLiteral("to_group_id"), newGroupId } },
            tag },
        .failureLine = QStringLiteral("⚠️ [GroupsRepo] Online transfer failed: "),
    };
    const std::optional<QString> newId = co_await writeThrough(m_network, std::move(write));
    // No id means the backend has not stored the transfer now; the local rows already show the
    // student in the new group.
    if (!newId)
        Console::print(QStringLiteral("🔄 [GroupsRepo] Transfer queued offline for student ") + studentId
            + QStringLiteral(" → group ") + newGroupId);
}

// A backend error is logged and answered from the local cache, so the caller does not learn of it.
// The local list applies only the group and the search text; filterType is used by the backend
// call alone.
QCoro::Task<QList<SmartStudentOption>> GroupsRepository::getAvailableStudentsForGroup(CandidateSearch search)
{
    const bool online = m_network.isOnline();
    Console::print(QStringLiteral("🌐 [GroupsRepo] getAvailableStudentsForGroup called"));
    Console::print(QStringLiteral("   - groupId: ") + search.groupId + QStringLiteral(", filterType: ")
        + enumText(search.filterType) + QStringLiteral(", isOnline: ")
        + (online ? QStringLiteral("true") : QStringLiteral("false")));
    if (online) {
        try {
            const QList<SmartStudentOption> found = co_await m_remote->getAvailableStudentsForGroup(search);
            Console::print(
                QStringLiteral("🌐 [GroupsRepo] Remote call succeeded with %1 students").arg(found.size()));
            co_return found;
        } catch (...) {
            Console::print(
                QStringLiteral("⚠️ [GroupsRepo] Remote available-students failed with exception: ")
                + currentError());
            Console::print(QStringLiteral("   Falling back to local cache..."));
        }
    }
    Console::print(QStringLiteral("📴 [GroupsRepo] Building available students list from local cache"));
    const QList<SmartStudentOption> built
        = _buildAvailableStudentsOffline(search.groupId, search.searchQuery);
    Console::print(QStringLiteral("📴 [GroupsRepo] Local cache returned %1 students").arg(built.size()));
    co_return built;
}

QList<SmartStudentOption> GroupsRepository::_buildAvailableStudentsOffline(
    const QString &groupId, const QString &searchQuery) const
{
    Console::print(
        QStringLiteral("📴 [GroupsRepo] _buildAvailableStudentsOffline starting for groupId: ") + groupId);
    // Stays empty when there is no database or the read fails. Then nobody is skipped as a member,
    // and the list can offer students who are already enrolled.
    QSet<QString> members;
    if (const std::shared_ptr<AppDatabase> db = _localDatabase()) {
        try {
            for (const GroupEnrollment &row : db->groupEnrollments().select(
                     GroupEnrollments::groupId.equals(groupId) && GroupEnrollments::status.equals(active)))
                members.insert(row.studentId);
            Console::print(QStringLiteral("ℹ️ [GroupsRepo] Local active members of the group: %1")
                               .arg(members.size()));
        } catch (...) {
            Console::print(
                QStringLiteral("⚠️ [GroupsRepo] Could not read local memberships: ") + currentError());
        }
    } else {
        Console::print(
            QStringLiteral("⚠️ [GroupsRepo] Local database not registered; no local memberships"));
    }

    // Read outside the try above, so a failure to load the roster reaches the caller, whereas
    // missing memberships are tolerated.
    const QList<Student> roster = StudentsLocalSource().getStudents();
    Console::print(
        QStringLiteral("📴 [GroupsRepo] Local cache returned total %1 students").arg(roster.size()));
    const QString needle = searchQuery.toLower();
    QList<SmartStudentOption> options;
    for (const Student &student : roster) {
        if (members.contains(student.id)) {
            Console::print(QStringLiteral("📴 [GroupsRepo] Skipping student ") + student.name
                + QStringLiteral(" - already enrolled locally"));
            continue;
        }
        // Names are compared without regard to case, phones with the query as typed. "ALI" becomes
        // "ali" and finds Khalid, and "055" finds a phone containing those digits. An empty query
        // lets every remaining student through.
        if (!searchQuery.isEmpty() && !student.name.toLower().contains(needle)
            && !student.phone.contains(searchQuery)) {
            Console::print(QStringLiteral("📴 [GroupsRepo] Skipping student ") + student.name
                + QStringLiteral(" - does not match searchQuery \"") + searchQuery + QLatin1Char('"'));
            continue;
        }
        // The last two values are the same for every student; they are not worked out from local
        // data.
        options.append(SmartStudentOption { student.id, student.name, student.phone, 0, false });
    }
    Console::print(
        QStringLiteral("📴 [GroupsRepo] Offline available students final count: %1").arg(options.size()));
    return options;
}
