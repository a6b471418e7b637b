/*
 * Runs the shell window over a fake backend, a real SQLite file and a real sync engine, and checks
 * what a signed-in user sees and where clicks lead. A test normally calls signIn(), which creates
 * the user, the centre and the role and signs in online, and then build(), which waits for the
 * centre and puts the shell over a router that reads the session and the centre at navigation.
 * Animations follow a test clock that is advanced by hand, while answers from the backend are
 * waited for in real time. Locale, theme, screen scale and connectivity are program-wide, so
 * changing them reaches the shell without a call to it.
 */
#include "app/shell/app_shell.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "support/accessibility_tree.h"
#include "support/missing_widget.h"
#include "support/qt_printers.h"

#include "app/app_scope.h"
#include "app/app_screens.h"
#include "app/shell/local_storage_notice.h"
#include "app/shell/offline_banner.h"
#include "app/shell/shell_top_bar.h"
#include "app/shell/sign_out_dialog.h"
#include "core/database/app_database.h"
#include "core/database/database_test_fixture.h"
#include "core/l10n/app_strings.h"
#include "core/l10n/clock_text.h"
#include "core/monitoring/app_logger.h"
#include "core/offline/local_cache_service.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"
#include "core/providers/role_access.h"
#include "core/routing/app_router.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "core/theme/theme_manager.h"
#include "core/utils/wire_formats.h"
#include "core/widgets/screen_util.h"
#include "features/auth/data/guarded_local_data_wiper.h"
#include "features/payments/data/payment_repository.h"
#include "features/settings/data/team_member.h"
#include "features/settings/presentation/settings_sidebar_item.h"
#include "features/settings/presentation/staff_role_look.h"
#include "features/settings/presentation/team_member_card.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/local_storage_status.h"
#include "platform/service_locator.h"
#include "shared/widgets/held_payments_notice.h"
#include "shared/widgets/sidebar/app_sidebar.h"
#include "shared/widgets/sidebar/sidebar_item.h"
#include "shared/widgets/sidebar/sidebar_menu.h"
#include "shared/widgets/snack_bar.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/fake_invoices.h"
#include "support/real_time_limit.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"
#include "support/test_output.h"

namespace {

// Keeps the event loop running until the condition holds or the limit is over, and returns whether
// it held. Replies from the backend and queued signals arrive during this wait, so a plain loop
// over the condition would not do.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, RealTimeLimit::of(10'000));
}

// The user's centre as the backend holds it.
struct CentreSetup
{
    // What the backend answers for this user in this centre. The metadata below carries a role as
    // well, and the two may differ: this one decides.
    QString role = QStringLiteral("owner");
    // "approved" lets the shell show; "pending" puts a status screen in its place once the centre
    // is loaded.
    QString approvalStatus = QStringLiteral("approved");
    QJsonValue name = QStringLiteral("مركز النور");
    // The user's own account data. The bar takes the user's name from full_name and falls back to
    // a general word when it is absent.
    QJsonObject metadata { { "full_name", "سارة أحمد" }, { "role", "center_admin" } };
};

// A signed-in user of a centre on the fake backend, the root scope over a real database and sync
// engine, a router that the shell navigates with, and the shell itself as the window.
class ShellTest : public ::testing::Test
{
protected:
    // Prepares what the shell reaches for while it is built: backend tables and procedures with
    // empty answers, then the database, the sync engine over it and the wiper over the engine,
    // each needing the one before. The scope is left to build(), so a test can still change the
    // backend before the centre is resolved.
    ShellTest()
    {
        for (const char *table :
            { "teacher_enrollments", "student_enrollments", "courses", "users", "teachers" })
            fake.table(table);
        fake.registerProcedure(
            "get_my_permissions", [](const FakeCall &) { return FakeReply(QJsonArray {}); });
        // Reads the member at each call, so a test changes the count by assigning unreadCount and
        // loading again.
        fake.registerProcedure("get_unread_notifications_count",
            [this](const FakeCall &) { return FakeReply(QJsonValue(unreadCount)); });
        // The storage notice test expects the user to be shown this very path, so the two have to
        // change together.
        database
            = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + QStringLiteral("/shell.sqlite"));
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
        // Is handed the database itself and not the shared pointer, so the database has to stay
        // alive for as long as the engine works.
        auto sync = std::make_shared<SyncService>(*database);
        ServiceLocator::instance().registerSingleton<SyncService>(sync);
        ServiceLocator::instance().registerSingleton<LocalDataWiper>(
            std::make_shared<GuardedLocalDataWiper>(sync));
    }
    // Takes the shell down before the router and the scope it was given by reference, and the
    // router before the scope, whose centre provider the router's callbacks captured.
    ~ShellTest() override
    {
        shell.reset();
        router.reset();
        scope.reset();
    }

    // Signs the user in and resolves the centre online before the shell is built.
    void signIn(const CentreSetup &setup = {})
    {
        // The user comes first because the centre's row needs the new id as its admin_user_id.
        const QString userId = fake.createUser("user@center.test", "secret1", setup.metadata);
        fake.table("centers").insert(
            QJsonObject { { "id", "c-1" }, { "name", setup.name }, { "admin_user_id", userId },
                { "approval_status", setup.approvalStatus }, { "is_active", true } });
        // The role is copied into the callback, so it stays what it was at sign-in. A test that
        // changes roles while the shell runs has to register the procedure again with a variable
        // of its own.
        fake.registerProcedure(
            "get_my_role", [role = setup.role](const FakeCall &) { return FakeReply(QJsonValue(role)); });
        TestEnvironment::hostLookup().answerOnline();
        // The monitor has to have noted the answering look-up before the sign-in, so that the
        // centre is then resolved online.
        await(NetworkMonitor::instance().checkConnection());
        FakeBackendClient::initialize();
        await(SupabaseClientManager::auth().signInWithPassword("user@center.test", "secret1"));
    }

    // Builds the scope, waits until the centre provider has finished, and only then wires the
    // router and the shell. The ASSERT_ leaves this helper and not the calling test: when the
    // centre does not finish in time, the router and the shell are not built here, and the caller
    // goes on.
    void build(int width, const QString &location = QStringLiteral("/students"))
    {
        scope = std::make_unique<AppScope>();
        CenterProvider &center = scope->centerProvider();
        ASSERT_TRUE(waitFor([&center] { return center.isInitialized() && !center.isLoading(); }));
        router = std::make_unique<AppRouter>();
        // Both sources are callbacks, so the router gets the session and the centre as they are
        // when it asks, not as they were here. A later sign-out, freeze or change of role
        // therefore counts without wiring the router again. The centre is captured by reference
        // and lives in the scope.
        router->setSignInSource([] {
            return SignInSnapshot { SupabaseClientManager::currentUser().has_value(), false };
        });
        router->setCenterSource([&center] {
            return CenterSnapshot { center.isInitialized(), center.centerId().value_or(QString()),
                center.approvalStatus(), center.role() };
        });
        // Set before the shell exists, so the shell is built with the wanted location already
        // current.
        router->go(location);
        shell = std::make_unique<AppShell>(*scope, *router, new QLabel(QStringLiteral("content")));
        resize(width);
        shell->show();
        // Lets the pending show and layout events run, so that sizes and visibility can be read
        // straight after build().
        QApplication::processEvents();
    }

    // The height stays at 800, so a test that needs a lower window resizes the shell itself.
    void resize(int width)
    {
        shell->resize(width, 800);
        QApplication::processEvents();
    }

    // The shell's widget of that name; stops the test when there is none.
    template<typename T = QWidget> T *find(const QString &name) const
    {
        return requiredChild<T>(shell.get(), name);
    }

    // Answers "(not shown)" for a label that is absent or hidden, so neither can be mistaken for a
    // visible label with an empty text.
    QString shownText(const QString &name) const
    {
        auto *label = shell->findChild<QLabel *>(name);
        return label && label->isVisible() ? label->text() : QStringLiteral("(not shown)");
    }

    // Collects the entries' keys and not their labels, which keeps the expected lists the same in
    // both languages. isVisibleTo() asks whether an entry would show if the sidebar did, so
    // entries hidden for a role drop out, while a sidebar that is itself off screen does not empty
    // the list.
    QStringList shownSidebarTitles(AppSidebar *sidebar) const
    {
        QStringList titles;
        for (SidebarItem *item : sidebar->findChildren<SidebarItem *>()) {
            if (item->isVisibleTo(sidebar))
                titles << item->item().key;
        }
        return titles;
    }

    // Builds the program's own screen for that route from now on (the others open pages naming them).
    void useScreen(const QString &path)
    {
        for (const AppScreens::Entry &entry : AppScreens::all()) {
            if (entry.path == path) {
                // The builder is copied into the callback, and the scope is looked up through the
                // fixture when the page is built, so the page gets the scope that is current then.
                router->setScreen(path, [this, build = entry.build](const RouteRequest &request) {
                    return build(*scope, request);
                });
                return;
            }
        }
        // A path that matches no entry stops the test here; otherwise the placeholder page would
        // stay and later look-ups would fail for a less clear reason.
        throw MissingWidget(QStringLiteral("a screen for ") + path, shell.get());
    }

    // The top bar's notifications and messages buttons that are shown.
    QStringList shownTopBarButtons() const
    {
        QStringList shown;
        for (const char *name : { "shellNotificationsButton", "shellMessagesButton" }) {
            auto *button = shell->topBar()->findChild<QToolButton *>(QLatin1String(name));
            if (button && button->isVisible())
                shown << QLatin1String(name);
        }
        return shown;
    }

    // Gives the current page only if it is the program's own settings screen, so
    // useScreen("/settings") and a navigation there have to come first. A placeholder page, or
    // none, stops the test with the name of what was missing.
    QWidget *settingsScreen() const
    {
        QWidget *page = router->currentPage();
        return required(page && page->objectName() == u"settingsScreen" ? page : nullptr,
            "the settings screen", shell.get());
    }

    // The ids of the settings screen's sections, in its sidebar's order.
    QStringList settingsSections() const
    {
        // The ids come from a property of the items and not from their labels, so they do not
        // depend on the language.
        QStringList ids;
        for (auto *item : settingsScreen()->findChildren<SettingsSidebarItem *>())
            ids << item->property("sectionId").toString();
        return ids;
    }

    // Opens the security section and tells whether it offers to wipe this machine's data.
    bool showsTheResetOfThisMachine() const
    {
        QWidget *screen = settingsScreen();
        for (auto *item : screen->findChildren<SettingsSidebarItem *>()) {
            if (item->property("sectionId").toString() == u"security")
                item->click();
        }
        // The section is required before the card is looked for. A false answer therefore means
        // that the section opened without the card, and not that the section failed to open.
        required(
            screen->findChild<QWidget *>(QStringLiteral("securitySection")), "the security section", screen);
        return screen->findChild<QWidget *>(QStringLiteral("dangerZoneCard")) != nullptr;
    }

    // The chips of a card on the team page for a member of that role, by their labels, sorted.
    static QStringList cardChips(const QString &role)
    {
        TeamMember member;
        member.id = QStringLiteral("m-1");
        member.role = role;
        // The card is given no parent, so the unique_ptr frees it on return; the labels are copied
        // out as strings before that.
        const std::unique_ptr<QWidget> card(TeamMemberCard::_buildMemberCard(member, true, false, {}, {}));
        QStringList labels;
        for (auto *label : card->findChildren<QLabel *>(QStringLiteral("permissionChipLabel")))
            labels << label->text();
        labels.sort();
        return labels;
    }

    // Turns area keys into the labels that StaffRoleLook gives them and sorts these as cardChips()
    // does, so the two lists compare without regard to the order of the areas.
    static QStringList chipsOf(const QStringList &areas)
    {
        QStringList labels;
        for (const QString &area : areas)
            labels << StaffRoleLook::area(area).label;
        labels.sort();
        return labels;
    }

    // What stands in the shell's place: the status screen's name, or "shell".
    QString shownInPlace() const
    {
        QWidget *status = shell->statusScreen();
        // With no visible status screen the top bar decides: when it is hidden too, nothing has
        // taken the shell's place, and the answer says so instead of passing for the working
        // shell.
        if (!status || !status->isVisible())
            return shell->topBar()->isVisible() ? QStringLiteral("shell") : QStringLiteral("(nothing)");
        // A placeholder screen tells its name in a label. A real screen has no such label and is
        // known by its class name, such as "FrozenCenterScreen".
        if (auto *name = status->findChild<QLabel *>(QStringLiteral("placeholderScreenName")))
            return name->text();
        return QString::fromLatin1(status->metaObject()->className());
    }

    // Goes the way a user does, through the user button and the menu's logout entry. The result is
    // null when no dialog came up, so callers assert on it before touching its buttons.
    SignOutDialog *openSignOutDialog()
    {
        QTest::mouseClick(find<QPushButton>(QStringLiteral("shellUserButton")), Qt::LeftButton);
        UserMenu *menu = required(shell->topBar()->userMenu(), "the user menu", shell.get());
        QTest::mouseClick(required(menu->findChild<QPushButton *>(QStringLiteral("userMenu_logout")),
                              "QPushButton \"userMenu_logout\"", menu),
            Qt::LeftButton);
        QApplication::processEvents();
        return shell->findChild<SignOutDialog *>();
    }

    // Declared first, so test time is in force before the other members are built and until they
    // are gone.
    ScopedTestClock clock;
    FakeBackend fake;
    // EnvironmentOnly leaves the client itself to signIn(), which initialises it once the user and
    // the centre exist.
    FakeBackendClient backend { fake, FakeBackendClient::Start::EnvironmentOnly };
    int unreadCount = 0;
    // Declared in the order of dependence. C++ destroys members in reverse, so the database
    // outlives the scope, the router and the shell however a test ends.
    std::shared_ptr<AppDatabase> database;
    std::unique_ptr<AppScope> scope;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<AppShell> shell;
};

} // namespace

// Takes one window across both borders: 599 is the last width of a phone, 600 the first of a
// tablet and 1024 the first of a desktop. Resizing the same shell also shows that it swaps its
// sidebar while running and not only when it is built.
TEST_F(ShellTest, PutsTheSidebarInADrawerBelow600CollapsedBelow1024AndBesideTheContentFrom1024)
{
    signIn();
    build(599);
    EXPECT_EQ(shell->deviceType(), DeviceType::mobile);
    EXPECT_EQ(shell->sidebar(), nullptr);
    EXPECT_TRUE(find(QStringLiteral("shellMenuButton"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("shellAvatar"))->isVisible());
    EXPECT_EQ(shell->findChild<QWidget *>(QStringLiteral("shellUserName")), nullptr)
        << "the avatar alone on narrow windows";

    QTest::mouseClick(find<QToolButton>(QStringLiteral("shellMenuButton")), Qt::LeftButton);
    ASSERT_TRUE(shell->isDrawerOpen());
    AppSidebar *drawer = shell->drawerSidebar();
    ASSERT_NE(drawer, nullptr);
    EXPECT_FALSE(drawer->isCollapsed());
    // Choosing a screen changes what is behind the drawer and leaves it open.
    QTest::mouseClick(drawer->itemFor(QStringLiteral("groups")), Qt::LeftButton);
    EXPECT_EQ(router->location(), QStringLiteral("/groups"));
    EXPECT_TRUE(shell->isDrawerOpen());
    QTest::mouseClick(required(drawer->findChild<QToolButton *>(QStringLiteral("sidebarToggle")),
                          "QToolButton \"sidebarToggle\"", drawer),
        Qt::LeftButton);
    EXPECT_FALSE(shell->isDrawerOpen());

    resize(600);
    EXPECT_EQ(shell->deviceType(), DeviceType::tablet);
    EXPECT_EQ(shell->findChild<QWidget *>(QStringLiteral("shellMenuButton")), nullptr);
    ASSERT_NE(shell->sidebar(), nullptr);
    // From 600 on the sidebar stands in the window itself, collapsed, and the menu button that
    // opened the drawer is gone.
    EXPECT_EQ(shell->sidebar()->width(), AppSidebar::collapsedWidth);
    EXPECT_EQ(shell->sidebar()->findChild<QToolButton *>(QStringLiteral("sidebarToggle")), nullptr);
    // On a desktop a click on the logo widens a collapsed sidebar, as the end of this test shows.
    // On a tablet the same click has to leave the width alone.
    QTest::mouseClick(required(shell->sidebar()->findChild<QToolButton *>(QStringLiteral("sidebarLogo")),
                          "QToolButton \"sidebarLogo\"", shell->sidebar()),
        Qt::LeftButton);
    // The width is animated over resizeMs of test time. Advancing by the whole of it ends the
    // animation at once, so the width read next is the final one and not a step on the way.
    clock->advance(AppSidebar::resizeMs);
    EXPECT_EQ(shell->sidebar()->width(), AppSidebar::collapsedWidth)
        << "a tablet's sidebar cannot be expanded";
    EXPECT_TRUE(find(QStringLiteral("shellUserName"))->isVisible());

    resize(1024);
    EXPECT_EQ(shell->deviceType(), DeviceType::desktop);
    AppSidebar *sidebar = shell->sidebar();
    ASSERT_NE(sidebar, nullptr);
    EXPECT_EQ(sidebar->width(), AppSidebar::expandedWidth);
    // The sidebar stands at the start side: the right in Arabic.
    EXPECT_GT(
        sidebar->mapTo(shell.get(), QPoint()).x(), shell->offlineBanner()->mapTo(shell.get(), QPoint()).x());

    QTest::mouseClick(required(sidebar->findChild<QToolButton *>(QStringLiteral("sidebarToggle")),
                          "QToolButton \"sidebarToggle\"", sidebar),
        Qt::LeftButton);
    clock->advance(AppSidebar::resizeMs);
    EXPECT_EQ(sidebar->width(), AppSidebar::collapsedWidth);
    router->go(QStringLiteral("/schedule"));
    // The collapsed state is the user's choice, so a navigation must not reset it; only the click
    // on the logo below widens the sidebar again.
    EXPECT_TRUE(shell->sidebar()->isCollapsed()) << "collapsing survives moving between screens";
    QTest::mouseClick(required(shell->sidebar()->findChild<QToolButton *>(QStringLiteral("sidebarLogo")),
                          "QToolButton \"sidebarLogo\"", shell->sidebar()),
        Qt::LeftButton);
    clock->advance(AppSidebar::resizeMs);
    EXPECT_EQ(shell->sidebar()->width(), AppSidebar::expandedWidth);
}

TEST_F(ShellTest, ShowsTheCentresNameTheGreetingOfTheThemeAndTheUser)
{
    signIn();
    build(1280);
    EXPECT_EQ(shownText(QStringLiteral("shellCenterName")), QStringLiteral("مركز النور"));
    // The greeting goes with the theme and not with the hour: the test clock is not advanced here,
    // yet the evening greeting is expected once the dark theme is on.
    EXPECT_EQ(shownText(QStringLiteral("shellGreeting")), QStringLiteral("صباح الخير"));
    EXPECT_EQ(shownText(QStringLiteral("shellUserName")), QStringLiteral("سارة أحمد"));
    // The first letter of the user's name, here of the full_name in the metadata.
    EXPECT_EQ(shownText(QStringLiteral("shellAvatar")), QStringLiteral("س"));
    EXPECT_EQ(shownText(QStringLiteral("shellUserRole")), QStringLiteral("المالك"))
        << "a role's name, not its key";

    // The locale is set before the theme is applied, because applying it builds the bar again and
    // the texts are then taken in the language of that moment.
    AppStrings::setCurrentLocale(QLocale(QLocale::English));
    ThemeManager::instance().apply(ThemeMode::dark, QStringLiteral("en"));
    QApplication::processEvents();
    EXPECT_EQ(shownText(QStringLiteral("shellUserRole")), QStringLiteral("Owner"));
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
    ThemeManager::instance().apply(ThemeMode::dark, QStringLiteral("ar"));
    QApplication::processEvents();
    EXPECT_EQ(shownText(QStringLiteral("shellGreeting")), QStringLiteral("مساء الخير"));

    QTest::mouseClick(find<QToolButton>(QStringLiteral("shellNotificationsButton")), Qt::LeftButton);
    EXPECT_EQ(router->location(), QStringLiteral("/notifications"));
    EXPECT_EQ(find(QStringLiteral("shellNotificationsButton"))->toolTip(), QStringLiteral("الإشعارات"));
    QTest::mouseClick(find<QToolButton>(QStringLiteral("shellMessagesButton")), Qt::LeftButton);
    EXPECT_EQ(router->location(), QStringLiteral("/messages"));
    // Something to pop means that messages were pushed and did not replace the page below.
    EXPECT_TRUE(router->canPop()) << "messages open on top of the current screen";
}

// A window made smaller after the start, then a theme switched: the bar built again keeps the size
// the user saw, and its buttons stay larger than their icons.
TEST_F(ShellTest, TheTopBarKeepsItsSizeAcrossAThemeSwitchInASmallWindow)
{
    signIn();
    // The bar's scale comes from the size given to ScreenUtil and not from the shell's own: the
    // last step of this test changes only ScreenUtil, and the bar grows.
    ScreenUtil::instance().setWindowSize({ 1280, 800 });
    build(1280);
    // Looks the button up anew each time, since a switch of theme builds the bar again and an
    // older pointer would be stale. Pending events run first, so the new bar has its layout before
    // it is measured.
    const auto sizes = [this] {
        QApplication::processEvents();
        return std::pair(
            find<QToolButton>(QStringLiteral("shellNotificationsButton"))->size(), shell->topBar()->height());
    };
    const auto atStart = sizes();
    EXPECT_EQ(atStart.first, QSize(40, 40));

    ScreenUtil::instance().setWindowSize({ 1024, 700 });
    shell->resize(1024, 700);
    const auto shrunk = sizes();
    // The scale does not go below that of the default window. 1024 is 0.8 of 1280, which would
    // make the 40 pixel button 32 wide, but it stays at 40.
    EXPECT_EQ(shrunk, atStart) << "the smaller window keeps the default window's bar";
    for (const ThemeMode mode : { ThemeMode::dark, ThemeMode::light }) {
        ThemeManager::instance().apply(mode, QStringLiteral("ar"));
        EXPECT_EQ(sizes(), shrunk) << "after switching to " << (mode == ThemeMode::dark ? "dark" : "light");
    }
    ScreenUtil::instance().setWindowSize({ 1440, 900 });
    // 1440/1280 and 900/800 are both 1.125, and 40 × 1.125 = 45.
    EXPECT_EQ(sizes().first, QSize(45, 45)) << "a larger window scales the bar up";
    // The scale is program-wide and would otherwise carry over to the next shell built in this
    // process.
    ScreenUtil::instance().reset();
}

// Takes away both sources of names, the centre's and the user's. The bar falls back to the
// program's own name and to a general word for the user, whose first letter becomes the avatar;
// the role line is unaffected, since it comes from the centre's answer.
TEST_F(ShellTest, NamesTheBarKestrovaForACentreWithAnEmptyName)
{
    CentreSetup setup;
    setup.name = QString();
    setup.role = QStringLiteral("teacher");
    setup.metadata = {};
    signIn(setup);
    build(1280);
    EXPECT_EQ(shownText(QStringLiteral("shellCenterName")), QStringLiteral("Kestrova"));
    EXPECT_EQ(shownText(QStringLiteral("shellUserName")), QStringLiteral("مستخدم"));
    EXPECT_EQ(shownText(QStringLiteral("shellAvatar")), QStringLiteral("م"));
    EXPECT_EQ(shownText(QStringLiteral("shellUserRole")), QStringLiteral("معلم مستقل"));
}

// Sets the two roles against each other: the metadata claims center_admin while the backend
// answers center_staff for this centre. If the metadata won, the role line and the sidebar would
// be an administrator's.
TEST_F(ShellTest, TakesTheRoleFromTheCentreNotFromTheUsersOwnMetadata)
{
    CentreSetup setup;
    setup.role = QStringLiteral("center_staff");
    setup.metadata = { { "full_name", "سارة أحمد" }, { "role", "center_admin" } };
    signIn(setup);
    build(1280);

    EXPECT_EQ(shownText(QStringLiteral("shellUserRole")), QStringLiteral("موظف"));
    // Notifications and settings are not in this role's sidebar, though the menu checked below
    // still offers the settings.
    EXPECT_EQ(shownSidebarTitles(shell->sidebar()),
        (QStringList {
            "dashboard", "students", "quickFeeCollection", "payments", "attendance", "schedule" }));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("shellUserButton")), Qt::LeftButton);
    ASSERT_NE(shell->topBar()->userMenu(), nullptr);
    EXPECT_EQ(shell->topBar()->userMenu()->values(), (QStringList { "profile", "settings", "logout" }))
        << "every role has its own profile and settings";
}

// Every role the program can meet, as the server resolves it for the centre: the entries the
// sidebar shows, where addresses land (the guard agrees with the sidebar on every entry), the top
// bar's buttons, what the user menu offers, the settings sections the role is shown and, for the
// team's roles, the areas their card on the team page names, which are the areas they open.
TEST_F(ShellTest, EachRoleSeesAndReachesTheScreensOfItsWorkAndNoOthers)
{
    // Compared as lists and not as sets, so the keys stand in the sidebar's own order from top to
    // bottom.
    const QStringList everything { "dashboard", "students", "quickFeeCollection", "payments", "attendance",
        "subjects", "groups", "schedule", "library", "inventory", "reports", "search", "notifications",
        "settings" };
    const QStringList accountantMenu { "dashboard", "students", "quickFeeCollection", "payments", "reports",
        "notifications", "settings" };
    const QStringList coordinatorMenu { "dashboard", "students", "quickFeeCollection", "attendance", "groups",
        "schedule", "notifications", "settings" };
    const QStringList teachingMenu { "dashboard", "students", "attendance", "groups", "schedule",
        "notifications", "settings" };
    const QStringList staffMenu { "dashboard", "students", "quickFeeCollection", "payments", "attendance",
        "schedule" };
    const QStringList ownMenu { "dashboard", "settings" };
    // Addresses no menu entry names, and which of them each kind of role reaches.
    const QStringList typed { "/financial-insights", "/reports/analytics", "/settings/users",
        "/settings/course-prices", "/profile", "/messages", "/students/add", "/attendance/take",
        "/payments/record", "/expenses", "/support/t-1", "/students/smart-invoice/s-1",
        "/students/account-statement/s-1" };
    // Managers reach every typed address, so their list is the whole of it. An address added to
    // the typed list is then expected open to managers and refused to the other roles until it
    // joins their lists.
    const QStringList managersTyped = typed;
    const QStringList accountantTyped { "/financial-insights", "/reports/analytics", "/profile", "/messages",
        "/payments/record", "/expenses", "/support/t-1", "/students/smart-invoice/s-1",
        "/students/account-statement/s-1" };
    const QStringList coordinatorTyped { "/profile", "/messages", "/attendance/take", "/support/t-1" };
    const QStringList receptionTyped { "/profile", "/messages", "/students/add", "/attendance/take",
        "/support/t-1" };
    const QStringList teacherTyped = coordinatorTyped;
    const QStringList staffTyped { "/profile", "/messages", "/students/add", "/attendance/take",
        "/payments/record", "/expenses", "/support/t-1", "/students/smart-invoice/s-1",
        "/students/account-statement/s-1" };
    const QStringList ownTyped { "/profile", "/support/t-1" };
    const QStringList bothButtons { "shellNotificationsButton", "shellMessagesButton" };
    const QStringList allSections { "center", "billing", "prices", "appearance", "team", "notifications",
        "backup", "security", "update" };
    const QStringList ownSections { "appearance", "notifications", "security", "update" };
    const QStringList managerAreas { "students", "teachers", "groups", "attendance", "payments", "reports",
        "settings" };
    // One row for each role, the whole expectation in one place. The last row spells a manager's
    // role with capitals: role names are matched exactly, so "Center_Admin" is an unknown role
    // that gets only the smallest menu and has its raw key as role line.
    const struct
    {
        const char *role;
        QStringList menu;
        QStringList reachedTyped;
        QStringList topBarButtons;
        QStringList sections;
        // The areas of the role's card on the team page; none for a role that reaches nothing.
        QStringList cardAreas;
        bool isManager;
        // Not unique: center_admin and teacher carry the same line although only the first is a
        // manager, so the line cannot be used to tell what a role may do.
        const char *roleLine;
    } cases[] = {
        { "owner", everything, managersTyped, bothButtons, allSections, managerAreas, true, "المالك" },
        { "center_admin", everything, managersTyped, bothButtons, allSections, managerAreas, true,
            "معلم مستقل" },
        { "super_admin", everything, managersTyped, bothButtons, allSections, managerAreas, true,
            "مدير النظام" },
        { "manager", everything, managersTyped, bothButtons, allSections, managerAreas, true, "مدير" },
        { "accountant", accountantMenu, accountantTyped, bothButtons, ownSections,
            { "students", "payments", "reports" }, false, "محاسب" },
        { "coordinator", coordinatorMenu, coordinatorTyped, bothButtons, ownSections,
            { "students", "groups", "attendance", "payments" }, false, "مساعد معلّم / منسق" },
        { "reception", teachingMenu, receptionTyped, bothButtons, ownSections,
            { "students", "groups", "attendance" }, false, "استقبال" },
        { "teacher", teachingMenu, teacherTyped, bothButtons, ownSections,
            { "students", "groups", "attendance" }, false, "معلم مستقل" },
        { "center_staff", staffMenu, staffTyped, bothButtons, ownSections,
            { "students", "payments", "attendance", "schedule" }, false, "موظف" },
        { "student", ownMenu, ownTyped, {}, ownSections, {}, false, "طالب" },
        { "parent", ownMenu, ownTyped, {}, ownSections, {}, false, "ولي أمر" },
        { "Center_Admin", ownMenu, ownTyped, {}, ownSections, {}, false, "Center_Admin" },
    };
    QString resolvedRole = QStringLiteral("owner");
    signIn();
    // Registered after signIn(), which puts a fixed role under the same name. This one refers to
    // the variable above, so assigning it and refreshing the centre changes the role of the
    // running shell without a new sign-in.
    fake.registerProcedure(
        "get_my_role", [&resolvedRole](const FakeCall &) { return FakeReply(QJsonValue(resolvedRole)); });
    build(1280, QStringLiteral("/"));
    // The settings need the program's own screen because its sections are read below. For the
    // other routes only the location matters.
    useScreen(QStringLiteral("/settings"));
    CenterProvider &center = scope->centerProvider();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        resolvedRole = QString::fromLatin1(c.role);
        await(center.refresh());
        // Stops here when the refresh did not bring the new role; the checks below would otherwise
        // judge the previous one.
        ASSERT_EQ(center.role(), resolvedRole);
        QApplication::processEvents();

        EXPECT_EQ(shownText(QStringLiteral("shellUserRole")), QString::fromUtf8(c.roleLine))
            << "the role's name";
        const QStringList menu = shownSidebarTitles(shell->sidebar());
        EXPECT_EQ(menu, c.menu);
        // The areas of the screens the router let the role open.
        QSet<QString> openedAreas;
        for (const SidebarNode &node : app_sidebar::sidebarNodes()) {
            const auto *item = std::get_if<SidebarMenuItem>(&node);
            if (!item)
                continue;
            // Tries entries the sidebar hides as well, so that what is missing from the menu is
            // also refused when its address is used directly. A rule added to the menu but not to
            // the router's guard, or the other way round, fails here.
            router->go(item->route);
            const bool opened = router->location() == item->route;
            // The assistants reach their notifications and settings from the top bar.
            const bool fromTopBar = c.role == RoleAccess::staffRole
                && (item->key == u"notifications" || item->key == u"settings");
            EXPECT_EQ(opened, menu.contains(item->key) || fromTopBar) << qPrintable(item->route);
            if (!opened)
                EXPECT_EQ(router->location(), QStringLiteral("/")) << qPrintable(item->route);
            else if (const QString area = RoleAccess::areaOfPage(resolvedRole, item->route); !area.isEmpty())
                openedAreas.insert(area);
        }
        for (const QString &address : typed) {
            router->go(address);
            // The expenses address is the payments screen's; the staff accounts' settings are
            // everybody's.
            const QString reached = address == u"/expenses" ? QStringLiteral("/payments") : address;
            const QString refused
                = address == u"/settings/users" ? QStringLiteral("/settings") : QStringLiteral("/");
            // For an accountant, "/expenses" is on the list and lands on "/payments";
            // "/settings/users" is not and lands on "/settings"; "/students/add" is not and lands
            // on "/".
            EXPECT_EQ(router->location(), c.reachedTyped.contains(address) ? reached : refused)
                << qPrintable(address);
            // An area counts only when the address was really reached, so a refused page adds
            // nothing to what the card is compared with.
            if (const QString area = RoleAccess::areaOfPage(resolvedRole, address);
                router->location() == reached && !area.isEmpty())
                openedAreas.insert(area);
        }

        EXPECT_EQ(shownTopBarButtons(), c.topBarButtons);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("shellUserButton")), Qt::LeftButton);
        UserMenu *userMenu = required(shell->topBar()->userMenu(), "the user menu", shell.get());
        EXPECT_EQ(userMenu->values(), (QStringList { "profile", "settings", "logout" }));
        // Closed before the next role, which opens the menu for itself.
        userMenu->close();
        QApplication::processEvents();
        EXPECT_EQ(center.isManager(), c.isManager);

        // The two helpers below read the current page, so the settings have to be open. Going back
        // to "/" afterwards gives the next role the same start and leaves this role's settings
        // page behind.
        router->go(QStringLiteral("/settings"));
        ASSERT_EQ(router->location(), QStringLiteral("/settings"));
        EXPECT_EQ(settingsSections(), c.sections);
        // The card that wipes this machine's data belongs to managers; other roles open the same
        // security section without it.
        EXPECT_EQ(showsTheResetOfThisMachine(), c.isManager);
        router->go(QStringLiteral("/"));

        // Students, parents and an unknown role have no areas listed, so no card is built for
        // them.
        if (!c.cardAreas.isEmpty()) {
            EXPECT_EQ(cardChips(QString::fromLatin1(c.role)), chipsOf(c.cardAreas));
            if (!c.isManager) {
                // A QSet has no order of its own; chipsOf() sorts the labels, which makes the
                // comparison steady.
                const QStringList opened(openedAreas.cbegin(), openedAreas.cend());
                EXPECT_EQ(chipsOf(opened), chipsOf(c.cardAreas)) << "the card shows what the role opens";
            }
        }
    }
}

TEST_F(ShellTest, OffersProfileSettingsAndSignOutAndOpensWhatIsChosen)
{
    signIn();
    build(1280);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("shellUserButton")), Qt::LeftButton);
    UserMenu *menu = shell->topBar()->userMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->values(), (QStringList { "profile", "settings", "logout" }));
    QTest::mouseClick(required(menu->findChild<QPushButton *>(QStringLiteral("userMenu_settings")),
                          "QPushButton \"userMenu_settings\"", menu),
        Qt::LeftButton);
    EXPECT_EQ(router->location(), QStringLiteral("/settings"));
    // The settings were opened on top of the first page, which is why pop() can return to it
    // before the second choice is made.
    EXPECT_TRUE(router->canPop());

    router->pop();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("shellUserButton")), Qt::LeftButton);
    QTest::mouseClick(
        required(shell->topBar()->userMenu()->findChild<QPushButton *>(QStringLiteral("userMenu_profile")),
            "QPushButton \"userMenu_profile\"", shell->topBar()->userMenu()),
        Qt::LeftButton);
    EXPECT_EQ(router->location(), QStringLiteral("/profile"));
}

TEST_F(ShellTest, ShowsTheStatusScreenInItsPlaceOnceTheCentreIsKnown)
{
    CentreSetup setup;
    setup.approvalStatus = QStringLiteral("pending");
    signIn(setup);
    // The centre is still resolving: the shell shows itself whatever the status says.
    const std::shared_ptr<FakeGate> centre
        = fake.holdRoute(QStringLiteral("GET"), QStringLiteral("/rest/v1/centers"));
    // Put together by hand because build() waits until the centre is loaded, and the gate is
    // holding back exactly that answer.
    scope = std::make_unique<AppScope>();
    CenterProvider &center = scope->centerProvider();
    // Gives the provider a status that would call for a status screen, while the centre is not yet
    // known. The shell has to go by isInitialized() first and keep showing itself.
    center.setFrozen(true);
    ASSERT_FALSE(center.isInitialized());
    ASSERT_EQ(center.approvalStatus(), QStringLiteral("frozen"));
    router = std::make_unique<AppRouter>();
    shell = std::make_unique<AppShell>(*scope, *router, new QLabel(QStringLiteral("content")));
    resize(1280);
    shell->show();
    EXPECT_EQ(shownInPlace(), QStringLiteral("shell"));

    ASSERT_TRUE(waitFor([&] { return centre->waiting() > 0; }));
    // The hold is lifted before the waiting request is let go, so that a further request for the
    // centre is not caught by the same rule.
    fake.clearRouteRules();
    centre->release();
    ASSERT_TRUE(waitFor([&center] { return center.isInitialized() && !center.isLoading(); }));
    // The loaded answer "pending" takes over from the frozen mark set locally; had the mark
    // stayed, the frozen screen would stand here.
    EXPECT_EQ(shownInPlace(), QStringLiteral("PendingApprovalScreen"));
    EXPECT_FALSE(shell->topBar()->isVisible());
}

TEST_F(ShellTest, GivesWayToTheFrozenScreenWhenTheCentreIsFrozenAndComesBackWhenItIsNot)
{
    signIn();
    build(1280);
    EXPECT_EQ(shownInPlace(), QStringLiteral("shell"));
    // No events are processed between the change and the check, so the shell has to swap the
    // screens within the call itself.
    scope->centerProvider().setFrozen(true);
    EXPECT_EQ(shownInPlace(), QStringLiteral("FrozenCenterScreen"));
    scope->centerProvider().setFrozen(false);
    EXPECT_EQ(shownInPlace(), QStringLiteral("shell"));
    // The screen that gave way is deleted later; the shell has already let go of it.
    EXPECT_EQ(shell->statusScreen(), nullptr);
    EXPECT_TRUE(shell->topBar()->isVisible());

    // Frozen again before the event loop ran: a new screen, shown.
    scope->centerProvider().setFrozen(true);
    // With no events run in between, two screens that gave way are still waiting to be deleted
    // when the third one is made.
    scope->centerProvider().setFrozen(false);
    scope->centerProvider().setFrozen(true);
    EXPECT_EQ(shownInPlace(), QStringLiteral("FrozenCenterScreen"));
    // Runs only the pending deletions. The screen shown has to survive them, which it would not if
    // the shell still pointed to one of the old ones or had marked the new one as well.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shownInPlace(), QStringLiteral("FrozenCenterScreen"));
}

TEST_F(ShellTest, CancellingTheSignOutLeavesTheUserWhereTheyWere)
{
    signIn();
    build(1280);
    SignOutDialog *dialog = openSignOutDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(required(dialog->findChild<QLabel *>(QStringLiteral("signOutQuestion")),
                  "QLabel \"signOutQuestion\"", dialog)
                  ->text(),
        QStringLiteral("هل أنت متأكد من تسجيل الخروج؟"));
    // Nothing on this device is unsynced here, so the dialog asks its question without a warning.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("signOutUnsyncedWarning")), nullptr);
    QTest::mouseClick(required(dialog->findChild<QPushButton *>(QStringLiteral("signOutCancelButton")),
                          "QPushButton \"signOutCancelButton\"", dialog),
        Qt::LeftButton);
    QApplication::processEvents();

    // findChild() finds hidden widgets too, so null means the dialog is really deleted and not
    // just closed.
    EXPECT_EQ(shell->findChild<SignOutDialog *>(), nullptr);
    EXPECT_TRUE(SupabaseClientManager::currentUser().has_value());
    EXPECT_EQ(router->location(), QStringLiteral("/students"));
}

TEST_F(ShellTest, ConfirmingTheSignOutSignsOutAndGoesToSignInAtOnce)
{
    signIn();
    build(1280);
    SignOutDialog *dialog = openSignOutDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(required(dialog->findChild<QPushButton *>(QStringLiteral("signOutConfirmButton")),
                          "QPushButton \"signOutConfirmButton\"", dialog),
        Qt::LeftButton);

    // The page and the session are waited for separately, because the move to the sign-in page
    // does not wait for the session to end.
    EXPECT_TRUE(waitFor([this] { return router->location() == QStringLiteral("/login"); }))
        << router->location().toStdString();
    EXPECT_TRUE(waitFor([] { return !SupabaseClientManager::currentUser().has_value(); }));
}

// The sign-out goes on after the user is on the sign-in page. When the program ends before the
// backend has answered it, closing the client ends the request there and then: a request left
// running used to be started by Qt's network thread while the process was exiting, and crashed it.
TEST_F(ShellTest, ASignOutStillWaitingForTheBackendEndsWhenTheProgramCloses)
{
    signIn();
    build(1280);
    // The logout request is taken in but gets no answer, which keeps the sign-out unfinished for
    // as long as the test needs.
    fake.stallRoute("POST", "/auth/v1/logout");
    SignOutDialog *dialog = openSignOutDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(required(dialog->findChild<QPushButton *>(QStringLiteral("signOutConfirmButton")),
                          "QPushButton \"signOutConfirmButton\"", dialog),
        Qt::LeftButton);
    // Checked with no wait after the click: the user is on the sign-in page although the backend
    // has said nothing.
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
    // The request has to be on its way before the client is closed; otherwise there would be
    // nothing running for the shutdown to end.
    ASSERT_TRUE(waitFor([this] { return !fake.requestsTo("POST", "/auth/v1/logout").isEmpty(); }));
    // The log entry is the sign that the sign-out came to its end: it is written when the request
    // fails and the failure is passed over. The whole message is compared, so a change of its
    // wording has to be made here too.
    const auto signOutEnded = [] {
        for (const LogEntry &entry : AppLogger::getAllLogs()) {
            if (entry.message
                == QStringLiteral("⚠️ خطأ في تسجيل الخروج (تم التجاهل)"))
                return true;
        }
        return false;
    };
    // A real pause, so that a sign-out which ended without an answer would have had time to write
    // its entry.
    QTest::qWait(50);
    EXPECT_FALSE(signOutEnded()) << "the backend has not answered";

    SupabaseClientManager::shutdown();

    // No wait after shutdown(): the request has to end within that call, before the process goes
    // on to exit.
    EXPECT_TRUE(signOutEnded()) << "the request ended with the client";
    EXPECT_FALSE(SupabaseClientManager::currentUser().has_value());
}

TEST_F(ShellTest, ASignOutConfirmedOverUnsyncedChangesEmptiesTheDeviceAsTheDialogSaid)
{
    signIn();
    build(1280);
    // A student added only on this device counts as an unsynced change, which is what brings the
    // warning into the dialog.
    database->students().insert(minimalStudent(QStringLiteral("s-1")));
    // Offline nothing can be sent first.
    TestEnvironment::hostLookup().failWithSocketError();
    await(NetworkMonitor::instance().checkConnection());

    SignOutDialog *dialog = openSignOutDialog();
    ASSERT_NE(dialog, nullptr);
    // Part of what is promised: the data may be emptied because the dialog said so before the user
    // confirmed.
    ASSERT_NE(dialog->findChild<QLabel *>(QStringLiteral("signOutUnsyncedWarning")), nullptr);
    QTest::mouseClick(required(dialog->findChild<QPushButton *>(QStringLiteral("signOutConfirmButton")),
                          "QPushButton \"signOutConfirmButton\"", dialog),
        Qt::LeftButton);

    // The wipe goes on after the click has returned, so the row count is waited for and not read
    // once.
    EXPECT_TRUE(waitFor([this] { return database->students().count() == 0; }));
    EXPECT_FALSE(SupabaseClientManager::currentUser().has_value());
}

TEST_F(ShellTest, SaysHowManyUnsyncedChangesASignOutWouldLoseAndOffersToSendThemFirst)
{
    signIn();
    build(1280);
    // Two students added on this device that the backend has not taken yet.
    database->students().insert(minimalStudent(QStringLiteral("s-1")));
    database->students().insert(minimalStudent(QStringLiteral("s-2")));
    // The engine's own total is used and not a fixed 2, since it may count more than the two
    // students. The warning must carry this same number, so the dialog and the engine cannot
    // disagree.
    const int unsynced = scope->syncService().unsyncedChanges().total();
    ASSERT_GE(unsynced, 2);

    SignOutDialog *dialog = openSignOutDialog();
    ASSERT_NE(dialog, nullptr);
    auto *warning = dialog->findChild<QLabel *>(QStringLiteral("signOutUnsyncedWarning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), SignOutDialog::unsyncedWarning(unsynced));
    EXPECT_TRUE(warning->text().contains(QString::number(unsynced)));

    // Listens before the click, so that a run which ends quickly is not missed.
    QSignalSpy runs(&scope->syncService(), &SyncService::runFinished);
    QTest::mouseClick(required(dialog->findChild<QPushButton *>(QStringLiteral("signOutSyncFirstButton")),
                          "QPushButton \"signOutSyncFirstButton\"", dialog),
        Qt::LeftButton);
    EXPECT_TRUE(waitFor([&runs] { return runs.count() == 1; })) << "a synchronisation ran";
    EXPECT_TRUE(SupabaseClientManager::currentUser().has_value()) << "the user stays signed in";
    EXPECT_EQ(router->location(), QStringLiteral("/students"));
}

TEST_F(ShellTest, ShowsTheOfflineBannerOverTheContentButNotOverTheSidebar)
{
    signIn();
    build(1280);
    // Lets a slide that began during the build come to its end in test time, so that the banner's
    // visibility is a settled answer.
    clock->advance(OfflineBanner::slideMs);
    EXPECT_FALSE(shell->offlineBanner()->banner()->isVisible());
    // An answer of the backend turns the program online at once: the requests the shell sent while
    // it was built are answered before the probe is told to fail.
    ASSERT_TRUE(waitFor([] { return !SupabaseClientManager::sharedClient()->hasRunningRequests(); }));

    TestEnvironment::hostLookup().failWithSocketError();
    await(NetworkMonitor::instance().checkConnection());
    clock->advance(OfflineBanner::slideMs);
    QWidget *banner = shell->offlineBanner()->banner();
    EXPECT_TRUE(banner->isVisible());
    // A widget's own position is relative to its parent, so both areas are mapped to the shell
    // before they are compared.
    const QRect bannerArea(banner->mapTo(shell.get(), QPoint()), banner->size());
    const QRect sidebarArea(shell->sidebar()->mapTo(shell.get(), QPoint()), shell->sidebar()->size());
    EXPECT_FALSE(bannerArea.intersects(sidebarArea));
    EXPECT_TRUE(bannerArea.top() < shell->topBar()->mapTo(shell.get(), QPoint()).y()) << "above the top bar";
}

TEST_F(ShellTest, ACentreTheBackendFailedToGiveShowsTheErrorScreenWithARetry)
{
    // Each case breaks the backend in its own way and expects its own reason in the error text: a
    // server that fails and a server that answers with something unreadable must not look the same
    // to the user.
    const struct
    {
        const char *name;
        std::function<void(FakeBackend &)> breakBackend;
        QString reason;
    } cases[] = {
        { "an answer of 500",
            [](FakeBackend &f) {
                f.failRoute("GET", "/rest/v1/", 500,
                    QJsonObject { { "code", "XX000" }, { "message", "upstream failed" } });
            },
            "حدث خطأ في الخادم" },
        { "an answer that is not JSON",
            [](FakeBackend &f) {
                f.answerWithText("GET", "/rest/v1/", 200, "<html><body>Welcome</body></html>");
            },
            "تعذّرت قراءة رد الخادم" },
    };
    signIn();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearRouteRules();
        // Drops what an earlier round may have cached; a centre remembered from there could be
        // used in place of the broken answer, and no error would show.
        LocalCacheService::instance().clearAll();
        c.breakBackend(fake);
        // The wait inside build() ends for a failed load as well: initialised and not loading says
        // that the attempt is over, not that there is a centre.
        build(1280);

        QWidget *error = shell->unresolvedCenterScreen();
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->isVisible());
        EXPECT_FALSE(shell->topBar()->isVisible()) << "no working session with a placeholder centre";
        EXPECT_EQ(
            required(error->findChild<QLabel *>(QStringLiteral("errorTitle")), "QLabel \"errorTitle\"", error)
                ->text(),
            QStringLiteral("تعذّر تحديد المركز"));
        const QString shown = required(error->findChild<QPlainTextEdit *>(QStringLiteral("errorText")),
            "QPlainTextEdit \"errorText\"", error)
                                  ->toPlainText();
        EXPECT_TRUE(shown.contains(c.reason)) << shown.toStdString();
        // An error answer is not the same as being offline, so the offline banner must stay away
        // here.
        EXPECT_FALSE(shell->offlineBanner()->banner()->isVisible()) << "the backend was reached";
        error->grab().save(testOutputDir(QStringLiteral("shell")) + QStringLiteral("/unresolved_centre.png"));

        // The backend answers again: the retry brings the working shell with the centre's name.
        fake.clearRouteRules();
        auto *retry = error->findChild<QPushButton *>(QStringLiteral("retryButton"));
        ASSERT_TRUE(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        CenterProvider &center = scope->centerProvider();
        // The top bar is part of the condition because the provider's two flags were already in
        // this state while the error screen was up. Waiting for them alone could end before the
        // retry had done anything.
        ASSERT_TRUE(waitFor(
            [&] { return center.isInitialized() && !center.isLoading() && shell->topBar()->isVisible(); }));
        EXPECT_EQ(shell->unresolvedCenterScreen(), nullptr);
        QApplication::processEvents();
        EXPECT_EQ(shownText(QStringLiteral("shellCenterName")), QStringLiteral("مركز النور"));
        // The shell refers to the scope and the router that the next build() replaces, so it has
        // to go first.
        shell.reset();
    }
}

TEST_F(ShellTest, SaysOnceInTheUsersLanguageThatChangesCannotBeSavedAndWhy)
{
    signIn();
    const struct
    {
        const char *name;
        QLocale locale;
        // The notice's text may go on after this sentence, so only its beginning is compared.
        QString start;
    } cases[] = {
        { "Arabic", QLocale(QLocale::Arabic),
            QStringLiteral(
                "لا يمكن حفظ التغييرات على هذا الجهاز: لا توجد صلاحية للكتابة في ملف قاعدة البيانات") },
        { "English", QLocale(QLocale::English),
            QStringLiteral(
                "Changes cannot be saved on this machine: there is no permission to write to the database file") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The status is program-wide and would keep the failure of the earlier round, so the
        // second language would not start from an untroubled state.
        LocalStorageStatus::reset();
        // With query_only on, SQLite refuses writes on this connection while reads go on. The
        // shell can therefore be built as usual, and the first write is what fails.
        database->query(QStringLiteral("PRAGMA query_only = ON"));
        AppStrings::setCurrentLocale(c.locale);
        build(1280);
        auto *notice = find<LocalStorageNotice>(QStringLiteral("localStorageNotice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_FALSE(notice->isVisible()) << "nothing said while every write lands";

        // The same refusal, twice: said once.
        for (const QString id : { "s-1", "s-2" })
            EXPECT_THROW(database->students().insert(minimalStudent(id)), DatabaseException);

        // No events are processed after the refused writes, so the notice has to appear from the
        // failure itself and not from a later check.
        EXPECT_TRUE(notice->isVisible());
        EXPECT_TRUE(notice->text().startsWith(c.start)) << notice->text().toStdString();
        EXPECT_EQ(shownText(QStringLiteral("localStorageNoticePath")),
            TestEnvironment::tempPath() + QStringLiteral("/shell.sqlite"));
        EXPECT_EQ(shell->findChildren<LocalStorageNotice *>().size(), 1);
        QApplication::processEvents();
        // heightForWidth() is the height the wrapped sentence needs at the notice's present width;
        // anything lower would cut its last line.
        EXPECT_GE(notice->height(), notice->heightForWidth(notice->width())) << "the whole sentence shows";
        notice->grab().save(testOutputDir(QStringLiteral("shell")) + QStringLiteral("/storage_notice_")
            + QString::fromLatin1(c.name) + QStringLiteral(".png"));
        // The next round uses the same database, so writing is allowed again before the shell
        // goes.
        database->query(QStringLiteral("PRAGMA query_only = OFF"));
        shell.reset();
    }
}

TEST_F(ShellTest, EverySidebarEntryAndTheHelpCardShowWholeAndEachEntryOpensItsOwnScreen)
{
    signIn();
    const struct
    {
        const char *language;
        QSize window;
    } cases[] = { { "ar", { 1280, 800 } }, { "en", { 1280, 800 } }, { "ar", { 1024, 700 } },
        { "en", { 1024, 700 } } };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.window.width()) + "x"
            + std::to_string(c.window.height()));
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(c.language)));
        build(c.window.width());
        // build() gives every window a height of 800, so the 700 high cases need this second
        // resize before anything is measured.
        shell->resize(c.window);
        QApplication::processEvents();
        AppSidebar *sidebar = shell->sidebar();
        ASSERT_NE(sidebar, nullptr);
        auto *help = sidebar->findChild<QPushButton *>(QStringLiteral("sidebarHelp"));
        ASSERT_NE(help, nullptr);
        const QList<SidebarItem *> items = sidebar->findChildren<SidebarItem *>();
        // All 14 entries are there because signIn() makes the user an owner. A smaller role would
        // leave some hidden, and their positions would say nothing.
        ASSERT_EQ(items.size(), 14);
        // Climbs from an entry to its contents widget, from there to the viewport and then to the
        // scroll area. One more container around the entries makes the cast give null, which the
        // assertion below reports.
        auto *list
            = qobject_cast<QScrollArea *>(items.first()->parentWidget()->parentWidget()->parentWidget());
        ASSERT_NE(list, nullptr);
        // Every entry and the help card show whole without scrolling, down to the small window.
        EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << "the menu needs scrolling";
        EXPECT_EQ(items.first()->isDense(), c.window.height() < 800) << "rows are lowered only where needed";
        // Both of the help card's lines show inside it, clear of its padding.
        const QRect helpText = help->fontMetrics().boundingRect(
            QRect(0, 0, help->width() - 20, 1000), Qt::AlignLeading | Qt::TextWordWrap, help->text());
        // The text is measured as wrapped in the card's width less 20, and its height plus 12 has
        // to fit: lines that come to 34 need a card at least 46 high.
        EXPECT_LE(helpText.height() + 12, help->height()) << "the help card's text is cut";
        // Measures the viewport and not the list widget, since the viewport is the part in which
        // entries can be seen.
        const QRect shownList(list->viewport()->mapTo(shell.get(), QPoint()), list->viewport()->size());
        QList<QWidget *> entries(items.begin(), items.end());
        // The help card goes through the same test, so it has to lie within the list's visible
        // part as an entry does.
        entries.append(help);
        for (QWidget *entry : std::as_const(entries)) {
            const QRect area(entry->mapTo(shell.get(), QPoint()), entry->size());
            EXPECT_TRUE(shownList.contains(area) && shell->rect().contains(area))
                << qPrintable(entry->objectName()) << " is cut: " << area.top() << ".." << area.bottom()
                << " in " << shownList.top() << ".." << shownList.bottom();
        }
        // Before any scrolling too: no entry, shown or waiting below the list's edge, lies under the
        // help card, where a click (or a screen reader's) would open support instead.
        for (SidebarItem *item : items) {
            const QRect itemArea(item->mapTo(shell.get(), QPoint()), item->size());
            const QRect helpArea(help->mapTo(shell.get(), QPoint()), help->size());
            EXPECT_FALSE(itemArea.intersects(helpArea))
                << qPrintable(item->item().key) << " lies under the help card";
        }
        for (SidebarItem *item : items) {
            SCOPED_TRACE(item->item().key.toStdString());
            // As a user scrolls the list to the entry, then clicks where it shows.
            list->ensureWidgetVisible(item, 0, 0);
            QApplication::processEvents();
            const QPoint centre = item->mapTo(shell.get(), item->rect().center());
            // childAt() gives the innermost child at that point, often a label inside the entry,
            // so the entry itself and anything within it are both accepted. The click is then sent
            // to that very widget, in its own coordinates, so a widget covering the entry would
            // receive it as it would from a user.
            QWidget *underPointer = shell->childAt(centre);
            ASSERT_NE(underPointer, nullptr);
            EXPECT_TRUE(underPointer == item || item->isAncestorOf(underPointer))
                << "covered by " << qPrintable(underPointer->objectName());
            const QRect itemArea(item->mapTo(shell.get(), QPoint()), item->size());
            const QRect helpArea(help->mapTo(shell.get(), QPoint()), help->size());
            EXPECT_FALSE(itemArea.intersects(helpArea));
            QTest::mouseClick(
                underPointer, Qt::LeftButton, Qt::NoModifier, underPointer->mapFrom(shell.get(), centre));
            // An owner is refused no menu entry, so a location other than the entry's route means
            // that the click went elsewhere.
            EXPECT_EQ(router->location(), item->item().route);
        }
    }
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
}

// A payment whose send got no answer, and whose invoice holds a like payment that names no payment
// of this program, waits for the user's say: the top bar names it (student, amount, time) wherever
// the user is, opens the fee desk, and goes once it is decided.
TEST_F(ShellTest, TheTopBarNamesAPaymentHeldForTheUsersSayAndOpensTheFeeDesk)
{
    for (const char *table : { "invoice_payments", "student_invoices" })
        fake.table(table);
    fake.addForeignKey("invoice_payments", "invoice_id", "student_invoices");
    FakeInvoices invoices { fake, QStringLiteral("c-1") };
    CentreSetup centre;
    // The data layers scope their requests by the user's centre.
    centre.metadata.insert("center_id", "c-1");
    signIn(centre);
    build(1280);
    auto *notice = find<HeldPaymentsNotice>(QStringLiteral("heldPaymentsNotice"));
    EXPECT_FALSE(notice->isVisible()) << "nothing waits yet";

    database->students().insert(StudentData { "s1", "c-1", "منى", "01000000001", {}, {}, {}, "",
        "الصف الأول الثانوي", "active", clock->now(), {}, true, clock->now() });
    const QDate today = clock->now().date();
    const QString invoiceId = invoices.invoiceFor("s1", today.month(), today.year());
    // The like payment already on the invoice: 70 in cash, paid now, with nothing that ties it to
    // a payment of this program.
    fake.table("invoice_payments")
        .insert(QJsonObject { { "invoice_id", invoiceId }, { "amount", 70 }, { "payment_method", "cash" },
            { "paid_at", WireFormats::isoDateTime(clock->now()) } });
    // 0 is no HTTP status: the send ends without an answer, so the program cannot know whether the
    // backend took the payment.
    fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 0);
    PaymentRepository &payments = scope->paymentRepository();
    // Same invoice, amount and method as the row inserted above. That row may be this payment or
    // another one, so the outcome is left to the user instead of sending again or counting it as
    // paid.
    const InvoicePaymentOutcome outcome = await(payments.addPaymentToInvoice(
        invoiceId, "s1", QDate(today.year(), today.month(), 1), QStringLiteral("cash"), 70));
    // The backend answers again from here on, yet the payment has to stay held, since only the
    // user's decision settles it.
    fake.clearRouteRules();
    ASSERT_EQ(outcome, InvoicePaymentOutcome::awaitingDecision);
    const QList<Payment> held = payments.paymentsAwaitingDecision();
    ASSERT_EQ(held.size(), 1);

    ASSERT_TRUE(waitFor([&] { return notice->isVisible(); }));
    const QString told = notice->text();
    // The student, then the amount with one decimal, so 70 is written as 70.0, then the time,
    // which is checked separately below.
    EXPECT_TRUE(told.startsWith(QStringLiteral("دفعة بانتظار قرارك: منى • 70.0 ج.م • ")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(ClockText::of(*held.first().paidDate))) << told.toStdString();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("heldPaymentsOpen")), Qt::LeftButton);
    EXPECT_EQ(router->location(), QStringLiteral("/quick-collection"));

    // Dropping the payment is one way to decide it; the notice has to go by itself, without a
    // navigation or a rebuilt shell.
    payments.dropAwaitingPayment(held.first().id);
    EXPECT_TRUE(waitFor([&] { return !notice->isVisible(); })) << "decided, it is no longer named";
}

// The count is part of the bell's name and of the sidebar entry's, whole where the badge says "9+".
TEST_F(ShellTest, TheBellCountsTheUnreadNotificationsAsTheSidebarDoes)
{
    // Set before the shell is built, so the first load already brings 3 and no reload is needed
    // for the first checks.
    unreadCount = 3;
    signIn();
    build(1280);
    // Looks the badge up at each call, because a rebuilt bar has a new one, and answers "(not
    // shown)" for a badge that is absent or hidden.
    const auto bellBadge = [this] {
        auto *badge = shell->topBar()->findChild<QLabel *>(QStringLiteral("shellUnreadBadge"));
        return badge && badge->isVisible() ? badge->text() : QStringLiteral("(not shown)");
    };
    const auto sidebarBadge = [this] {
        auto *item = required(shell->sidebar()->itemFor(QStringLiteral("notifications")),
            "the sidebar's notifications entry", shell.get());
        auto *badge = item->findChild<QLabel *>(QStringLiteral("unreadBadge"));
        return badge && badge->isVisible() ? badge->text() : QStringLiteral("(not shown)");
    };
    ASSERT_TRUE(waitFor([&] { return sidebarBadge() == u"3"; })) << qPrintable(sidebarBadge());
    // Not waited for: the bell and the sidebar show the same count, so once one has it the other
    // must have it too.
    EXPECT_EQ(bellBadge(), QStringLiteral("3"));

    const auto bellName = [this] {
        return AccessibilityTree::nameOf(find<QWidget>(QStringLiteral("shellNotificationsButton")));
    };
    const auto sidebarName = [this] {
        return AccessibilityTree::nameOf(required(shell->sidebar()->itemFor(QStringLiteral("notifications")),
            "the sidebar's notifications entry", shell.get()));
    };
    // 12 is shortened to "9+" on the badge but read out in full; 0 hides the badge and leaves the
    // bare name; 7 is shown as it is. The last count also matters after the loop, where the
    // rebuilt bar is expected to show 7.
    const struct
    {
        int count;
        QString shown;
        QString name;
    } cases[] = { { 12, "9+", "الإشعارات، 12 غير مقروءة" }, { 0, "(not shown)", "الإشعارات" },
        { 7, "7", "الإشعارات، 7 غير مقروءة" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        unreadCount = c.count;
        // Assigning unreadCount changes only what the backend would answer; this load is what
        // fetches it.
        await(scope->centerProvider().loadUnreadNotificationsCount());
        ASSERT_TRUE(waitFor([&] { return sidebarBadge() == c.shown; })) << qPrintable(sidebarBadge());
        EXPECT_EQ(bellBadge(), c.shown);
        EXPECT_EQ(bellName(), c.name);
        EXPECT_EQ(sidebarName(), c.name);
    }
    // A change of theme and language builds the bar again; the count stays on the bell.
    AppStrings::setCurrentLocale(QLocale(QLocale::English));
    ThemeManager::instance().apply(ThemeMode::dark, QStringLiteral("en"));
    QApplication::processEvents();
    EXPECT_EQ(bellBadge(), QStringLiteral("7"));
    EXPECT_EQ(bellName(), QStringLiteral("Notifications, 7 unread"));
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
    // The theme is program-wide, so the dark one set above is not left for the next test.
    ThemeManager::instance().reset();
}

TEST_F(ShellTest, TellsWhereTheUserLandsThatTheAddressIsNotOpenToTheirRole)
{
    CentreSetup setup;
    setup.role = QStringLiteral("teacher");
    signIn(setup);
    build(1280, QStringLiteral("/"));
    // Asks for the current bar at each call and answers "(none)" when there is no visible one, so
    // silence can be compared like a text.
    const auto shownNotice = [this] {
        SnackBar *bar = SnackBar::current(shell.get());
        return bar && bar->isVisible() ? bar->text() : QStringLiteral("(none)");
    };

    // Starts with an address that is open to a teacher, which shows that the notice comes from a
    // refusal and not from navigation as such.
    router->go(QStringLiteral("/students"));
    EXPECT_EQ(shownNotice(), QStringLiteral("(none)")) << "an address the role opens says nothing";
    router->go(QStringLiteral("/payments"));
    // A refused address sends the user to "/", and the notice has to show there, where the user
    // lands.
    EXPECT_EQ(router->location(), QStringLiteral("/"));
    EXPECT_EQ(shownNotice(), QStringLiteral("هذه الصفحة غير متاحة لدورك"));

    AppStrings::setCurrentLocale(QLocale(QLocale::English));
    // Takes the other way in, push() instead of go(), to show that both are guarded. It is started
    // and not awaited, so the refusal and its notice have to be there as soon as the call returns.
    Async::start(router->push(QStringLiteral("/reports")));
    EXPECT_EQ(router->location(), QStringLiteral("/"));
    EXPECT_EQ(shownNotice(), QStringLiteral("This page is not open to your role"));
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
}
