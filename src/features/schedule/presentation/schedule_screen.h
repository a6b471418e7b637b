#pragma once

#include <QPointer>
#include <QWidget>

class CenterProvider;
class GroupsRepository;
class RoomsRepository;
class ScheduleBloc;
class ScheduleRepository;
class ScheduleView;
class SubjectsRepository;
class TeachersRepository;

// The weekly timetable's route: without a centre in the centre context only a notice that the
// account's data was not found; once a centre is known, the timetable over a state holder made
// then (once), which starts loading at once.
class ScheduleScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScheduleScreen)
public:
    struct Repositories
    {
        GroupsRepository &groups;
        RoomsRepository &rooms;
        ScheduleRepository &schedule;
        SubjectsRepository &subjects;
        TeachersRepository &teachers;
    };

    // The repositories and the centre context are the root's and outlive the screen.
    ScheduleScreen(Repositories repositories, CenterProvider &center, QWidget *parent = nullptr);

    // None until a centre was known.
    ScheduleBloc *bloc() const { return m_bloc; }

private:
    QWidget *makePage();

    Repositories m_repositories;
    CenterProvider &m_center;
    ScheduleBloc *m_bloc = nullptr;
    QPointer<ScheduleView> m_view;
};
