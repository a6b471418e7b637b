#pragma once

#include <QString>

#include <functional>

#include "features/groups/presentation/add_edit_group_dialog.h"

class AttendanceRepository;
class CenterProvider;
class GroupsRepository;
class RoomsRepository;
class ScheduleRepository;
class SubjectsRepository;
class QWidget;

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
    // The live page of a smart attendance session (the attendance area's), titled with the group's
    // name.
    std::function<QWidget *(const QString &groupName, const QString &sessionId)> smartAttendancePage;

    GroupDialogServices dialog() const { return { groups, subjects, schedule, center }; }
};
