/*
 * Swaps the program's process-wide services for fresh test doubles before each test and takes the
 * program down in order after it. The doubles are held both by the services and by the globals
 * here, so a test reaches through the static accessors the very objects the program is using. The
 * accessors dereference those globals unchecked, so they may be called only once the first test
 * has started.
 */
#include "support/test_environment.h"

#include <QCoreApplication>

#include "core/l10n/app_strings.h"
#include "core/monitoring/app_logger.h"
#include "core/monitoring/journey_tracker.h"
#include "core/monitoring/system_health_monitor.h"
#include "core/offline/network_monitor.h"
#include "core/services/app_version_resolver.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/payments/data/payment_booking.h"
#include "platform/app_paths.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_picker.h"
#include "platform/key_value_store.h"
#include "platform/local_storage_status.h"
#include "platform/secure_store.h"
#include "platform/service_locator.h"
#include "platform/share_service.h"
#include "platform/signal_wait.h"
#include "support/await.h"
#include "support/recording_share_service.h"
#include "support/scripted_host_lookup.h"

namespace {

// Replaced at each start and not cleared at the end, so between two tests they still hold the last
// test's doubles.
std::shared_ptr<MemoryKeyValueStore> g_keyValueStore;
std::shared_ptr<MemorySecureStore> g_secureStore;
std::shared_ptr<RecordingShareService> g_shareService;
std::shared_ptr<ScriptedHostLookup> g_hostLookup;
QString g_tempPath;

} // namespace

void TestEnvironment::OnTestStart(const ::testing::TestInfo &)
{
    m_dir = std::make_unique<QTemporaryDir>();
    g_tempPath = m_dir->path();
    AppPaths::setRootOverride(g_tempPath);
    g_keyValueStore = std::make_shared<MemoryKeyValueStore>();
    g_secureStore = std::make_shared<MemorySecureStore>();
    KeyValueStore::setInstance(g_keyValueStore);
    SecureStore::setInstance(g_secureStore);
    LocalStorageStatus::reset();
    g_shareService = std::make_shared<RecordingShareService>();
    ShareService::setInstance(g_shareService);
    FilePicker::setInstance(nullptr);
    ServiceLocator::instance().reset();
    // The monitor is given this resolver when it is rebuilt, so the resolver has to exist first; a
    // later setOnline() changes the answers of this same object.
    g_hostLookup = std::make_shared<ScriptedHostLookup>();
    NetworkMonitor::resetInstance(g_hostLookup);
    SupabaseClientManager::reset();
    Clock::setInstance(nullptr);
    Console::setSink(nullptr);
    Async::setErrorHook(nullptr);
    Async::resetWaits();
    AppLogger::reset();
    SystemHealthMonitor::reset();
    JourneyTracker::reset();
    AppVersionResolver::reset();
    PaymentBooking::resetUnderWay();
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
}

void TestEnvironment::OnTestEnd(const ::testing::TestInfo &)
{
    // Let deleteLater() and queued work of this test finish before the next one starts.
    QCoreApplication::processEvents();
    // processEvents() leaves alone deletions that were posted outside a running event loop, so
    // they are sent by type here, for all receivers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Console::setSink(nullptr);
    Async::setErrorHook(nullptr);
    // Closed as the program closes it at its end: work the test left running (a sign-out waiting
    // for the backend) ends its requests now, while the services it reaches exist, instead of
    // keeping the client alive and starting a request on Qt's network thread as the process exits.
    SupabaseClientManager::shutdown();
    ServiceLocator::instance().reset();
    NetworkMonitor::resetInstance();
    AppPaths::setRootOverride(QString());
    // Comes last because destroying the QTemporaryDir removes the folder with its files;
    // tempPath() still returns the old path afterwards.
    m_dir.reset();
}

MemoryKeyValueStore &TestEnvironment::keyValueStore()
{
    return *g_keyValueStore;
}

MemorySecureStore &TestEnvironment::secureStore()
{
    return *g_secureStore;
}

RecordingShareService &TestEnvironment::shareService()
{
    return *g_shareService;
}

ScriptedHostLookup &TestEnvironment::hostLookup()
{
    return *g_hostLookup;
}

void TestEnvironment::setOnline(bool online)
{
    if (online)
        g_hostLookup->answerOnline();
    else
        g_hostLookup->failWithSocketError();
    // The answer is scripted before the check starts, and the check is awaited, so the monitor has
    // seen the new state when this returns.
    await(NetworkMonitor::instance().checkConnection());
}

QString TestEnvironment::tempPath()
{
    return g_tempPath;
}
