/*
 * Checks where NavigationGuard sends a requested location, given a sign-in state, a centre's state
 * and the user's role. The snapshots at the top are fixed inputs shared by the tests, and the
 * tables pair them with a location and the place it should end at. redirect() answers with a
 * single step, resolve() with the final location, and land() also tells whether the role was the
 * reason. The guard gets its state through arguments, so the rows do not lean on each other.
 * Together the expected results fix an order of rules: sign-in, then account setup and loading,
 * then the centre's status, then the role.
 */
#include "core/routing/navigation_guard.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

// The first flag tells whether there is a user, the second whether a sign-in step is running. The
// third is left out here and takes its default. The second flag alone moves nobody: on /students,
// { true, true } stays and { false, true } goes to /login, just as without it.
const SignInSnapshot signedOut { false, false };
const SignInSnapshot signedIn { true, false };
const SignInSnapshot signingInOrOut { true, true };
const SignInSnapshot checkingWithoutUser { false, true };
// The third flag holds a user on /loading even when the centre is loaded and approved, and it
// comes before the status screens: a pending centre does not show /pending-approval yet.
const SignInSnapshot accountSettingUp { true, true, true };
// Without a user the setup flag has no effect, so /login stays where it is instead of moving on to
// /loading.
const SignInSnapshot settingUpBeforeTheSession { false, true, true };

// The default role, owner, is refused no address in these tests, so a snapshot built from a status
// alone shows the effect of the status and not of the role.
CenterSnapshot centre(QString status, QString role = QStringLiteral("owner"))
{
    return CenterSnapshot { true, QStringLiteral("c-1"), std::move(status), std::move(role) };
}

// Empty braces leave the members at their defaults, which the guard treats as a centre that has
// not loaded yet.
const CenterSnapshot notLoaded {};
// The status is filled in while the loaded flag is still false. The guard must not act on it yet:
// /students leads to /loading, not to /pending-approval.
const CenterSnapshot notLoadedButPending { false, QStringLiteral("c-1"), QStringLiteral("pending"),
    QStringLiteral("owner") };
const CenterSnapshot approved = centre(QStringLiteral("approved"));
const CenterSnapshot pending = centre(QStringLiteral("pending"));
const CenterSnapshot frozen = centre(QStringLiteral("frozen"));
const CenterSnapshot rejected = centre(QStringLiteral("rejected"));
const CenterSnapshot terminated = centre(QStringLiteral("terminated"));
// A status without a screen of its own blocks nothing, but it is not the same as approved:
// /center-frozen stays here, while an approved centre is sent from a status screen to /.
const CenterSnapshot unknownStatus = centre(QStringLiteral("archived"));
// The empty id outweighs the status. Although the status reads approved, /center-frozen stays,
// where an approved centre with an id would be sent home.
const CenterSnapshot withoutCentre { true, QString(), QStringLiteral("approved"), QStringLiteral("owner") };
const CenterSnapshot staff = centre(QStringLiteral("approved"), QStringLiteral("center_staff"));
// Roles are compared with regard to letter case. This one counts as unknown, so even /students,
// which center_staff may open, leads to /.
const CenterSnapshot staffInOtherCase = centre(QStringLiteral("approved"), QStringLiteral("Center_Staff"));
// Combines a status that blocks with a role that restricts, to show that the status screen wins
// over /settings, which staff could otherwise keep.
const CenterSnapshot pendingStaff = centre(QStringLiteral("pending"), QStringLiteral("center_staff"));

} // namespace

TEST(NavigationGuard, SendsEveryLocationWhereTheSignInAndTheCentreAllow)
{
    // Staff addresses match by whole segments: /students/s-1 lies below /students and stays, while
    // /studentsx only shares its first letters and goes home. An open address does not always open
    // what lies below it: staff keep /settings, yet /settings/course-prices leads to / and
    // /settings/users falls back to /settings.
    const struct
    {
        const char *name;
        // May carry a query. The trailing slash is looked for in the path and not at the end of
        // the whole string: /students/?page=2 ends in 2, still loses its slash, and loses the
        // query with it.
        QString location;
        SignInSnapshot signIn;
        CenterSnapshot center;
        // The end of the whole chain, not its first step. For example, /expenses is an alias of
        // /payments, but with a frozen centre it must end on /center-frozen.
        QString lands;
    } cases[] = {
        { "a trailing slash is dropped", "/students/", signedIn, approved, "/students" },
        { "the home location keeps its slash", "/", signedIn, approved, "/" },
        { "a ticket's chat loses its trailing slash", "/support/t-9/", signedIn, approved, "/support/t-9" },
        { "stripping the slash drops the query", "/students/?page=2", signedIn, approved, "/students" },
        { "a query without a trailing slash stays", "/students?page=2", signedIn, approved,
            "/students?page=2" },

        { "signed out, a signed-in screen leads to sign-in", "/students", signedOut, notLoaded, "/login" },
        { "signed out, sign-in stays", "/login", signedOut, notLoaded, "/login" },
        { "signed out, sign-up stays", "/signup", signedOut, notLoaded, "/signup" },
        { "signed out, a status screen stays", "/center-frozen", signedOut, notLoaded, "/center-frozen" },
        { "signed out, loading leads to sign-in", "/loading", signedOut, notLoaded, "/login" },
        { "signed out, home leads to sign-in", "/", signedOut, approved, "/login" },
        { "signed out, an unknown location leads to sign-in", "/nowhere", signedOut, notLoaded, "/login" },
        { "signed out, a slash-ended location still leads to sign-in", "/students/", signedOut, notLoaded,
            "/login" },
        { "signed out, the dashboard alias leads to sign-in", "/dashboard", signedOut, notLoaded, "/login" },

        { "signed in, sign-in leads home", "/login", signedIn, approved, "/" },
        { "signed in, sign-up leads home", "/signup", signedIn, approved, "/" },
        { "signed in before the centre loaded, sign-in leads on to loading", "/login", signedIn, notLoaded,
            "/loading" },

        { "not loaded, a screen waits on loading", "/students", signedIn, notLoaded, "/loading" },
        { "not loaded, a status screen waits on loading", "/pending-approval", signedIn, notLoaded,
            "/loading" },
        { "not loaded, loading stays", "/loading", signedIn, notLoaded, "/loading" },
        { "not loaded, a status already known still waits", "/students", signedIn, notLoadedButPending,
            "/loading" },
        { "not loaded, an unknown location waits on loading", "/nowhere", signedIn, notLoaded, "/loading" },

        { "pending, loading leads to its screen", "/loading", signedIn, pending, "/pending-approval" },
        { "pending, a screen leads to its screen", "/students", signedIn, pending, "/pending-approval" },
        { "pending, another status screen stays", "/center-frozen", signedIn, pending, "/center-frozen" },
        { "frozen, loading leads to its screen", "/loading", signedIn, frozen, "/center-frozen" },
        { "frozen, home leads to its screen", "/", signedIn, frozen, "/center-frozen" },
        { "rejected, a screen leads to its screen", "/students", signedIn, rejected, "/center-rejected" },
        { "terminated, a screen leads to its screen", "/settings", signedIn, terminated,
            "/center-terminated" },
        { "terminated, loading leads to its screen", "/loading", signedIn, terminated, "/center-terminated" },

        { "approved, a status screen leads home", "/center-rejected", signedIn, approved, "/" },
        { "approved, loading leads home", "/loading", signedIn, approved, "/" },
        { "approved, a screen stays", "/students", signedIn, approved, "/students" },
        { "approved, a student's details stay", "/students/s-1", signedIn, approved, "/students/s-1" },

        { "no centre, loading leads home", "/loading", signedIn, withoutCentre, "/" },
        { "no centre, a screen stays", "/students", signedIn, withoutCentre, "/students" },
        { "no centre, a status screen stays", "/center-frozen", signedIn, withoutCentre, "/center-frozen" },

        { "another status, loading leads home", "/loading", signedIn, unknownStatus, "/" },
        { "another status, a screen stays", "/students", signedIn, unknownStatus, "/students" },
        { "another status, a status screen stays", "/center-frozen", signedIn, unknownStatus,
            "/center-frozen" },

        { "the dashboard alias shows home", "/dashboard", signedIn, approved, "/" },
        { "the expenses alias shows payments", "/expenses", signedIn, approved, "/payments" },
        { "an alias of a frozen centre still ends on its screen", "/expenses", signedIn, frozen,
            "/center-frozen" },
        { "an unknown location passes to the not-found page", "/nowhere", signedIn, approved, "/nowhere" },

        { "staff keep their own settings", "/settings", signedIn, staff, "/settings" },
        { "staff on the staff accounts land in the settings", "/settings/users", signedIn, staff,
            "/settings" },
        { "staff on the price list go home", "/settings/course-prices", signedIn, staff, "/" },
        { "staff keep their profile", "/profile", signedIn, staff, "/profile" },
        { "staff keep the notifications", "/notifications", signedIn, staff, "/notifications" },
        { "staff keep the messages", "/messages", signedIn, staff, "/messages" },
        { "staff on reports go home", "/reports/analytics", signedIn, staff, "/" },
        { "staff on the library go home", "/library", signedIn, staff, "/" },
        { "staff on the search go home", "/search", signedIn, staff, "/" },
        { "staff on an unknown location go home", "/nowhere", signedIn, staff, "/" },
        { "staff keep home", "/", signedIn, staff, "/" },
        { "staff keep a student's details", "/students/s-1", signedIn, staff, "/students/s-1" },
        { "staff keep taking attendance", "/attendance/take", signedIn, staff, "/attendance/take" },
        { "staff keep recording a payment", "/payments/record", signedIn, staff, "/payments/record" },
        { "staff keep quick collection", "/quick-collection", signedIn, staff, "/quick-collection" },
        { "staff keep the schedule", "/schedule", signedIn, staff, "/schedule" },
        { "staff reach payments through the expenses alias", "/expenses", signedIn, staff, "/payments" },
        { "staff keep the help pages", "/support/t-9", signedIn, staff, "/support/t-9" },
        { "staff of a pending centre see its screen", "/settings", signedIn, pendingStaff,
            "/pending-approval" },
        { "a staff role in other letters is no role this program knows", "/students", signedIn,
            staffInOtherCase, "/" },
        { "a name that merely starts like a staff route is not below it", "/studentsx", signedIn, staff,
            "/" },

        { "a sign-in in progress leaves a signed-in user in place", "/students", signingInOrOut, approved,
            "/students" },
        { "a check in progress without a user leads to sign-in", "/students", checkingWithoutUser, approved,
            "/login" },

        { "an account setting up leaves sign-in for loading", "/login", accountSettingUp, approved,
            "/loading" },
        { "an account setting up waits on loading though its centre is in", "/", accountSettingUp, approved,
            "/loading" },
        { "an account setting up stays on loading", "/loading", accountSettingUp, approved, "/loading" },
        { "an account setting up waits before its status screen", "/pending-approval", accountSettingUp,
            pending, "/loading" },
        { "a sign-in before its session opened stays on sign-in", "/login", settingUpBeforeTheSession,
            approved, "/login" },
    };
    for (const auto &c : cases) {
        // Adds the row's name to a failure message, since the line number is the same for each
        // row.
        SCOPED_TRACE(c.name);
        // EXPECT rather than ASSERT lets the loop go on, so one failing row does not hide the
        // results of the rows after it.
        EXPECT_EQ(NavigationGuard::resolve(c.location, c.signIn, c.center), c.lands);
    }
}

// Uses redirect() to look at single steps, which resolve() would hide because it reports only
// where the chain ends.
TEST(NavigationGuard, StripsTheTrailingSlashBeforeAnythingElse)
{
    // Nobody is signed in, yet the answer is /students and not /login: removing the slash is a
    // step of its own, and the sign-in rule acts on the cleaned location in the next call.
    EXPECT_EQ(NavigationGuard::redirect(QStringLiteral("/students/"), signedOut, notLoaded),
        QStringLiteral("/students"));
    EXPECT_EQ(NavigationGuard::redirect(QStringLiteral("/students"), signedOut, notLoaded),
        QStringLiteral("/login"));
    // nullopt means that the location may stay. It is what ends a chain of redirects, so an
    // allowed location must not be answered with itself.
    EXPECT_EQ(NavigationGuard::redirect(QStringLiteral("/students"), signedIn, approved), std::nullopt);
}

// A role that may not open the staff accounts lands on /settings, not on / as with other refused
// addresses. The guest row shows that this fallback is not tied to center_staff.
TEST(NavigationGuard, OnlyManagersReachTheStaffAccountsPageByItsAddress)
{
    const struct
    {
        const char *role;
        QString lands;
    } cases[] = {
        { "owner", "/settings/users" },
        { "manager", "/settings/users" },
        { "center_admin", "/settings/users" },
        { "super_admin", "/settings/users" },
        // Everyone else lands in the settings that are their own.
        { "teacher", "/settings" },
        { "accountant", "/settings" },
        { "center_staff", "/settings" },
        { "guest", "/settings" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        // The centre is approved so that no status screen gets in before the role rule. fromLatin1
        // is needed because QStringLiteral accepts only a literal, not a pointer from the table.
        const CenterSnapshot center = centre(QStringLiteral("approved"), QString::fromLatin1(c.role));
        EXPECT_EQ(NavigationGuard::resolve(QStringLiteral("/settings/users"), signedIn, center), c.lands);
        // The form with a trailing slash must give the same result, or it would be a way around
        // the role rule.
        EXPECT_EQ(NavigationGuard::resolve(QStringLiteral("/settings/users/"), signedIn, center), c.lands);
    }
    // The settings page itself is no alias of the accounts page: a managing role that asks for
    // /settings stays there.
    EXPECT_EQ(NavigationGuard::resolve(QStringLiteral("/settings"), signedIn,
                  centre(QStringLiteral("approved"), QStringLiteral("center_admin"))),
        QStringLiteral("/settings"));
}

// Covers the flag that separates a refusal by role from other reasons for landing elsewhere.
TEST(NavigationGuard, SaysWhenTheRoleWasRefusedTheAddress)
{
    const struct
    {
        const char *name;
        QString location;
        CenterSnapshot center;
        QString lands;
        // Cannot be worked out by comparing the two locations: staff asking for /expenses land on
        // /payments without a refusal, and a frozen centre moves them from /reports to
        // /center-frozen, also without one.
        bool refused;
    } cases[] = {
        { "an address the role opens", "/students", staff, "/students", false },
        { "an address of the managers", "/reports", staff, "/", true },
        { "below an address of the managers, with a trailing slash", "/reports/analytics/", staff, "/",
            true },
        { "the staff accounts page", "/settings/users", staff, "/settings", true },
        { "a frozen centre is no refusal of the role", "/reports",
            centre(QStringLiteral("frozen"), QStringLiteral("center_staff")), "/center-frozen", false },
        { "a manager is refused nothing", "/reports", approved, "/reports", false },
        { "an alias the role opens", "/expenses", staff, "/payments", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The user is signed in throughout, so neither the sign-in rule nor the setup rule can be
        // the cause of a changed location.
        const NavigationGuard::Landing landing = NavigationGuard::land(c.location, signedIn, c.center);
        EXPECT_EQ(landing.location, c.lands);
        EXPECT_EQ(landing.refusedToRole, c.refused);
    }
}
