/*
 * Holds the loaded groups together with the list narrowed by the search text. Loading and
 * searching both build that list with `matching`, each taking from the state what the other left
 * there: the load reads the latest text, the search the latest groups. The remaining events get a
 * handler that leaves the state alone.
 */
#include "features/groups/bloc/groups_bloc.h"

#include <QPointer>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "features/groups/data/groups_repository.h"

namespace {

template<typename E> std::function<QCoro::Task<>(E)> ignored()
{
    return [](E) -> QCoro::Task<> { co_return; };
}

} // namespace

GroupsBloc::GroupsBloc(GroupsRepository &repository, QObject *parent)
    : Bloc(GroupsState {}, parent)
    , m_repository(repository)
{
    on<LoadGroups>([this](LoadGroups event) { return onLoad(event); }, EventPolicy::Sequential);
    on<SearchGroups>([this](SearchGroups event) { return onSearch(std::move(event)); });
    on<FilterGroupsByGrade>(ignored<FilterGroupsByGrade>());
    on<AddGroup>(ignored<AddGroup>());
    on<UpdateGroup>(ignored<UpdateGroup>());
    on<DeleteGroup>(ignored<DeleteGroup>());
}

QList<Group> GroupsBloc::matching(const QList<Group> &groups, const QString &query)
{
    if (query.isEmpty())
        return groups;
    const QString needle = query.toLower();
    // A group without a teacher or course name simply does not match on that field.
    const auto holds
        = [&needle](const std::optional<QString> &text) { return text && text->toLower().contains(needle); };
    QList<Group> found;
    for (const Group &group : groups) {
        if (group.groupName.toLower().contains(needle) || holds(group.teacherName) || holds(group.courseName))
            found.append(group);
    }
    return found;
}

QCoro::Task<> GroupsBloc::onLoad(LoadGroups)
{
    emitState(state().copyWith({ .status = GroupsStatus::loading }));
    // The screen may close while the groups are read.
    QPointer<GroupsBloc> alive(this);
    try {
        QList<Group> groups = co_await m_repository.getGroups();
        if (!alive)
            co_return;
        // The search text may have changed while the groups were read.
        QList<Group> filtered = matching(groups, state().searchQuery);
        // `filtered` has to be made before this, because `groups` is moved away here.
        emitState(state().copyWith({ .status = GroupsStatus::success,
            .groups = std::move(groups),
            .filteredGroups = std::move(filtered) }));
    } catch (...) {
        // An exception skips the check inside the try, so it is repeated before the state is
        // touched.
        if (!alive)
            co_return;
        emitState(state().copyWith(
            { .status = GroupsStatus::failure, .errorMessage = UserFacingError::current() }));
    }
}

QCoro::Task<> GroupsBloc::onSearch(SearchGroups event)
{
    // Filters the full list, not the last result, so shortening "abc" to "ab" brings groups back.
    // Storing the text lets a load still running apply it.
    emitState(state().copyWith(
        { .filteredGroups = matching(state().groups, event.query), .searchQuery = event.query }));
    co_return;
}
