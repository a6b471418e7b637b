/*
 * Exercises the dashboard screen from its placeholder through loading and failure to the finished
 * page. Most tests use the program's router over the fake backend: they sign in, drive the event
 * loop until a widget or a route appears, act on it and check the screen, the route or the number
 * of requests. One test holds the screen alone in a window so that the centre context can be
 * resolved again under it. Where something must not happen, a test lets the loop settle first, so
 * that a late effect would still be seen.
 */
#include "features/dashboard/presentation/dashboard_screen.h"

#include <QPushButton>
#include <QTest>

#include "core/database/database_test_fixture.h"
#include "core/l10n/app_strings.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"
#include "core/routing/route_table.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/theme/theme_manager.h"
#include "dashboard_screen_fixture.h"
#include "dashboard_views_fixture.h"
#include "features/dashboard/bloc/dashboard_bloc.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/dashboard/presentation/dashboard_placeholder.h"
#include "features/dashboard/presentation/dashboard_view.h"
#include "platform/async.h"
#include "shared/widgets/stat_card.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

namespace {

// The badge has this tint while offline; the online cases check that it differs.
const QColor placeholderOrange(0xF97316);

// The screen alone in a window over a centre context of its own.
class DashboardScreenAloneTest : public DashboardViewsTest
{
protected:
    DashboardScreenAloneTest()
    {
        // This fixture has another base than DashboardScreenTest, so it registers its own answer,
        // which stays the same for each call.
        fake.registerProcedure(QStringLiteral("get_dashboard_summary"),
            [](const FakeCall &) -> FakeReply { return dashboardSummary(2, 2, 2); });
    }
};

// Where a widget stands in the window.
QRect placeOf(const QWidget *widget)
{
    // Positions are mapped to the window because the parts sit in different parents, whose own
    // coordinates could not be compared.
    return QRect(widget->mapTo(widget->window(), QPoint()), widget->size());
}

} // namespace

TEST_F(DashboardScreenTest, WithoutACentreThePlaceholderSaysWhyAndOffersARetryAndASignOut)
{
    signInWithoutCentre();
    auto *placeholder = find<DashboardPlaceholder>("dashboardPlaceholder");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(textOf("placeholderTitle"), "لم يتم العثور على مساحة العمل");
    EXPECT_EQ(textOf("placeholderText"), "قد يكون هناك مشكلة في الاتصال أو لم يتم إعداد مساحة العمل");
    EXPECT_NE(shown("placeholderRetryButton"), nullptr);
    EXPECT_NE(shown("placeholderSignOutLink"), nullptr);
    EXPECT_EQ(shown("placeholderSpinner"), nullptr);
    // Without a centre but with a connection, the fault is not the network's, so the badge is not
    // orange.
    EXPECT_NE(placeholder->badgeTint(), placeholderOrange);

    setOnline(false);
    EXPECT_EQ(textOf("placeholderTitle"), "الاتصال ضعيف أو غير متوفر");
    EXPECT_EQ(textOf("placeholderText"), "تأكد من اتصالك بالإنترنت ثم أعد المحاولة");
    EXPECT_EQ(find<QAbstractButton>("placeholderRetryButton")->text(), "إعادة المحاولة");
    EXPECT_EQ(find<QAbstractButton>("placeholderSignOutLink")->text(), "تسجيل الخروج وإعادة الدخول");
    // The placeholder found before the connection was lost is asked again: the same widget changes
    // its texts and its tint in place.
    EXPECT_EQ(placeholder->badgeTint(), placeholderOrange);
}

TEST_F(DashboardScreenTest, RetryProbesTheConnectionFirstAndThenLooksForTheWorkspaceAgain)
{
    signInWithoutCentre();
    setOnline(false);
    ASSERT_EQ(textOf("placeholderTitle"), "الاتصال ضعيف أو غير متوفر");

    // Meanwhile the network is back and the workspace was set up for this user.
    const QString userId = SupabaseClientManager::currentUser()->id;
    fake.table("centers").insert(QJsonObject { { "id", "c1" }, { "name", "سنتر النور" },
        { "admin_user_id", userId }, { "is_active", true }, { "approval_status", "approved" } });
    // Only the host lookup is made to succeed; nobody tells the monitor that the network is back.
    // The retry has to find that out itself, and the answer must be ready before the click.
    TestEnvironment::hostLookup().answerOnline();
    click("placeholderRetryButton");

    waitForFigures();
    EXPECT_EQ(centerProvider().centerId(), "c1");
    EXPECT_EQ(router->location(), AppRoutes::home);
    // One request shows that nothing was loaded while there was no centre and that the retry led
    // to a single load.
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/rpc/get_dashboard_summary").size(), 1);
}

TEST_F(DashboardScreenTest, TheSignOutLinkAsksAboutUnsyncedChangesAndLeavesOnlyWhenConfirmed)
{
    signInWithoutCentre();
    database->students().insert(minimalStudent("s-1"));
    database->students().insert(minimalStudent("s-2"));
    // The total is read from the sync service instead of being taken as 2, because other changes
    // may count as well; the dialog must show this very number.
    const int unsynced = sync->unsyncedChanges().total();
    ASSERT_GE(unsynced, 2);

    click("placeholderSignOutLink");
    ASSERT_TRUE(drive([this] { return shown("signOutDialog") != nullptr; }));
    QWidget *dialog = shown("signOutDialog");
    ASSERT_NE(dialog, nullptr);
    // The warning is sought inside the dialog, so a label elsewhere in the window cannot stand in
    // for it.
    auto *warning = dialog->findChild<QLabel *>("signOutUnsyncedWarning");
    ASSERT_NE(warning, nullptr) << "the shell's dialog, which counts what would be lost";
    EXPECT_TRUE(warning->text().contains(QString::number(unsynced))) << warning->text().toStdString();
    EXPECT_EQ(router->location(), AppRoutes::home) << "nothing happens before the answer";
    // Opening the dialog must leave the session alone; only the confirm button ends it.
    EXPECT_TRUE(SupabaseClientManager::currentUser().has_value());

    click(required(
        dialog->findChild<QPushButton *>("signOutConfirmButton"), "the dialog's confirm button", dialog));
    EXPECT_TRUE(drive([this] { return router->location() == AppRoutes::login; }))
        << router->location().toStdString();
    // The route and the session are awaited one after the other, so the test does not rely on
    // which of them changes first.
    EXPECT_TRUE(drive([] { return !SupabaseClientManager::currentUser().has_value(); }));
}

// The router shows its loading page while the centre context resolves from scratch, so the
// screen is shown alone here, as it stands while the context looks for the centre again.
TEST_F(DashboardScreenAloneTest, WhileTheCentreResolvesAgainItsDashboardClosesAndANewOneLoadsAfter)
{
    signIn();
    // The screen keeps using this local repository, so it must not outlive the test's body; the
    // delete at the end sees to that.
    DashboardRepository repository(NetworkMonitor::instance(), database);
    auto *screen = place(new DashboardScreen(repository, *center, NetworkMonitor::instance(), {}));
    ASSERT_TRUE(drive([this] { return shown("dashboardPage") != nullptr; }));
    // A QPointer lets the test ask later whether the bloc still exists, without touching freed
    // memory.
    QPointer<DashboardBloc> first = screen->bloc();
    ASSERT_NE(first, nullptr);

    // With the centre request held back, the context cannot finish resolving, so the loading state
    // lasts long enough to be examined. The rule has to stand before reinitialize sends its
    // request.
    fake.stallRoute("GET", "/rest/v1/centers");
    // Started without waiting for its end, which cannot come while the request is stalled. The
    // checks below follow at once, so the screen must have changed by the time this call returns.
    Async::start(center->reinitialize());
    EXPECT_EQ(textOf("placeholderTitle"), "جاري التحميل...");
    EXPECT_EQ(textOf("placeholderText"), "يرجى الانتظار");
    EXPECT_NE(shown("placeholderSpinner"), nullptr);
    EXPECT_EQ(shown("placeholderRetryButton"), nullptr) << "no button while loading";
    EXPECT_EQ(shown("placeholderSignOutLink"), nullptr);
    EXPECT_NE(find<DashboardPlaceholder>("dashboardPlaceholder")->badgeTint(), placeholderOrange) << "online";
    EXPECT_EQ(screen->bloc(), nullptr);
    // Either outcome will do: the old bloc is already destroyed, or it still exists but is closed
    // and takes no more work.
    EXPECT_TRUE(!first || first->isClosed());

    // Lifting the rule lets the context find its centre, after which the screen builds a new bloc
    // and loads again.
    fake.clearRouteRules();
    ASSERT_TRUE(drive([this] { return shown("dashboardPage") != nullptr; }));
    ASSERT_NE(screen->bloc(), nullptr);
    // If the first bloc is gone its pointer is null, and the check above already settles this one;
    // if it still exists, the two addresses must differ.
    EXPECT_NE(screen->bloc(), first.data());
    EXPECT_EQ(screen->bloc()->state().status, DashboardStatus::success);
    // Locals die before the fixture and its window, so without this the screen would be left with
    // a reference to a destroyed repository.
    delete screen;
}

TEST_F(DashboardScreenTest, AFailureShowsItsMessageAndItsRetryLoadsAgain)
{
    // English is chosen to tell two texts apart: the button follows the language, while the load
    // error keeps its Arabic opening.
    AppStrings::setCurrentLocale(QLocale(QLocale::English));
    ThemeManager::instance().apply(ThemeMode::light, "en");
    // Set before the sign-in, because the first load follows from it. openDashboard would not do
    // here, since it waits for a page that a failure never shows.
    unreadable = true;
    resize(1280, 900);
    signInToCentre();
    ASSERT_TRUE(drive([this] { return shown("dashboardFailure") != nullptr; }));
    EXPECT_TRUE(textOf("dashboardErrorText").startsWith("خطأ في تحميل البيانات: "))
        << textOf("dashboardErrorText").toStdString();
    EXPECT_EQ(find<QAbstractButton>("retryDashboardButton")->text(), "Retry");

    // The unreadable answer waits in the two-minute cache; once it is stale the retry asks again.
    unreadable = false;
    // One millisecond beyond the lifetime puts the cached answer just past its limit.
    clock->advance(DashboardRepository::cacheLifetimeMs + 1);
    click("retryDashboardButton");
    waitForFigures();
    EXPECT_EQ(shown("dashboardFailure"), nullptr);
}

TEST(DashboardFailureText, AFailureWithoutAMessageReadsErrorInTheUsersLanguage)
{
    // A missing message and an empty one both give the general word in the current language. A
    // message with text is passed on as it is, even when its language is not the user's.
    const struct
    {
        std::optional<QString> message;
        const char *language;
        const char *shown;
    } cases[] = {
        { std::nullopt, "ar", "خطأ" },
        { std::nullopt, "en", "Error" },
        { QString(), "ar", "خطأ" },
        { QStringLiteral("خطأ في تحميل البيانات: boom"), "en", "خطأ في تحميل البيانات: boom" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(c.language)));
        EXPECT_EQ(DashboardView::failureText(c.message, AppStrings::of()), c.shown);
    }
    // The locale is shared by the whole process, so it is put back for the tests that follow. The
    // loop uses EXPECT and not ASSERT, so a failed case still reaches this line.
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
}

TEST_F(DashboardScreenTest, TheBottomCardsShowTheFirstRowsOfEachList)
{
    // More rows than the cards hold: of 7 sessions 5 are shown and of 10 overdue invoices 3, while
    // both notifications fit.
    summary = dashboardSummary(7, 10, 2);
    openDashboard();
    const QList<QWidget *> sessions = shownAll("scheduleRow");
    ASSERT_EQ(sessions.size(), 5);
    EXPECT_EQ(textOf("scheduleRowTitle"), "مادة 1");
    EXPECT_EQ(label(sessions[0], "scheduleRowSubtitle")->text(), "قاعة 1") << "no group: the room";
    EXPECT_EQ(label(sessions[1], "scheduleRowSubtitle")->text(), "مجموعة 2");
    // The second session begins one hour after nine, and the row shows its start, not its end at
    // 11:00.
    EXPECT_EQ(label(sessions[1], "scheduleRowTrailing")->text(), "10:00");
    EXPECT_EQ(shownAll("activityRow").size(), 2);
    const QList<QPushButton *> alerts = shownAll<QPushButton>("alertRow");
    ASSERT_EQ(alerts.size(), 3);
    // The whole number 150 is written with one decimal and the currency.
    EXPECT_EQ(label(alerts[0], "alertRowSubtitle")->text(), "150.0 ج.م");

    click(alerts[0]);
    // There is nothing to wait for when no navigation is expected, so the loop settles to give a
    // wrong one time to show.
    settle();
    EXPECT_EQ(router->location(), AppRoutes::home) << "an alert without a student goes nowhere";
    click(alerts[1]);
    EXPECT_TRUE(drive([this] { return router->location() == "/students/s1"; }))
        << router->location().toStdString();
}

TEST_F(DashboardScreenTest, TheCardsOfAQuietDaySayThereIsNothingToShow)
{
    // Empty lists, not missing ones: each card then shows its own sentence in place of rows.
    summary = dashboardSummary(0, 0, 0);
    openDashboard();
    EXPECT_EQ(textOf("noSessionsText"), "لا توجد حصص اليوم");
    EXPECT_EQ(textOf("noActivitiesText"), "لا توجد أنشطة حديثة");
    EXPECT_EQ(textOf("noAlertsText"), "لا توجد متأخرات");
    // The way to the schedule stays open on a day without sessions.
    click("viewScheduleButton");
    EXPECT_TRUE(drive([this] { return router->location() == "/schedule"; }));
}

TEST_F(DashboardScreenTest, EveryLoadOrRefreshThatSucceedsRecountsTheCentreOnce)
{
    openDashboard();
    ASSERT_TRUE(drive([this] { return countsRefreshed() >= 1; }));
    // The wait ends at the first recount; settling afterwards and then asking for exactly 1 would
    // expose a second one that came late.
    settle();
    EXPECT_EQ(countsRefreshed(), 1);

    click("refreshDashboardButton");
    // Read straight after the click, before the loop can deliver the answer, which would replace
    // the spinner.
    EXPECT_NE(shown("dashboardLoading"), nullptr) << "a refresh shows the spinner until its figures";
    waitForFigures();
    ASSERT_TRUE(drive([this] { return countsRefreshed() >= 2; }));
    settle();
    EXPECT_EQ(countsRefreshed(), 2);

    unreadable = true;
    // F5 is sent to the screen itself and does the same as the refresh button.
    QTest::keyClick(screen(), Qt::Key_F5);
    ASSERT_TRUE(drive([this] { return shown("dashboardFailure") != nullptr; }));
    settle();
    EXPECT_EQ(countsRefreshed(), 2) << "a failed refresh recounts nothing";
    // Opening, the button and F5 make three requests although the clock was not moved: a refresh
    // goes past the two-minute cache, and the unreadable answer counts as a request as well.
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/rpc/get_dashboard_summary").size(), 3);
}

TEST_F(DashboardScreenTest, TheLayoutFollowsTheWindowsDeviceClass)
{
    openDashboard();
    // Each pair of widths is one pixel apart around a border: 599 and 600 part mobile from tablet,
    // 1023 and 1024 tablet from desktop. Only desktop puts parts side by side, while the deck's
    // columns already grow to two on a tablet.
    const struct
    {
        int width;
        DeviceType type;
        bool sideBySide;
        int deckColumns;
    } cases[] = {
        { 599, DeviceType::mobile, false, 1 },
        { 600, DeviceType::tablet, false, 2 },
        { 1023, DeviceType::tablet, false, 2 },
        { 1024, DeviceType::desktop, true, 3 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        resize(c.width, 900);
        settle();
        EXPECT_EQ(find<DashboardView>("dashboardView")->deviceType(), c.type);
        const QRect deck = placeOf(find("dashboardStatsDeck"));
        const QRect hub = placeOf(find("smartCommandHub"));
        const QRect weekly = placeOf(find("weeklyAttendanceChart"));
        const QRect distribution = placeOf(find("studentDistributionChart"));
        const QRect schedule = placeOf(find("todayScheduleCard"));
        const QRect activities = placeOf(find("recentActivitiesCard"));
        const QRect alerts = placeOf(find("alertsCard"));
        // Two parts count as side by side when their tops are equal. Comparing that with the
        // expected flag checks both ways: beside each other on desktop, and not elsewhere.
        EXPECT_EQ(hub.top() == deck.top(), c.sideBySide) << "deck and hub";
        EXPECT_EQ(distribution.top() == weekly.top(), c.sideBySide) << "the two charts";
        EXPECT_EQ(activities.top() == schedule.top(), c.sideBySide) << "schedule and activities";
        EXPECT_GT(alerts.top(), activities.bottom())
            << "the alerts are below the activities in every arrangement";
        if (c.sideBySide) {
            // A split of three to one would make the deck about three times as wide; asking for
            // more than twice leaves room for spacing and margins.
            EXPECT_GT(deck.width(), 2 * hub.width()) << "the deck takes three quarters";
        } else {
            EXPECT_GT(hub.top(), deck.bottom());
        }
        int firstRow = 0;
        const QList<StatCard *> cards = find("secondaryStatsGrid")->findChildren<StatCard *>();
        for (const StatCard *card : cards)
            firstRow += placeOf(card).top() == placeOf(cards.first()).top();
        EXPECT_EQ(firstRow, c.deckColumns);
    }
}

// The figures are drawn when they arrive, after the page was made: Tab still reads the page as it
// stands, each part's controls after those of the parts above and before it.
TEST_F(DashboardScreenTest, TabReadsThePageInTheOrderItsPartsStand)
{
    openDashboard();
    // The advanced reports' rows show once the role is known.
    ASSERT_TRUE(drive([this] { return shown("profitabilityReportRow") != nullptr; }));
    // Focus moves by keyboard only in an active window, so the test waits until it is one.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget *page = find("dashboardPage");
    QWidget *start = find("refreshDashboardButton");
    start->setFocus(Qt::TabFocusReason);
    QList<QWidget *> met { start };
    // The walk ends when Tab returns to the start, leaves the page or finds no focus. The limit of
    // 200 keeps it finite should focus circle without meeting the start again.
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(required(QApplication::focusWidget(), "the focused control"), Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        if (!next || next == start || !page->isAncestorOf(next))
            break;
        met.append(next);
    }
    // Gives the position of the first control met in a part, or -1 if there was none. The part
    // itself is compared separately, since isAncestorOf does not count a widget as its own
    // ancestor.
    auto firstIn = [&met](QWidget *part) {
        for (qsizetype i = 0; i < met.size(); ++i) {
            if (part == met[i] || part->isAncestorOf(met[i]))
                return i;
        }
        return qsizetype(-1);
    };
    auto lastIn = [&met](QWidget *part) {
        for (qsizetype i = met.size() - 1; i >= 0; --i) {
            if (part == met[i] || part->isAncestorOf(met[i]))
                return i;
        }
        return qsizetype(-1);
    };
    // From the top: the hub beside the figures, the charts, the bottom cards.
    const QList<QWidget *> parts { find("smartCommandHub"), find("weeklyAttendanceChart"),
        find("bottomSection") };
    for (QWidget *part : parts)
        ASSERT_NE(firstIn(part), -1) << part->objectName().toStdString() << " is never reached";
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // The last control of one part must come before the first of the next, so parts may not
        // interleave. Positions 1 to 4 followed by 5 to 9 pass; 1 to 6 with 5 to 9 would not.
        EXPECT_LT(lastIn(parts[i - 1]), firstIn(parts[i]))
            << parts[i - 1]->objectName().toStdString() << " before " << parts[i]->objectName().toStdString();
    }
}

TEST_F(DashboardScreenTest, TheAdvancedReportsOpenTheirPagesOverTheDashboard)
{
    openDashboard();
    const struct
    {
        const char *row;
        const char *page;
    } cases[] = { { "profitabilityReportRow", "studentProfitabilityScreen" },
        { "financialAuditLogRow", "financialSecurityLogsScreen" },
        { "systemLogRow", "systemDebugLogsScreen" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        const QString page = QString::fromLatin1(c.page);
        click(c.row);
        ASSERT_TRUE(drive([this, &page] { return shown(page) != nullptr; }));
        EXPECT_EQ(router->location(), AppRoutes::home) << "a page of its own, not a location";
        // The dashboard is hidden while the report covers it, so its absence here does not mean
        // that the route changed.
        EXPECT_EQ(shown("dashboardScreen"), nullptr);
        click("backButton");
        // The next row can be clicked only once the dashboard is visible again, so each round ends
        // by waiting for it.
        ASSERT_TRUE(drive([this] { return shown("dashboardPage") != nullptr; }));
        EXPECT_EQ(shown(page), nullptr);
    }
}
