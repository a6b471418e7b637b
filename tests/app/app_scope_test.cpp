/*
 * Checks how an AppScope answers the sync engine when local data is about to be wiped, and how it
 * hands out its shared objects. The wipe tests store unsynced students, give the scope a consent
 * or a question, and then ask the engine through confirmWipe(), so the answer travels from scope
 * to engine without a direct call between them in the test. The fixture registers the database and
 * the engine first, because the scope's constructor throws without them. The other tests read an
 * object twice and compare addresses.
 */
#include "app/app_scope.h"

#include <QTest>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <stdexcept>

#include "core/database/app_database.h"
#include "core/database/database_test_fixture.h"
#include "core/providers/center_provider.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/payments/data/expenses_repository.h"
#include "features/payments/data/payment_repository.h"
#include "platform/service_locator.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/real_time_limit.h"
#include "support/test_environment.h"

namespace {

class AppScopeTest : public ::testing::Test
{
protected:
    AppScopeTest()
    {
        // Runs before a test body creates its AppScope, which needs both registrations. The
        // members below are already built by then, although they are declared later in the class.
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
        ServiceLocator::instance().registerSingleton<SyncService>(sync);
    }

    void addUnsyncedStudents(int count)
    {
        // The ids run s-0, s-1 and so on, so one call adds distinct rows. A second call in the
        // same test would start again at s-0.
        for (int i = 0; i < count; ++i)
            database->students().insert(minimalStudent(QStringLiteral("s-") + QString::number(i)));
    }

    std::shared_ptr<AppDatabase> database
        = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + QStringLiteral("/scope.sqlite"));
    // Declared after the database it is built on, since members are initialised in order of
    // declaration.
    std::shared_ptr<SyncService> sync = std::make_shared<SyncService>(*database);
};

} // namespace

TEST_F(AppScopeTest, LetsOnlyASignOutTheUserConfirmedLoseUnsyncedChanges)
{
    AppScope scope;
    addUnsyncedStudents(2);

    // A sign-out nobody confirmed (a session the server ended) keeps the changes.
    EXPECT_FALSE(await(sync->confirmWipe(WipeCause::SignOut)));

    // The dialog said fewer changes would be lost than there are now.
    scope.consentToSignOut(UnsyncedChanges { 1, 0 });
    // Consent for 1 change does not cover the 2 that are waiting, so the wipe is refused.
    EXPECT_FALSE(await(sync->confirmWipe(WipeCause::SignOut)));

    // The same count as the students added, so this consent covers what would be lost.
    scope.consentToSignOut(UnsyncedChanges { 2, 0 });
    EXPECT_TRUE(await(sync->confirmWipe(WipeCause::SignOut)));
    // The wipe goes on (and drops the engine's memory of the answer); the consent is spent with it.
    sync->discardQueuedOperations();
    EXPECT_FALSE(await(sync->confirmWipe(WipeCause::SignOut))) << "one confirmation, one wipe";

    // Another account's sign-in is not the user's sign-out.
    scope.consentToSignOut(UnsyncedChanges { 2, 0 });
    EXPECT_FALSE(await(sync->confirmWipe(WipeCause::NewUserOrCenter)));
}

TEST_F(AppScopeTest, ForgetsAnUnusedSignOutConfirmationAtTheNextSignIn)
{
    FakeBackend fake;
    FakeBackendClient backend(fake);
    fake.createUser("owner@center.test", "secret1");

    AppScope scope;
    addUnsyncedStudents(1);
    // This consent matches the one waiting change and would be enough for a sign-out; the sign-in
    // on the next line is what makes it void.
    scope.consentToSignOut(UnsyncedChanges { 1, 0 });
    await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));
    // Nothing takes the change (the engine has no push yet): it stays unsynced.
    EXPECT_FALSE(await(sync->confirmWipe(WipeCause::SignOut)));
}

TEST_F(AppScopeTest, AnotherAccountsChangesAreDeletedOnlyWhenTheUserSaysSo)
{
    AppScope scope;
    addUnsyncedStudents(1);
    EXPECT_FALSE(await(sync->confirmWipe(WipeCause::NewUserOrCenter))) << "nobody to ask: kept";

    QList<UnsyncedChanges> asked;
    bool answer = false;
    // Captures by reference, so the test can change the answer between two wipes and count how
    // often the question was put.
    scope.setDiscardQuestion([&](UnsyncedChanges changes) -> QCoro::Task<bool> {
        asked << changes;
        co_return answer;
    });
    // The question is put and answered with no; the next attempt puts it again, which makes two
    // entries in asked.
    EXPECT_FALSE(await(sync->confirmWipe(WipeCause::NewUserOrCenter)));
    answer = true;
    EXPECT_TRUE(await(sync->confirmWipe(WipeCause::NewUserOrCenter)));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.first().total(), 1) << "the question says how many";

    // The user's own sign-out is never answered by that question.
    sync->discardQueuedOperations(); // what the wipe that followed the answer does
    EXPECT_FALSE(await(sync->confirmWipe(WipeCause::SignOut)));
    // Still 2: the sign-out was refused without putting the question a third time.
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(AppScopeTest, MakesTheSignInStateHolderAtItsFirstReadAndChecksTheUserAtOnce)
{
    AppScope scope;
    AuthBloc &bloc = scope.authBloc();
    // A second read gives the same object, so the reference held in bloc stays the one to watch.
    EXPECT_EQ(&scope.authBloc(), &bloc);
    // The status settles through the event loop, so the test waits for it, up to a limit based on
    // 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor(
        [&bloc] { return bloc.state().status == AuthStatus::unauthenticated; }, RealTimeLimit::of(5'000)));
}

TEST_F(AppScopeTest, StartsResolvingTheCentreWhenTheContextIsFirstRead)
{
    AppScope scope;
    CenterProvider &center = scope.centerProvider();
    EXPECT_EQ(&scope.centerProvider(), &center);
    // Offline and nobody signed in: resolved at once from the (empty) local cache.
    EXPECT_TRUE(QTest::qWaitFor([&center] { return center.isInitialized(); }, RealTimeLimit::of(5'000)));
}

TEST(AppScope, NeedsTheDatabaseAndTheSyncEngineThatStartUpRegisters)
{
    // A plain TEST without the fixture, so nothing here registers a database or an engine before
    // the scope is made.
    EXPECT_THROW(AppScope scope, std::logic_error);
}

TEST_F(AppScopeTest, MakesOneRepositoryOfEachAreaForEveryScreen)
{
    AppScope scope;
    // Each getter is called twice and the addresses compared: a repository made anew on each call
    // would give screens separate objects.
    EXPECT_EQ(&scope.studentsRepository(), &scope.studentsRepository());
    EXPECT_EQ(&scope.groupsRepository(), &scope.groupsRepository());
    EXPECT_EQ(&scope.subjectsRepository(), &scope.subjectsRepository());
    EXPECT_EQ(&scope.paymentRepository(), &scope.paymentRepository());
    EXPECT_EQ(&scope.expensesRepository(), &scope.expensesRepository());
    EXPECT_EQ(&scope.scheduleRepository(), &scope.scheduleRepository());
    EXPECT_EQ(&scope.roomsRepository(), &scope.roomsRepository());
    EXPECT_EQ(&scope.teachersRepository(), &scope.teachersRepository());
}
