/*
 * Runs AuthClient with the real SecureLocalStorage against FakeBackend and compares three views of
 * a session: what the client holds, what the secure store keeps and what listeners are told. The
 * fixture builds the client but leaves initialize() to the tests, so that a test can first plant a
 * session, move the clock or change the backend. A late listener gets the last event from the
 * event loop, which is why several tests call processEvents() after making an EventLog. The tests
 * at the end go through SupabaseClientManager and restart it to play two runs of the program.
 */
#include "core/supabase/auth_client.h"

#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

#include "core/storage/secure_local_storage.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/supabase_exceptions.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "platform/secure_store.h"
#include "support/await.h"
#include "support/counting_secure_store.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/real_time_limit.h"
#include "support/test_environment.h"

namespace {

const QDateTime kStart(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC);
const QString kSessionKey = "SUPABASE_PERSIST_SESSION_KEY";

// Every event the listener was handed, in order.
class EventLog final
{
public:
    explicit EventLog(AuthClient &auth)
    {
        // The listener writes through `this`, so a log must stay where it was built; the QObject
        // member already rules out copying and moving.
        auth.onAuthStateChange(&m_context, [this](const AuthStateChange &change) { changes << change; });
    }
    QList<AuthChangeEvent> events() const
    {
        QList<AuthChangeEvent> list;
        for (const AuthStateChange &change : changes)
            list << change.event;
        return list;
    }
    // Looks through the whole log, so an event that arrived before the call counts as well and the
    // wait ends at once. The limit is real time, not the test clock's, and the event loop keeps
    // running meanwhile, so replies can come in.
    bool waitFor(AuthChangeEvent event)
    {
        return QTest::qWaitFor([&] { return events().contains(event); }, RealTimeLimit::of(5000));
    }

    QList<AuthStateChange> changes;

private:
    QObject m_context;
};

// Reads the store itself and not the client, so it shows what a next start would find. A missing
// entry and an empty one both give nullopt; text that is not JSON gives an empty object, so tests
// that care about the content check its fields.
std::optional<QJsonObject> storedSession()
{
    const auto text = TestEnvironment::secureStore().values().value(kSessionKey);
    if (text.isEmpty())
        return std::nullopt;
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

class AuthClientTest : public ::testing::Test
{
protected:
    AuthClientTest()
    {
        // The body runs after all members are built, so the client exists before this user does.
        // That works because the client is not initialized yet.
        ownerId = fake.createUser("owner@center.test", "secret1", QJsonObject { { "center_id", "c1" } });
    }

    std::unique_ptr<SupabaseClient> makeClient()
    {
        SupabaseClientOptions options;
        options.sessionStorage = std::make_shared<SecureLocalStorage>();
        return std::make_unique<SupabaseClient>(fake.url(), fake.anonKey(), options);
    }

    // Writes past SecureLocalStorage, so the preferences hold no note of a stored session. The
    // client still finds it, because without such a note the storage asks the secure store.
    void storeSession(QJsonObject session)
    {
        await(SecureStore::instance().write(kSessionKey, QString::fromUtf8(QJsonDocument(session).toJson())));
    }

    // The order of these members matters. The backend and the client are built with the test clock
    // already in place, makeClient() takes its URL and key from `fake`, and `auth` refers into
    // `client`. Destruction runs the other way, so the client goes before the backend it talks to.
    ScopedTestClock clock { kStart };
    FakeBackend fake;
    QString ownerId;
    std::unique_ptr<SupabaseClient> client = makeClient();
    AuthClient &auth = client->auth();
};

} // namespace

TEST_F(AuthClientTest, SignInAnnouncesSignedInBeforeItReturnsAndKeepsTheSessionSecret)
{
    await(client->initialize());
    EventLog log(auth);
    bool returned = false;
    // Stays empty if SignedIn is not announced at all, which fails the comparison with true just
    // as a late announcement does.
    std::optional<bool> announcedBeforeReturn;
    QObject context;
    auth.onAuthStateChange(&context, [&](const AuthStateChange &change) {
        if (change.event == AuthChangeEvent::SignedIn)
            announcedBeforeReturn = !returned;
    });

    const AuthResponse response = await(auth.signInWithPassword("owner@center.test", "secret1"));
    returned = true;

    EXPECT_EQ(announcedBeforeReturn, true);
    ASSERT_TRUE(response.session.has_value());
    EXPECT_EQ(response.user->id, ownerId);
    EXPECT_EQ(auth.currentUser()->userMetadata.value("center_id").toString(), "c1");
    // The hour counts from the test clock: a sign-in at 10:00 gives a session that expires at
    // 11:00.
    EXPECT_EQ(auth.currentSession()->expiresAt, kStart.toSecsSinceEpoch() + 3600);
    // Compares the full list, so an event announced twice would fail as well.
    EXPECT_EQ(log.events(), (QList { AuthChangeEvent::InitialSession, AuthChangeEvent::SignedIn }));
    EXPECT_EQ(log.changes.last().session->user.id, ownerId);

    const auto stored = storedSession();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->value("refresh_token").toString(), response.session->refreshToken);
    EXPECT_EQ(stored->value("user").toObject().value("id").toString(), ownerId);
    // The preferences only say that a session is stored.
    EXPECT_EQ(KeyValueStore::instance().keys(), QStringList { "secure_session_stored" })
        << "nothing of the session in them";
}

TEST_F(AuthClientTest, ARefusedSignInCarriesTheServersMessage)
{
    await(client->initialize());
    EventLog log(auth);
    // Caught by hand because EXPECT_THROW would not give access to the message, status and code.
    // FAIL() leaves the test if nothing is thrown.
    try {
        await(auth.signInWithPassword("owner@center.test", "wrong-password"));
        FAIL() << "signed in with a wrong password";
    } catch (const AuthException &error) {
        EXPECT_EQ(error.message(), "Invalid login credentials");
        EXPECT_EQ(error.statusCode(), 400);
        EXPECT_EQ(error.code(), "invalid_credentials");
        // The typed password must not travel on in the error text.
        EXPECT_FALSE(QString::fromUtf8(error.what()).contains("wrong-password"));
    }
    // InitialSession is still queued for this late listener. Running the loop delivers it, and
    // would also bring out an event wrongly queued by the refused sign-in.
    QCoreApplication::processEvents();
    EXPECT_EQ(log.events(), QList { AuthChangeEvent::InitialSession });
    EXPECT_EQ(auth.currentSession(), std::nullopt);
}

TEST_F(AuthClientTest, SignsUpWithMetadataAndAProofKey)
{
    await(client->initialize());
    const QJsonObject metadata { { "full_name", "منى" }, { "role", "center_admin" },
        { "account_type", "independent_teacher" } };
    const AuthResponse response = await(auth.signUp("new@center.test", "secret1", metadata));
    ASSERT_TRUE(response.session.has_value()) << "this project confirms at once";
    EXPECT_EQ(fake.user(response.user->id).value("user_metadata").toObject(), metadata);
    EXPECT_EQ(auth.currentUser()->id, response.user->id);

    // Only the challenge derived from the verifier goes to the server here; the verifier stays
    // with the client until a code is exchanged.
    const QJsonObject sent = fake.requestsTo("POST", "/auth/v1/signup").last().json().toObject();
    EXPECT_EQ(sent.value("code_challenge_method").toString(), "s256");
    EXPECT_FALSE(sent.value("code_challenge").toString().isEmpty());
    EXPECT_EQ(KeyValueStore::instance().keys(), QStringList { "secure_session_stored" })
        << "the verifier is a secret: not in the preferences";

    try {
        await(auth.signUp("new@center.test", "secret1", metadata));
        FAIL() << "signed up twice";
    } catch (const AuthException &error) {
        EXPECT_EQ(error.message(), "User already registered");
    }
}

TEST_F(AuthClientTest, ASignUpConfirmedByMailExchangesItsCodeWithTheKeptVerifier)
{
    fake.setSignUpConfirmsAtOnce(false);
    await(client->initialize());
    EventLog log(auth);
    // Without instant confirmation the answer has a user but no session, so callers must not take
    // a successful sign-up for a sign-in.
    const AuthResponse response = await(auth.signUp("late@center.test", "secret1", {}));
    EXPECT_EQ(response.session, std::nullopt);
    ASSERT_TRUE(response.user.has_value());
    EXPECT_EQ(auth.currentSession(), std::nullopt);

    ASSERT_EQ(fake.mails().size(), 1);
    // Only the code from the mail is passed in. The client has to add the verifier it kept since
    // signUp().
    await(auth.exchangeCodeForSession(fake.mails().first().authCode));
    EXPECT_EQ(auth.currentUser()->id, response.user->id);
    EXPECT_TRUE(log.events().contains(AuthChangeEvent::SignedIn));
}

TEST_F(AuthClientTest, AsksForThePasswordResetMail)
{
    await(client->initialize());
    await(auth.resetPasswordForEmail("owner@center.test"));
    ASSERT_EQ(fake.mails().size(), 1);
    EXPECT_EQ(fake.mails().first().kind, "recovery");
    EXPECT_EQ(fake.mails().first().email, "owner@center.test");
    EXPECT_FALSE(
        fake.requestsTo("POST", "/auth/v1/recover").last().json()["code_challenge"].toString().isEmpty());
}

TEST_F(AuthClientTest, SignOutAnnouncesSignedOutBeforeTellingTheServer)
{
    await(client->initialize());
    const AuthResponse response = await(auth.signInWithPassword("owner@center.test", "secret1"));
    // Empty means that no SignedOut came, which is different from an announcement with 0 logout
    // requests sent.
    std::optional<qsizetype> logoutsWhenAnnounced;
    // Starts as true so that the check below fails if the listener never reaches its assignment.
    bool sessionWhenAnnounced = true;
    QObject context;
    auth.onAuthStateChange(&context, [&](const AuthStateChange &change) {
        // This listener also gets the earlier SignedIn if its delivery is due, and that must not
        // fill in the two values.
        if (change.event != AuthChangeEvent::SignedOut)
            return;
        logoutsWhenAnnounced = fake.requestsTo("POST", "/auth/v1/logout").size();
        sessionWhenAnnounced = storedSession().has_value();
    });

    await(auth.signOut());

    EXPECT_EQ(logoutsWhenAnnounced, 0);
    EXPECT_FALSE(sessionWhenAnnounced) << "the stored session is gone before the announcement";
    ASSERT_EQ(fake.requestsTo("POST", "/auth/v1/logout").size(), 1);
    // The stored session was gone before this request went out, yet the request still names the
    // user: signOut() has to hold on to the access token until the server has been told.
    EXPECT_EQ(fake.requestsTo("POST", "/auth/v1/logout").first().userId, ownerId);
    EXPECT_FALSE(fake.isAccessTokenValid(response.session->accessToken));
    EXPECT_EQ(auth.currentSession(), std::nullopt);
}

TEST_F(AuthClientTest, SignOutWithoutTheServerSignsOutHereAndStillFails)
{
    await(client->initialize());
    await(auth.signInWithPassword("owner@center.test", "secret1"));
    EventLog log(auth);
    QCoreApplication::processEvents();
    fake.goAway();

    // The caller learns that the server was not reached, but the local sign-out must not depend on
    // it: session, stored entry and announcement are checked after the throw.
    EXPECT_THROW(await(auth.signOut()), AuthRetryableFetchException);
    EXPECT_EQ(auth.currentSession(), std::nullopt);
    EXPECT_EQ(storedSession(), std::nullopt);
    // No processEvents() in between, so SignedOut must have been delivered by the time signOut()
    // failed.
    EXPECT_EQ(log.events().last(), AuthChangeEvent::SignedOut);
}

TEST_F(AuthClientTest, RefreshesTheTokenShortlyBeforeItExpires)
{
    await(client->initialize());
    const AuthSession first = *await(auth.signInWithPassword("owner@center.test", "secret1")).session;
    EventLog log(auth);
    QCoreApplication::processEvents();

    // The clock counts in milliseconds. This step leaves refreshMarginSecs + 1 seconds of the
    // 3600, one too many for a refresh; the next second leaves exactly refreshMarginSecs, and the
    // refresh is due.
    clock->advance((3600 - AuthClient::refreshMarginSecs - 1) * 1000);
    EXPECT_FALSE(log.events().contains(AuthChangeEvent::TokenRefreshed));
    clock->advance(1000);
    ASSERT_TRUE(log.waitFor(AuthChangeEvent::TokenRefreshed));

    const AuthSession second = *auth.currentSession();
    EXPECT_NE(second.accessToken, first.accessToken);
    EXPECT_TRUE(fake.isAccessTokenValid(second.accessToken));
    // A refresh uses up the old refresh token. The new one therefore has to reach the secure
    // store, or the next start would present a token the server no longer takes.
    EXPECT_FALSE(fake.isRefreshTokenUsable(first.refreshToken));
    EXPECT_EQ(storedSession()->value("refresh_token").toString(), second.refreshToken);
    // Signing in with a password and refreshing post to the same path, so 2 means one of each and
    // no second refresh.
    EXPECT_EQ(fake.requestsTo("POST", "/auth/v1/token").size(), 2);
}

TEST_F(AuthClientTest, CallersWaitingTogetherShareOneRefresh)
{
    await(client->initialize());
    await(auth.signInWithPassword("owner@center.test", "secret1"));
    // Both calls start before either is awaited, so the second finds a refresh under way and has
    // to join it. A request of its own would present a refresh token that the first one uses up.
    auto first = auth.refreshSession();
    auto second = auth.refreshSession();
    const AuthSession a = await(std::move(first));
    const AuthSession b = await(std::move(second));
    EXPECT_EQ(a.accessToken, b.accessToken);
    EXPECT_EQ(fake.requestsTo("POST", "/auth/v1/token").size(), 2) << "one sign-in and one refresh";
    EXPECT_EQ(auth.currentSession()->accessToken, a.accessToken);
}

TEST_F(AuthClientTest, RefreshesAStoredSessionThatExpiredWhileTheProgramWasClosed)
{
    const QJsonObject session = fake.createSession(ownerId);
    storeSession(session);
    // Two hours in milliseconds, well past the end of the planted session. It has to happen before
    // initialize(), which then meets a session that has already expired.
    clock->advance(2 * 3600 * 1000);

    await(client->initialize());
    ASSERT_TRUE(auth.currentSession().has_value()) << "current at once, refreshed in the background";
    EXPECT_EQ(auth.currentUser()->id, ownerId);
    // Registered after initialize() on purpose: whether the refresh is still running or already
    // done, the log gets TokenRefreshed, either as it happens or as the last event handed to a new
    // listener.
    EventLog log(auth);
    ASSERT_TRUE(log.waitFor(AuthChangeEvent::TokenRefreshed));
    EXPECT_TRUE(fake.isAccessTokenValid(auth.currentSession()->accessToken));
    EXPECT_NE(auth.currentSession()->accessToken, session.value("access_token").toString());
}

TEST_F(AuthClientTest, AStoredSessionWhoseRefreshTokenIsRefusedEndsAndReachesTheErrorHook)
{
    QJsonObject session = fake.createSession(ownerId);
    // Only the refresh token is spoiled. The rest of the session stays readable, so the client
    // does take it up and fails only when the server refuses the refresh.
    session["refresh_token"] = "no-such-token";
    storeSession(session);
    clock->advance(2 * 3600 * 1000);
    std::exception_ptr reported;
    // Nobody awaits the background refresh, so its exception can be seen only through this hook.
    // It is set before initialize(), which starts that refresh.
    Async::setErrorHook([&](std::exception_ptr error) { reported = error; });

    await(client->initialize());
    EventLog log(auth);
    ASSERT_TRUE(log.waitFor(AuthChangeEvent::SignedOut));
    EXPECT_EQ(auth.currentSession(), std::nullopt);
    EXPECT_EQ(storedSession(), std::nullopt);
    // Waited for separately, because a SignedOut in the log does not prove that the hook has run
    // yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported != nullptr; }, RealTimeLimit::of(5000)));
    try {
        std::rethrow_exception(reported);
    } catch (const std::exception &error) {
        EXPECT_TRUE(AuthException::isRefreshTokenFailure(error)) << error.what();
    }
}

TEST_F(AuthClientTest, ANewListenerGetsTheLastEventAtOnceButNeverAStaleOne)
{
    await(client->initialize());
    await(auth.signInWithPassword("owner@center.test", "secret1"));

    EventLog late(auth);
    EXPECT_TRUE(late.changes.isEmpty()) << "handed over from the event loop, not inside the call";
    QCoreApplication::processEvents();
    ASSERT_EQ(late.events(), QList { AuthChangeEvent::SignedIn });
    EXPECT_EQ(late.changes.first().session->user.id, ownerId);

    // Registered while SignedIn is the last event, so its delivery is queued when signOut()
    // begins. It must be dropped: a listener that heard SignedIn now would take the user for
    // signed in.
    EventLog overtaken(auth);
    await(auth.signOut());
    QCoreApplication::processEvents();
    EXPECT_EQ(overtaken.events(), QList { AuthChangeEvent::SignedOut });
}

TEST_F(AuthClientTest, UpdatesTheSignedInUser)
{
    await(client->initialize());
    await(auth.signInWithPassword("owner@center.test", "secret1"));
    EventLog log(auth);
    QCoreApplication::processEvents();

    // The second member carries a new password and the third the metadata, as the call further
    // down shows; nullopt marks what this call does not set.
    const AuthUser user = await(
        auth.updateUser(UserAttributes { std::nullopt, std::nullopt, QJsonObject { { "phone", "0100" } } }));
    EXPECT_EQ(user.userMetadata.value("phone").toString(), "0100");
    EXPECT_EQ(auth.currentUser()->userMetadata.value("phone").toString(), "0100");
    EXPECT_EQ(log.events().last(), AuthChangeEvent::UserUpdated);
    // The stored copy has to change together with the one in memory, or the next start would bring
    // back the old metadata.
    EXPECT_EQ(
        storedSession()->value("user").toObject().value("user_metadata").toObject().value("phone").toString(),
        "0100");
    EXPECT_EQ(await(auth.getUser()).userMetadata.value("phone").toString(), "0100");

    await(auth.updateUser(UserAttributes { std::nullopt, QString("new-secret"), std::nullopt }));
    EXPECT_TRUE(fake.checkPassword("owner@center.test", "new-secret"));
}

// Two runs of the program: the client manager of each starts from what the secure store kept.
class AuthAcrossRunsTest : public AuthClientTest
{
protected:
    // The tests ask for the current user straight after this call, without initializing the
    // manager again, so the restart has to include the start of the next run.
    static void nextRun() { FakeBackendClient::restart(); }

    // The tests initialize the manager themselves, which lets them swap the secure store or make
    // it fail first. As a member of the derived class, this is built after `fake` and destroyed
    // before it.
    FakeBackendClient backendClient { fake, FakeBackendClient::Start::EnvironmentOnly };
};

TEST_F(AuthAcrossRunsTest, TheNextRunStartsSignedInWithTheKeptSession)
{
    await(SupabaseClientManager::initialize());
    await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));
    nextRun();
    ASSERT_TRUE(SupabaseClientManager::currentUser().has_value());
    EXPECT_EQ(SupabaseClientManager::currentUser()->id, ownerId);
}

TEST_F(AuthAcrossRunsTest, TheNextRunReadsTheKeptSessionFromTheCredentialStoreOnce)
{
    auto store = std::make_shared<CountingSecureStore>();
    SecureStore::setInstance(store);
    await(SupabaseClientManager::initialize());
    await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));
    // Drops the reads of the first run, so that the count below belongs to the restart alone.
    store->reads = 0;
    nextRun();
    ASSERT_TRUE(SupabaseClientManager::currentUser().has_value());
    // One start must not ask twice, once for whether a session exists and again for its text.
    EXPECT_EQ(store->reads, 1);
}

TEST_F(AuthAcrossRunsTest, AFailingSecureStoreKeepsTheSessionForThisRunOnly)
{
    fake.table("centers");
    TestEnvironment::secureStore().setFailing(true);
    await(SupabaseClientManager::initialize());
    await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));
    EXPECT_EQ(SupabaseClientManager::currentUser()->id, ownerId);
    await(SupabaseClientManager::client().from("centers").rows());
    // The last request is the query for rows, so its user shows that the session in memory is
    // enough to sign requests.
    EXPECT_EQ(fake.requests().last().userId, ownerId) << "requests of this run carry the session";

    // The store works again before the restart. A session that had been saved after all would now
    // be found, so nullopt shows that it was not written, not merely that it could not be read.
    TestEnvironment::secureStore().setFailing(false);
    nextRun();
    EXPECT_EQ(SupabaseClientManager::currentUser(), std::nullopt);
}
