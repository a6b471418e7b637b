/*
 * Runs the pending-approval screen against the fake backend on a hand-moved clock. A re-check,
 * timed or clicked, shows up as a GET on the centers route, and leaving the screen shows up as an
 * entry in navigations. Tests that need an administrator call signInPending before open, because
 * the screen is handed the fixture's provider and starts from what it has resolved. Answers arrive
 * asynchronously, so a test first clicks or advances the clock, then drives the event loop until a
 * condition holds.
 */
#include "features/auth/presentation/pending_approval_screen.h"

#include "auth_screen_fixture.h"
#include "core/providers/center_provider.h"
#include "core/supabase/auth_client.h"
#include "shared/widgets/app_button.h"

namespace {

class PendingApprovalScreenTest : public AuthScreenTest
{
protected:
    CenterProvider center;

    // An administrator of a pending centre, signed in, with the context resolved.
    void signInPending()
    {
        addCentreAdmin(QStringLiteral("new@center.test"), QStringLiteral("c-2"), QStringLiteral("pending"));
        await(SupabaseClientManager::auth().signInWithPassword(QStringLiteral("new@center.test"), kPassword));
        await(center.initialize());
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_EQ(center.approvalStatus(), QStringLiteral("pending"));
    }

    void approveCentre()
    {
        // Only the backend row changes. The provider goes on saying pending until a re-check reads
        // the row again.
        fake.table("centers").update(
            "id", "c-2", QJsonObject { { "approval_status", "approved" }, { "is_active", true } });
    }

    PendingApprovalScreen *open() { return show(new PendingApprovalScreen(center)); }
    AppButton *recheckButton() const { return find<AppButton>("recheckButton"); }
    // Counts from the start of the test, so after a sign-in compare with a count taken beforehand.
    int centreReads() const
    {
        return int(fake.requestsTo(QStringLiteral("GET"), QStringLiteral("/rest/v1/centers")).size());
    }
};

} // namespace

TEST_F(PendingApprovalScreenTest, MovesToTheDashboardWhenARecheckFindsTheCentreApproved)
{
    signInPending();
    open();
    EXPECT_EQ(recheckButton()->text(), QStringLiteral("تحديث حالة الطلب"));
    const int readsBefore = centreReads();

    // Still pending at the first tick: nothing moves.
    clock->advance(PendingApprovalScreen::recheckMs);
    // The read is logged before its answer is applied, so the wait also needs loading to have
    // ended.
    ASSERT_TRUE(drive([&] { return centreReads() > readsBefore && !center.isLoading(); }));
    QApplication::processEvents();
    EXPECT_TRUE(navigations.isEmpty());

    approveCentre();
    // Stopping one millisecond short and then adding it pins the interval to exactly recheckMs
    // after the previous tick.
    clock->advance(PendingApprovalScreen::recheckMs - 1);
    EXPECT_TRUE(navigations.isEmpty());
    clock->advance(1);
    ASSERT_TRUE(drive([&] { return !navigations.isEmpty(); }));
    EXPECT_EQ(navigations, QStringList { QStringLiteral("/") });

    // The timer stopped with the approval.
    const int readsAfter = centreReads();
    clock->advance(3 * PendingApprovalScreen::recheckMs);
    QApplication::processEvents();
    EXPECT_EQ(centreReads(), readsAfter);
}

TEST_F(PendingApprovalScreenTest, ARecheckRunsOneAtATimeAndTheButtonWaitsForIt)
{
    signInPending();
    open();
    // The clock stops 5000 ms before the tick, so the later advance by 5000 reaches it while the
    // clicked re-check is still held.
    const qint64 beforeTick = 5000;
    clock->advance(PendingApprovalScreen::recheckMs - beforeTick);
    const int readsBefore = centreReads();
    const std::shared_ptr<FakeGate> recheck
        = fake.holdRoute(QStringLiteral("GET"), QStringLiteral("/rest/v1/centers"), 1);
    click("recheckButton");
    EXPECT_EQ(recheckButton()->text(), QStringLiteral("جاري التحقق..."));
    EXPECT_FALSE(recheckButton()->isEnabled());

    // A tick while the manual re-check runs is skipped.
    ASSERT_TRUE(drive([&] { return recheck->waiting() == 1; }));
    clock->advance(beforeTick);
    recheck->release();
    ASSERT_TRUE(drive([&] { return !center.isLoading(); }));
    ASSERT_TRUE(drive([&] { return recheckButton()->isEnabled(); }));
    // The one extra read is the click's; a tick that was not skipped would make it two.
    EXPECT_EQ(centreReads(), readsBefore + 1);
    EXPECT_EQ(recheckButton()->text(), QStringLiteral("تحديث حالة الطلب"));
    EXPECT_TRUE(navigations.isEmpty());
}

TEST_F(PendingApprovalScreenTest, WithoutASignedInUserARecheckAsksNothing)
{
    open();
    click("recheckButton");
    QApplication::processEvents();
    EXPECT_TRUE(recheckButton()->isEnabled());
    EXPECT_EQ(centreReads(), 0);
    EXPECT_TRUE(navigations.isEmpty());
}

TEST_F(PendingApprovalScreenTest, SigningOutWaitsForTheSignOutThenGoesToSignIn)
{
    signInPending();
    open();
    click("logoutLaterButton");
    ASSERT_TRUE(drive([&] { return !navigations.isEmpty(); }));
    EXPECT_EQ(navigations, QStringList { QStringLiteral("/login") });
    EXPECT_FALSE(SupabaseClientManager::currentUser());
    EXPECT_EQ(fake.requestsTo(QStringLiteral("POST"), QStringLiteral("/auth/v1/logout")).size(), 1);
}
