/*
 * Presses each of the terminated screen's two sign-out buttons in turn and checks that both leave
 * for sign-in before the backend answers.
 */
#include "features/auth/presentation/terminated_center_screen.h"

#include "auth_screen_fixture.h"
#include "core/supabase/auth_client.h"

TEST_F(AuthScreenTest, BothButtonsOfTheTerminatedScreenSignOutAndLeaveForSignInAtOnce)
{
    fake.createUser(QStringLiteral("closed@center.test"), kPassword);
    for (const char *button : { "signOutButton", "statusActionButton" }) {
        SCOPED_TRACE(button);
        // Signs in anew each round, since the previous round's button ended the session.
        await(SupabaseClientManager::auth().signInWithPassword(
            QStringLiteral("closed@center.test"), kPassword));
        ASSERT_TRUE(SupabaseClientManager::currentUser());
        // Drops the previous round's "/login", which would otherwise satisfy the check below.
        navigations.clear();
        auto *screen = show(new TerminatedCenterScreen(*auth));
        EXPECT_EQ(find<QAbstractButton>(button)->text(), QStringLiteral("تسجيل الخروج"));

        click(button);
        // Straight to sign-in, without waiting for the backend.
        EXPECT_EQ(navigations, QStringList { QStringLiteral("/login") });
        ASSERT_TRUE(drive([&] { return auth->state().status == AuthStatus::unauthenticated; }));
        EXPECT_FALSE(SupabaseClientManager::currentUser());
        // Removes this round's buttons before the next lookup by name.
        delete screen;
    }
}
