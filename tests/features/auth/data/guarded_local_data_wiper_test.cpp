/*
 * Wires the real sync engine, a local database and the guarded wiper together and checks when
 * unsynced changes make a wipe ask first. The confirmation callback stands in for the dialog: it
 * notes the cause and the counts it was given and returns the fixture's current answer. Sign-ins
 * and sign-outs reach the wiper through the service locator, so the tests steer them by changing
 * that answer. A session that merely expired must neither wipe nor ask, as long as the same user
 * comes back.
 */
#include "features/auth/data/guarded_local_data_wiper.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "core/database/app_database.h"
#include "core/database/database_test_fixture.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/supabase_exceptions.h"
#include "core/sync/sync_service.h"
#include "features/auth/data/auth_service.h"
#include "features/auth/data/expired_session.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "platform/service_locator.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

namespace {

// Two administrators of two centres, the sync engine and the guarded wiper wired as at start-up.
class GuardedWipeTest : public ::testing::Test
{
protected:
    GuardedWipeTest()
    {
        // The centre rows below name their administrators by these ids, so the users come first.
        const QString a = fake.createUser("a@center.test", "secret1");
        const QString b = fake.createUser("b@center.test", "secret1");
        fake.table("centers").insert(QJsonArray {
            QJsonObject { { "id", "c1" }, { "name", "أ" }, { "is_active", true }, { "admin_user_id", a } },
            QJsonObject { { "id", "c2" }, { "name", "ب" }, { "is_active", true }, { "admin_user_id", b } },
        });
        // The lookup's answer has to be set before the check, which is what makes the monitor see
        // a connection.
        TestEnvironment::hostLookup().answerOnline();
        await(NetworkMonitor::instance().checkConnection());

        ServiceLocator &locator = ServiceLocator::instance();
        locator.registerSingleton<AppDatabase>(db);
        await(engine->initialize());
        locator.registerSingleton<SyncService>(engine);
        // The guard shares the engine with the tests, so what is queued there is what it counts.
        locator.registerSingleton<LocalDataWiper>(std::make_shared<GuardedLocalDataWiper>(engine));
        // Reads the answer at the moment of the question, so a test can change it between two
        // sign-ins.
        engine->setWipeConfirmation([this](WipeCause cause, UnsyncedChanges remaining) -> QCoro::Task<bool> {
            questions.append({ cause, remaining });
            co_return answer;
        });
    }
    // The destructor body runs before the members are destroyed, so the locator lets go of its
    // services while the backend, the clock and the list used by the callback still exist.
    ~GuardedWipeTest() override { ServiceLocator::instance().reset(); }

    AuthResult signIn(const QString &email) { return await(AuthService::signInWithEmail(email, "secret1")); }
    // A change made on this machine that has not reached the backend.
    void changeSomethingOffline()
    {
        db->students().insert(minimalStudent("s1"));
        engine->addSyncOperation(
            SyncOperation::pending(SyncOperationType::Update, "invoices", "i1", { { "id", "i1" } }));
    }
    qint64 localStudents() { return db->students().count(); }

    ScopedTestClock clock;
    FakeBackend fake;
    // Refers to the fake backend and so has to be declared after it.
    FakeBackendClient backendClient { fake };
    std::shared_ptr<AppDatabase> db
        = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + "/kestrova.sqlite");
    // Built on *db, so it has to stay below that member: members are initialised in the order of
    // declaration.
    std::shared_ptr<SyncService> engine = std::make_shared<SyncService>(*db);
    QList<std::pair<WipeCause, UnsyncedChanges>> questions;
    // The default is to refuse the wipe.
    bool answer = false;
};

} // namespace

TEST_F(GuardedWipeTest, AnotherCentresSignInAsksBeforeEmptyingUnsyncedChanges)
{
    ASSERT_TRUE(signIn("a@center.test").isSuccess);
    EXPECT_TRUE(questions.isEmpty()) << "nothing unsynced: nothing to ask";
    changeSomethingOffline();
    // Ends the session without a wipe. A sign-out here would ask its own question and upset the
    // counts below.
    await(ExpiredSession::endSession());

    const AuthResult refused = signIn("b@center.test");
    EXPECT_FALSE(refused.isSuccess);
    EXPECT_TRUE(refused.errorMessage.value_or("").startsWith("توجد 2 تغييرات لم تُرفع بعد"))
        << refused.errorMessage.value_or("").toStdString();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first().first, WipeCause::NewUserOrCenter);
    EXPECT_EQ(questions.first().second.unsyncedRows, 1);
    EXPECT_EQ(questions.first().second.queuedOperations, 1);
    EXPECT_EQ(SupabaseClientManager::currentUser(), std::nullopt)
        << "the refused sign-in's session is closed";
    EXPECT_EQ(localStudents(), 1);
    EXPECT_EQ(engine->queue().pendingCount(), 1);
    // Still the old centre, so the next sign-in to c2 is again recognised as a change of centre
    // and asks a second time.
    EXPECT_EQ(KeyValueStore::instance().getString("last_center_id"), "c1");

    answer = true;
    ASSERT_TRUE(signIn("b@center.test").isSuccess);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(localStudents(), 0);
    EXPECT_EQ(engine->queue().pendingCount(), 0);
    // The queue's stored key has to go as well as its entries in memory.
    EXPECT_FALSE(KeyValueStore::instance().contains("sync_queue"));
    EXPECT_EQ(KeyValueStore::instance().getString("last_center_id"), "c2");
}

TEST_F(GuardedWipeTest, ASignOutAsksOnceAndAnswerNoKeepsEverything)
{
    ASSERT_TRUE(signIn("a@center.test").isSuccess);
    changeSomethingOffline();

    // No dialog before the sign-out: its own wipe asks, and "no" keeps the data.
    await(AuthService::signOut());
    // Answering no saves the data but does not stop the sign-out.
    EXPECT_EQ(SupabaseClientManager::currentUser(), std::nullopt);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first().first, WipeCause::SignOut);
    EXPECT_EQ(localStudents(), 1);
    EXPECT_EQ(engine->queue().pendingCount(), 1);
    // Because this id survives, the return to c1 below counts as the same centre.
    EXPECT_EQ(KeyValueStore::instance().getString("last_center_id"), "c1");

    // The shell's way: the dialog first (after a push), then the sign-out, which does not ask again.
    ASSERT_TRUE(signIn("a@center.test").isSuccess) << "same centre: nothing to wipe, nothing asked";
    EXPECT_EQ(questions.size(), 1);
    answer = true;
    // A yes given here also covers the wipe of the sign-out that follows, so the number of
    // questions stays at 2.
    ASSERT_TRUE(await(engine->confirmWipe(WipeCause::SignOut)));
    EXPECT_EQ(questions.size(), 2);
    await(AuthService::signOut());
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(localStudents(), 0);
    EXPECT_EQ(engine->queue().pendingCount(), 0);
    EXPECT_FALSE(KeyValueStore::instance().contains("last_center_id"));
}

TEST_F(GuardedWipeTest, AnExpiredSessionEndsWithoutWipingForTheSameUsersReturn)
{
    EXPECT_TRUE(ExpiredSession::isExpiredSessionError(std::make_exception_ptr(
        AuthException("Invalid Refresh Token: Refresh Token Not Found", 400, "refresh_token_not_found"))));
    // An AuthException with status 400 is not enough: wrong credentials do not mean that a session
    // expired.
    EXPECT_FALSE(ExpiredSession::isExpiredSessionError(
        std::make_exception_ptr(AuthException("Invalid login credentials", 400))));
    // The type counts as well as the text: similar words in another kind of exception are not
    // taken for an expired session.
    EXPECT_FALSE(ExpiredSession::isExpiredSessionError(
        std::make_exception_ptr(std::runtime_error("Invalid Refresh Token"))));
    // A null exception pointer is a permitted argument and gives false.
    EXPECT_FALSE(ExpiredSession::isExpiredSessionError(nullptr));

    ASSERT_TRUE(signIn("a@center.test").isSuccess);
    changeSomethingOffline();
    await(ExpiredSession::endSession());
    EXPECT_EQ(SupabaseClientManager::currentUser(), std::nullopt);
    EXPECT_EQ(localStudents(), 1);
    // The selected centre also outlives the session, unlike after a full wipe.
    EXPECT_EQ(KeyValueStore::instance().getString("selected_center_id"), "c1");

    ASSERT_TRUE(signIn("a@center.test").isSuccess);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(localStudents(), 1) << "the same user's changes are still there to be pushed";
    EXPECT_EQ(engine->queue().pendingCount(), 1);
}
