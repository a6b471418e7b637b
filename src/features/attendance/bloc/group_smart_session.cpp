/*
 * Adapts the attendance repository to the callback with which the group page starts a smart
 * session.
 */
#include "features/attendance/bloc/group_smart_session.h"

#include "features/attendance/data/attendance_repository.h"

namespace {

QCoro::Task<std::optional<QString>> start(AttendanceRepository &attendance, QString groupId,
    QDateTime opensAt, QDateTime onTimeUntil, QDateTime closesAt)
{
    // The repository takes the closing time first and the opening time last, the reverse of the
    // callback. All are QDateTime, so a swap would still compile.
    QCoro::Task<LiveSession> creation
        = attendance.createSmartSession(closesAt, groupId, onTimeUntil, opensAt);
    const LiveSession session = co_await std::move(creation);
    if (session.standIn)
        co_return std::nullopt;
    co_return session.id;
}

} // namespace

namespace GroupSmartSession {

decltype(GroupDetailsLinks::createSmartSession) starterOf(AttendanceRepository &attendance)
{
    // Captures the repository by reference.
    return [&attendance](QString groupId, QDateTime opensAt, QDateTime onTimeUntil, QDateTime closesAt) {
        return start(attendance, std::move(groupId), opensAt, onTimeUntil, closesAt);
    };
}

} // namespace GroupSmartSession
