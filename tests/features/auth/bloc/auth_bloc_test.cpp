/*
 * Sends events to AuthBloc against the fake backend and compares the run of states it announces
 * with the expected one. The fixture seeds an administrator with a centre and a student without
 * one; a test may then store a session, fill the cache or script the host look-up before it
 * creates the bloc. StateLog is attached before the first event, so the loading state is caught
 * too. Stored sessions, cached rows and connectivity have to be in place before AuthCheckRequested
 * is added, because that event decides where the user's data comes from. The last test needs no
 * backend and checks how copyWith treats the fields it is not given.
 */
#include "features/auth/bloc/auth_bloc.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

#include "core/offline/local_cache_service.h"
#include "core/offline/network_monitor.h"
#include "core/storage/secure_local_storage.h"
#include "core/supabase/auth_client.h"
#include "features/auth/auth_test_fixture.h"
#include "platform/async.h"
#include "platform/key_value_store.h"
#include "support/fake_backend_client.h"
#include "support/real_time_limit.h"
#include "support/scripted_host_lookup.h"

// Lets GoogleTest name the statuses in its failure messages.
void PrintTo(AuthStatus status, std::ostream *out)
{
    *out << toString(status).toStdString();
}

namespace {

const QString signedIn = "تم تسجيل الدخول بنجاح";
const QString noCentre = "لم يتم العثور على سنتر مرتبط بحسابك. تواصل مع الدعم.";
const QString wrongPassword = "البريد الإلكتروني أو كلمة المرور غير صحيحة";

// Nobody signed in and nothing held of anybody.
AuthState signedOut()
{
    AuthState state;
    state.status = AuthStatus::unauthenticated;
    return state;
}

// Every state the bloc announced, in order.
class StateLog final
{
public:
    // The bloc must outlive the log, because the lambda keeps a reference to it and reads its
    // state when the signal arrives. The tests declare the log after the bloc, so the log is
    // destroyed first and takes the connection with it.
    explicit StateLog(AuthBloc &bloc)
    {
        QObject::connect(
            &bloc, &StateHolderBase::stateChanged, &m_context, [this, &bloc] { states << bloc.state(); });
    }
    QList<AuthStatus> statuses() const
    {
        QList<AuthStatus> list;
        for (const AuthState &state : states)
            list << state.status;
        return list;
    }
    // Waits until the bloc has announced `count` states in all.
    bool waitForCount(qsizetype count)
    {
        // Runs the event loop until enough states are in, and gives false when the limit passes
        // first. It accepts more than `count`, so the tests compare the whole list afterwards: a
        // surplus state that has already arrived makes that comparison fail.
        return QTest::qWaitFor([&] { return states.size() >= count; }, RealTimeLimit::of(5000));
    }

    QList<AuthState> states;

private:
    // Receiver of the connection. It is declared after `states` and so destroyed before it, which
    // cuts the connection while the list the lambda appends to still exists.
    QObject m_context;
};

class AuthBlocTest : public AuthTest
{
public:
    // The two accounts differ in one point that matters: the owner is the admin_user_id of c1,
    // while the student has a profile but neither a centre nor an enrolment. The student's
    // password is therefore accepted and the sign-in still refused.
    AuthBlocTest()
    {
        ownerId = addAccount("owner@center.test");
        addProfile(ownerId, "owner@center.test", { { "user_type", "center_admin" } });
        addCenter("c1", ownerId);
        studentId = addAccount("student@center.test");
        addProfile(studentId, "student@center.test", { { "user_type", "student" } });
    }

    // A session stored by an earlier run, restored when the client starts.
    void restartWithStoredSession(const QString &userId)
    {
        // The session has to be in the storage before the restart, since the client reads it when
        // it starts.
        await(SecureLocalStorage().persistSession(
            QString::fromUtf8(QJsonDocument(fake.createSession(userId)).toJson())));
        FakeBackendClient::restart();
    }

    static void goOnline()
    {
        // The look-up is scripted first and the check awaited after it, so the monitor already
        // holds an online verdict when the bloc asks.
        TestEnvironment::hostLookup().answerOnline();
        await(NetworkMonitor::instance().checkConnection());
    }

    QString ownerId;
    QString studentId;
};

} // namespace

TEST_F(AuthBlocTest, StartsUnauthenticatedWithoutAStoredSession)
{
    AuthBloc bloc;
    StateLog log(bloc);
    // The initial state is set without an announcement that the log could see, so the two states
    // awaited below are loading and the final one.
    EXPECT_EQ(bloc.state().status, AuthStatus::initial);

    bloc.add(AuthCheckRequested {});
    ASSERT_TRUE(log.waitForCount(2));

    EXPECT_EQ(log.statuses(), (QList { AuthStatus::loading, AuthStatus::unauthenticated }));
    EXPECT_EQ(bloc.state(), signedOut());
}

TEST_F(AuthBlocTest, AStoredSessionOfflineIsAuthenticatedWithTheCachedCentreRow)
{
    const QJsonObject cachedRow { { "id", "c1" }, { "name", "مركز النور" }, { "is_active", true } };
    const struct
    {
        const char *name;
        // Serves as input and as expectation: it is what goes into the cache and what userData
        // must equal afterwards, including nullopt for an empty cache.
        std::optional<QJsonObject> cached;
    } cases[] = {
        { "a centre row cached", cachedRow },
        { "nothing cached", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restartWithStoredSession(ownerId);
        // The store lives as long as the fixture, not the loop pass. Without the removal, the row
        // saved by the first case would still be there for the case that expects nothing.
        KeyValueStore::instance().remove("cache_center_data");
        if (c.cached)
            LocalCacheService::instance().saveCenterData(*c.cached);
        AuthBloc bloc;
        StateLog log(bloc);

        bloc.add(AuthCheckRequested {});
        ASSERT_TRUE(log.waitForCount(2));

        EXPECT_EQ(log.statuses(), (QList { AuthStatus::loading, AuthStatus::authenticated }));
        EXPECT_EQ(bloc.state().user->id, ownerId);
        EXPECT_EQ(bloc.state().userData, c.cached);
        // The path is a prefix, so this covers reads of any backend table.
        EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/").isEmpty()) << "offline: the backend is not asked";
    }
}

TEST_F(AuthBlocTest, AStoredSessionOnlineIsAuthenticatedWithTheUsersData)
{
    restartWithStoredSession(ownerId);
    goOnline();
    AuthBloc bloc;
    StateLog log(bloc);

    bloc.add(AuthCheckRequested {});
    ASSERT_TRUE(log.waitForCount(2));

    EXPECT_EQ(log.statuses(), (QList { AuthStatus::loading, AuthStatus::authenticated }));
    EXPECT_EQ(bloc.state().userData->value("role").toString(), "center_admin");
    EXPECT_EQ(bloc.state().userData->value("center_id").toString(), "c1");
}

TEST_F(AuthBlocTest, AtStartUpWaitsForTheFirstConnectivityVerdictBeforeChoosingWhereTheDataComesFrom)
{
    restartWithStoredSession(ownerId);
    LocalCacheService::instance().saveCenterData(QJsonObject { { "id", "c1" }, { "name", "مركز النور" } });
    // The centre context has started the first probe; its look-up has not answered yet.
    TestEnvironment::hostLookup().answerOnline();
    // The hold must come before the check starts; otherwise the look-up could answer at once and
    // there would be no undecided moment to test.
    TestEnvironment::hostLookup().hold();
    Async::start(NetworkMonitor::instance().checkConnection());
    AuthBloc bloc;
    StateLog log(bloc);

    bloc.add(AuthCheckRequested {});
    // Gives the bloc a chance to run as far as it can. With the probe still open it must stop at
    // loading; a bloc that took the missing verdict for offline would already show the cached row
    // here.
    QCoreApplication::processEvents();
    EXPECT_EQ(log.statuses(), (QList { AuthStatus::loading }));

    TestEnvironment::hostLookup().release();
    ASSERT_TRUE(log.waitForCount(2));
    EXPECT_EQ(log.statuses(), (QList { AuthStatus::loading, AuthStatus::authenticated }));
    // The cached row saved above has no role, so a role in userData shows that the data came from
    // the backend.
    EXPECT_EQ(bloc.state().userData->value("role").toString(), "center_admin")
        << "the backend's data, not the cache";
}

TEST_F(AuthBlocTest, SignInOutcomesNeverShowARefusedUserAsSignedIn)
{
    const struct
    {
        const char *name;
        QString email;
        QString password;
        AuthStatus outcome;
        std::optional<QString> error;
        std::optional<QString> success;
    } cases[] = {
        { "administrator", "owner@center.test", password, AuthStatus::authenticated, std::nullopt, signedIn },
        { "student without a centre", "student@center.test", password, AuthStatus::error, noCentre,
            std::nullopt },
        { "wrong password", "owner@center.test", "nope-nope", AuthStatus::error, wrongPassword,
            std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AuthBloc bloc;
        StateLog log(bloc);

        bloc.add(AuthLoginRequested { c.email, c.password });
        ASSERT_TRUE(log.waitForCount(2));
        // One more turn of the event loop lets a late reaction to the backend's sign-in event show
        // itself. A check started by it would add a second loading and break the two-element list
        // below.
        QCoreApplication::processEvents();

        EXPECT_EQ(log.statuses(), (QList { AuthStatus::loading, c.outcome }))
            << "the backend's sign-in event does not put a check between";
        EXPECT_EQ(bloc.state().errorMessage, c.error);
        EXPECT_EQ(bloc.state().successMessage, c.success);
        // A refusal must leave no user in the state, even though the student's password was
        // accepted by the backend.
        EXPECT_EQ(bloc.state().user.has_value(), c.outcome == AuthStatus::authenticated);
        // The cases share one client, so a session left open by the administrator's case would be
        // present when the next bloc starts.
        await(SupabaseClientManager::auth().signOut());
    }
}

TEST_F(AuthBlocTest, TheSameFailedSignInShowsLoadingAgainBeforeItsError)
{
    AuthBloc bloc;
    StateLog log(bloc);

    bloc.add(AuthLoginRequested { "owner@center.test", "nope-nope" });
    ASSERT_TRUE(log.waitForCount(2));
    // The second event is identical to the first, so the final state is equal too. The loading
    // state in between is what lets a listener notice that the second attempt has ended; the count
    // therefore goes from 2 to 4.
    bloc.add(AuthLoginRequested { "owner@center.test", "nope-nope" });
    ASSERT_TRUE(log.waitForCount(4));

    EXPECT_EQ(log.statuses(),
        (QList { AuthStatus::loading, AuthStatus::error, AuthStatus::loading, AuthStatus::error }));
    EXPECT_EQ(log.states.last().errorMessage, wrongPassword);
}

TEST_F(AuthBlocTest, ACentreAwaitingApprovalIsPending)
{
    const QString id = addAccount("pending@center.test");
    // Passing false writes is_active as false, which differs from leaving the column out. The
    // account has no users row, so the pending verdict rests on the centre alone.
    addCenter("c9", id, false);
    AuthBloc bloc;
    StateLog log(bloc);

    bloc.add(AuthLoginRequested { "pending@center.test", password });
    ASSERT_TRUE(log.waitForCount(2));

    EXPECT_EQ(log.statuses(), (QList { AuthStatus::loading, AuthStatus::pendingApproval }));
    EXPECT_EQ(bloc.state().userData->value("center_id").toString(), "c9");
    EXPECT_EQ(bloc.state().successMessage, std::nullopt);
}

TEST_F(AuthBlocTest, SigningOutLeavesNothingOfTheUser)
{
    AuthBloc bloc;
    StateLog log(bloc);
    bloc.add(AuthLoginRequested { "owner@center.test", password });
    ASSERT_TRUE(log.waitForCount(2));
    ASSERT_EQ(bloc.state().status, AuthStatus::authenticated);

    bloc.add(AuthLogoutRequested {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !fake.requestsTo("POST", "/auth/v1/logout").isEmpty(); }, RealTimeLimit::of(5000)));
    // Compares the whole state, not just the status: a user, user data or a message left over
    // would keep this from coming true. The last state is read safely because the sign-in has
    // already logged two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.states.last() == signedOut(); }, RealTimeLimit::of(5000)));

    // Skips the two states of the sign-in, leaving those of the sign-out.
    EXPECT_EQ(log.statuses().mid(2), (QList { AuthStatus::loading, AuthStatus::unauthenticated }));
    EXPECT_EQ(SupabaseClientManager::currentUser(), std::nullopt);
}

TEST_F(AuthBlocTest, ABackendSignOutClearsTheHeldUser)
{
    restartWithStoredSession(ownerId);
    AuthBloc bloc;
    StateLog log(bloc);
    bloc.add(AuthCheckRequested {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bloc.state().status == AuthStatus::authenticated; }, RealTimeLimit::of(5000)));

    // The session ends without the bloc's own sign-out: a refresh token that stopped working.
    await(SupabaseClientManager::auth().signOut());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bloc.state().status == AuthStatus::unauthenticated; }, RealTimeLimit::of(5000)));

    EXPECT_EQ(bloc.state(), signedOut());
}

TEST_F(AuthBlocTest, APasswordResetEndsUnauthenticatedWithItsMessage)
{
    AuthBloc bloc;
    StateLog log(bloc);

    bloc.add(AuthPasswordResetRequested { "owner@center.test" });
    ASSERT_TRUE(log.waitForCount(2));

    EXPECT_EQ(log.statuses(), (QList { AuthStatus::loading, AuthStatus::unauthenticated }));
    EXPECT_EQ(bloc.state().successMessage, "تم إرسال رابط إعادة تعيين كلمة المرور إلى بريدك الإلكتروني");
}

TEST_F(AuthBlocTest, ASignUpThatOpensItsSessionAtOnceStillWaitsForItsCentre)
{
    // The hook plays the backend's trigger: the profile appears with the account, but the centre
    // follows 2500 ms later on the test clock. After the announced wait of 1500 ms, 1000 ms are
    // still missing, so the bloc must stay in loading through further waits.
    fake.onSignUp([this](const QJsonObject &user) {
        const QString id = user.value("id").toString();
        addProfile(id, "new@teacher.test", { { "user_type", "center_admin" } });
        Clock::instance().schedule(2500, [this, id] { addCenter("c-new", id); });
    });
    AuthBloc bloc;
    StateLog log(bloc);

    bloc.add(AuthSignupRequested { "منى علي", "new@teacher.test", password, "01012345678" });
    // Nothing else moves the test clock here, so the centre's row would never appear without this
    // call. It stops as soon as the final state is logged.
    advanceThroughAnnouncedWaits(*clock, [&] { return log.states.size() >= 2; });

    EXPECT_EQ(log.statuses(), (QList { AuthStatus::loading, AuthStatus::authenticated }));
    EXPECT_EQ(bloc.state().successMessage, "تم إنشاء الحساب بنجاح");
    EXPECT_EQ(bloc.state().userData->value("center_id").toString(), "c-new");
}

TEST(AuthState, CopyWithKeepsTheUserAndDropsMessagesNotGiven)
{
    AuthState state;
    state.status = AuthStatus::error;
    state.user = AuthUser { "u1", "owner@center.test", {}, {}, {}, {} };
    state.userData = QJsonObject { { "role", "center_admin" } };
    state.errorMessage = "old error";

    // Gives the status alone. The user and the data carry over, while the old error must not, or
    // it would still be shown during the next attempt.
    const AuthState loading = state.copyWith(AuthStatus::loading);

    EXPECT_EQ(loading.status, AuthStatus::loading);
    EXPECT_EQ(loading.user->id, "u1");
    EXPECT_EQ(loading.userData, state.userData);
    EXPECT_EQ(loading.errorMessage, std::nullopt);
    EXPECT_NE(loading, state);
}
