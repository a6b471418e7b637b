#include "app/app_startup.h"

#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "app/kestrova_app.h"
#include "app/shell/app_shell.h"
#include "core/database/app_database.h"
#include "core/database/database_test_fixture.h"
#include "core/monitoring/app_logger.h"
#include "core/routing/app_router.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/supabase_exceptions.h"
#include "core/widgets/global_error_screen.h"
#include "features/groups/data/groups_remote_source.h"
#include "platform/app_paths.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "platform/service_locator.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

namespace {

const QString offlineLine = QStringLiteral("ℹ️ [Offline App] Operating in 100% Offline Mode without cloud connection.");

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 10'000);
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
        userId = fake.createUser("teacher@center.test", "secret1",
                                 QJsonObject{{"full_name", "سارة أحمد"}, {"role", "center_admin"}});
        fake.table("centers").insert(QJsonObject{{"id", "c-1"}, {"name", "مركز النور"}, {"admin_user_id", userId},
                                                 {"approval_status", "approved"}, {"is_active", true}});
        for (const char *table : {"teacher_enrollments", "student_enrollments", "courses", "users", "teachers"})
            fake.table(table);
        fake.registerProcedure("get_my_role", [](const FakeCall &) { return FakeReply(QJsonValue("center_admin")); });
        fake.registerProcedure("get_my_permissions", [](const FakeCall &) { return FakeReply(QJsonArray{"all"}); });
        fake.registerProcedure("get_unread_notifications_count", [](const FakeCall &) { return FakeReply(QJsonValue(0)); });
        TestEnvironment::hostLookup().answerOnline();
    }
    // Signs in once, as an earlier run of the program did: the session stays in the secure store.
    void leaveAStoredSession()
    {
        FakeBackendClient::initialize();
        await(SupabaseClientManager::auth().signInWithPassword("teacher@center.test", "secret1"));
        SupabaseClientManager::reset();
    }

    FakeBackend fake;
    // The program's own start-up initialises the client.
    FakeBackendClient backend{fake, FakeBackendClient::Start::EnvironmentOnly};
    QString userId;
};

} // namespace

TEST(AppStartup, WithoutABackendRunsOfflineAndLandsOnTheSignInPage)
{
    ConsoleCapture console;
    AppStartup startup;
    await(startup.run());

    EXPECT_FALSE(startup.hasFailed());
    EXPECT_TRUE(console.lines().contains(offlineLine));
    EXPECT_FALSE(ServiceLocator::instance().isRegistered<SupabaseClient>());
    // The students' automatic placement enrols through the groups area.
    EXPECT_NE(std::dynamic_pointer_cast<GroupsRemoteSource>(ServiceLocator::instance().get<GroupEnroller>()), nullptr);
    ASSERT_NE(startup.window(), nullptr);
    EXPECT_TRUE(startup.window()->isVisible());
    EXPECT_EQ(startup.window()->windowTitle(), QStringLiteral("Kestrova - منصة المعلم المستقل"));
    EXPECT_EQ(shownLocation(startup), QStringLiteral("/login"));

    // Nobody can be signed in, so every other screen leads back to sign-in.
    startup.app()->router().go(QStringLiteral("/students"));
    EXPECT_EQ(shownLocation(startup), QStringLiteral("/login"));
    startup.app()->router().go(QStringLiteral("/signup"));
    EXPECT_EQ(shownLocation(startup), QStringLiteral("/signup"));
}

TEST(AppStartup, LogsTheRunningVersionAfterTheFirstFrame)
{
    AppStartup startup;
    bool finished = false;
    QObject::connect(&startup, &AppStartup::postFrameStepsFinished, [&finished] { finished = true; });
    await(startup.run());
    ASSERT_TRUE(waitFor([&finished] { return finished; }));

    QStringList messages;
    for (const LogEntry &entry : AppLogger::getAllLogs())
        messages << entry.message;
    EXPECT_TRUE(messages.contains(QStringLiteral("🔍 Running silent background update check | currentVersion=1.0.12+16")))
        << messages.join(u'\n').toStdString();
}

TEST(AppStartup, ShowsTheErrorScreenInTheWholeWindowWhenTheDatabaseCannotBeOpened)
{
    // A folder where the database file should be: SQLite cannot open it.
    QDir().mkpath(QDir(AppPaths::documents()).filePath(QStringLiteral("kestrova.sqlite")));
    ConsoleCapture console;
    AppStartup startup;
    bool finished = false;
    QObject::connect(&startup, &AppStartup::postFrameStepsFinished, [&finished] { finished = true; });
    await(startup.run());

    EXPECT_TRUE(startup.hasFailed());
    EXPECT_EQ(startup.app(), nullptr);
    ASSERT_NE(startup.window(), nullptr);
    auto *errorScreen = startup.window()->findChild<GlobalErrorScreen *>();
    ASSERT_NE(errorScreen, nullptr);
    EXPECT_TRUE(errorScreen->isVisible());
    EXPECT_EQ(errorScreen->size(), startup.window()->size());
    QStringList texts;
    for (QLabel *label : errorScreen->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("حدث خطأ غير متوقع أثناء تشغيل النظام")));
    EXPECT_TRUE(errorScreen->clipboardText().contains(QStringLiteral("The local database could not be opened: ")));

    const QStringList caught = console.lines().filter(QStringLiteral("🔥 Startup Error Caught: "));
    ASSERT_EQ(caught.size(), 1);
    EXPECT_TRUE(caught[0].startsWith(QStringLiteral("🔥 Startup Error Caught: The local database could not be opened: ")));

    // No housekeeping after a failed start.
    QApplication::processEvents();
    QTest::qWait(50);
    EXPECT_FALSE(finished);
}

TEST_F(BackendStartupTest, WithAStoredSessionLandsOnTheDashboardInsideTheShell)
{
    leaveAStoredSession();
    ConsoleCapture console;
    AppStartup startup;
    await(startup.run());

    EXPECT_FALSE(console.lines().contains(offlineLine));
    EXPECT_TRUE(ServiceLocator::instance().isRegistered<SupabaseClient>());
    ASSERT_NE(startup.app(), nullptr);
    ASSERT_TRUE(waitFor([&] { return shownLocation(startup) == QStringLiteral("/"); })) << shownLocation(startup).toStdString();
    auto *shell = qobject_cast<AppShell *>(startup.app()->router().shell());
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->isVisible());
    EXPECT_TRUE(shell->isAncestorOf(startup.app()->router().currentPage()));
}

TEST_F(BackendStartupTest, ASessionTheServerEndedLeadsToSignInButKeepsWhatWasNotSynchronised)
{
    leaveAStoredSession();
    AppStartup startup;
    await(startup.run());
    ASSERT_TRUE(waitFor([&] { return shownLocation(startup) == QStringLiteral("/"); })) << shownLocation(startup).toStdString();
    auto database = ServiceLocator::instance().get<AppDatabase>();
    database->students().insert(minimalStudent(QStringLiteral("s-1")));
    AppLogger::reset();

    // The client's token refresh failed in the background.
    Async::reportError(std::make_exception_ptr(
        AuthException(QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"), 400,
                      QStringLiteral("refresh_token_not_found"))));

    ASSERT_TRUE(waitFor([&] { return shownLocation(startup) == QStringLiteral("/login"); }))
        << shownLocation(startup).toStdString();
    EXPECT_FALSE(SupabaseClientManager::currentUser().has_value());
    EXPECT_EQ(database->students().count(), 1);
    for (const LogEntry &entry : AppLogger::getAllLogs())
        EXPECT_NE(entry.message, QStringLiteral("Platform Global Error"));
}
