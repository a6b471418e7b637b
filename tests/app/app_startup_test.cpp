/*
 * Runs the program's whole start-up inside the test process and checks what the user ends up
 * seeing: the sign-in page, the dashboard in its shell, or the error screen. A test first plants
 * what start-up will find, such as preferences, update files, a stored session or a held request,
 * and only then awaits run(). Navigation and the post-frame steps go on in the event loop after
 * run() has ended, so they are awaited with waitFor(). Tests with a ScopedTestClock move the
 * program's timers by hand, while waitFor() still counts real time.
 */
#include "app/app_startup.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/missing_widget.h"
#include "support/qt_printers.h"

#include "app/app_scope.h"
#include "app/approved_centre_backend.h"
#include "app/kestrova_app.h"
#include "app/shell/app_shell.h"
#include "core/database/app_database.h"
#include "core/database/database_test_fixture.h"
#include "core/monitoring/app_logger.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/storage/secure_local_storage.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/supabase_exceptions.h"
#include "core/sync/sync_pull.h"
#include "core/sync/sync_queue_runner.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_table_push.h"
#include "core/widgets/global_error_screen.h"
#include "core/widgets/startup_loading_screen.h"
#include "features/expenses/bloc/expenses_cubit.h"
#include "features/groups/data/groups_remote_source.h"
#include "features/updater/bloc/update_cubit.h"
#include "platform/app_paths.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "platform/secure_store.h"
#include "platform/service_locator.h"
#include "shared/widgets/sidebar/app_sidebar.h"
#include "shared/widgets/sidebar/sidebar_item.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/widget_test_support.h"
#include "support/await.h"
#include "support/fake_auth.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/real_time_limit.h"
#include "support/scripted_host_lookup.h"
#include "support/shown_texts.h"
#include "support/test_environment.h"

namespace {

const QString offlineLine
    = QStringLiteral("ℹ️ [Offline App] Operating in 100% Offline Mode without cloud connection.");

// Keeps the event loop turning while it polls, so timers, replies and repaints get through. It
// returns false when the time is up, which is why callers wrap it in an assertion.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, RealTimeLimit::of(10'000));
}

// Lets the layouts settle (a wrapped text's height follows its width) before a render.
void settle()
{
    // One pass can post new layout events for the next, so a single round could leave a
    // half-arranged window in the picture.
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
}

QString shownLocation(AppStartup &startup)
{
    return startup.app() ? startup.app()->router().location() : QStringLiteral("(no root view)");
}

// A backend with one independent teacher whose approved centre it administers.
class BackendStartupTest : public ::testing::Test
{
protected:
    BackendStartupTest()
    {
        // The account and centre exist before any test body runs, so a test can sign in at once.
        // The id is kept for tests that forge a token for the same user.
        userId = seedApprovedCentre(fake);
        TestEnvironment::hostLookup().answerOnline();
    }
    // Signs in once, as an earlier run of the program did: the session stays in the secure store.
    void leaveAStoredSession()
    {
        // The client is needed only for this sign-in. The reset at the end takes it down again, so
        // that the start-up under test initialises its own and has to find the session in the
        // store.
        FakeBackendClient::initialize();
        await(SupabaseClientManager::auth().signInWithPassword(approvedCentreEmail, approvedCentrePassword));
        SupabaseClientManager::reset();
    }

    // Declared before the client that refers to it, and therefore destroyed after it.
    FakeBackend fake;
    // The program's own start-up initialises the client.
    FakeBackendClient backend { fake, FakeBackendClient::Start::EnvironmentOnly };
    QString userId;
};

} // namespace

TEST(AppStartup, WithoutABackendRunsOfflineAndLandsOnTheSignInPage)
{
    // Set up before the start-up, since the offline line is printed while run() is under way.
    ConsoleCapture console;
    AppStartup startup;
    await(startup.run());

    EXPECT_FALSE(startup.hasFailed());
    EXPECT_TRUE(console.lines().contains(offlineLine));
    EXPECT_FALSE(ServiceLocator::instance().isRegistered<SupabaseClient>());
    EXPECT_TRUE(ServiceLocator::instance().isRegistered<ExpensesCubit>()) << "the feature registrations ran";
    // The students' automatic placement enrols through the groups area.
    EXPECT_NE(std::dynamic_pointer_cast<GroupsRemoteSource>(ServiceLocator::instance().get<GroupEnroller>()),
        nullptr);
    ASSERT_NE(startup.window(), nullptr);
    EXPECT_TRUE(startup.window()->isVisible());
    EXPECT_EQ(startup.window()->windowTitle(), QStringLiteral("Kestrova - منصة المعلم المستقل"));
    EXPECT_EQ(shownLocation(startup), QStringLiteral("/login"));

    // Nobody can be signed in, so every other screen leads back to sign-in.
    startup.app()->router().go(QStringLiteral("/students"));
    // Read directly after go(), with no wait: the redirect has to be settled by the time the call
    // returns.
    EXPECT_EQ(shownLocation(startup), QStringLiteral("/login"));
    startup.app()->router().go(QStringLiteral("/signup"));
    // The sign-up page is the exception to that redirect, as someone without an account must be
    // able to reach it.
    EXPECT_EQ(shownLocation(startup), QStringLiteral("/signup"));
}

TEST(AppStartup, MovesTheDayListsAnEarlierVersionKeptInThePreferencesIntoTheDatabase)
{
    // The key has to be in the preferences before run(), because the move is part of start-up.
    KeyValueStore::instance().setString("cache_attendance_2026-01-15_c1", R"([{"id":"old1"}])");
    AppStartup startup;
    await(startup.run());

    // A move has two halves: the preference disappears, and a row with the same key and the same
    // JSON text turns up in the database. Checking one half alone would miss a copy left behind or
    // a list lost.
    EXPECT_FALSE(KeyValueStore::instance().contains("cache_attendance_2026-01-15_c1"));
    const std::optional<AttendanceDayList> moved
        = ServiceLocator::instance().get<AppDatabase>()->attendanceDayLists().selectOneOrNone(
            AttendanceDayLists::key.equals("cache_attendance_2026-01-15_c1"));
    // Reading an empty optional through the arrow is undefined, so a missing row has to end the
    // test here.
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->entries, R"([{"id":"old1"}])");
}

TEST(AppStartup, GivesTheSyncEngineItsStagesInTheOrderOfARun)
{
    AppStartup startup;
    await(startup.run());

    const QList<std::shared_ptr<SyncStage>> stages = ServiceLocator::instance().get<SyncService>()->stages();
    // Indexing beyond the end of the list would crash, so the size is asserted first. Each cast
    // then gives null if another type of stage stands in that position: queued operations first,
    // then the table push, and the pull last.
    ASSERT_EQ(stages.size(), 3);
    EXPECT_NE(std::dynamic_pointer_cast<SyncQueueRunner>(stages[0]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SyncTablePush>(stages[1]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SyncPull>(stages[2]), nullptr);
}

TEST(AppStartup, LogsTheRunningVersionAfterTheFirstFrame)
{
    AppStartup startup;
    bool finished = false;
    // Connected before run(), so the signal cannot be missed however early it fires.
    QObject::connect(&startup, &AppStartup::postFrameStepsFinished, [&finished] { finished = true; });
    await(startup.run());
    // The end of run() does not mean the post-frame steps are over; without this wait the log
    // could be read too soon.
    ASSERT_TRUE(waitFor([&finished] { return finished; }));

    QStringList messages;
    for (const LogEntry &entry : AppLogger::getAllLogs())
        messages << entry.message;
    // The whole message is compared, version and build number included, so this text has to change
    // together with the program's version.
    EXPECT_TRUE(messages.contains(
        QStringLiteral("🔍 Running silent background update check | currentVersion=1.0.12+16")))
        << messages.join(u'\n').toStdString();
}

// The mark stays for the updater, which tells the user once signed in (nobody is, here).
TEST(AppStartup, LogsAFailedUpdateAfterTheFirstFrameAndLeavesItsMarkForTheUpdater)
{
    const QString updates = AppPaths::appLocalData() + "/KestrovaOfflineUpdates";
    QDir().mkpath(updates);
    // Leaves the folder as a failed update would: a status of FAILED, and build 17 noted as
    // installed while the program that runs calls itself build 16.
    for (const char *name : { "update_status.txt", "installed_version.txt" }) {
        QFile file(updates + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The name is wrapped in a QByteArray because comparing two plain char pointers would
        // compare addresses, not text. The file closes at the end of each turn of the loop, so its
        // content is on disk before start-up looks for it.
        file.write(QByteArray(name) == "update_status.txt" ? "FAILED\n" : "1.0.12+17");
    }
    AppStartup startup;
    bool finished = false;
    QObject::connect(&startup, &AppStartup::postFrameStepsFinished, [&finished] { finished = true; });
    await(startup.run());
    ASSERT_TRUE(waitFor([&finished] { return finished; }));

    QStringList warnings;
    for (const LogEntry &entry : AppLogger::getAllLogs()) {
        // Only warnings are gathered, so the same text logged at another level would not satisfy
        // the count below.
        if (entry.level == LogLevel::warning)
            warnings << entry.message;
    }
    // Counts entries equal to the full text: 0 would mean the failure went unnoticed, 2 that it
    // was reported twice.
    EXPECT_EQ(
        warnings.count("⚠️ Previous update attempt failed — rollback was applied automatically."), 1);
    QFile status(updates + "/update_status.txt");
    ASSERT_TRUE(status.open(QIODevice::ReadOnly)) << "the mark is left for the updater";
    // Reading the content as well as opening the file shows that the mark was neither emptied nor
    // rewritten.
    EXPECT_EQ(status.readAll(), "FAILED\n");
    EXPECT_TRUE(QFile::exists(updates + "/installed_version.txt"));
}

TEST(AppStartup, ShowsTheWindowAtOnceWhileTheConnectivityLookUpNeverAnswers)
{
    ScopedTestClock clock;
    TestEnvironment::hostLookup().answerOnline();
    // The answer is set to online but withheld: look-ups can start, yet none completes until
    // release().
    TestEnvironment::hostLookup().hold();
    AppStartup startup;
    bool finished = false;
    QObject::connect(&startup, &AppStartup::postFrameStepsFinished, [&finished] { finished = true; });
    // The short limit is the point of the test. A start-up that waited for the look-up would never
    // finish and would run into it.
    await(startup.run(), RealTimeLimit::of(2'000));

    ASSERT_NE(startup.app(), nullptr);
    EXPECT_TRUE(startup.window()->isVisible());
    // Confirms that the look-up is still open at this point, so the visible window cannot be owed
    // to a quick answer.
    EXPECT_FALSE(NetworkMonitor::instance().hasChecked());
    // The probe runs from the first frame on: every 30 seconds on the clock.
    ASSERT_TRUE(waitFor([&finished] { return finished; }));
    // Counted once the post-frame steps are over, so look-ups made up to then are in the baseline.
    // Advancing the clock by 30,000 ms reaches the next probe, which must push the count above it,
    // and the released answer then turns the monitor online.
    const int lookUps = TestEnvironment::hostLookup().lookupCount();
    TestEnvironment::hostLookup().release();
    clock->advance(30'000);
    EXPECT_GT(TestEnvironment::hostLookup().lookupCount(), lookUps);
    EXPECT_TRUE(NetworkMonitor::instance().isOnline());
}

TEST(AppStartup, ShowsTheErrorScreenInTheWholeWindowWhenTheDatabaseCannotBeOpened)
{
    // A folder where the database file should be: SQLite cannot open it.
    QDir().mkpath(QDir(AppPaths::documents()).filePath(QStringLiteral("kestrova.sqlite")));
    ConsoleCapture console;
    AppStartup startup;
    bool finished = false;
    // Connected here to prove an absence: the flag must still be false at the end of the test.
    QObject::connect(&startup, &AppStartup::postFrameStepsFinished, [&finished] { finished = true; });
    await(startup.run());

    EXPECT_TRUE(startup.hasFailed());
    EXPECT_EQ(startup.app(), nullptr);
    // A failed start has no app but still has a window, which is where the error is shown.
    ASSERT_NE(startup.window(), nullptr);
    auto *errorScreen = startup.window()->findChild<GlobalErrorScreen *>();
    ASSERT_NE(errorScreen, nullptr);
    EXPECT_TRUE(errorScreen->isVisible());
    // Equal sizes mean that the error fills the window and is not a panel laid over something
    // else.
    EXPECT_EQ(errorScreen->size(), startup.window()->size());
    QStringList texts;
    for (QLabel *label : errorScreen->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("حدث خطأ غير متوقع أثناء تشغيل النظام")));
    // In the user's language (Arabic until the settings say otherwise): what failed and where.
    const QString file = QDir(AppPaths::documents()).filePath(QStringLiteral("kestrova.sqlite"));
    const QString shown = required(errorScreen->findChild<QPlainTextEdit *>(QStringLiteral("errorText")),
        "QPlainTextEdit \"errorText\"", errorScreen)
                              ->toPlainText();
    EXPECT_TRUE(
        shown.startsWith(QStringLiteral("تعذّر فتح قاعدة البيانات المحلية.\nالسبب: تعذّر فتح الملف أو إنشاؤه")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("مكان الملف:\n") + file)) << shown.toStdString();
    // What the user copies must hold at least the text on the screen, so that a pasted report is
    // complete.
    EXPECT_TRUE(errorScreen->clipboardText().contains(shown));
    // The picture is saved for a person to look at and nothing is compared with it; settling first
    // keeps the wrapped Arabic text from being cut off.
    settle();
    errorScreen->grab().save(
        testOutputDir(QStringLiteral("startup")) + QStringLiteral("/database_error_ar.png"));

    const QStringList caught = console.lines().filter(QStringLiteral("🔥 Startup Error Caught: "));
    // Exactly one line, so the same failure is not printed again on its way up. The size check
    // also guards the index that follows.
    ASSERT_EQ(caught.size(), 1);
    EXPECT_TRUE(
        caught[0].startsWith(QStringLiteral("🔥 Startup Error Caught: تعذّر فتح قاعدة البيانات المحلية.")));

    // No housekeeping after a failed start.
    QApplication::processEvents();
    // A signal that must not come can only be checked by giving it time, so the event loop runs
    // for another 50 ms.
    QTest::qWait(50);
    EXPECT_FALSE(finished);
}

TEST(AppStartup, SaysWhyTheDatabaseCannotBeOpenedInEnglishWhenThatIsTheChosenLanguage)
{
    // Chosen before run(), because the error text is put together during start-up, when the
    // preference is the only place the language can come from with the database closed.
    KeyValueStore::instance().setString(QStringLiteral("language_code"), QStringLiteral("en"));
    QDir().mkpath(QDir(AppPaths::documents()).filePath(QStringLiteral("kestrova.sqlite")));
    ConsoleCapture console;
    AppStartup startup;
    await(startup.run());

    // Asserted, not merely expected: after a successful start there would be no error screen to
    // search for.
    ASSERT_TRUE(startup.hasFailed());
    auto *errorScreen = startup.window()->findChild<GlobalErrorScreen *>();
    ASSERT_NE(errorScreen, nullptr);
    const QString shown = required(errorScreen->findChild<QPlainTextEdit *>(QStringLiteral("errorText")),
        "QPlainTextEdit \"errorText\"", errorScreen)
                              ->toPlainText();
    EXPECT_TRUE(
        shown.startsWith(QStringLiteral("The local database could not be opened.\nReason: The file could not "
                                        "be opened or created")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(
        QStringLiteral("File:\n") + QDir(AppPaths::documents()).filePath(QStringLiteral("kestrova.sqlite"))));
    // Same picture as in the Arabic test under another file name, so the two layouts can be
    // compared side by side.
    settle();
    errorScreen->grab().save(
        testOutputDir(QStringLiteral("startup")) + QStringLiteral("/database_error_en.png"));
}

TEST_F(BackendStartupTest, WithAStoredSessionLandsOnTheDashboardInsideTheShell)
{
    leaveAStoredSession();
    ConsoleCapture console;
    AppStartup startup;
    await(startup.run());

    // The counterpart of the test without a backend: the offline line is absent and a client is
    // registered.
    EXPECT_FALSE(console.lines().contains(offlineLine));
    EXPECT_TRUE(ServiceLocator::instance().isRegistered<SupabaseClient>());
    ASSERT_NE(startup.app(), nullptr);
    // The stored session is taken up in the event loop after run() ends, so the dashboard's route
    // is waited for; on a timeout the message names the route it stopped at.
    ASSERT_TRUE(waitFor([&] { return shownLocation(startup) == QStringLiteral("/"); }))
        << shownLocation(startup).toStdString();
    auto *shell = qobject_cast<AppShell *>(startup.app()->router().shell());
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->isVisible());
    // The route alone would not show this: the page has to sit inside the shell's widget tree, not
    // beside it in the window.
    EXPECT_TRUE(shell->isAncestorOf(startup.app()->router().currentPage()));
}

// A release that did not start was rolled back before this run: once signed in, the window says
// the update failed, and the mark is cleared so that it is said once.
TEST_F(BackendStartupTest, AFailedUpdateIsToldInTheWindowOnceTheShellShows)
{
    // The snack bar's time stands still: the test reads it however long the start-up takes.
    ScopedTestClock clock;
    const QString updates = AppPaths::appLocalData() + "/KestrovaOfflineUpdates";
    QDir().mkpath(updates);
    QFile status(updates + "/update_status.txt");
    ASSERT_TRUE(status.open(QIODevice::WriteOnly));
    status.write("FAILED\n");
    // This file object lives until the end of the test, so it is closed by hand; otherwise the
    // text could still be in its buffer when start-up reads the file.
    status.close();
    leaveAStoredSession();
    AppStartup startup;
    bool finished = false;
    QObject::connect(&startup, &AppStartup::postFrameStepsFinished, [&finished] { finished = true; });
    await(startup.run());
    // Both are needed: the post-frame steps have run, and the user is signed in and on the
    // dashboard.
    ASSERT_TRUE(waitFor([&] { return finished && shownLocation(startup) == QStringLiteral("/"); }));
    ASSERT_TRUE(waitFor([&] { return SnackBar::current(startup.window()) != nullptr; }))
        << "nothing was told";

    const SnackBar *bar = SnackBar::current(startup.window());
    EXPECT_EQ(bar->text(),
        "فشل تشغيل الإصدار الجديد على هذا الجهاز، فأُعيد الإصدار السابق. التفاصيل في سجلات النظام.");
    EXPECT_EQ(bar->kind(), SnackBarKind::failure);
    // The state must stay at the detected rollback; a check that ran afterwards would overwrite it
    // and the user would lose the reason.
    EXPECT_EQ(startup.app()->scope().updateCubit().state(), UpdateState(UpdateRollbackDetected {}))
        << "no check replaces the failure";
    int reports = 0;
    for (const LogEntry &entry : AppLogger::getAllLogs()) {
        // Matched by its beginning only, since the message may go on with details.
        if (entry.message.startsWith(
                u"⚠️ تم رصد فشل في تحديث التطبيق السابق"))
            ++reports;
    }
    EXPECT_EQ(reports, 1);
    // Unlike the signed-out case, where the mark stays on disk, here the user has been told, so
    // the next run must not find it.
    EXPECT_FALSE(QFile::exists(updates + "/update_status.txt"));
}

TEST_F(BackendStartupTest, ASessionTheServerEndedLeadsToSignInButKeepsWhatWasNotSynchronised)
{
    leaveAStoredSession();
    AppStartup startup;
    await(startup.run());
    ASSERT_TRUE(waitFor([&] { return shownLocation(startup) == QStringLiteral("/"); }))
        << shownLocation(startup).toStdString();
    auto database = ServiceLocator::instance().get<AppDatabase>();
    // Stands for work that exists only on this device; clearing local data together with the
    // session would lose it.
    database->students().insert(minimalStudent(QStringLiteral("s-1")));
    // Empties the log so that the loop at the end sees only what the reported failure caused.
    AppLogger::reset();

    // The client's token refresh failed in the background.
    Async::reportError(std::make_exception_ptr(
        AuthException(QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"), 400,
            QStringLiteral("refresh_token_not_found"))));

    ASSERT_TRUE(waitFor([&] { return shownLocation(startup) == QStringLiteral("/login"); }))
        << shownLocation(startup).toStdString();
    // The move to the sign-in page must come with a real end of the session, not just a change of
    // route.
    EXPECT_FALSE(SupabaseClientManager::currentUser().has_value());
    EXPECT_EQ(database->students().count(), 1);
    // The failure is to be handled as the end of a session, so the entry for an unexpected error
    // must not appear.
    for (const LogEntry &entry : AppLogger::getAllLogs())
        EXPECT_NE(entry.message, QStringLiteral("Platform Global Error"));
}

TEST_F(BackendStartupTest, ShutsDownInOrderWhileTheApplicationStillRuns)
{
    leaveAStoredSession();
    AppStartup startup;
    await(startup.run());
    ASSERT_TRUE(waitFor([&] { return shownLocation(startup) == QStringLiteral("/"); }))
        << shownLocation(startup).toStdString();
    // Weak pointers watch without owning. A shared pointer held here would keep the database open
    // and make the checks after shutdown fail.
    std::weak_ptr<AppDatabase> database = ServiceLocator::instance().get<AppDatabase>();
    std::weak_ptr<SyncService> syncEngine = ServiceLocator::instance().get<SyncService>();
    ASSERT_TRUE(syncEngine.lock()->isPeriodicSyncActive());

    // A sign-out that the server never answers is still in flight.
    fake.stallRoute(QStringLiteral("POST"), QStringLiteral("/auth/v1/logout"));
    // The flag is shared and passed as a parameter because a coroutine copies its parameters into
    // its own frame. A capture would belong to the temporary lambda, which is gone before the
    // coroutine resumes.
    auto signOutEnded = std::make_shared<bool>(false);
    Async::start([](std::shared_ptr<bool> ended) -> QCoro::Task<> {
        // Aborting the request may surface as an exception; swallowing it lets the coroutine reach
        // the line that sets the flag.
        try {
            co_await SupabaseClientManager::auth().signOut();
        } catch (...) {
        }
        *ended = true;
    }(signOutEnded));
    // Shutdown must meet a request that is really under way, so the test goes on only once the
    // backend has received it.
    ASSERT_TRUE(waitFor([this] {
        return !fake.requestsTo(QStringLiteral("POST"), QStringLiteral("/auth/v1/logout")).isEmpty();
    }));

    // Everything below is checked without another turn of the event loop, so the whole shutdown
    // has to be complete when this call returns.
    startup.shutdown();
    EXPECT_TRUE(*signOutEnded) << "the request was aborted and its caller went on";
    EXPECT_FALSE(SupabaseClientManager::isInitialized());
    EXPECT_EQ(startup.window(), nullptr);
    EXPECT_TRUE(syncEngine.expired());
    EXPECT_TRUE(database.expired()) << "the database file is closed";
}

TEST_F(BackendStartupTest, ATokenTheBackendRefusesWhoseRefreshIsRefusedTooEndsTheSessionKeepingTheQueue)
{
    leaveAStoredSession();
    // The stored session's tokens are no longer good: the access token was signed with a key the
    // backend no longer takes, and its refresh token was revoked.
    const QString stored = *await(SecureStore::instance().read(SecureLocalStorage::sessionKey));
    // Only the two tokens are replaced. The rest of the stored session stays as the sign-in wrote
    // it, so it is still read as a session and fails at the server, not while being parsed.
    QJsonObject session = QJsonDocument::fromJson(stored.toUtf8()).object();
    const QString refusedToken
        = FakeAuth::makeToken(QJsonObject { { "sub", userId }, { "role", "authenticated" } });
    session.insert("access_token", refusedToken);
    session.insert("refresh_token", "revoked-refresh-token");
    // Written back before start-up, which then finds the altered session under the usual key.
    await(SecureStore::instance().write(SecureLocalStorage::sessionKey,
        QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact))));
    // An expense recorded offline in the last run, still queued.
    const SyncOperation queued = SyncOperation::pending(
        SyncOperationType::Create, "expenses", "e-1", SyncOperation::recordData("e-1"));
    // The earlier layout is a JSON array under a single key; here it holds one operation, the
    // creation of e-1.
    KeyValueStore::instance().setString("sync_queue",
        QString::fromUtf8(QJsonDocument(QJsonArray { queued.toJson() }).toJson(QJsonDocument::Compact)));
    // The earlier sign-in used the token route as well. Clearing the record makes the count of 1
    // below cover this run alone.
    fake.clearRequests();
    ConsoleCapture console;
    AppStartup startup;
    await(startup.run());

    ASSERT_TRUE(waitFor([&] { return shownLocation(startup) == QStringLiteral("/login"); }))
        << shownLocation(startup).toStdString();
    EXPECT_FALSE(SupabaseClientManager::currentUser().has_value());
    // The refused session must leave the store too, or the next run would try the same tokens
    // again.
    EXPECT_FALSE(await(SecureStore::instance().read(SecureLocalStorage::sessionKey)).has_value());
    EXPECT_EQ(fake.requestsTo("POST", "/auth/v1/token").size(), 1) << "one refresh, refused";
    EXPECT_EQ(ServiceLocator::instance().get<SyncService>()->queue().pendingCount(), 1)
        << "the queue is kept";
    // Moved from the preferences, where the earlier version kept it, into the database.
    EXPECT_FALSE(KeyValueStore::instance().contains("sync_queue"));
    const QList<ResultRow> rows
        = ServiceLocator::instance().get<AppDatabase>()->query("SELECT operation FROM sync_queue");
    // One row for the one queued operation: 0 would be a lost change, 2 a change sent twice.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().at(0).toText().contains("e-1"));
    // A secret never reaches a console line or a log entry.
    for (const QString &line : console.lines())
        EXPECT_FALSE(line.contains(refusedToken) || line.contains("revoked-refresh-token"))
            << line.toStdString();
    for (const LogEntry &entry : AppLogger::getAllLogs())
        EXPECT_FALSE(entry.message.contains(refusedToken)) << entry.message.toStdString();
}

namespace {

// The backend answers one of the role's two procedures only after the loading screen's fail-safe.
struct LateAnswer
{
    const char *procedure;
    // Where the signed-in user is once the fail-safe has fired.
    const char *locationAtFailSafe;
};

// Joins the seeded backend with a parameter, so the same test body runs once for each procedure
// that may answer late.
class LateRoleStartupTest : public BackendStartupTest, public ::testing::WithParamInterface<LateAnswer>
{
protected:
    // The menu entries the shell's sidebar shows; "(no shell)" when none is shown.
    static QStringList shownMenu(AppStartup &startup)
    {
        auto *shell = qobject_cast<AppShell *>(startup.app()->router().shell());
        // Gives one marker entry, so a missing shell shows up in messages as such and its size of
        // 1 cannot pass for the full menu of 14.
        if (!shell || !shell->isVisible() || !shell->sidebar())
            return { QStringLiteral("(no shell)") };
        QStringList keys;
        for (SidebarItem *item : shell->sidebar()->findChildren<SidebarItem *>()) {
            // Asks whether the item would show if the sidebar did, which leaves out entries hidden
            // for a role without depending on the window around it.
            if (item->isVisibleTo(shell->sidebar()))
                keys << item->item().key;
        }
        return keys;
    }
};

} // namespace

// The role the shell is drawn for is the role the server resolved, from the first moment it shows
// and for the whole session, however late the answer comes.
TEST_P(LateRoleStartupTest, TheShellShowsOnlyTheRoleTheServerResolved)
{
    // The fail-safe then fires only when the test advances the clock, not because a slow machine
    // took too long.
    ScopedTestClock clock;
    leaveAStoredSession();
    const std::shared_ptr<FakeGate> late = fake.holdRoute(
        QStringLiteral("POST"), QStringLiteral("/rest/v1/rpc/") + QLatin1String(GetParam().procedure), 1);
    // Outlives the program's window, whose shutdown still notifies.
    QStringList rolesWhileInitialized;
    AppStartup startup;
    await(startup.run());
    ASSERT_NE(startup.app(), nullptr);
    startup.window()->resize(1280, 800);
    CenterProvider &center = startup.app()->scope().centerProvider();
    // Records the role at each change once the provider calls itself initialised, so even a wrong
    // role that lasts a moment is caught. The app as context object ends the connection when the
    // app goes.
    QObject::connect(&center, &CenterProvider::changed, startup.app(), [&] {
        if (center.isInitialized())
            rolesWhileInitialized << center.role();
    });
    // The request has to be held before the clock moves; otherwise the fail-safe could fire before
    // the role was even asked for.
    ASSERT_TRUE(waitFor([&] { return late->waiting() == 1; }));
    ASSERT_EQ(shownLocation(startup), QStringLiteral("/loading"));

    clock->advance(StartupLoadingScreen::failSafeMs);
    settle();
    EXPECT_EQ(shownLocation(startup), QLatin1String(GetParam().locationAtFailSafe));
    // Entered when only the permissions are late: the role is already known, so the shell must be
    // complete. With the role itself late the location is still /loading and there is no menu to
    // count.
    if (shownLocation(startup) == u"/") {
        EXPECT_EQ(center.role(), QStringLiteral("center_admin"));
        EXPECT_EQ(shownMenu(startup).size(), 14) << qPrintable(shownMenu(startup).join(u' '));
    }

    late->release();
    // The location alone proves nothing here, as the late-permissions case is on the dashboard
    // before the release. The provider must also have finished loading, with no request still held
    // and all 14 entries drawn.
    ASSERT_TRUE(waitFor([&] {
        return shownLocation(startup) == u"/" && center.isInitialized() && !center.isLoading()
            && late->waiting() == 0 && shownMenu(startup).size() == 14;
    })) << qPrintable(shownLocation(startup) + u' ' + center.role() + u' ' + shownMenu(startup).join(u' '));
    settle();
    EXPECT_EQ(center.role(), QStringLiteral("center_admin"));
    EXPECT_TRUE(center.isManager());
    // Without at least one recorded role the loop below would pass without checking anything.
    ASSERT_FALSE(rolesWhileInitialized.isEmpty());
    for (const QString &role : std::as_const(rolesWhileInitialized))
        EXPECT_EQ(role, QStringLiteral("center_admin")) << "the shell was drawn for another role";
}

INSTANTIATE_TEST_SUITE_P(LateAnswers, LateRoleStartupTest,
    ::testing::Values(LateAnswer { "get_my_role", "/loading" }, LateAnswer { "get_my_permissions", "/" }),
    [](const ::testing::TestParamInfo<LateAnswer> &info) {
        // Names the two runs after what is late, so a failure reads TheRole or ThePermissions
        // instead of an index.
        return std::string(info.param.procedure) == "get_my_role" ? "TheRole" : "ThePermissions";
    });

// The first read of the role gets no answer in time: until a later read answers, the shell says
// the account is loading, and it is never drawn for the least role that stands in meanwhile.
TEST_F(BackendStartupTest, ARoleReadThatTimesOutShowsTheAccountLoadingUntilTheRoleComesNeverAGuestsShell)
{
    ScopedTestClock clock;
    leaveAStoredSession();
    fake.stallRoute(
        QStringLiteral("POST"), QStringLiteral("/rest/v1/rpc/get_my_role"), FakeBackend::Never, 1);
    AppStartup startup;
    await(startup.run());
    ASSERT_NE(startup.app(), nullptr);
    startup.window()->resize(1280, 800);
    CenterProvider &center = startup.app()->scope().centerProvider();
    // The menu entries shown whenever the shell's own frame is in view.
    QList<int> menusShown;
    // Gives null for a shell that exists but is hidden, so the checks below speak only of what the
    // user can see.
    const auto shownShell = [&startup]() -> AppShell * {
        auto *shell = qobject_cast<AppShell *>(startup.app()->router().shell());
        return shell && shell->isVisible() ? shell : nullptr;
    };
    // Tells two states apart: no value when no sidebar is in view, and 0 when one is shown but has
    // no visible entry yet.
    const auto menuSize = [&]() -> std::optional<int> {
        AppShell *shell = shownShell();
        if (!shell || !shell->sidebar() || !shell->sidebar()->isVisible())
            return std::nullopt;
        int entries = 0;
        for (SidebarItem *item : shell->sidebar()->findChildren<SidebarItem *>())
            entries += item->isVisibleTo(shell->sidebar()) ? 1 : 0;
        return entries;
    };
    // Ends before what its handlers write to: the program still notifies while it shuts down at
    // the end of the test, after this body's locals are gone.
    QObject watcher;
    QObject::connect(&center, &CenterProvider::changed, &watcher, [&] {
        // Looked at from the event loop once the change is drawn, not from inside the
        // notification, whose other listeners may still be redrawing.
        QTimer::singleShot(0, &watcher, [&] {
            // A sidebar still being filled shows no entry yet: only a drawn menu counts.
            if (const std::optional<int> entries = menuSize(); entries && *entries > 0)
                menusShown << *entries;
        });
    });
    // The time limit runs from the request, so the clock may move only after the backend has seen
    // it.
    ASSERT_TRUE(waitFor([this] {
        return !fake.requestsTo(QStringLiteral("POST"), QStringLiteral("/rest/v1/rpc/get_my_role")).isEmpty();
    }));

    clock->advance(CenterProvider::requestTimeLimitMs);
    ASSERT_TRUE(waitFor([&] {
        AppShell *shell = shownShell();
        return shell && shell->accountLoadingScreen() && shell->accountLoadingScreen()->isVisible();
    })) << shownLocation(startup).toStdString();
    // The shell's frame is visible while its menu is not, so the user is not offered entries that
    // may vanish once the role arrives.
    EXPECT_FALSE(menuSize().has_value()) << "no menu is drawn for a role not known";
    EXPECT_FALSE(center.isRoleKnown());
    const QStringList loading = shownTexts(shownShell());
    EXPECT_TRUE(loading.contains(QStringLiteral("جارٍ تحميل بيانات الحساب…")))
        << qPrintable(loading.join(u'|'));

    // Moves just past the first waiting period, so the recovery has to come from the provider's
    // own retry; nothing in the test asks for the role again.
    clock->advance(CenterProvider::roleRetryFirstWaitMs);
    // An absent menu compares unequal to 14, so the wait goes on until the sidebar is back and
    // full.
    ASSERT_TRUE(waitFor([&] { return center.isRoleKnown() && menuSize() == 14; }))
        << qPrintable(center.role() + u' ' + QString::number(menuSize().value_or(-1)));
    EXPECT_EQ(center.role(), QStringLiteral("center_admin"));
    EXPECT_FALSE(shownShell()->accountLoadingScreen());
    for (int entries : std::as_const(menusShown))
        EXPECT_EQ(entries, 14) << "the shell was drawn for another role";
}
