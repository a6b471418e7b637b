#include "support/fake_backend_client.h"

#include "core/supabase/supabase_client_manager.h"
#include "support/await.h"
#include "support/fake_backend.h"

FakeBackendClient::FakeBackendClient(const FakeBackend &fake, Start start)
{
    qputenv("KESTROVA_SUPABASE_URL", fake.url().toUtf8());
    qputenv("KESTROVA_SUPABASE_ANON_KEY", fake.anonKey().toUtf8());
    if (start == Start::Initialized)
        initialize();
}

FakeBackendClient::~FakeBackendClient()
{
    qunsetenv("KESTROVA_SUPABASE_URL");
    qunsetenv("KESTROVA_SUPABASE_ANON_KEY");
}

void FakeBackendClient::initialize()
{
    await(SupabaseClientManager::initialize());
}

void FakeBackendClient::restart()
{
    SupabaseClientManager::reset();
    initialize();
}
