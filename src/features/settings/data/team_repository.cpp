/*
 * Each call is handed to the remote source, or to StaffAccountCreation for a new member, and its
 * result is awaited and returned. Nothing is caught here, so an error thrown below reaches the
 * caller.
 */
#include "features/settings/data/team_repository.h"

#include <optional>

#include "core/supabase/supabase_client_manager.h"
#include "features/settings/data/team_remote_source.h"

QCoro::Task<QList<TeamMember>> TeamRepository::loadMembers()
{
    const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
    // With nobody signed in, the request still goes out, with a null id as the account to leave
    // out.
    QCoro::Task<QList<TeamMember>> reading = TeamRemoteSource::loadMembers(user ? user->id : QString());
    co_return co_await std::move(reading);
}

QCoro::Task<> TeamRepository::updateRole(QString memberId, QString role)
{
    QCoro::Task<> writing = TeamRemoteSource::updateRole(memberId, role);
    co_await std::move(writing);
}

QCoro::Task<> TeamRepository::deactivate(QString memberId)
{
    QCoro::Task<> writing = TeamRemoteSource::deactivate(memberId);
    co_await std::move(writing);
}

QCoro::Task<StaffAccountCreation::Created> TeamRepository::createMember(
    QString name, QString phone, QString role, QString password)
{
    QCoro::Task<StaffAccountCreation::Created> making
        = StaffAccountCreation::create(name, phone, role, password);
    co_return co_await std::move(making);
}
