#include "app/app_startup.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "app/kestrova_app.h"
#include "core/database/app_database.h"
#include "core/error/app_error_hooks.h"
#include "core/error/app_exceptions.h"
#include "core/fonts/app_fonts.h"
#include "core/l10n/app_strings.h"
#include "core/monitoring/app_logger.h"
#include "core/monitoring/system_health_monitor.h"
#include "core/offline/local_cache_service.h"
#include "core/offline/network_monitor.h"
#include "core/providers/settings_provider.h"
#include "core/services/app_version_resolver.h"
#include "core/services/code_push_update_service.h"
#include "core/services/notification_service.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_pull.h"
#include "core/sync/sync_queue_runner.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_table_push.h"
#include "core/widgets/global_error_screen.h"
#include "features/attendance/data/attendance_local_source.h"
#include "features/auth/data/auth_service.h"
#include "features/auth/data/expired_session.h"
#include "features/auth/data/guarded_local_data_wiper.h"
#include "features/expenses/expenses_di.h"
#include "features/groups/data/groups_remote_source.h"
#include "features/inventory/inventory_di.h"
#include "features/sync/data/synced_tables.h"
#include "features/updater/data/data_sources/update_local_data_source_impl.h"
#include "features/updater/data/data_sources/update_remote_data_source_impl.h"
#include "features/updater/data/repositories/update_repository_impl.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/service_locator.h"
#include "platform/signal_wait.h"

AppStartup::AppStartup(QObject *parent)
    : QObject(parent)
{
}

AppStartup::~AppStartup()
{
    shutdown();
}

void AppStartup::shutdown()
{
    if (m_isShutDown)
        return;
    m_isShutDown = true;
    ServiceLocator &locator = ServiceLocator::instance();
    if (locator.isRegistered<SyncService>())
        locator.get<SyncService>()->dispose();
    NetworkMonitor::instance().stopMonitoring();
    // The callers of aborted requests resume now, while every screen and service they may still
    // reach exists.
    SupabaseClientManager::shutdown();
    // Work suspended on a signal that will not come now (a name look-up, a run of the engine)
    // runs to its end and frees what it holds; nothing that waits from here on waits.
    Async::endWaits();
    // The root view's services go before the hooks that report their failures.
    m_window.reset();
    // The last holders of the database and the sync engine: the file closes here.
    locator.reset();
    m_hooks.reset();
}

QCoro::Task<> AppStartup::run()
{
    try {
        co_await runSteps();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const QString text = errorText(error);
        Console::print(QStringLiteral("🔥 Startup Error Caught: ") + text);
        m_hasFailed = true;
        if (m_app) {
            m_app->hide();
            m_app->deleteLater();
            m_app = nullptr;
        }
        if (!m_window)
            m_window = std::make_unique<QWidget>();
        showInWindow(new GlobalErrorScreen(text, std::nullopt, true));
        co_return;
    }
    // After the first frame of the root view.
    m_waitsForFirstFrame = true;
    m_window->installEventFilter(this);
    m_window->update();
}

QCoro::Task<> AppStartup::runSteps()
{
    co_await CodePushUpdateService::instance().initialize();
    setUpWindow();
    co_await initializeBackend();
    initExpensesFeature();
    setupInventoryDI();
    installHooks();
    SystemHealthMonitor::startMonitoring();
    SystemHealthMonitor::printComprehensiveReport();
    createDatabase();

    auto syncService = std::make_shared<SyncService>(*ServiceLocator::instance().get<AppDatabase>());
    SyncedTables::registerAll(syncService->tables());
    syncService->addStage(std::make_shared<SyncQueueRunner>());
    syncService->addStage(std::make_shared<SyncTablePush>());
    syncService->addStage(std::make_shared<SyncPull>());
    co_await syncService->initialize();
    ServiceLocator::instance().registerSingleton<SyncService>(syncService);
    // Every wipe of local data asks the engine first, so no unsynced change goes unasked.
    ServiceLocator::instance().registerSingleton<LocalDataWiper>(
        std::make_shared<GuardedLocalDataWiper>(syncService));

    // The students' automatic placement enrols through the groups area, with all its checks.
    ServiceLocator::instance().registerLazySingleton<GroupEnroller>(
        [] { return std::make_shared<GroupsRemoteSource>(); });
    ServiceLocator::instance().registerLazySingleton<NetworkMonitor>(
        [] { return NetworkMonitor::sharedInstance(); });
    LocalCacheService::instance().initialize();
    // A signed-in page may use the other bundled families from its first frame; the sign-in page
    // does not, and they follow that page's first frame.
    if (SupabaseClientManager::currentUser())
        AppFonts::registerBundledFonts();

    // Built inside the window: a page given a parent after it is built is styled a second time.
    auto *app = new KestrovaApp(m_window.get());
    m_app = app;
    showInWindow(app);
}

void AppStartup::setUpWindow()
{
    // The title is the window's only platform-specific preparation; the program starts without it.
    try {
        m_window = std::make_unique<QWidget>();
        m_window->setObjectName(QStringLiteral("mainWindow"));
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_window->resize(1280, 800);
        m_window->setWindowTitle(windowTitle);
    } catch (const std::exception &error) {
        Console::print(QStringLiteral("ℹ️ [WindowManager] Skipped or failed on this platform: ")
            + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> AppStartup::initializeBackend()
{
    try {
        co_await SupabaseClientManager::initialize();
        ServiceLocator::instance().registerLazySingleton<SupabaseClient>(
            [] { return SupabaseClientManager::sharedClient(); });
    } catch (...) {
        Console::print(
            QStringLiteral("ℹ️ [Offline App] Operating in 100% Offline Mode without cloud connection."));
    }
}

void AppStartup::installHooks()
{
    AppErrorHooks::Actions actions;
    // A session the server ended is not the user signing out: the local data, and with it what
    // was not synchronised yet, stays for the same user's next sign-in.
    actions.signOutDeadSession = [] { return ExpiredSession::endSession(); };
    actions.showSystemErrorAlert = [](const QString &message, const QString &heading) {
        NotificationService::instance().showSystemErrorAlert(message, heading);
    };
    m_hooks = std::make_unique<AppErrorHooks>(std::move(actions));
    m_hooks->installFrameworkHook();
    m_hooks->installAsyncHook();
}

void AppStartup::createDatabase()
{
    auto database = std::make_shared<AppDatabase>();
    // Opened now rather than by the first screen that reads it: without its database the program
    // would show empty screens and lose what is typed, so a file that cannot be opened stops
    // start-up with the reason on screen.
    try {
        database->query(QStringLiteral("SELECT 1"));
    } catch (const DatabaseException &) {
    }
    if (!database->isOpen()) {
        // Said in the user's language (the theme and language are not applied yet at this point).
        const bool isArabic = AppStrings(QLocale(SettingsProvider().locale())).isArabic();
        const DatabaseOpenFailure failure = database->openFailure().value_or(
            DatabaseOpenFailure { DatabaseOpenFailure::Stage::file, {}, 0, QStringLiteral("unknown error") });
        throw DatabaseException(failure.describe(isArabic));
    }
    ServiceLocator::instance().registerSingleton<AppDatabase>(database);
    // Before any screen reads a day: from here on the day lists are read from the database alone.
    AttendanceLocalSource::moveDayListsFromPreferences(*database);
}

void AppStartup::showInWindow(QWidget *content)
{
    QLayout *layout = m_window->layout();
    if (!layout)
        layout = new QVBoxLayout(m_window.get());
    layout->addWidget(content);
    m_window->show();
}

bool AppStartup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window.get() && event->type() == QEvent::Paint && m_waitsForFirstFrame) {
        m_waitsForFirstFrame = false;
        m_window->removeEventFilter(this);
        // Once this frame is on screen.
        QTimer::singleShot(0, this, [this] { Async::start(runPostFrameSteps()); });
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<> AppStartup::runPostFrameSteps()
{
    QPointer<AppStartup> self(this);
    AppFonts::registerBundledFonts();
    // The connectivity probe waits for the window: a name server that never answers must not keep
    // the program from showing.
    NetworkMonitor::instance().startMonitoring();
    // The device token and the unread count are requests: a server that never answers must not
    // keep the window from showing either.
    Async::start(NotificationService::instance().initialize());
    Async::start(AuthService::syncIndependentTeacherIds());
    UpdateRepositoryImpl updates(
        std::make_unique<UpdateRemoteDataSourceImpl>(), std::make_unique<UpdateLocalDataSourceImpl>());
    // The mark stays for the updater, which tells the user once signed in and then clears it.
    QCoro::Task<bool> reading = updates.checkLastUpdateFailed();
    if (co_await std::move(reading))
        AppLogger::warning(
            QStringLiteral("⚠️ Previous update attempt failed — rollback was applied automatically."),
            {}, ErrorSource::frontend);
    const QString version = co_await AppVersionResolver::resolve();
    AppLogger::info(QStringLiteral("🔍 Running silent background update check | currentVersion=") + version);
    if (self)
        emit self->postFrameStepsFinished();
}
