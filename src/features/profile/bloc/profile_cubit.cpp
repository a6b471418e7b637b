/*
 * Reads the signed-in user's details from the account metadata and writes edited ones back. The
 * constructor loads them once; save starts a coroutine that emits the trimmed details with
 * `saving` set, waits for the update, clears the flag and then emits saved or saveFailed.
 */
#include "features/profile/bloc/profile_cubit.h"

#include <QJsonObject>
#include <QPointer>

#include "core/error/user_facing_error.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/async.h"

namespace {

// Fills `birthDate` beside the state. Without a user both keep their initial values; a missing or
// non-text key gives an empty string.
ProfileState loadedState(QJsonValue &birthDate)
{
    ProfileState state;
    const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
    if (!user)
        return state;
    const QJsonObject &metadata = user->userMetadata;
    state.details = { metadata.value(QStringLiteral("full_name")).toString(),
        metadata.value(QStringLiteral("phone")).toString(),
        metadata.value(QStringLiteral("address")).toString(),
        metadata.value(QStringLiteral("job_title")).toString(),
        metadata.value(QStringLiteral("bio")).toString() };
    state.email = user->email;
    birthDate = metadata.value(QStringLiteral("birth_date"));
    return state;
}

} // namespace

ProfileCubit::ProfileCubit(QObject *parent)
    : Cubit(ProfileState {}, parent)
{
    // Not passed to the base constructor, because m_birthDate does not exist until the base is
    // built.
    emitState(loadedState(m_birthDate));
}

// A second call during a save is dropped, not queued.
void ProfileCubit::save(const ProfileDetails &typed)
{
    if (state().saving)
        return;
    Async::start(_updateProfile(typed));
}

// `typed` is taken by value, since the coroutine can outlive the caller's argument.
QCoro::Task<> ProfileCubit::_updateProfile(ProfileDetails typed)
{
    // The card shows what is being saved: the texts without their surrounding blanks.
    const ProfileDetails trimmed { typed.fullName.trimmed(), typed.phone.trimmed(), typed.address.trimmed(),
        typed.jobTitle.trimmed(), typed.bio.trimmed() };
    ProfileState saving = state();
    saving.details = trimmed;
    saving.saving = true;
    emitState(saving);

    // A birth date that was never stored is written as null, as before; a stored one goes back as
    // it came, whatever its form.
    const QJsonValue birthDate = m_birthDate.isUndefined() ? QJsonValue(QJsonValue::Null) : m_birthDate;
    const QJsonObject metadata { { QStringLiteral("full_name"), trimmed.fullName },
        { QStringLiteral("phone"), trimmed.phone }, { QStringLiteral("address"), trimmed.address },
        { QStringLiteral("job_title"), trimmed.jobTitle }, { QStringLiteral("bio"), trimmed.bio },
        { QStringLiteral("birth_date"), birthDate } };
    // The cubit can be destroyed during the wait, so this is checked before members are touched
    // again.
    const QPointer<ProfileCubit> alive(this);
    std::optional<QString> failure;
    try {
        UserAttributes attributes;
        attributes.data = metadata;
        QCoro::Task<AuthUser> updating = SupabaseClientManager::auth().updateUser(std::move(attributes));
        co_await std::move(updating);
    } catch (...) {
        failure = UserFacingError::current();
    }
    if (!alive)
        co_return;
    ProfileState done = state();
    done.saving = false;
    // Clears `saving` before the result is signalled, so a listener may save again at once. The
    // details stay as sent, even after a failure.
    emitState(done);
    if (failure)
        emit saveFailed(*failure);
    else
        emit saved();
}
