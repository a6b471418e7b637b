#pragma once

#include "features/groups/bloc/smart_enrollment_event.h"
#include "features/groups/bloc/smart_enrollment_state.h"
#include "platform/bloc.h"
#include "shared/models/group_models.h"

class GroupsRepository;

// The smart enrolment dialog's state holder for one group: reads the candidates of the group's
// subject (widening to every student when the subject has none; only the newest read fills the
// list), keeps the search and the selection, and enrols the chosen students. After an enrolment
// that took anyone it tells `enrolled`; when it took everyone the state is finished, else the
// selection is emptied and the candidates read again.
class SmartEnrollmentBloc final : public Bloc<SmartEnrollmentEvent, SmartEnrollmentState>
{
    Q_OBJECT
public:
    // `groups` must outlive the holder.
    SmartEnrollmentBloc(Group group, GroupsRepository &groups, QObject *parent = nullptr);

    const Group &group() const { return m_group; }

signals:
    // A message for the user.
    void notice(SmartEnrollmentNotice kind, const QString &message);
    // An enrolment took at least one student.
    void enrolled();

private:
    void start(bool isIndependentTeacher);
    QCoro::Task<> loadStudents();
    QCoro::Task<> enrollSelected();

    Group m_group;
    GroupsRepository &m_groups;
    // Only the newest load may fill the list.
    quint64 m_loadGeneration = 0;
};
