/*
 * Drives AppRouter through its public calls and checks the location, the page shown and the shell
 * around it. Each navigation passes a guard that reads sign-in and centre state from two sources
 * supplied by the fixture, so a test changes that state and then calls go(), push() or refresh().
 * Pages come from registered builders or, failing that, from placeholders that carry the screen's
 * name. Pushed pages give the pusher an awaitable result, which is completed by pop() or by
 * navigating away.
 */
#include "core/routing/app_router.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "support/missing_widget.h"
#include "support/qt_printers.h"

#include <stdexcept>

#include "core/routing/not_found_page.h"
#include "core/routing/route_table.h"
#include "core/widgets/global_error_screen.h"
#include "support/await.h"

namespace {

// A router over sign-in and centre state that the test changes, shown offscreen as the window is.
class RouterFixture : public ::testing::Test
{
protected:
    // The sources read the fixture's members each time they are called, so changing signIn or
    // center has no effect until the router runs its guard again. The fixed size is what the
    // layout test expects, and the router must be shown because shownScreen() reports a hidden
    // page as such.
    RouterFixture()
    {
        router.setSignInSource([this] { return signIn; });
        router.setCenterSource([this] { return center; });
        router.resize(800, 600);
        router.show();
    }

    // Changes the state only. The test still has to navigate or refresh before the router reacts.
    void signInApproved(QString role = QStringLiteral("owner"))
    {
        signIn = { true, false };
        center = { true, QStringLiteral("c-1"), QStringLiteral("approved"), std::move(role) };
    }

    // What the window shows in the place of the current page.
    QString shownScreen() const
    {
        // A page must be really visible to count, not merely current. Placeholders are told apart
        // by the text of their label, registered pages by their object name.
        QWidget *page = router.currentPage();
        if (!page || !page->isVisible())
            return QStringLiteral("(hidden)");
        if (auto *name = page->findChild<QLabel *>(QStringLiteral("placeholderScreenName")))
            return name->text();
        return page->objectName();
    }

    static void deleteDiscardedPages()
    {
        // Pages dropped with deleteLater() are not destroyed until their deferred-delete event is
        // delivered. No event loop does that in a test, so it is forced here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The router's sources refer to these two snapshots. They are declared before it, so they
    // exist before it is built and outlive it.
    SignInSnapshot signIn;
    CenterSnapshot center;
    AppRouter router;
};

// A shell like the real one: a frame around the routed content.
QWidget *frameShell(QWidget *content, int &built)
{
    // The counter tells a shell that was kept from one that was built again.
    ++built;
    auto *shell = new QWidget;
    shell->setObjectName(QStringLiteral("testShell"));
    auto *layout = new QVBoxLayout(shell);
    layout->addWidget(new QLabel(QStringLiteral("sidebar")));
    // The layout makes the content a child of the shell, so deleting the shell would delete the
    // content too.
    layout->addWidget(content);
    return shell;
}

} // namespace

TEST_F(RouterFixture, StartsOnSignInAndFollowsTheSignInAndTheCentreContext)
{
    router.start();
    EXPECT_EQ(router.location(), QStringLiteral("/login"));
    EXPECT_EQ(shownScreen(), QStringLiteral("LoginScreen"));

    // Signed in while the centre is still in its default state: the router waits on the loading
    // screen instead of choosing a page.
    signIn = { true, false };
    router.refresh();
    EXPECT_EQ(router.location(), QStringLiteral("/loading"));
    EXPECT_EQ(shownScreen(), QStringLiteral("StartupLoadingScreen"));

    center = { true, QStringLiteral("c-1"), QStringLiteral("approved"), QStringLiteral("owner") };
    router.refresh();
    EXPECT_EQ(router.location(), QStringLiteral("/"));
    EXPECT_EQ(shownScreen(), QStringLiteral("DashboardScreen"));

    center.approvalStatus = QStringLiteral("frozen");
    router.refresh();
    EXPECT_EQ(router.location(), QStringLiteral("/center-frozen"));

    // Signed out, a status screen may stay; anything else leads to sign-in.
    signIn = {};
    router.refresh();
    EXPECT_EQ(router.location(), QStringLiteral("/center-frozen"));
    // Leaving the status screen is what brings the guard's sign-in rule into play.
    router.go(QStringLiteral("/students"));
    EXPECT_EQ(router.location(), QStringLiteral("/login"));
}

TEST_F(RouterFixture, KeepsOneShellWhileMovingBetweenSignedInScreensAndDropsItOnLeaving)
{
    int shellsBuilt = 0;
    router.setShell([&shellsBuilt](QWidget *content) { return frameShell(content, shellsBuilt); });
    signInApproved();
    QStringList locations;
    QObject::connect(&router, &AppRouter::locationChanged, [&](const QString &l) { locations << l; });

    router.go(QStringLiteral("/students"));
    // A QPointer becomes null when its widget is destroyed, which lets the test check the deletion
    // further down.
    QPointer<QWidget> shell = router.shell();
    ASSERT_TRUE(shell);
    EXPECT_TRUE(shell->isVisible());
    EXPECT_TRUE(shell->isAncestorOf(router.currentPage()));
    EXPECT_EQ(shownScreen(), QStringLiteral("StudentsScreen"));

    router.go(QStringLiteral("/groups"));
    // Same pointer and a build count of 1: only the page inside the shell was exchanged.
    EXPECT_EQ(router.shell(), shell.data());
    EXPECT_EQ(shownScreen(), QStringLiteral("GroupsManagementScreen"));
    EXPECT_EQ(shellsBuilt, 1);

    router.go(QStringLiteral("/login")); // signed in: sent home, still inside the shell
    EXPECT_EQ(router.location(), QStringLiteral("/"));
    EXPECT_EQ(router.shell(), shell.data());

    center.approvalStatus = QStringLiteral("pending");
    router.refresh();
    EXPECT_EQ(shownScreen(), QStringLiteral("PendingApprovalScreen"));
    // The old shell may be deleted already or merely hidden and waiting for deletion. Both are
    // accepted here, and the next lines force the deletion.
    EXPECT_FALSE(shell && shell->isVisible());
    EXPECT_EQ(router.shell(), nullptr);
    deleteDiscardedPages();
    EXPECT_TRUE(shell.isNull());

    center.approvalStatus = QStringLiteral("approved");
    router.refresh();
    EXPECT_EQ(shellsBuilt, 2);
    // Only final locations are reported. The redirected visit to /login appears as "/", and
    // "/login" itself never shows up.
    EXPECT_EQ(locations, (QStringList { "/students", "/groups", "/", "/pending-approval", "/" }));
}

TEST_F(RouterFixture, BuildsRegisteredScreensFromTheirParametersAndExtraValue)
{
    signInApproved();
    QStringList built;
    // The builder notes the id from the path and the name from the extra value. Each call adds one
    // entry, so the list also counts the builds.
    router.setScreen(
        QStringLiteral("/students/account-statement/:id"), [&built](const RouteRequest &request) {
            built << request.pathParameter(QStringLiteral("id")) + u'|'
                    + request.extraText(QStringLiteral("name"), QStringLiteral("الطالب"));
            auto *page = new QLabel(built.last());
            page->setObjectName(QStringLiteral("statement"));
            return page;
        });

    router.goNamed(QStringLiteral("studentAccountStatement"), { { "id", "s-1" } });
    router.go(QStringLiteral("/students/account-statement/s-2"), QVariantMap { { "name", "Ali" } });
    // The extra name is a number, not text, so extraText() returns its fallback, just as for s-1,
    // which has no extra value at all.
    router.go(QStringLiteral("/students/account-statement/s-3"), QVariantMap { { "name", 7 } });
    EXPECT_EQ(built, (QStringList { "s-1|الطالب", "s-2|Ali", "s-3|الطالب" }));
    EXPECT_EQ(shownScreen(), QStringLiteral("statement"));

    // Going to the page already shown rebuilds nothing.
    router.go(QStringLiteral("/students/account-statement/s-3"), QVariantMap { { "name", 7 } });
    // Neither the repeated go() with an equal extra value nor the refresh builds again, so the
    // count stays at 3 and a page keeps its state.
    router.refresh();
    EXPECT_EQ(built.size(), 3);

    // A screen is accepted only for a pattern the router can show a page for. /expenses is refused
    // because it only redirects to /payments.
    EXPECT_THROW(router.setScreen(QStringLiteral("/students/:studentId"), {}), std::invalid_argument);
    EXPECT_THROW(router.setScreen(QStringLiteral("/expenses"), {}), std::invalid_argument);
}

namespace {

// A page's layout that keeps every rectangle it is laid out in.
class RecordingLayout final : public QVBoxLayout
{
public:
    using QVBoxLayout::QVBoxLayout;
    void setGeometry(const QRect &rect) override
    {
        // Recorded before the base class lays anything out, so the first entry is the first size
        // the page was laid out at.
        rects << rect;
        QVBoxLayout::setGeometry(rect);
    }
    QList<QRect> rects;
};

} // namespace

TEST_F(RouterFixture, LaysANewPageOutFirstAtTheWindowsSizeNotAtADefaultOne)
{
    // Laying a page out measures all its texts: a first pass at a size it never shows at is lost.
    RecordingLayout *layout = nullptr;
    // The page owns the layout. The outer pointer only lets the test look at it while the page is
    // alive.
    router.setScreen(AppRoutes::login, [&layout](const RouteRequest &) {
        auto *page = new QWidget;
        layout = new RecordingLayout(page);
        layout->addWidget(new QLabel(QStringLiteral("تسجيل الدخول")));
        return page;
    });
    router.start();
    // Layout passes may wait as posted events, so they are delivered before the recording is read.
    QApplication::processEvents();
    ASSERT_NE(layout, nullptr);
    ASSERT_FALSE(layout->rects.isEmpty());
    // The first pass must already have the router's full size from the fixture. Checking only the
    // last one would miss a wasted pass at another size.
    EXPECT_EQ(layout->rects.first().size(), QSize(800, 600));
}

TEST_F(RouterFixture, IsFoundFromAScreenInsideTheShellAndFromADialogOverIt)
{
    signInApproved();
    int shells = 0;
    router.setShell([&shells](QWidget *content) { return frameShell(content, shells); });
    QPushButton *button = nullptr;
    router.setScreen(QStringLiteral("/students"), [&button](const RouteRequest &) {
        auto *page = new QWidget;
        button = new QPushButton(page);
        return page;
    });
    router.go(QStringLiteral("/students"));
    ASSERT_NE(button, nullptr);
    // The dialog is a window of its own but still has the button as parent. The lookup must
    // therefore follow parents beyond the window's edge, since window() would stop at the dialog.
    auto *dialog = new QWidget(button, Qt::Dialog);

    EXPECT_EQ(AppRouter::of(button), &router);
    EXPECT_EQ(AppRouter::of(dialog), &router);
    // A widget without a router above it gives null, and so does a null argument, so callers have
    // to check the result.
    QWidget outside;
    EXPECT_EQ(AppRouter::of(&outside), nullptr);
    EXPECT_EQ(AppRouter::of(nullptr), nullptr);
}

TEST_F(RouterFixture, ShowsTheErrorScreenInPlaceOfAScreenThatFailsToBuild)
{
    signInApproved();
    int shellsBuilt = 0;
    router.setShell([&shellsBuilt](QWidget *content) { return frameShell(content, shellsBuilt); });
    // The return type is spelled out because the body only throws and would otherwise be deduced
    // as void.
    router.setScreen(QStringLiteral("/reports"),
        [](const RouteRequest &) -> QWidget * { throw std::runtime_error("reports table is missing"); });

    router.go(QStringLiteral("/reports"));
    // The exception does not leave go(). The router catches it and makes the error screen the
    // current page, with the exception's text on it.
    auto *error = qobject_cast<GlobalErrorScreen *>(router.currentPage());
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(router.shell()->isAncestorOf(error)); // in the page's place, the frame stays
    EXPECT_EQ(
        required(error->findChild<QLabel *>(QStringLiteral("errorTitle")), "QLabel \"errorTitle\"", error)
            ->text(),
        QStringLiteral("حدث خطأ غير متوقع في واجهة المستخدم"));
    EXPECT_EQ(required(error->findChild<QPlainTextEdit *>(QStringLiteral("errorText")),
                  "QPlainTextEdit \"errorText\"", error)
                  ->toPlainText(),
        QStringLiteral("reports table is missing"));
    EXPECT_EQ(error->findChild<QWidget *>(QStringLiteral("stackTrace")), nullptr);

    // A failed page does not block the router: the next navigation builds normally.
    router.go(QStringLiteral("/students"));
    EXPECT_EQ(shownScreen(), QStringLiteral("StudentsScreen"));
}

TEST_F(RouterFixture, GivesThePusherWhatThePushedPagePopsWith)
{
    signInApproved();
    router.go(QStringLiteral("/students"));
    QPointer<QWidget> students = router.currentPage();

    // The result is pending until the page closes, so it is kept here and moved into await() after
    // the pop.
    auto chosen = router.pushNamed(QStringLiteral("addStudent"));
    EXPECT_EQ(router.location(), QStringLiteral("/students/add"));
    EXPECT_EQ(shownScreen(), QStringLiteral("AddStudentScreen"));
    EXPECT_TRUE(router.canPop());

    router.pop(QStringLiteral("s-42"));
    EXPECT_EQ(await(std::move(chosen), 1000), QVariant(QStringLiteral("s-42")));
    EXPECT_EQ(router.location(), QStringLiteral("/students"));
    EXPECT_EQ(router.currentPage(), students.data()); // the page below kept its state
    EXPECT_FALSE(router.canPop());

    // With one page left there is nothing below to return to, so the call and its value are
    // ignored.
    router.pop(QStringLiteral("ignored")); // the last page stays
    EXPECT_EQ(router.location(), QStringLiteral("/students"));

    auto abandoned = router.push(QStringLiteral("/students/s-1"));
    // Navigating away drops the pushed page. Its pusher still gets an answer, an invalid QVariant,
    // and does not wait forever.
    router.go(QStringLiteral("/groups"));
    EXPECT_FALSE(await(std::move(abandoned), 1000).isValid());

    // Pushing where the guard does not allow becomes a plain navigation.
    center.approvalStatus = QStringLiteral("pending");
    auto refused = router.push(QStringLiteral("/students/add"));
    // The refused push also completes at once with an invalid value, so a caller cannot tell it
    // from a page closed without an answer.
    EXPECT_FALSE(await(std::move(refused), 1000).isValid());
    EXPECT_EQ(router.location(), QStringLiteral("/pending-approval"));
}

TEST_F(RouterFixture, PushesABuiltPageInTheShellAndGivesThePusherWhatItPopsWith)
{
    int shells = 0;
    router.setShell([&shells](QWidget *content) { return frameShell(content, shells); });
    signInApproved();
    router.go(QStringLiteral("/groups"));
    QPointer<QWidget> groups = router.currentPage();

    auto *details = new QWidget;
    details->setObjectName(QStringLiteral("groupDetailsPage"));
    auto *back = new QPushButton(QStringLiteral("back"), details);
    // The router is looked up at the click, not now: the page has no parent yet and would find
    // none.
    QObject::connect(back, &QPushButton::clicked, details,
        [details] { AppRouter::of(details)->pop(QStringLiteral("changed")); });
    // From here the page belongs to the router, which places it in the shell and disposes of it
    // after the pop.
    auto answer = router.pushPage(details);
    EXPECT_EQ(shownScreen(), QStringLiteral("groupDetailsPage"));
    EXPECT_EQ(router.location(), QStringLiteral("/groups")) << "a page without a route keeps the location";
    EXPECT_TRUE(router.shell()->isAncestorOf(details)) << "it shows inside the shell";
    // Still the shell built for /groups, so pushing a page does not rebuild the frame.
    EXPECT_EQ(shells, 1);
    EXPECT_TRUE(router.canPop());

    // The click runs the page's own handler, which pops with "changed". The groups page below is
    // then the same object as before.
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(await(std::move(answer), 1000), QVariant(QStringLiteral("changed")));
    EXPECT_EQ(router.currentPage(), groups.data());
    deleteDiscardedPages();

    // Going elsewhere closes a pushed page without an answer.
    auto abandoned = router.pushPage(new QWidget);
    // The replaced page never popped, so its pusher receives an invalid value and no page is left
    // to go back to.
    router.go(QStringLiteral("/students"));
    EXPECT_FALSE(await(std::move(abandoned), 1000).isValid());
    EXPECT_FALSE(router.canPop());
}

// A page with one button; pressing it closes the page.
QWidget *pageWithButton(const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    auto *button = new QPushButton(name, page);
    // The button is named after its page, "below" giving "belowButton", so a test can tell from
    // the focused control which page has the keyboard.
    button->setObjectName(name + QStringLiteral("Button"));
    layout->addWidget(button);
    // Pops without a value. The page is the context object, so the connection ends with it.
    QObject::connect(button, &QPushButton::clicked, page, [page] { AppRouter::of(page)->pop(); });
    return page;
}

// When the page holding the keyboard goes, the keyboard goes on to the page shown next, not to the
// shell's next control; on the shell it stays where it is.
TEST_F(RouterFixture, TheKeyboardFollowsThePagesNotTheShellsNextControl)
{
    router.setShell([](QWidget *content) {
        auto *shell = new QWidget;
        auto *layout = new QVBoxLayout(shell);
        layout->addWidget(content);
        // The bar comes after the content, which makes it the natural next stop when a focused
        // page disappears. That is the wrong choice this test guards against.
        auto *bar = new QPushButton(QStringLiteral("bar"));
        bar->setObjectName(QStringLiteral("shellBarButton"));
        layout->addWidget(bar);
        return shell;
    });
    signInApproved();
    router.go(QStringLiteral("/groups"));
    // Keyboard focus exists only in an active window. Without the wait, focusWidget() could be
    // null and the checks below would fail for no fault of the router.
    router.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&router));
    auto focusedName = [] {
        QWidget *focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QStringLiteral("(nothing)");
    };

    auto below = router.pushPage(pageWithButton(QStringLiteral("below")));
    // Focus is placed on the lower page first, so that the page pushed next has it to take over.
    requiredChild<QPushButton>(router.currentPage(), QStringLiteral("belowButton"))
        ->setFocus(Qt::TabFocusReason);
    auto above = router.pushPage(pageWithButton(QStringLiteral("above")));
    EXPECT_EQ(focusedName(), QStringLiteral("aboveButton")) << "a page opened from the keyboard takes it";

    QWidget *close = required(QApplication::focusWidget(), "the focused control");
    // Space clicks the focused button, which closes the upper page from the keyboard, as a user
    // would.
    QTest::keyClick(close, Qt::Key_Space);
    ASSERT_EQ(router.currentPage()->objectName(), QStringLiteral("below"));
    EXPECT_EQ(focusedName(), QStringLiteral("belowButton")) << "closing the page gave the keyboard away";

    QWidget *bar = requiredChild<QPushButton>(router.shell(), QStringLiteral("shellBarButton"));
    // The focus is now on the shell and not on a page, so pushing a page must leave it there.
    bar->setFocus(Qt::TabFocusReason);
    auto third = router.pushPage(pageWithButton(QStringLiteral("third")));
    EXPECT_EQ(focusedName(), QStringLiteral("shellBarButton")) << "the keyboard left the shell";
    router.go(QStringLiteral("/students"));
}

TEST_F(RouterFixture, OpensAChildRouteOverItsParent)
{
    signInApproved();
    // A single go() to the child route puts its parent underneath. That is why canPop() is true
    // although nothing was pushed, and why pop() leads to /attendance.
    router.go(QStringLiteral("/attendance/take"));
    EXPECT_EQ(shownScreen(), QStringLiteral("TakeAttendanceScreen"));
    ASSERT_TRUE(router.canPop());
    router.pop();
    EXPECT_EQ(router.location(), QStringLiteral("/attendance"));
    EXPECT_EQ(shownScreen(), QStringLiteral("AttendanceScreen"));
}

TEST_F(RouterFixture, FollowsTheRouteRedirects)
{
    signInApproved();
    // The location becomes the target of the redirect, not the address asked for.
    router.go(QStringLiteral("/expenses"));
    EXPECT_EQ(router.location(), QStringLiteral("/payments"));
    EXPECT_EQ(shownScreen(), QStringLiteral("PaymentsScreen"));
    router.go(QStringLiteral("/dashboard"));
    EXPECT_EQ(router.location(), QStringLiteral("/"));
    EXPECT_EQ(shownScreen(), QStringLiteral("DashboardScreen"));
    // This address and the next lead to the same screen.
    router.go(QStringLiteral("/reports/analytics"));
    EXPECT_EQ(shownScreen(), QStringLiteral("SmartFinancialDashboardScreen"));
    router.go(QStringLiteral("/financial-insights"));
    EXPECT_EQ(shownScreen(), QStringLiteral("SmartFinancialDashboardScreen"));
}

TEST_F(RouterFixture, ShowsTheNotFoundPageWithItsLocationAndLeadsHome)
{
    router.start();
    // Nobody is signed in, so even an unknown address ends at sign-in and does not reveal that the
    // page is missing.
    router.go(QStringLiteral("/no/such/page"));
    EXPECT_EQ(router.location(), QStringLiteral("/login")); // the guard runs first

    signInApproved();
    router.go(QStringLiteral("/no/such/page"));
    auto *page = qobject_cast<NotFoundPage *>(router.currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(
        required(page->findChild<QLabel *>(QStringLiteral("notFoundTitle")), "QLabel \"notFoundTitle\"", page)
            ->text(),
        QStringLiteral("الصفحة غير موجودة"));
    // The page names the address that was asked for.
    EXPECT_EQ(required(page->findChild<QLabel *>(QStringLiteral("notFoundLocation")),
                  "QLabel \"notFoundLocation\"", page)
                  ->text(),
        QStringLiteral("/no/such/page"));

    QTest::mouseClick(required(page->findChild<QPushButton *>(QStringLiteral("notFoundHomeButton")),
                          "QPushButton \"notFoundHomeButton\"", page),
        Qt::LeftButton);
    EXPECT_EQ(router.location(), QStringLiteral("/"));
    EXPECT_EQ(shownScreen(), QStringLiteral("DashboardScreen"));
}

TEST_F(RouterFixture, KeepsStaffOffScreensTheirMenuDoesNotOfferAndSaysSo)
{
    signInApproved(QStringLiteral("center_staff"));
    // The signal carries the refused address, so whoever listens can say what was refused.
    QSignalSpy refused(&router, &AppRouter::accessRefused);
    router.go(QStringLiteral("/reports"));
    EXPECT_EQ(router.location(), QStringLiteral("/"));
    EXPECT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.value(0).value(0).toString(), QStringLiteral("/reports"));
    router.go(QStringLiteral("/students/s-1"));
    EXPECT_EQ(router.location(), QStringLiteral("/students/s-1"));
    EXPECT_EQ(refused.size(), 1) << "an address the role opens";
    // A refused push ends like a plain navigation home: the pusher gets an invalid value and the
    // signal is sent a second time.
    auto pushed = router.pushNamed(QStringLiteral("coursePrices"));
    EXPECT_FALSE(await(std::move(pushed), 1000).isValid());
    EXPECT_EQ(router.location(), QStringLiteral("/"));
    EXPECT_EQ(refused.size(), 2);

    // A role the server changes takes effect at the next run of the guard.
    router.go(QStringLiteral("/schedule"));
    // Setting the role does nothing by itself. The following go() reads it and lets the owner in,
    // and after the change back refresh() is enough to move staff off the page they are on.
    center.role = QStringLiteral("owner");
    router.go(QStringLiteral("/reports"));
    EXPECT_EQ(router.location(), QStringLiteral("/reports"));
    center.role = QStringLiteral("center_staff");
    router.refresh();
    EXPECT_EQ(router.location(), QStringLiteral("/"));
}

TEST_F(RouterFixture, BuildsARoutesPageOnRequestWithoutNavigating)
{
    signInApproved();
    router.go(QStringLiteral("/students"));
    router.setScreen(QStringLiteral("/center-frozen"), [](const RouteRequest &request) {
        auto *page = new QLabel(request.location);
        page->setObjectName(QStringLiteral("frozenPage"));
        return page;
    });

    // The caller owns the returned page, hence the unique_ptr. It is neither put into the router
    // nor shown.
    std::unique_ptr<QWidget> frozen(router.buildPage(QStringLiteral("/center-frozen")));
    EXPECT_EQ(frozen->objectName(), QStringLiteral("frozenPage"));
    // No builder is registered for this route, so the placeholder comes back, as it would when
    // navigating.
    std::unique_ptr<QWidget> pending(router.buildPage(QStringLiteral("/pending-approval")));
    EXPECT_EQ(required(pending->findChild<QLabel *>(QStringLiteral("placeholderScreenName")),
                  "QLabel \"placeholderScreenName\"", pending.get())
                  ->text(),
        QStringLiteral("PendingApprovalScreen"));
    // Building two pages has left the router where it was.
    EXPECT_EQ(router.location(), QStringLiteral("/students"));
    EXPECT_FALSE(frozen->isVisible());

    // Only an address with a page of its own can be built. A pattern with an open parameter, an
    // unknown address and a route that only redirects each throw.
    EXPECT_THROW(router.buildPage(QStringLiteral("/students/:id")), std::invalid_argument);
    EXPECT_THROW(router.buildPage(QStringLiteral("/nowhere")), std::invalid_argument);
    EXPECT_THROW(router.buildPage(QStringLiteral("/dashboard")), std::invalid_argument);
}
