#include "support/fake_backend_client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "core/supabase/supabase_client.h"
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

bool FakeBackendClient::waitForAnswers(int deadlineMs)
{
    const auto running = [] {
        return SupabaseClientManager::isInitialized()
            && SupabaseClientManager::sharedClient()->hasRunningRequests();
    };
    // Ends a wait for events that nothing else would end.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(deadlineMs);
    // An answer may resume work that sends the next request: done once a pass over the queued
    // events leaves nothing on the way.
    for (;;) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!running())
            return true;
        if (!deadline.isActive())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
