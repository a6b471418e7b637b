/*
 * Drives the real root widget through two fixtures. The first shows it over a database and sync
 * service registered in the service locator, and checks language, layout direction, theme, route
 * and design size. The second signs in through the login form against a fake backend while one
 * student row waits in the local database, and follows what the user's answer does to that row and
 * to the session. Both fixtures work on process-wide state (the service locator, the preferences,
 * the theme), so services and saved preferences are put in place before the widget is built.
 */
#include "app/kestrova_app.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "support/missing_widget.h"
#include "support/qt_printers.h"

#include "app/app_scope.h"
#include "app/discard_unsynced_dialog.h"
#include "core/database/app_database.h"
#include "core/database/database_test_fixture.h"
#include "core/l10n/app_strings.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"
#include "core/providers/settings_provider.h"
#include "core/routing/app_router.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "core/theme/theme_manager.h"
#include "core/widgets/screen_util.h"
#include "features/auth/data/guarded_local_data_wiper.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "platform/service_locator.h"
#include "shared/widgets/snack_bar.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/real_time_limit.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

namespace {

// The root view over a real database and sync engine, as start-up leaves them registered.
class RootViewTest : public ::testing::Test
{
protected:
    RootViewTest()
    {
        // The sync service is built from the same database that is registered, so the window and
        // the engine work on one file.
        auto database
            = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + QStringLiteral("/root.sqlite"));
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
        ServiceLocator::instance().registerSingleton<SyncService>(std::make_shared<SyncService>(*database));
    }

    // Builds the window only when called, so a test that needs saved preferences writes them
    // first. The caller owns the result and keeps it alive while it checks.
    std::unique_ptr<KestrovaApp> show(int width = 1280)
    {
        auto app = std::make_unique<KestrovaApp>();
        app->resize(width, 800);
        app->show();
        // Lets the events queued by showing the window run before the caller reads any state.
        QApplication::processEvents();
        return app;
    }
};

} // namespace

TEST_F(RootViewTest, StartsInArabicRightToLeftAndLightOnTheSignInRoute)
{
    auto app = show();
    // This test has stored no preferences, so these are the values the program falls back to.
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(AppStrings::of().isArabic());
    EXPECT_FALSE(ThemeManager::instance().isDark());
    EXPECT_EQ(app->router().location(), QStringLiteral("/login"));
}

TEST_F(RootViewTest, AppliesTheSavedThemeAndLanguage)
{
    // Both values are the opposite of the defaults checked in the test above, so neither
    // expectation can pass just because a preference was ignored. They are written before show(),
    // which builds the window.
    KeyValueStore::instance().setBool(QStringLiteral("is_dark_mode"), true);
    KeyValueStore::instance().setString(QStringLiteral("language_code"), QStringLiteral("en"));
    auto app = show();
    EXPECT_TRUE(ThemeManager::instance().isDark());
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(AppStrings::of().isArabic());
}

TEST_F(RootViewTest, FollowsChangedSettingsWithoutRebuildingTheRoutes)
{
    auto app = show();
    // The address is kept for the comparison at the end. Going to /signup first matters too: a
    // router rebuilt by a settings change would be back at /login, the route the window starts on.
    AppRouter *router = &app->router();
    router->go(QStringLiteral("/signup"));

    SettingsProvider &settings = app->scope().settings();
    settings.setLocale(QStringLiteral("en"));
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(AppStrings::of().isArabic());
    settings.toggleTheme(true);
    EXPECT_TRUE(ThemeManager::instance().isDark());
    // Switching back to Arabic shows that the direction follows each change, and not only the
    // first one away from the starting language.
    settings.setLocale(QStringLiteral("ar"));
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);

    EXPECT_EQ(&app->router(), router);
    EXPECT_EQ(router->location(), QStringLiteral("/signup"));
}

TEST_F(RootViewTest, PicksTheDesignSizeByTheWindowsWidth)
{
    auto app = show();
    // The widths lie on both sides of each boundary: 599 still gives 390x844 and 600 gives
    // 800x1280, while 1199 keeps 800x1280 and 1200 gives 1440x900. The height stays at 800, so the
    // width alone decides.
    const struct
    {
        int width;
        QSize designSize;
    } cases[] = {
        { 599, { 390, 844 } },
        { 600, { 800, 1280 } },
        { 1199, { 800, 1280 } },
        { 1200, { 1440, 900 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        app->resize(c.width, 800);
        // The metrics are read after the pending events have run, so that the resize has reached
        // the window.
        QApplication::processEvents();
        EXPECT_EQ(ScreenUtil::instance().metrics().designSize, c.designSize);
    }
}

namespace {

// A preferences file that cannot be read: nothing is found in it and nothing written stays.
class UnreadableKeyValueStore final : public KeyValueStore
{
public:
    bool contains(const QString &) const override { return false; }
    void remove(const QString &) override { }
    void clear() override { }
    QStringList keys() const override { return {}; }

protected:
    std::optional<QVariant> read(const QString &) const override { return std::nullopt; }
    void write(const QString &, const QVariant &) override { }
};

// The program's window signing in an administrator on a machine that holds one change nobody
// can say whose it is: the preferences that would tell are unreadable.
class SignInOverUnsyncedChangesTest : public ::testing::Test
{
protected:
    // Sets up in the order the window depends on: backend data first, then services, preferences
    // and network state, then the local change, and the window last. A step moved below the
    // window's creation would come too late for whatever the window reads while it is built.
    SignInOverUnsyncedChangesTest()
    {
        for (const char *table :
            { "users", "teachers", "teacher_enrollments", "student_enrollments", "courses", "groups" })
            fake.table(table);
        fake.addForeignKey("student_enrollments", "center_id", "centers");
        // These replies describe an owner with an empty permission list and no unread
        // notifications.
        fake.registerProcedure("get_my_role", [](const FakeCall &) { return FakeReply("owner"); });
        fake.registerProcedure(
            "get_my_permissions", [](const FakeCall &) { return FakeReply(QJsonArray {}); });
        fake.registerProcedure(
            "get_unread_notifications_count", [](const FakeCall &) { return FakeReply(QJsonValue(0)); });
        // The new account's id becomes the centre's admin_user_id below, which ties the two
        // together. The address and password must stay the same as those signIn() types.
        const QString id = fake.createUser("owner@center.test", "secret1");
        fake.table("centers").insert(QJsonObject { { "id", "c1" }, { "name", "مركز النور" },
            { "admin_user_id", id }, { "approval_status", "approved" }, { "is_active", true } });

        ServiceLocator &locator = ServiceLocator::instance();
        locator.registerSingleton<AppDatabase>(database);
        // Initialisation is awaited before the service is registered, so whoever fetches it from
        // the locator gets one that is ready.
        await(sync->initialize());
        locator.registerSingleton<SyncService>(sync);
        // The wiper is given the same sync service that the locator holds, so both speak of the
        // same pending changes.
        locator.registerSingleton<LocalDataWiper>(std::make_shared<GuardedLocalDataWiper>(sync));
        KeyValueStore::setInstance(std::make_shared<UnreadableKeyValueStore>());
        TestEnvironment::hostLookup().answerOnline();
        // The check is awaited after the lookup has been scripted, so the monitor has its answer
        // before the window exists.
        await(NetworkMonitor::instance().checkConnection());
        // This row is the one unsynced change: the question's count of 1 and the count() checks in
        // the tests all refer to it.
        database->students().insert(minimalStudent("left-behind"));

        app = std::make_unique<KestrovaApp>();
        app->resize(1280, 800);
        app->show();
        QApplication::processEvents();
    }
    ~SignInOverUnsyncedChangesTest() override
    {
        // As at the program's end: requests still running (the dashboard's first load) end while
        // the screens and services that await them exist.
        SupabaseClientManager::shutdown();
        app.reset();
    }

    // Real time: the sign-in and the centre's reads go through the fake backend, which a busy
    // machine answers slowly; the program's own clock stands still meanwhile.
    static bool waitFor(const std::function<bool()> &condition)
    {
        // qWaitFor handles events between its checks, so replies and redraws go on while the
        // condition is polled. It gives false when the time runs out.
        return QTest::qWaitFor(condition, RealTimeLimit::of(30'000));
    }

    // Several widgets may share an object name, so hidden ones are passed over and the first
    // visible one is taken. Gives null when none is visible. It searches below app, so it cannot
    // be used once the window has been reset.
    template<typename T = QWidget> T *visible(const QString &name) const
    {
        for (T *candidate : app->findChildren<T *>(name)) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    // Fills in the form and returns right after the click, without waiting for the sign-in.
    // Callers wait for its effect through question() or waitFor().
    void signIn()
    {
        for (const auto &[field, text] :
            { std::pair { "identifierField", "owner@center.test" }, { "passwordField", "secret1" } }) {
            QLineEdit *input = visible<QLineEdit>(QString::fromLatin1(field));
            ASSERT_NE(input, nullptr) << field;
            input->setFocus();
            // A second attempt may find text left in the field. Selecting it makes the typed keys
            // replace it instead of adding to it.
            input->selectAll();
            QTest::keyClicks(input, QString::fromLatin1(text));
        }
        QTest::mouseClick(
            required(visible<QAbstractButton>("loginButton"), "the sign-in button"), Qt::LeftButton);
    }

    // The question, once it shows.
    DiscardUnsyncedDialog *question() const
    {
        DiscardUnsyncedDialog *shown = nullptr;
        // The result of the wait is not needed: each check assigns the pointer anew, so it is null
        // after a timeout, and callers assert on that.
        waitFor([&] { return (shown = visible<DiscardUnsyncedDialog>("discardUnsyncedDialog")) != nullptr; });
        return shown;
    }

    static void answer(DiscardUnsyncedDialog *dialog, const char *button)
    {
        QTest::mouseClick(required(dialog->findChild<QPushButton *>(QString::fromLatin1(button)),
                              QStringLiteral("QPushButton \"%1\"").arg(QString::fromLatin1(button)), dialog),
            Qt::LeftButton);
    }

    // Members are built in this order and destroyed in reverse. The backend client is made from
    // the fake and the sync service from the database, so each must stand below what it is made
    // from.
    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend { fake };
    std::shared_ptr<AppDatabase> database
        = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + QStringLiteral("/root.sqlite"));
    std::shared_ptr<SyncService> sync = std::make_shared<SyncService>(*database);
    std::unique_ptr<KestrovaApp> app;
};

} // namespace

TEST_F(SignInOverUnsyncedChangesTest, TheUserDecidesWhetherTheChangesGo)
{
    ASSERT_EQ(app->router().location(), QStringLiteral("/login"));

    // "No": the change stays and this sign-in is refused with the reason.
    signIn();
    DiscardUnsyncedDialog *asked = question();
    ASSERT_NE(asked, nullptr);
    // The number in the expected text is the single student row the constructor inserted.
    EXPECT_TRUE(required(
        asked->findChild<QLabel *>("discardUnsyncedQuestion"), "QLabel \"discardUnsyncedQuestion\"", asked)
                    ->text()
                    .contains(QStringLiteral("1 من التغييرات")));
    answer(asked, "discardUnsyncedKeepButton");
    // The expected text is taken from the exception itself, built with the same count of 1, so a
    // changed wording needs no change here.
    const QString kept = QString::fromUtf8(UnsyncedChangesKeptException(1).what());
    ASSERT_TRUE(waitFor([&] {
        const SnackBar *bar = SnackBar::current(app.get());
        return bar && bar->text() == kept;
    }));
    EXPECT_EQ(database->students().count(), 1);
    EXPECT_FALSE(SupabaseClientManager::currentUser().has_value());
    EXPECT_EQ(app->router().location(), QStringLiteral("/login"));

    // Asked again, "yes": the change goes and the same account gets in. While the question stands
    // the account's centre may be known, but none of its pages shows over the other's data.
    signIn();
    asked = question();
    ASSERT_NE(asked, nullptr);
    // Waiting until the centre is known gives the next check its weight: the route stays at
    // /loading because of the open question, not because the centre has yet to arrive.
    ASSERT_TRUE(waitFor([&] { return app->scope().centerProvider().isInitialized(); }));
    EXPECT_EQ(app->router().location(), QStringLiteral("/loading"));
    EXPECT_EQ(database->students().count(), 1);
    answer(asked, "discardUnsyncedConfirmButton");
    // Reaching the home route ends the wait, and the row must already be gone by then.
    ASSERT_TRUE(waitFor([&] { return app->router().location() == QStringLiteral("/"); }));
    EXPECT_EQ(database->students().count(), 0);
    EXPECT_TRUE(SupabaseClientManager::currentUser().has_value());
}

// The window goes while the question is still asked (the program is closed): the answer is "no",
// so the changes stay and the sign-in ends, its session with it, instead of waiting for ever.
TEST_F(SignInOverUnsyncedChangesTest, AQuestionLeftUnansweredWhenTheWindowGoesKeepsTheChanges)
{
    signIn();
    ASSERT_NE(question(), nullptr);

    // The destructor resets the pointer again, which does nothing to one that is already null.
    app.reset();
    // waitFor() is static and the condition reads only the client manager, so both still work
    // without a window.
    EXPECT_TRUE(waitFor([] { return !SupabaseClientManager::currentUser().has_value(); }))
        << "the sign-in still waits";
    EXPECT_EQ(database->students().count(), 1);
}
