#pragma once

#include "features/groups/presentation/add_edit_group_dialog.h"

class AttendanceRepository;
class CenterProvider;
class GroupsRepository;
class RoomsRepository;
class ScheduleRepository;
class SubjectsRepository;

// The root's services a group's page reads and writes through. Other screens open the page with
// the group alone, so the composition root registers these in the service locator for it.
struct GroupDetailsServices
{
    GroupsRepository &groups;
    RoomsRepository &rooms;
    ScheduleRepository &schedule;
    SubjectsRepository &subjects;
    AttendanceRepository &attendance;
    CenterProvider &center;

    GroupDialogServices dialog() const { return {groups, subjects, schedule, center}; }
};
