#include "core/storage/secure_local_storage.h"

#include "platform/secure_store.h"

// Every failure of the credential store is swallowed: an unreadable entry means nobody is signed
// in, and a refused write leaves the session in memory for this run.

QCoro::Task<> SecureLocalStorage::initialize()
{
    co_return;
}

QCoro::Task<bool> SecureLocalStorage::hasAccessToken()
{
    try {
        co_return (co_await SecureStore::instance().read(sessionKey)).has_value();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<std::optional<QString>> SecureLocalStorage::accessToken()
{
    try {
        co_return co_await SecureStore::instance().read(sessionKey);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> SecureLocalStorage::persistSession(QString persistSessionString)
{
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
}
