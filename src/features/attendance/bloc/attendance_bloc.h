#pragma once

#include <QList>
#include <QString>

#include "features/attendance/bloc/attendance_event.h"
#include "features/attendance/bloc/attendance_state.h"
#include "platform/bloc.h"

class AttendanceRepository;
class GroupsRepository;
class ScheduleRepository;
class StudentsRepository;

// Manual attendance. Marking: a date gives that weekday's timetable slots, a slot gives the
// students of its group with the marks already saved for it, and a submit saves every listed
// student (unmarked ones as absent) as one batch. The log: one date's saved records and figures,
// with corrections and deletions.
class AttendanceBloc final : public Bloc<AttendanceEvent, AttendanceState>
{
public:
    // What the attendance screens build their holder from; the root's, outliving the screens.
    struct Repositories
    {
        AttendanceRepository &attendance;
        GroupsRepository &groups;
        ScheduleRepository &schedule;
        StudentsRepository &students;
    };

    AttendanceBloc(AttendanceRepository &attendance, GroupsRepository &groups, ScheduleRepository &schedule,
        StudentsRepository &students, QObject *parent = nullptr);

    // The timetable's day numbering: Saturday 0 to Friday 6, from the date's own calendar fields.
    static int dayIndexOf(const QDateTime &date);

private:
    QCoro::Task<> _onSetContext(SetAttendanceContext event);
    QCoro::Task<> _onSelectSession(SelectSession event);
    QCoro::Task<> _onUpdateStudentStatus(UpdateStudentStatus event);
    QCoro::Task<> _onMarkAll(MarkAllStudents event);
    QCoro::Task<> _onMarkRemaining(MarkRemainingStudents event);
    QCoro::Task<> _onClearAllMarks(ClearAllMarks event);
    QCoro::Task<> _onMarkPresentChecked(MarkPresentChecked event);
    QCoro::Task<> _onSubmit(SubmitAttendance event);
    QCoro::Task<> _onLoadAttendance(LoadAttendance event);
    QCoro::Task<> _onLoadAttendanceByDate(LoadAttendanceByDate event);
    QCoro::Task<> _onChangeSelectedDate(ChangeSelectedDate event);
    QCoro::Task<> _onDeleteAttendance(DeleteAttendanceRecord event);
    QCoro::Task<> _onUpdateSavedRecord(UpdateSavedAttendanceRecord event);

    // The students of the session's group; the grade rule when the session names no group that
    // can be found. Throws when the group's memberships cannot be read.
    QCoro::Task<QList<Student>> _eligibleStudents(ScheduleSession session, QList<Student> roster);
    // Clears the last failure's message before a correction.
    void _forgetError();
    // Whether a load begun for this session and date is still what the screen shows.
    bool _isStillSelected(const QString &sessionId, const QDateTime &date) const;
    // `listed` with every student's billing in the group being read (none without a group); the
    // reads start once the state is emitted.
    AttendanceState _withBillingRead(AttendanceState listed);
    // Reads the billing of `studentIds` in the group, one request each, all at once, and gives the
    // answers in one state unless another list came meanwhile.
    QCoro::Task<> _readBilling(quint64 listing, QString groupId, QStringList studentIds);

    AttendanceRepository &m_attendance;
    GroupsRepository &m_groups;
    ScheduleRepository &m_schedule;
    StudentsRepository &m_students;
    // Counts the lists given, so that the billing read for an earlier one is dropped.
    quint64 m_listing = 0;
};
