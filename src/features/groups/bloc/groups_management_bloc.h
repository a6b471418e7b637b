#pragma once

#include "features/groups/bloc/groups_management_event.h"
#include "features/groups/bloc/groups_management_state.h"
#include "platform/bloc.h"

class CenterProvider;
class GroupsRepository;
class SubjectsRepository;

// The groups management screen's state holder: reads the groups with the chips' filters (only the
// newest read is kept: an answer a later chip or refresh overtook is dropped), the subjects of the
// chips, narrows by the search text in memory, and deletes a group. After a deletion or a new group
// the list is read afresh and the centre's counts are recounted.
class GroupsManagementBloc final : public Bloc<GroupsManagementEvent, GroupsManagementState>
{
    Q_OBJECT
public:
    // The repositories and `center` must outlive the holder.
    GroupsManagementBloc(GroupsRepository &groups, SubjectsRepository &subjects, CenterProvider &center,
        QObject *parent = nullptr);

    // Reads the groups with the current filters; ends when this read has ended (a refresh that is
    // awaited, as pulling the list down is).
    QCoro::Task<> loadGroups(bool forceRefresh);

signals:
    // A read brought the groups now in the state.
    void groupsLoaded();
    // A message for the user.
    void notice(GroupsManagementNotice kind, const QString &message);

private:
    QCoro::Task<> loadSubjects();
    QCoro::Task<> deleteGroup(Group group);
    void reloadAndRecount();

    GroupsRepository &m_groups;
    SubjectsRepository &m_subjects;
    CenterProvider &m_center;
    // Numbers the reads; an answer whose number is no longer the newest is dropped.
    quint64 m_loadSequence = 0;
};
