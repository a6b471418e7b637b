/*
 * Maps each event to a handler that either changes the state directly or runs a coroutine that
 * reads or deletes through the repositories. Filters go into the state before a read starts,
 * because loadGroups takes them from there. Reads may overlap: each takes a number from
 * m_loadSequence, and only the holder of the newest one writes its answer. The coroutines hold a
 * QPointer to the bloc and test it after a co_await, before they touch members or emit.
 */
#include "features/groups/bloc/groups_management_bloc.h"

#include <QPointer>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/providers/center_provider.h"
#include "features/groups/data/groups_repository.h"
#include "features/subjects/data/subjects_repository.h"
#include "platform/console.h"

GroupsManagementBloc::GroupsManagementBloc(
    GroupsRepository &groups, SubjectsRepository &subjects, CenterProvider &center, QObject *parent)
    : Bloc(GroupsManagementState {}, parent)
    , m_groups(groups)
    , m_subjects(subjects)
    , m_center(center)
{
    on<LoadManagedGroups>([this](LoadManagedGroups event) { return loadGroups(event.forceRefresh); });
    on<LoadGroupSubjects>([this](LoadGroupSubjects) { return loadSubjects(); });
    on<ChooseGroupFilters>([this](ChooseGroupFilters event) -> QCoro::Task<> {
        emitChanged([&event](GroupsManagementState &next) { next.filters = event.filters; });
        return loadGroups(false);
    });
    on<SearchManagedGroups>([this](SearchManagedGroups event) -> QCoro::Task<> {
        emitChanged([&event](GroupsManagementState &next) { next.searchText = event.text; });
        co_return;
    });
    on<ManagedGroupSaved>([this](ManagedGroupSaved event) -> QCoro::Task<> {
        // Neither branch awaits the read, so the handler ends before the new list has arrived.
        if (event.created)
            reloadAndRecount();
        else
            Async::start(loadGroups(true));
        co_return;
    });
    on<DeleteManagedGroup>([this](DeleteManagedGroup event) { return deleteGroup(std::move(event.group)); });
}

QCoro::Task<> GroupsManagementBloc::loadGroups(bool forceRefresh)
{
    QPointer<GroupsManagementBloc> alive(this);
    // With reads 1 and 2 under way, read 1 finds 1 != 2 when it is answered and leaves both the
    // list and the loading flag to read 2.
    const quint64 sequence = ++m_loadSequence;
    emitChanged([](GroupsManagementState &next) { next.loading = true; });
    QCoro::Task<QList<Group>> read = m_groups.getGroups(state().filters, forceRefresh);
    try {
        QList<Group> loaded = co_await std::move(read);
        // `alive` must be tested first: m_loadSequence is a member and cannot be read once the
        // bloc is gone.
        if (!alive || sequence != m_loadSequence)
            co_return;
        emitChanged([&loaded](GroupsManagementState &next) {
            next.groups = std::move(loaded);
            next.loading = false;
        });
        emit groupsLoaded();
    } catch (...) {
        // Printing touches no member, so it may come before the check, and an overtaken read's
        // failure is logged too.
        Console::print(QStringLiteral("Error loading groups: ") + errorText(std::current_exception()));
        if (!alive || sequence != m_loadSequence)
            co_return;
        // The previous list stays, and no message is shown.
        emitChanged([](GroupsManagementState &next) { next.loading = false; });
    }
}

QCoro::Task<> GroupsManagementBloc::loadSubjects()
{
    QPointer<GroupsManagementBloc> alive(this);
    QList<Subject> subjects;
    try {
        subjects = co_await m_subjects.getSubjects();
    } catch (...) {
        // Without subjects the chips offer none; nothing more to tell.
        co_return;
    }
    if (!alive)
        co_return;
    emitChanged([&subjects](GroupsManagementState &next) {
        // Cleared first, so that a repeated read replaces the choices instead of doubling them.
        next.subjects.clear();
        for (const Subject &subject : subjects)
            next.subjects.append({ subject.id, subject.name });
    });
}

QCoro::Task<> GroupsManagementBloc::deleteGroup(Group group)
{
    QPointer<GroupsManagementBloc> alive(this);
    QCoro::Task<> removal = m_groups.deleteGroup(group.id);
    try {
        co_await std::move(removal);
    } catch (...) {
        const QString error = UserFacingError::current();
        if (alive)
            emit notice(GroupsManagementNotice::deleteFailed, QStringLiteral("خطأ: ") + error);
        co_return;
    }
    if (!alive)
        co_return;
    // The deleted group is not taken out of the state here; it leaves the list when the forced
    // read is answered.
    reloadAndRecount();
    emit notice(GroupsManagementNotice::deleted, QStringLiteral("تم حذف المجموعة بنجاح"));
}

void GroupsManagementBloc::reloadAndRecount()
{
    // Neither task is awaited: the read and the recount run independently, and the caller goes on
    // at once.
    Async::start(loadGroups(true));
    Async::start(m_center.refreshCounts());
}
