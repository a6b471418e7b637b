#include "core/storage/secure_local_storage.h"

#include "platform/key_value_store.h"
#include "platform/secure_store.h"

// Every failure of the credential store is swallowed: an unreadable entry means nobody is signed
// in, and a refused write leaves the session in memory for this run.
//
// Whether a session was left in the credential store is kept beside it in the preferences (a
// yes or no, nothing secret), so a start after a sign-out never asks the credential store: on a
// desktop that can mean a round trip to its secret service, or an unlock prompt, before the
// sign-in page shows. Preferences without the flag (an earlier version, a cleared file) ask it.

namespace {

// Every token refresh stores the session again: the preferences file is only written on a change.
void noteSessionStored(bool stored)
{
    KeyValueStore &preferences = KeyValueStore::instance();
    if (preferences.getBool(SecureLocalStorage::sessionStoredKey) != stored)
        preferences.setBool(SecureLocalStorage::sessionStoredKey, stored);
}

} // namespace

QCoro::Task<> SecureLocalStorage::initialize()
{
    co_return;
}

QCoro::Task<bool> SecureLocalStorage::hasAccessToken()
{
    const std::optional<QString> stored = co_await accessToken();
    co_return stored.has_value();
}

QCoro::Task<std::optional<QString>> SecureLocalStorage::accessToken()
{
    if (KeyValueStore::instance().getBool(SecureLocalStorage::sessionStoredKey) == false)
        co_return std::nullopt;
    try {
        std::optional<QString> stored = co_await SecureStore::instance().read(sessionKey);
        noteSessionStored(stored.has_value());
        co_return stored;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> SecureLocalStorage::persistSession(QString persistSessionString)
{
    // Said before the write: a write that happens unannounced would be missed at the next start.
    noteSessionStored(true);
    try {
        co_await SecureStore::instance().write(sessionKey, persistSessionString);
    } catch (...) {
    }
}

QCoro::Task<> SecureLocalStorage::removePersistedSession()
{
    try {
        co_await SecureStore::instance().remove(sessionKey);
    } catch (...) {
    }
    // Signed out even where the store refused the removal: the next start does not take it back.
    noteSessionStored(false);
}
