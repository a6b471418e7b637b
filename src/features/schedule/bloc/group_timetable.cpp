/*
 * Bundles the schedule repository's calls and the room clash check into one object of functions.
 * All but roomClashIn hold the repository by reference, so it must outlive that object.
 */
#include "features/schedule/bloc/group_timetable.h"

#include "features/schedule/data/schedule_repository.h"
#include "features/schedule/domain/schedule_validator.h"

namespace GroupTimetable {

GroupTimetableAccess accessOf(ScheduleRepository &schedule)
{
    return { .readRooms = [&schedule] { return schedule.getRooms(); },
        .forgetCache = [&schedule] { schedule.invalidateCache(); },
        .roomClashIn
        = [](const QList<ScheduleSession> &others, const ScheduleSession &slot) -> std::optional<QString> {
            const ValidationResult result = ScheduleValidator::validateSession(others, slot);
            // Other conflicts count as none here. A clash without a message gives an empty string,
            // which still reports a clash.
            if (result.type == ConflictType::roomOccupied)
                return result.message.value_or(QString());
            return std::nullopt;
        },
        .overlapping =
            [&schedule](qint64 day, QString startTime, QString endTime) {
                return schedule.checkScheduleConflict(day, std::move(startTime), std::move(endTime));
            } };
}

} // namespace GroupTimetable
