/*
 * Keeps secrets in the system keychain through QtKeychain jobs, or in a memory store when no
 * keychain service exists. Each keychain operation first checks m_memoryFallback, then starts a
 * job, waits for its signal and sorts the result into success, no entry, missing service or
 * exception. A missing service switches the object to memory for good, and the operation that
 * found it out is repeated there. Reads and writes also note that the keychain has answered, which
 * narrows what later counts as missing.
 */
#include "platform/secure_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include "platform/console.h"

namespace {

std::shared_ptr<SecureStore> &installedStore()
{
    static std::shared_ptr<SecureStore> store;
    return store;
}

// Without a secret service (no libsecret, no wallet on the session bus) QtKeychain reports
// NoBackendAvailable on some systems and a bare OtherError on others; the latter only counts as a
// missing service before the keychain has ever answered.
bool isMissingBackend(QKeychain::Error error, bool keychainAnswered)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
        || (error == QKeychain::OtherError && !keychainAnswered);
}

} // namespace

SecureStore &SecureStore::instance()
{
    auto &store = installedStore();
    if (!store)
        store = std::make_shared<KeychainSecureStore>();
    return *store;
}

void SecureStore::setInstance(std::shared_ptr<SecureStore> store)
{
    installedStore() = std::move(store);
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    // Thrown inside a coroutine, so the caller meets it when awaiting the task, as with a keychain
    // error.
    if (m_failing)
        throw SecureStoreException("The secure store is not available");
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value)
{
    if (m_failing)
        throw SecureStoreException("The secure store is not available");
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key)
{
    if (m_failing)
        throw SecureStoreException("The secure store is not available");
    m_values.remove(key);
    co_return;
}

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    // Once the fallback is on, the keychain is not asked again, so values written to memory and
    // values read come from the same place.
    if (m_memoryFallback)
        co_return co_await m_memory.read(key);
    // QtKeychain jobs delete themselves after finishing, so the job is not deleted here and must
    // not be used after a further suspension.
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    // Makes QtKeychain report an error where it could otherwise store the secret in plain text.
    job->setInsecureFallback(false);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    // A missing entry is an answer too: it proves that a service is there. A later OtherError then
    // throws instead of switching to memory.
    if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
        m_keychainAnswered = true;
    if (job->error() == QKeychain::NoError)
        co_return job->textData();
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (isMissingBackend(job->error(), m_keychainAnswered)) {
        m_memoryFallback = true;
        Console::print(QStringLiteral(
            "⚠️ [SecureStore] No secret service here; secrets are kept in memory for this run"));
        co_return co_await m_memory.read(key);
    }
    // Other failures reach the caller, so that a refused read is not mistaken for a secret that
    // was never stored.
    throw SecureStoreException(job->errorString().toStdString());
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    if (m_memoryFallback) {
        co_await m_memory.write(key, value);
        co_return;
    }
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() == QKeychain::NoError) {
        m_keychainAnswered = true;
        co_return;
    }
    if (isMissingBackend(job->error(), m_keychainAnswered)) {
        m_memoryFallback = true;
        Console::print(QStringLiteral(
            "⚠️ [SecureStore] No secret service here; secrets are kept in memory for this run"));
        // Stores the value that the keychain could not take, so this write still succeeds for the
        // run.
        co_await m_memory.write(key, value);
        co_return;
    }
    throw SecureStoreException(job->errorString().toStdString());
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    if (m_memoryFallback) {
        co_await m_memory.remove(key);
        co_return;
    }
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    // Removing a key that is not there counts as success, as it does in the memory store.
    if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
        co_return;
    if (isMissingBackend(job->error(), m_keychainAnswered)) {
        // Later reads and writes go to memory as well, not just removals.
        m_memoryFallback = true;
        co_await m_memory.remove(key);
        co_return;
    }
    throw SecureStoreException(job->errorString().toStdString());
}
