/*
 * Keeps one shared client in a function-local slot that the static methods read. initialize()
 * checks the settings, builds a client and fills the slot only after the client's own start has
 * succeeded, so a failed start leaves it empty and can be tried again.
 */
#include "core/supabase/supabase_client_manager.h"

#include "core/storage/secure_local_storage.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_config.h"
#include "core/supabase/supabase_exceptions.h"

namespace {

std::shared_ptr<SupabaseClient> &installedClient()
{
    static std::shared_ptr<SupabaseClient> client;
    return client;
}

} // namespace

QCoro::Task<> SupabaseClientManager::initialize()
{
    if (installedClient())
        co_return;
    SupabaseConfig::ensureConfigured();
    SupabaseClientOptions options;
    options.sessionStorage = std::make_shared<SecureLocalStorage>();
    options.autoRefreshToken = true;
    options.usePkce = true;
    auto client = std::make_shared<SupabaseClient>(
        SupabaseConfig::supabaseUrl(), SupabaseConfig::supabaseAnonKey(), std::move(options));
    co_await client->initialize();
    // Looked at again because another call may have filled the slot during the co_await: the first
    // client to finish stays and this one is dropped.
    if (!installedClient())
        installedClient() = std::move(client);
}

bool SupabaseClientManager::isInitialized()
{
    return installedClient() != nullptr;
}

SupabaseClient &SupabaseClientManager::client()
{
    // The slot still owns the client after the temporary pointer is gone, so the reference must
    // not be kept past shutdown() or reset().
    return *sharedClient();
}

std::shared_ptr<SupabaseClient> SupabaseClientManager::sharedClient()
{
    if (!installedClient())
        throw SupabaseNotInitializedException();
    return installedClient();
}

AuthClient &SupabaseClientManager::auth()
{
    return sharedClient()->auth();
}

std::optional<AuthUser> SupabaseClientManager::currentUser()
{
    if (!installedClient())
        return std::nullopt;
    return installedClient()->auth().currentUser();
}

void SupabaseClientManager::shutdown()
{
    // The local copy keeps the client alive until close() returns.
    if (const std::shared_ptr<SupabaseClient> client = installedClient())
        client->close();
    installedClient().reset();
}

void SupabaseClientManager::reset()
{
    installedClient().reset();
}
