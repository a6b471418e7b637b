#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Where the authentication client keeps the signed-in session between runs. The client calls
// initialize() first; the others never throw: a store that fails counts as empty, and a session
// that cannot be written lasts for the run only.
class SessionStorage
{
public:
    virtual ~SessionStorage() = default;
    virtual QCoro::Task<> initialize() = 0;
    virtual QCoro::Task<bool> hasAccessToken() = 0;
    virtual QCoro::Task<std::optional<QString>> accessToken() = 0;
    virtual QCoro::Task<> persistSession(QString persistSessionString) = 0;
    virtual QCoro::Task<> removePersistedSession() = 0;
};
