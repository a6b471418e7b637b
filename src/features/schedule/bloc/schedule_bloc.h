#pragma once

#include <QString>

#include <optional>

#include "features/schedule/bloc/schedule_event.h"
#include "features/schedule/bloc/schedule_state.h"
#include "platform/bloc.h"

class GroupsRepository;
class RoomsRepository;
class ScheduleRepository;
class SubjectsRepository;
class TeachersRepository;

// The timetable screen's state holder: loads the slots with the subjects, teachers, rooms and
// groups its grid and dialog offer, and hands the screen's changes to the timetable repository,
// reloading after each one that succeeds. A slot that would take an occupied room is refused before
// any repository is called (a grade clash only warns). Its events run one at a time in arrival
// order, so a change never overlaps a load or another change.
class ScheduleBloc final : public Bloc<ScheduleEvent, ScheduleState>
{
public:
    // The repositories must outlive the holder (the root scope's do).
    ScheduleBloc(GroupsRepository &groups, RoomsRepository &rooms, ScheduleRepository &schedule,
        SubjectsRepository &subjects, TeachersRepository &teachers, QObject *parent = nullptr);

private:
    QCoro::Task<> _onLoadSchedule(LoadSchedule event);
    QCoro::Task<> _onAddSession(AddSession event);
    QCoro::Task<> _onUpdateSession(UpdateSession event);
    QCoro::Task<> _onDeleteSession(DeleteSession event);
    QCoro::Task<> _onCreateGroupAndSession(CreateGroupAndSession event);
    // True (with the failure shown, then the lists again) when the slot would take a room another
    // slot holds at that time.
    bool _refuseOccupiedRoom(const ScheduleSession &session);
    void _fail(QString message);

    GroupsRepository &m_groups;
    RoomsRepository &m_rooms;
    ScheduleRepository &m_schedule;
    SubjectsRepository &m_subjects;
    TeachersRepository &m_teachers;
};
