#pragma once

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// Thrown when the secure store refuses a read, write or removal.
class SecureStoreException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Secrets (the signed-in session, the code verifier) kept by the operating system's credential
// store. Never backed by a plain file.
class SecureStore
{
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;

    static SecureStore &instance();
    // Installs the process-wide store (tests); nullptr returns to the system keychain.
    static void setInstance(std::shared_ptr<SecureStore> store);
};

// Values kept in memory for the run. Tests can make it refuse work, as a broken keychain would.
class MemorySecureStore final : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    void setFailing(bool failing) { m_failing = failing; }
    const QMap<QString, QString> &values() const { return m_values; }

private:
    QMap<QString, QString> m_values;
    bool m_failing = false;
};

// The system keychain (QtKeychain). Where the system has no secret service at all, the values live
// in memory for this run only: the next run starts without them rather than with a plain file.
class KeychainSecureStore final : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Kestrova"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    bool isUsingMemoryFallback() const { return m_memoryFallback; }

private:
    QString m_service;
    bool m_memoryFallback = false;
    bool m_keychainAnswered = false;
    MemorySecureStore m_memory;
};
