#include "features/settings/bloc/security_cubit.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <stdexcept>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/monitoring/app_logger.h"
#include "core/offline/local_cache_service.h"
#include "core/providers/center_provider.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/auth/data/local_data_wiper.h"
#include "platform/app_paths.h"
#include "platform/async.h"
#include "platform/key_value_store.h"

namespace {

// Every key goes (settings, saved ids, the areas' caches, the centre cache). A store that could
// not write the emptied file to disk fails the reset: the old keys would be back at the next start.
void clearPreferences()
{
    KeyValueStore &store = KeyValueStore::instance();
    store.clear();
    if (const std::optional<QString> failure = store.writeFailure())
        throw std::runtime_error(failure->toStdString());
    AppLogger::success(QStringLiteral("✅ تم مسح جميع التفضيلات"));
}

// The session goes on this machine before the server is told, so a server that cannot be reached
// leaves nobody signed in here.
QCoro::Task<> signOutOfBackend()
{
    try {
        QCoro::Task<> signingOut = SupabaseClientManager::auth().signOut();
        co_await std::move(signingOut);
        AppLogger::success(QStringLiteral("✅ Supabase signed out"));
    } catch (...) {
        AppLogger::warning(QStringLiteral("⚠️ Supabase signout error (ignored): ")
            + errorText(std::current_exception()));
    }
}

// Empties every table of the open database (its schema version kept) and the queue through the
// one guarded wipe, which drops unsynced changes only within the consent the user gave. A wipe it
// refused leaves them, and the reset fails rather than pass for done.
QCoro::Task<> emptyLocalDatabase(SyncService &sync)
{
    QCoro::Task<> wiping = LocalDataWiper::current()->clearAllLocalData(true);
    co_await std::move(wiping);
    const UnsyncedChanges left = sync.unsyncedChanges();
    if (!left.isEmpty()) {
        throw std::runtime_error(
            QStringLiteral("لم تُمسح البيانات المحلية لأن تغييرات لم تُرفع بعد ما زالت على هذا الجهاز")
                .toStdString());
    }
}

// The database the program holds open is emptied above, never deleted: an unlinked open file
// keeps taking writes that vanish. The stray file beside it is deleted when present.
void deleteStrayDatabase()
{
    const QString path = QDir(AppPaths::documents()).filePath(SecurityCubit::strayDatabaseFile);
    QFile file(path);
    if (!file.exists())
        return;
    if (file.remove())
        AppLogger::success(QStringLiteral("✅ Deleted database file: ") + SecurityCubit::strayDatabaseFile);
    else
        AppLogger::warning(QStringLiteral("⚠️ Failed to delete database files: ") + file.errorString());
}

void clearLocalCache()
{
    try {
        LocalCacheService::instance().clearAll();
        AppLogger::success(QStringLiteral("✅ LocalCacheService cleared"));
    } catch (...) {
        AppLogger::warning(QStringLiteral("⚠️ LocalCacheService clear error (ignored): ")
            + errorText(std::current_exception()));
    }
}

void clearCenter(CenterProvider &center)
{
    try {
        center.clear();
        AppLogger::success(QStringLiteral("✅ CenterProvider cleared"));
    } catch (...) {
        AppLogger::warning(QStringLiteral("⚠️ CenterProvider clear error (ignored): ")
            + errorText(std::current_exception()));
    }
}

} // namespace

SecurityCubit::SecurityCubit(SecurityServices services, QObject *parent)
    : Cubit(SecurityState {}, parent)
    , m_services(std::move(services))
{
}

std::optional<QString> SecurityCubit::newPasswordError(const QString &password)
{
    if (password.size() < minimumPasswordLength)
        return passwordTooShortMessage;
    return std::nullopt;
}

std::optional<QString> SecurityCubit::confirmationError(const QString &password, const QString &confirmation)
{
    if (confirmation != password)
        return passwordMismatchMessage;
    return std::nullopt;
}

QCoro::Task<> SecurityCubit::changePassword(QString password)
{
    QPointer<SecurityCubit> alive(this);
    try {
        UserAttributes attributes;
        attributes.password = password;
        QCoro::Task<AuthUser> updating = SupabaseClientManager::auth().updateUser(attributes);
        co_await std::move(updating);
        if (alive)
            emit notice(passwordChangedMessage, true);
    } catch (...) {
        if (alive)
            emit notice(passwordFailedPrefix + UserFacingError::current(), false);
    }
}

UnsyncedChanges SecurityCubit::unsyncedChanges() const
{
    return m_services.sync.unsyncedChanges();
}

std::optional<int> SecurityCubit::shownCount(const UnsyncedChanges &changes)
{
    return changes.isCountKnown ? std::optional<int>(changes.total()) : std::nullopt;
}

void SecurityCubit::syncFirst()
{
    Async::start(m_services.sync.syncAll());
}

QCoro::Task<AppResetOutcome> SecurityCubit::_handleAppReset(UnsyncedChanges shown)
{
    if (state().isResetting)
        co_return AppResetOutcome {};
    QPointer<SecurityCubit> alive(this);
    // The screen, and this holder with it, may close once the session is gone.
    const SecurityServices services = m_services;
    emitState(SecurityState { true });
    AppResetOutcome outcome;
    try {
        AppLogger::info(QStringLiteral("🧹 إعادة ضبط التطبيق..."));
        clearPreferences();
        // Signed out first, so the guarded wipe below is the user's own sign-out and not a wipe
        // for another account.
        co_await signOutOfBackend();
        services.consentToLoss(shown);
        co_await emptyLocalDatabase(services.sync);
        deleteStrayDatabase();
        clearLocalCache();
        clearCenter(services.center);
        outcome = { true, resetDoneMessage };
    } catch (...) {
        AppLogger::error(QStringLiteral("❌ App Reset Error: ") + errorText(std::current_exception()));
        outcome = { false, resetFailedPrefix + UserFacingError::current() };
    }
    if (alive)
        emitState(SecurityState { false });
    co_return outcome;
}
