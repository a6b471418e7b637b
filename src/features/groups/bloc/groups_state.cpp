/*
 * Copies the state and overwrites just the fields that the changes hold; an empty list or text
 * that is set still replaces the old value.
 */
#include "features/groups/bloc/groups_state.h"

GroupsState GroupsState::copyWith(const Changes &changes) const
{
    GroupsState next = *this;
    if (changes.status)
        next.status = *changes.status;
    if (changes.groups)
        next.groups = *changes.groups;
    if (changes.filteredGroups)
        next.filteredGroups = *changes.filteredGroups;
    if (changes.searchQuery)
        next.searchQuery = *changes.searchQuery;
    if (changes.errorMessage)
        next.errorMessage = *changes.errorMessage;
    return next;
}
