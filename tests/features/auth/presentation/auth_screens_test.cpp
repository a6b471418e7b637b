/*
 * Follows sign-in, sign-up and sign-out through the program's own router, where the other screen
 * tests show one screen alone. A test prepares users and centres in the fake backend, acts through
 * the widgets or the auth client, and then drives the event loop until the router, the
 * authentication state and the centre context agree. The page on show and the shell around it are
 * checked only after that. The waits matter because those three change at different moments, and
 * an earlier look could catch a state in between.
 */
#include "features/auth/presentation/auth_screens.h"

#include <QLabel>

#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/auth/presentation/pending_approval_screen.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"

namespace {

// The program's own router and root scope, with the sign-in, sign-up and status screens it shows.
class AuthScreensInRouterTest : public ScreenTest
{
protected:
    // Names the page a user would see. A missing or invisible page gives "(hidden)", a placeholder
    // page the text of its name label, and another page its object name. No page yields a crash or
    // an empty guess while the router is between two pages.
    QString shownPage() const
    {
        QWidget *page = router->currentPage();
        if (!page || !page->isVisible())
            return QStringLiteral("(hidden)");
        if (auto *name = page->findChild<QLabel *>(QStringLiteral("placeholderScreenName")))
            return name->text();
        return page->objectName();
    }

    // A visible shell is not enough: the current page must also lie inside it, since sign-in and
    // status pages are shown without one.
    bool isInShell() const
    {
        return router->shell() && router->shell()->isVisible()
            && router->shell()->isAncestorOf(router->currentPage());
    }

    CenterProvider &center() { return centerProvider(); }
    const AuthState &authState() { return authBloc().state(); }
};

} // namespace

TEST_F(AuthScreensInRouterTest, ASuccessfulSignInLandsOnTheDashboardInsideTheShell)
{
    // The account must exist in the backend before the button is pressed.
    addCentreAdmin(QStringLiteral("owner@center.test"), QStringLiteral("c-1"), QStringLiteral("approved"));
    EXPECT_EQ(shownPage(), QStringLiteral("loginScreen"));
    type("identifierField", QStringLiteral("owner@center.test"));
    type("passwordField", kPassword);
    click("loginButton");

    // Arriving at the location is only half of it: the centre id checked below is there once the
    // context has finished loading.
    ASSERT_TRUE(drive([&] { return router->location() == AppRoutes::home && !center().isLoading(); }));
    EXPECT_TRUE(isInShell());
    EXPECT_EQ(shownPage(), QStringLiteral("dashboardScreen"));
    EXPECT_EQ(center().centerId(), QStringLiteral("c-1"));
    EXPECT_EQ(snackBarText(), QString());
}

TEST_F(AuthScreensInRouterTest, ARefusedSignInStaysOnSignInWithTheReason)
{
    addCentreAdmin(QStringLiteral("owner@center.test"), QStringLiteral("c-1"), QStringLiteral("approved"));
    type("identifierField", QStringLiteral("owner@center.test"));
    type("passwordField", QStringLiteral("not-the-password"));
    click("loginButton");
    // A refusal moves nothing in the router, so the message is the sign to wait for.
    ASSERT_TRUE(drive([&] { return !snackBarText().isEmpty(); }));
    EXPECT_EQ(snackBarText(), QStringLiteral("البريد الإلكتروني أو كلمة المرور غير صحيحة"));
    EXPECT_EQ(router->location(), AppRoutes::login);
    EXPECT_EQ(shownPage(), QStringLiteral("loginScreen"));
}

TEST_F(AuthScreensInRouterTest, ASignUpWaitsOnThePendingScreenUntilARecheckFindsTheCentreApproved)
{
    // Plays the backend's part at sign-up: it adds the user's row and a centre pending approval.
    // Both carry the id of the new account, which is how the centre is found for that user.
    fake.onSignUp([this](const QJsonObject &user) {
        const QString id = user.value("id").toString();
        fake.table("users").insert(
            QJsonObject { { "id", id }, { "email", user.value("email") }, { "user_type", "center_admin" } });
        fake.table("centers").insert(QJsonObject { { "id", "c-new" }, { "name", "سنتر جديد" },
            { "admin_user_id", id }, { "is_active", false }, { "approval_status", "pending" } });
    });
    click("registerLink");
    ASSERT_EQ(shownPage(), QStringLiteral("signupScreen"));
    type("fullNameField", QStringLiteral("منى علي"));
    type("phoneField", QStringLiteral("01212345678"));
    type("emailField", QStringLiteral("mona@tutors.academy"));
    type("passwordField", kPassword);
    type("confirmPasswordField", kPassword);
    click("createAccountButton");

    // Waits for router, authentication state and centre together, so the approval below does not
    // overtake a load still under way.
    ASSERT_TRUE(drive([&] {
        return router->location() == AppRoutes::pendingApproval
            && authState().status == AuthStatus::pendingApproval && !center().isLoading();
    }));
    EXPECT_EQ(shownPage(), QStringLiteral("pendingApprovalScreen"));
    // No page inside the shell has been shown yet, so the shell does not exist.
    EXPECT_FALSE(router->shell());

    // Changes the backend's row only. The program learns of it when the pending screen asks again,
    // which advancing the test clock by recheckMs brings about without a real wait.
    fake.table("centers").update(
        "id", "c-new", QJsonObject { { "approval_status", "approved" }, { "is_active", true } });
    clock->advance(PendingApprovalScreen::recheckMs);
    ASSERT_TRUE(drive([&] { return router->location() == AppRoutes::home && !center().isLoading(); }));
    EXPECT_TRUE(isInShell());
    EXPECT_EQ(shownPage(), QStringLiteral("dashboardScreen"));
}

TEST_F(AuthScreensInRouterTest, SigningOutOfATerminatedCentreEndsOnSignIn)
{
    addCentreAdmin(QStringLiteral("closed@center.test"), QStringLiteral("c-9"), QStringLiteral("terminated"));
    // Signs in through the client and not the form, so the router has to move on the change of
    // session alone.
    await(SupabaseClientManager::auth().signInWithPassword(QStringLiteral("closed@center.test"), kPassword));
    ASSERT_TRUE(
        drive([&] { return router->location() == AppRoutes::centerTerminated && !center().isLoading(); }));
    EXPECT_EQ(shownPage(), QStringLiteral("terminatedCenterScreen"));

    click("signOutButton");
    // Both are awaited because the state can change before the sign-in page is back in view.
    ASSERT_TRUE(drive([&] {
        return authState().status == AuthStatus::unauthenticated
            && shownPage() == QStringLiteral("loginScreen");
    }));
    // The client must have dropped the session too, not just the screens.
    EXPECT_FALSE(SupabaseClientManager::currentUser());
    EXPECT_EQ(router->location(), AppRoutes::login);
    EXPECT_EQ(shownPage(), QStringLiteral("loginScreen"));
}
