#pragma once

#include <QList>
#include <QString>

#include "features/groups/bloc/groups_event.h"
#include "features/groups/bloc/groups_state.h"
#include "platform/bloc.h"

class GroupsRepository;

// The groups of the global search: every group of the centre loaded once, then narrowed in memory
// by the search text without asking the repository again. A search that arrives before the load
// has finished is kept and applied to what the load brings.
class GroupsBloc final : public Bloc<GroupsEvent, GroupsState>
{
    Q_OBJECT
public:
    explicit GroupsBloc(GroupsRepository &repository, QObject *parent = nullptr);

    // The groups whose name, teacher name or subject name holds `query`, compared in lower case,
    // in their order; an empty text keeps them all.
    static QList<Group> matching(const QList<Group> &groups, const QString &query);

private:
    QCoro::Task<> onLoad(LoadGroups event);
    QCoro::Task<> onSearch(SearchGroups event);

    GroupsRepository &m_repository;
};
