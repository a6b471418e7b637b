#pragma once

#include <QCoroTask>

#include <memory>
#include <optional>

#include "core/supabase/auth_types.h"

class AuthClient;
class SupabaseClient;

// Owns the process's one backend client. Until initialize() has succeeded the program runs without
// the cloud: client() and auth() throw SupabaseNotInitializedException and currentUser() is none.
class SupabaseClientManager final
{
public:
    SupabaseClientManager() = delete;

    // Checks the settings, builds the client with the secure session store and restores the stored
    // session; a second call after a successful one does nothing. Failures reach the caller.
    static QCoro::Task<> initialize();
    static bool isInitialized();

    static SupabaseClient &client();
    static std::shared_ptr<SupabaseClient> sharedClient();
    static AuthClient &auth();
    // Never throws.
    static std::optional<AuthUser> currentUser();

    // Closes the client (SupabaseClient::close: requests in flight end, the network manager goes)
    // and forgets it; for the end of the program, while the application object still exists.
    static void shutdown();
    // Forgets the client (tests).
    static void reset();
};
