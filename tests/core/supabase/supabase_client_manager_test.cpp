/*
 * Checks the process-wide manager that owns the one backend client: its state before, after and
 * following a failed initialisation. Each test sets the address and key through environment
 * variables, may put a session in the secure store, and then calls initialize(), which reads both.
 * The order counts, since a stored session is picked up during initialisation and not later.
 * Results are read back through the manager's static accessors.
 */
#include "core/supabase/supabase_client_manager.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_exceptions.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/secure_store.h"
#include "support/await.h"
#include "support/test_environment.h"

namespace {

const QString kNotInitialized = "❌ Supabase not initialized. Call SupabaseClientManager.initialize() first.";

// No server listens here: these tests must not need one.
class SupabaseClientManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Plain http is accepted for this loopback address, whereas the failure test below shows
        // it refused for another host.
        qputenv("KESTROVA_SUPABASE_URL", "http://127.0.0.1:1");
        qputenv("KESTROVA_SUPABASE_ANON_KEY", "anon.key.for-tests");
    }
    void TearDown() override
    {
        qunsetenv("KESTROVA_SUPABASE_URL");
        qunsetenv("KESTROVA_SUPABASE_ANON_KEY");
    }

    // Writes a session as JSON text under the key that initialisation reads. expiresAt is in
    // seconds since the epoch, and expires_in stays at 3600 to agree with callers that pass now
    // plus 3600.
    void storeSession(qint64 expiresAt)
    {
        const QJsonObject session {
            { "access_token", "stored-access" },
            { "token_type", "bearer" },
            { "expires_in", 3600 },
            { "expires_at", expiresAt },
            { "refresh_token", "stored-refresh" },
            { "user",
                QJsonObject { { "id", "u1" }, { "email", "owner@center.test" },
                    { "user_metadata", QJsonObject { { "center_id", "c1" } } } } },
        };
        await(SecureStore::instance().write(
            "SUPABASE_PERSIST_SESSION_KEY", QString::fromUtf8(QJsonDocument(session).toJson())));
    }

    ScopedTestClock m_clock;
};

} // namespace

TEST_F(SupabaseClientManagerTest, FailsWithTheFixedTextBeforeInitialisation)
{
    EXPECT_FALSE(SupabaseClientManager::isInitialized());
    EXPECT_EQ(SupabaseClientManager::currentUser(), std::nullopt);
    // Caught by hand because the exact text is compared, which EXPECT_THROW alone cannot do.
    try {
        SupabaseClientManager::client();
        FAIL() << "client() did not throw";
    } catch (const SupabaseNotInitializedException &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), kNotInitialized);
    }
    EXPECT_THROW(SupabaseClientManager::auth(), SupabaseNotInitializedException);
}

TEST_F(SupabaseClientManagerTest, MakesAStoredSessionCurrentAsSoonAsInitialiseReturns)
{
    // An expiry one hour ahead on the test clock keeps the session valid, so it can become current
    // without a refresh that no server here would answer.
    storeSession(m_clock->now().toSecsSinceEpoch() + 3600);
    await(SupabaseClientManager::initialize());

    ASSERT_TRUE(SupabaseClientManager::isInitialized());
    const auto user = SupabaseClientManager::currentUser();
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->id, "u1");
    EXPECT_EQ(user->userMetadata.value("center_id").toString(), "c1");
    EXPECT_EQ(SupabaseClientManager::auth().currentSession()->accessToken, "stored-access");
}

TEST_F(SupabaseClientManagerTest, ASecondInitialiseDoesNothing)
{
    await(SupabaseClientManager::initialize());
    // The address is kept to prove that the second call leaves the same object in place, so
    // references obtained earlier stay valid.
    SupabaseClient *first = &SupabaseClientManager::client();
    EXPECT_EQ(SupabaseClientManager::currentUser(), std::nullopt);

    storeSession(m_clock->now().toSecsSinceEpoch() + 3600);
    await(SupabaseClientManager::initialize());
    EXPECT_EQ(&SupabaseClientManager::client(), first);
    EXPECT_EQ(SupabaseClientManager::currentUser(), std::nullopt) << "the store is not read again";
}

TEST_F(SupabaseClientManagerTest, AFailedInitialisationLeavesTheProgramWithoutTheCloud)
{
    qputenv("KESTROVA_SUPABASE_URL", "http://backend.example");
    // With a valid session in the store, the missing user afterwards is due to the failed
    // initialisation and not to an empty store.
    storeSession(m_clock->now().toSecsSinceEpoch() + 3600);
    // Must exist before initialize() runs, as the error line is printed during that call.
    ConsoleCapture console;
    EXPECT_THROW(await(SupabaseClientManager::initialize()), std::runtime_error);
    EXPECT_EQ(
        console.lines(), QStringList { "❌ Configuration Error: The backend project address must use https" });
    EXPECT_FALSE(SupabaseClientManager::isInitialized());
    EXPECT_EQ(SupabaseClientManager::currentUser(), std::nullopt);
    EXPECT_THROW(SupabaseClientManager::client(), SupabaseNotInitializedException);
}

TEST_F(SupabaseClientManagerTest, StartsSignedOutWhenTheStoredSessionCannotBeRead)
{
    storeSession(m_clock->now().toSecsSinceEpoch() + 3600);
    // Switched on after the session is written, because storeSession itself needs a working store.
    TestEnvironment::secureStore().setFailing(true);
    await(SupabaseClientManager::initialize());
    EXPECT_EQ(SupabaseClientManager::currentUser(), std::nullopt);

    // Without the reset the next initialize() would do nothing, and the second half would test the
    // first client again.
    SupabaseClientManager::reset();
    TestEnvironment::secureStore().setFailing(false);
    await(SecureStore::instance().write("SUPABASE_PERSIST_SESSION_KEY", "not a session"));
    await(SupabaseClientManager::initialize());
    EXPECT_EQ(SupabaseClientManager::currentUser(), std::nullopt);
    // Looks into the fake store directly, so it checks the deletion itself and not just that no
    // user came out of it.
    EXPECT_FALSE(TestEnvironment::secureStore().values().contains("SUPABASE_PERSIST_SESSION_KEY"))
        << "the unreadable entry is dropped";
}
