#pragma once

#include "features/groups/bloc/group_timetable_access.h"

class ScheduleRepository;

namespace GroupTimetable {

// The timetable as the group screens' state holders ask it: this repository's rooms, overlapping
// slots and cache, and the clash validator's verdict on a slot's room. `schedule` must outlive
// what it gives.
GroupTimetableAccess accessOf(ScheduleRepository &schedule);

} // namespace GroupTimetable
