/*
 * Works out the shown groups afresh on each call, with the matching that GroupsBloc supplies.
 */
#include "features/groups/bloc/groups_management_state.h"

#include "features/groups/bloc/groups_bloc.h"

QList<Group> GroupsManagementState::shownGroups() const
{
    return GroupsBloc::matching(groups, searchText);
}
