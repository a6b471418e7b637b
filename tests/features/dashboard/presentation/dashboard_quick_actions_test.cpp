/*
 * Checks which quick action cards and which header shortcut a role gets, where they lead and how
 * they are laid out on either side of 600 pixels. The role test places the two widgets directly in
 * the window and signs in again for each role. The other tests call openHome, which puts a router
 * in the window and builds the same two widgets as its home page; goHome then brings the router
 * back after each click. Waiting is done by drive, which runs until a condition holds.
 */
#include "features/dashboard/presentation/dashboard_quick_actions_widget.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/offline/network_monitor.h"
#include "core/routing/app_router.h"
#include "core/widgets/screen_util.h"
#include "dashboard_views_fixture.h"
#include "features/dashboard/presentation/dashboard_quick_action_card.h"
#include "features/dashboard/presentation/dashboard_welcome_header_widget.h"

namespace {

// The quick actions and the header on the home page of a real router, signed in to an approved
// centre as its owner; every other route opens the page that names its screen.
class QuickActionsTest : public DashboardViewsTest
{
protected:
    void openHome(int width)
    {
        signIn();
        router = new AppRouter;
        // The router gets fixed answers about the session and the centre, so its decisions do not
        // depend on how far the sign-in above has come.
        router->setSignInSource([] { return SignInSnapshot { true, false }; });
        router->setCenterSource([] {
            return CenterSnapshot { true, QStringLiteral("c1"), QStringLiteral("approved"),
                QStringLiteral("owner") };
        });
        // The builder reads the centre context through the fixture when the page is made, so the
        // fixture has to outlive the router. The stretch at the end keeps the header and the cards
        // at the top of the column.
        router->setScreen(QStringLiteral("/"), [this](const RouteRequest &) -> QWidget * {
            auto *home = new QWidget;
            auto *column = new QVBoxLayout(home);
            column->addWidget(new DashboardWelcomeHeaderWidget(*center, NetworkMonitor::instance()));
            column->addWidget(new DashboardQuickActionsWidget(*center));
            column->addStretch(1);
            return home;
        });
        place(router, width);
        goHome();
    }

    void goHome()
    {
        router->go(QStringLiteral("/"));
        // The location alone is not enough: the cards must be visible too before a test can look
        // them up or click them.
        drive([this] { return router->location() == u"/" && shown("quickAttendance"); });
    }

    // Null until openHome has run, and goHome uses it unchecked, so openHome comes first.
    AppRouter *router = nullptr;
};

} // namespace

// The cards and the header's shortcut offer only what the role's menu and the router let it open.
TEST_F(QuickActionsTest, EachRoleIsOfferedOnlyTheScreensItMayOpen)
{
    const QStringList allCards { "quickAttendance", "quickNewStudent", "quickGroups", "quickPayments",
        "quickSchedule" };
    // In each row addStudent agrees with the presence of quickNewStudent: the header's shortcut
    // and the card are offered to the same roles. The student row is the empty case, with no card
    // and no shortcut.
    const struct
    {
        const char *role;
        QStringList cards;
        bool addStudent;
    } cases[] = {
        { "owner", allCards, true },
        { "reception", { "quickAttendance", "quickNewStudent", "quickGroups", "quickSchedule" }, true },
        { "accountant", { "quickPayments" }, false },
        { "coordinator", { "quickAttendance", "quickGroups", "quickSchedule" }, false },
        { "center_staff", { "quickAttendance", "quickNewStudent", "quickPayments", "quickSchedule" }, true },
        { "teacher", { "quickAttendance", "quickGroups", "quickSchedule" }, false },
        { "student", {}, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        const QString role = QString::fromLatin1(c.role);
        // Each role signs in to a centre id of its own, such as "c-teacher", which keeps the roles
        // apart.
        signIn(role, QStringLiteral("c-") + role);
        // The widgets are built only after the context reports the new role; built earlier, they
        // could be judged by the role of the previous case.
        ASSERT_TRUE(drive([&] { return center->role() == role; }));
        auto *home = new QWidget;
        auto *column = new QVBoxLayout(home);
        column->addWidget(new DashboardWelcomeHeaderWidget(*center, NetworkMonitor::instance()));
        column->addWidget(new DashboardQuickActionsWidget(*center));
        place(home, 1280);
        // The title is shown even to a student, who has no cards, so it can serve as the sign of
        // readiness for every role.
        ASSERT_TRUE(drive([&] { return shown("quickActionsTitle"); }));
        QStringList shownCards;
        // Cards are gathered in the order of allCards, not in their order on screen, so the lists
        // in the table must keep that order to compare equal.
        for (const QString &card : allCards) {
            if (shown(card))
                shownCards.append(card);
        }
        EXPECT_EQ(shownCards, c.cards);
        EXPECT_EQ(shown("addStudentButton") != nullptr, c.addStudent);
        // The page must be gone before the next role, or its cards could be found and counted for
        // that role.
        delete home;
    }
}

TEST_F(QuickActionsTest, EachCardIsAnAnnouncedButtonThatOpensItsScreen)
{
    openHome(1280);
    const struct
    {
        const char *card;
        const char *label;
        const char *route;
    } cases[] = {
        { "quickAttendance", "إفادة الحضور", "/attendance" },
        { "quickNewStudent", "طالب جديد", "/students/add" },
        { "quickGroups", "المجموعات", "/groups" },
        { "quickPayments", "المعاملات المالية", "/payments" },
        { "quickSchedule", "جدول الحصص", "/schedule" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.card);
        // The previous round ended on another screen, so each card is looked up afresh after the
        // return to home.
        goHome();
        auto *button = find<QAbstractButton>(c.card);
        ASSERT_NE(button, nullptr);
        // A screen reader hears the fixed phrase followed by the same label that is drawn on the
        // card.
        EXPECT_EQ(button->accessibleName(), QStringLiteral("زر الانتقال السريع إلى ") + c.label);
        EXPECT_EQ(required(qobject_cast<DashboardQuickActionCard *>(button), "a quick action card", button)
                      ->shownLabel(),
            c.label);
        click(button);
        // The result of the wait is not checked; if it runs out, the comparison below fails and
        // prints the route that was reached.
        drive([&] { return router->location() == c.route; });
        EXPECT_EQ(router->location(), c.route);
    }

    // The last card left the router on the schedule, and the header's button stands only on the
    // home page.
    goHome();
    click("addStudentButton");
    drive([&] { return router->location() == u"/students/add"; });
    EXPECT_EQ(router->location(), "/students/add");
}

TEST_F(QuickActionsTest, Below600TheCardsScrollSidewaysAndTheHeaderLosesItsButton)
{
    openHome(599);
    EXPECT_EQ(shown("addStudentButton"), nullptr);
    auto *scroll = qobject_cast<QScrollArea *>(shown("quickActionsScroll"));
    ASSERT_NE(scroll, nullptr);
    // The expected width takes the constant through the same scaling and is rounded to whole
    // pixels, since a widget's width is an integer.
    const int cardWidth = qRound(ScreenUtil::w(DashboardQuickActionsWidget::mobileCardWidth));
    EXPECT_EQ(find<QWidget>("quickSchedule")->width(), cardWidth);
    EXPECT_GT(scroll->widget()->width(), scroll->viewport()->width()) << "the row runs past the window";
    scrollToEnd(scroll, Qt::Horizontal);
    // Only a move away from 0 is asked for; the absolute value leaves the direction open.
    EXPECT_GT(qAbs(scroll->horizontalScrollBar()->value()), 0);

    // The same window crosses the border while it is open, so the layout has to switch in place:
    // 600 is the first width with the button and without the scroll area.
    resize(600);
    settle();
    EXPECT_NE(shown("addStudentButton"), nullptr);
    EXPECT_EQ(shown("quickActionsScroll"), nullptr);
    const QWidget *first = shown("quickAttendance");
    const QWidget *last = shown("quickSchedule");
    ASSERT_TRUE(first && last);
    // Equal width and equal top of the first and the last card stand for the whole row.
    EXPECT_EQ(first->width(), last->width()) << "one row of equal cards";
    EXPECT_EQ(first->geometry().top(), last->geometry().top());

    // Going back shows that the switch works in both directions and leaves no wide layout behind.
    resize(599);
    settle();
    EXPECT_EQ(shown("addStudentButton"), nullptr);
    EXPECT_NE(shown("quickActionsScroll"), nullptr);
}
