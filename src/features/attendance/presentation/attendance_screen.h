#pragma once

#include <QWidget>

class AttendanceBloc;
class AttendanceRepository;
class CenterProvider;
class GroupsRepository;
class ScheduleRepository;
class StudentsRepository;

// The route's attendance log: without a centre in the centre context only the notice that the
// account's data was not found (and no state holder); once a centre is known, the log of today.
class AttendanceScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttendanceScreen)
public:
    struct Repositories
    {
        AttendanceRepository &attendance;
        GroupsRepository &groups;
        ScheduleRepository &schedule;
        StudentsRepository &students;
    };

    // The repositories and the centre context are the root's and outlive the screen.
    AttendanceScreen(Repositories repositories, CenterProvider &center, QWidget *parent = nullptr);

    // None until a centre was known.
    AttendanceBloc *bloc() const { return m_bloc; }

private:
    QWidget *makePage();

    Repositories m_repositories;
    AttendanceBloc *m_bloc = nullptr;
};
