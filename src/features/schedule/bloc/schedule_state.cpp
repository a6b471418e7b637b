/*
 * Builds each next state by copying the current one and replacing only the parts that are passed
 * in, and gives the statuses their text names.
 */
#include "features/schedule/bloc/schedule_state.h"

ScheduleState ScheduleState::copyWith(ScheduleStatus newStatus,
    std::optional<QList<ScheduleSession>> newSessions, std::optional<QList<Subject>> newSubjects,
    std::optional<QList<Teacher>> newTeachers, std::optional<QList<Room>> newRooms,
    std::optional<QList<Group>> newGroups, std::optional<QString> newErrorMessage) const
{
    // Qt lists are implicitly shared, so copying the state does not copy the lists' elements.
    ScheduleState next = *this;
    next.status = newStatus;
    if (newSessions)
        next.sessions = std::move(*newSessions);
    if (newSubjects)
        next.subjects = std::move(*newSubjects);
    if (newTeachers)
        next.teachers = std::move(*newTeachers);
    if (newRooms)
        next.rooms = std::move(*newRooms);
    if (newGroups)
        next.groups = std::move(*newGroups);
    // None means keep, so a call can replace the message but not clear it.
    if (newErrorMessage)
        next.errorMessage = std::move(newErrorMessage);
    return next;
}

QString toString(ScheduleStatus status)
{
    switch (status) {
    case ScheduleStatus::initial:
        return QStringLiteral("ScheduleStatus.initial");
    case ScheduleStatus::loading:
        return QStringLiteral("ScheduleStatus.loading");
    case ScheduleStatus::success:
        return QStringLiteral("ScheduleStatus.success");
    case ScheduleStatus::failure:
        return QStringLiteral("ScheduleStatus.failure");
    }
    // Reached only by a value outside the enum. Leaving out a default case lets compilers warn
    // when a new status has no name here.
    return {};
}
