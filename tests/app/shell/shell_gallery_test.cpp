/*
 * Signs a user in against a fake backend, starts the whole application window on it and checks the
 * shell in Arabic, then again in each pairing of two languages and two themes. The order matters:
 * tables and procedures are set up before the sign-in, and the database and sync service are
 * registered before KestrovaApp is built. Later stages wait for the router, the shell and the
 * outstanding answers, so the pictures are taken of a settled window.
 */
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "app/app_scope.h"
#include "app/kestrova_app.h"
#include "app/shell/app_shell.h"
#include "app/shell/shell_top_bar.h"
#include "core/database/app_database.h"
#include "core/offline/network_monitor.h"
#include "core/providers/settings_provider.h"
#include "core/routing/app_router.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "core/theme/theme_manager.h"
#include "platform/service_locator.h"
#include "shared/widgets/widget_test_support.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/readability.h"
#include "support/real_time_limit.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

// The signed-in program as its user sees it, rendered into the test output (shell/*.png). With
// KESTROVA_GALLERY_HOLD_MS set, the window stays up that long so that a screenshot of a real
// display can be taken (under Xvfb with QT_QPA_PLATFORM=xcb).
TEST(ShellGallery, ShowsTheSignedInShellInArabicRightToLeftWithNothingCut)
{
    FakeBackend fake;
    FakeBackendClient backend(fake);
    const QString userId
        = fake.createUser("sara@center.test", "secret1", QJsonObject { { "full_name", "سارة أحمد" } });
    fake.table("centers").insert(QJsonObject { { "id", "c-1" }, { "name", "مركز النور التعليمي" },
        { "admin_user_id", userId }, { "approval_status", "approved" }, { "is_active", true } });
    for (const char *table : { "teacher_enrollments", "student_enrollments", "courses", "users", "teachers" })
        fake.table(table);
    // The three procedures ignore what the call carries and give fixed answers, so the role, the
    // permissions and the count of 4 are the same however often they are asked for.
    fake.registerProcedure(
        "get_my_role", [](const FakeCall &) { return FakeReply(QJsonValue("center_admin")); });
    fake.registerProcedure(
        "get_my_permissions", [](const FakeCall &) { return FakeReply(QJsonArray { "all" }); });
    fake.registerProcedure(
        "get_unread_notifications_count", [](const FakeCall &) { return FakeReply(QJsonValue(4)); });
    // The scripted lookup is told to answer as online before the check runs, so that the result
    // does not hang on the network of the machine running the test.
    TestEnvironment::hostLookup().answerOnline();
    await(NetworkMonitor::instance().checkConnection());
    await(SupabaseClientManager::auth().signInWithPassword("sara@center.test", "secret1"));

    auto database
        = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + QStringLiteral("/gallery.sqlite"));
    ServiceLocator::instance().registerSingleton<AppDatabase>(database);
    ServiceLocator::instance().registerSingleton<SyncService>(std::make_shared<SyncService>(*database));

    KestrovaApp app;
    app.setWindowTitle(QStringLiteral("Kestrova - منصة المعلم المستقل"));
    app.resize(1280, 800);
    app.show();
    // The router has to stand at "/" before go() is called, so that the start-up's own navigation
    // is over and cannot mix with this one.
    ASSERT_TRUE(QTest::qWaitFor(
        [&app] { return app.router().location() == QStringLiteral("/"); }, RealTimeLimit::of(10'000)));
    app.router().go(QStringLiteral("/students"));
    ASSERT_TRUE(QTest::qWaitFor([&app] { return app.router().shell() && app.router().shell()->isVisible(); },
        RealTimeLimit::of(5'000)));
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());

    auto *shell = qobject_cast<AppShell *>(app.router().shell());
    ASSERT_NE(shell, nullptr);
    ASSERT_NE(shell->sidebar(), nullptr);
    EXPECT_EQ(app.layoutDirection(), Qt::RightToLeft);
    // mapTo gives the sidebar's left edge in window coordinates. At the requested width of 1280 it
    // must lie beyond 640, which a sidebar starting at the left edge would fail.
    EXPECT_GT(shell->sidebar()->mapTo(&app, QPoint()).x(), app.width() / 2)
        << "the sidebar stands on the right";
    expectNothingClipped(shell->topBar());

    app.grab().save(testOutputDir(QStringLiteral("shell")) + QStringLiteral("/shell_ar_rtl.png"));

    // Both themes in both languages, as the settings switch them, stay readable.
    SettingsProvider &settings = app.scope().settings();
    for (const char *language : { "ar", "en" }) {
        for (const bool dark : { false, true }) {
            const QString name = QStringLiteral("%1_%2").arg(
                QString::fromLatin1(language), dark ? QStringLiteral("dark") : QStringLiteral("light"));
            SCOPED_TRACE(name.toStdString());
            settings.setLocale(QString::fromLatin1(language));
            settings.toggleTheme(dark);
            QApplication::processEvents();
            // The shell is asked for again in each round instead of reusing the pointer from
            // above, so the checks hold even if a switch of language or theme replaces it.
            auto *shown = qobject_cast<AppShell *>(app.router().shell());
            ASSERT_NE(shown, nullptr);
            app.grab().save(
                testOutputDir(QStringLiteral("shell")) + QStringLiteral("/shell_%1.png").arg(name));
            expectReadableTexts(shown, name);
            expectNothingClipped(shown->topBar());
        }
    }
    // An unset or non-numeric variable reads as 0, so an ordinary run ends without waiting. qWait
    // goes on processing events, which keeps the window painted while it is held.
    if (const int holdMs = qEnvironmentVariableIntValue("KESTROVA_GALLERY_HOLD_MS"); holdMs > 0)
        QTest::qWait(holdMs);
}
