/*
 * Sends one queued membership change to the backend, then brings the local enrolment rows in line
 * with the answer. Enrolling and transferring sort the outcome the same way: success, student
 * already enrolled, failure worth another run, or refusal. A failure worth another run is rethrown
 * with the local rows untouched, so the same change can be replayed. The other outcomes end in a
 * local write that rekeys, settles or removes the membership.
 */
#include "features/groups/data/membership_replay.h"

#include "core/database/app_database.h"
#include "core/error/app_exceptions.h"
#include "core/monitoring/app_logger.h"
#include "core/supabase/transient_failure.h"
#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"
#include "features/groups/data/groups_remote_source.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

const QString active = QStringLiteral("active");

// No record, an absent key, a value that is not a string and an empty string all throw here,
// before anything is sent or written.
QString requiredText(const std::optional<QJsonObject> &record, const char *key)
{
    const QJsonValue value = record ? record->value(QLatin1String(key)) : QJsonValue();
    if (!value.isString() || value.toString().isEmpty())
        throw JsonReadError(
            QStringLiteral("\"record\" must name \"") + QLatin1String(key) + QLatin1Char('"'));
    return value.toString();
}

// A refusal that is about the enrolment itself, not about this machine's way to the backend.
bool isRefusalOfEnrollment(std::exception_ptr failure)
{
    // The missing centre id is recognised by its exact text. It is not transient, yet it says
    // nothing about the student, so it must not cost the local membership.
    return !isTransientFailure(failure) && errorText(failure) != QLatin1String("Center ID not found");
}

void warnRefused(std::exception_ptr failure)
{
    const QString line
        = QStringLiteral("⚠️ [SyncService] Enrollment refused by the server: ") + errorText(failure);
    Console::print(line);
    AppLogger::warning(line);
}

} // namespace

MembershipReplay::MembershipReplay(AppDatabase &database)
    : m_database(database)
{
}

QCoro::Task<> MembershipReplay::enroll(QString localId, std::optional<QJsonObject> record)
{
    const QString groupId = requiredText(record, "group_id");
    const QString studentId = requiredText(record, "student_id");
    // A synced row means the change already went through, so nothing is sent twice. A row that no
    // longer exists does not stop the send.
    const auto local = m_database.groupEnrollments().selectOneOrNone(GroupEnrollments::id.equals(localId));
    if (local && local->isSynced)
        co_return;

    GroupsRemoteSource remote;
    QString backendId;
    std::exception_ptr failure;
    try {
        backendId = co_await remote.enrollStudentInGroup(groupId, studentId);
    } catch (...) {
        // A handler may not contain co_await, so the failure is carried out of it and sorted
        // below.
        failure = std::current_exception();
    }
    if (!failure) {
        keepUnderBackendId(localId, backendId, groupId, studentId);
        co_return;
    }
    // Tested before the general refusal, whose branch would delete a membership the backend does
    // hold.
    if (errorText(failure) == GroupsRemoteSource::alreadyEnrolledText()) {
        co_await keepUnderBackendsMembership(localId, groupId, studentId);
        co_return;
    }
    if (!isRefusalOfEnrollment(failure))
        std::rethrow_exception(failure);
    removeMembership(localId);
    warnRefused(failure);
}

QCoro::Task<> MembershipReplay::withdraw(std::optional<QJsonObject> record)
{
    const QString groupId = requiredText(record, "group_id");
    const QString studentId = requiredText(record, "student_id");
    // If this throws, the line that settles the rows is not reached and they stay unsynced.
    co_await GroupsRemoteSource().withdrawStudentFromGroup(groupId, studentId);
    const QString withdrawn = QStringLiteral("withdrawn");
    // The same status on both sides leaves the status alone and only marks the rows synced.
    settleMemberships(groupId, studentId, withdrawn, withdrawn);
}

QCoro::Task<> MembershipReplay::transfer(QString localId, std::optional<QJsonObject> record)
{
    const QString studentId = requiredText(record, "student_id");
    const QString fromGroupId = requiredText(record, "from_group_id");
    const QString toGroupId = requiredText(record, "to_group_id");
    const auto local = m_database.groupEnrollments().selectOneOrNone(GroupEnrollments::id.equals(localId));
    if (local && local->isSynced)
        co_return;

    QString backendId;
    std::exception_ptr failure;
    try {
        backendId = co_await GroupsRemoteSource().transferStudentToGroup(fromGroupId, studentId, toGroupId);
    } catch (...) {
        failure = std::current_exception();
    }
    const QString transferred = QStringLiteral("transferred");
    if (!failure) {
        // The row of the group left behind already reads "transferred" here and only needs its
        // synced mark; the row of the new group then moves to the backend's id.
        settleMemberships(fromGroupId, studentId, transferred, transferred);
        keepUnderBackendId(localId, backendId, toGroupId, studentId);
        co_return;
    }
    // An earlier send whose answer never came (the program ended meanwhile) moved the student.
    if (errorText(failure) == GroupsRemoteSource::alreadyEnrolledText()) {
        settleMemberships(fromGroupId, studentId, transferred, transferred);
        co_await keepUnderBackendsMembership(localId, toGroupId, studentId);
        co_return;
    }
    if (!isRefusalOfEnrollment(failure))
        std::rethrow_exception(failure);
    // The backend keeps the student where they were.
    removeMembership(localId);
    // Undoes the local half of the move: the old group's row goes from "transferred" back to
    // "active". Only unsynced rows match, so an earlier transfer that was already synced keeps its
    // status.
    settleMemberships(fromGroupId, studentId, transferred, active);
    warnRefused(failure);
}

QCoro::Task<> MembershipReplay::keepUnderBackendsMembership(
    QString localId, QString groupId, QString studentId)
{
    std::optional<QString> backendId;
    std::exception_ptr failure;
    try {
        backendId = co_await GroupsRemoteSource().activeMembershipId(groupId, studentId);
    } catch (...) {
        failure = std::current_exception();
    }
    // Asked again with the next run rather than kept beside the backend's row under another id.
    if (failure && isTransientFailure(failure))
        std::rethrow_exception(failure);
    // Without an id, because none was found or the lookup failed for a lasting reason, the row
    // keeps its local id and is just marked synced.
    if (backendId)
        keepUnderBackendId(localId, *backendId, groupId, studentId);
    else
        settleMemberships(groupId, studentId, active, active);
}

void MembershipReplay::keepUnderBackendId(
    const QString &localId, const QString &backendId, const QString &groupId, const QString &studentId)
{
    const QDateTime now = Clock::instance().now();
    // Read before the delete below, so the original enrolment date survives the change of id; if
    // the row is gone, the current time stands in.
    const auto local = m_database.groupEnrollments().selectOneOrNone(GroupEnrollments::id.equals(localId));
    const QString enrolledOn = local ? local->enrollmentDate : WireFormats::isoDateTime(now);
    // One transaction, so readers find neither a gap nor two rows for the membership. Deleting
    // first also works when both ids are equal, and a row already stored under the backend's id is
    // overwritten.
    m_database.transaction([&] {
        m_database.groupEnrollments().deleteWhere(GroupEnrollments::id.equals(localId));
        m_database.groupEnrollments().insertOrUpdate(
            GroupEnrollment { backendId, groupId, studentId, enrolledOn, active, true, now });
    });
}

void MembershipReplay::removeMembership(const QString &localId)
{
    m_database.groupEnrollments().deleteWhere(GroupEnrollments::id.equals(localId));
}

void MembershipReplay::settleMemberships(
    const QString &groupId, const QString &studentId, const QString &fromStatus, const QString &toStatus)
{
    // Only the fields set here are written; dates and ids of the matching rows stay.
    GroupEnrollmentsCompanion changes;
    changes.status = toStatus;
    changes.isSynced = true;
    m_database.groupEnrollments().update(changes,
        GroupEnrollments::groupId.equals(groupId) && GroupEnrollments::studentId.equals(studentId)
            && GroupEnrollments::status.equals(fromStatus) && GroupEnrollments::isSynced.equals(false));
}
