#pragma once

#include "core/supabase/session_storage.h"

// The session store given to the backend client: one entry of the operating system's secure
// credential store, never a plain file. Nothing here reads the session text itself.
class SecureLocalStorage final : public SessionStorage
{
public:
    static inline const QString sessionKey = QStringLiteral("SUPABASE_PERSIST_SESSION_KEY");
    // The preferences' yes or no: whether a session was left in the credential store.
    static inline const QString sessionStoredKey = QStringLiteral("secure_session_stored");

    QCoro::Task<> initialize() override;
    QCoro::Task<bool> hasAccessToken() override;
    QCoro::Task<std::optional<QString>> accessToken() override;
    QCoro::Task<> persistSession(QString persistSessionString) override;
    QCoro::Task<> removePersistedSession() override;
};
