/*
 * Runs the team section: loads the members into the state, then changes a role, deactivates a
 * member or creates an account through the repository. Each write first passes the catalogue and
 * manager checks. A role change patches the shown row, while deactivation and creation read the
 * list again. The holder may be destroyed while a request is under way, so each coroutine tests a
 * QPointer after resuming before it touches the state or emits a signal.
 */
#include "features/settings/bloc/team_management_cubit.h"

#include <QPointer>

#include <optional>

#include "core/error/user_facing_error.h"
#include "core/providers/center_provider.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/utils/form_validators.h"
#include "features/settings/bloc/staff_role_catalog.h"
#include "features/settings/data/team_repository.h"
#include "platform/console.h"
#include "platform/ids.h"

TeamManagementCubit::TeamManagementCubit(TeamRepository &team, CenterProvider &center, QObject *parent)
    : Cubit(TeamManagementState {}, parent)
    , m_team(team)
    , m_center(center)
{
}

// A member without a role is editable, since such a row counts as reception; a role outside the
// catalogue, such as "owner", is not.
bool TeamManagementCubit::isEditable(const TeamMember &member)
{
    return !member.role || StaffRoles::find(*member.role) != nullptr;
}

QString TeamManagementCubit::newInitialPassword()
{
    return Ids::initialPassword();
}

bool TeamManagementCubit::managerMayWrite() const
{
    if (m_center.isManager())
        return true;
    Console::print(QStringLiteral("🔴 [Team] Only a manager changes the team"));
    return false;
}

// The pointer leads into the state's current list, so use it before the next emitState or co_await
// and don't keep it; nullptr means the id is not in the list.
const TeamMember *TeamManagementCubit::member(const QString &memberId) const
{
    for (const TeamMember &row : state().members) {
        if (row.id == memberId)
            return &row;
    }
    return nullptr;
}

QCoro::Task<> TeamManagementCubit::_loadTeamMembers()
{
    // Turns null when the holder is destroyed during the wait, which a plain this would not show.
    QPointer<TeamManagementCubit> alive(this);
    TeamManagementState loading = state();
    loading.isLoading = true;
    emitState(loading);
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    Console::print(
        QStringLiteral("👥 [Team] Loading team for center: ") + centerId.value_or(QStringLiteral("null")));
    if (!centerId) {
        // Nothing to list without a centre: the empty state, not a spinner that never stops.
        Console::print(QStringLiteral("🔴 [Team] Center ID is null"));
        TeamManagementState empty = state();
        empty.isLoading = false;
        empty.members.clear();
        emitState(empty);
        co_return;
    }
    try {
        QCoro::Task<QList<TeamMember>> reading = m_team.loadMembers();
        QList<TeamMember> members = co_await std::move(reading);
        Console::print(QStringLiteral("👥 [Team] Loaded %1 members").arg(members.size()));
        if (!alive)
            co_return;
        // The state is read afresh after the wait, so a change emitted meanwhile, such as
        // isCreating, is not overwritten by the older copy.
        TeamManagementState loaded = state();
        loaded.members = std::move(members);
        loaded.isLoading = false;
        emitState(loaded);
    } catch (const std::exception &) {
        Console::print(QStringLiteral("🔴 [Team] Error: ") + BackendRequests::currentError());
        if (!alive)
            co_return;
        // The members shown before the failed load stay; only the spinner ends.
        TeamManagementState failed = state();
        failed.isLoading = false;
        emitState(failed);
    }
}

// The arguments are taken by value because the coroutine still needs them after its first
// suspension, when the caller's strings may be gone.
QCoro::Task<> TeamManagementCubit::_updateMemberRole(QString memberId, QString role)
{
    const TeamMember *row = member(memberId);
    // Each of these refusals ends without a notice. A missing role is compared as reception, so
    // choosing reception for such a member writes nothing. The manager check stands last because
    // it prints a line when it refuses.
    if (!row || row->role.value_or(StaffRoles::receptionKey) == role || !isEditable(*row)
        || !StaffRoles::find(role) || !managerMayWrite())
        co_return;
    QPointer<TeamManagementCubit> alive(this);
    Console::print(QStringLiteral("👥 [Team] Updating role for %1 to %2").arg(memberId, role));
    try {
        QCoro::Task<> writing = m_team.updateRole(memberId, role);
        co_await std::move(writing);
        if (!alive)
            co_return;
        // Only this row changes, without a reload; if the list was reloaded meanwhile and no
        // longer holds the id, the loop simply finds nothing.
        TeamManagementState changed = state();
        for (TeamMember &shown : changed.members) {
            if (shown.id == memberId) {
                shown.role = role;
                break;
            }
        }
        emitState(changed);
        emit notice(QStringLiteral("تم تغيير الدور بنجاح"), TeamNoticeKind::success);
    } catch (const std::exception &) {
        const QString error = BackendRequests::currentError();
        Console::print(QStringLiteral("🔴 [Team] Error updating role: ") + error);
        if (alive)
            emit notice(
                QStringLiteral("فشل تغيير الدور: ") + UserFacingError::current(), TeamNoticeKind::failure);
    }
}

QCoro::Task<> TeamManagementCubit::_deleteMember(QString memberId)
{
    const TeamMember *row = member(memberId);
    if (!row || !isEditable(*row) || !managerMayWrite())
        co_return;
    QPointer<TeamManagementCubit> alive(this);
    try {
        QCoro::Task<> writing = m_team.deactivate(memberId);
        co_await std::move(writing);
    } catch (const std::exception &) {
        Console::print(QStringLiteral("🔴 [Team] Error deleting: ") + BackendRequests::currentError());
        co_return;
    }
    if (!alive)
        co_return;
    // The reload comes before the notice, so the list is already up to date when the message
    // appears. _loadTeamMembers handles its own read errors, so the notice follows even when the
    // list could not be read again.
    QCoro::Task<> reloading = _loadTeamMembers();
    co_await std::move(reloading);
    if (alive)
        emit notice(QStringLiteral("تم حذف العضو"), TeamNoticeKind::info);
}

QCoro::Task<> TeamManagementCubit::_createMember(QString name, QString phone, QString role, QString password)
{
    // Stops a second press from making the account twice while the first request runs.
    if (state().isCreating)
        co_return;
    name = name.trimmed();
    phone = phone.trimmed();
    if (name.isEmpty() || phone.isEmpty()) {
        emit notice(QStringLiteral("يرجى إدخال الاسم ورقم الهاتف"), TeamNoticeKind::info);
        co_return;
    }
    // The digits serve only this length test; the repository receives the phone as typed, trimmed.
    if (FormValidators::asciiDigits(phone).size() < 4) {
        emit notice(QStringLiteral("رقم الهاتف غير صالح"), TeamNoticeKind::info);
        co_return;
    }
    if (!CenterScope::currentCenterId()) {
        // An account bound to no centre would reach nobody's team.
        Console::print(QStringLiteral("🔴 [Team] Error creating member: Exception: السنتر غير معرف"));
        emit notice(QStringLiteral("فشل إنشاء العضو: السنتر غير معرف"), TeamNoticeKind::failure);
        co_return;
    }
    // Must come before isCreating is set: a return from here after that would leave the add button
    // blocked.
    if (!StaffRoles::find(role) || !managerMayWrite())
        co_return;

    QPointer<TeamManagementCubit> alive(this);
    TeamManagementState creating = state();
    creating.isCreating = true;
    emitState(creating);
    // Carries the outcome past the catch block: it stays empty on failure, so the code below
    // clears isCreating in one place for both results.
    std::optional<StaffAccountCreation::Created> created;
    try {
        QCoro::Task<StaffAccountCreation::Created> making = m_team.createMember(name, phone, role, password);
        created = co_await std::move(making);
    } catch (const std::exception &) {
        const QString error = BackendRequests::currentError();
        Console::print(QStringLiteral("🔴 [Team] Error creating member: ") + error);
        if (alive)
            emit notice(
                QStringLiteral("فشل إنشاء العضو: ") + UserFacingError::current(), TeamNoticeKind::failure);
    }
    if (!alive)
        co_return;
    TeamManagementState done = state();
    done.isCreating = false;
    emitState(done);
    if (!created)
        co_return;
    // The order matters to the page: the dialog closes first, then the list reloads, and the
    // access card or success notice comes last.
    emit creationSucceeded();
    QCoro::Task<> reloading = _loadTeamMembers();
    co_await std::move(reloading);
    if (!alive)
        co_return;
    // The password is shown only when a new account was made with it; otherwise the person just
    // joins the team and a plain notice is enough.
    if (created->isNew)
        emit accessReady({ name, phone, password, role });
    else
        emit notice(QStringLiteral("تم إضافة %1 إلى الفريق بنجاح").arg(name), TeamNoticeKind::success);
}
