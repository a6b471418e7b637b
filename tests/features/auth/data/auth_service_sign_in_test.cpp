/*
 * Runs AuthService::signInWithEmail and the steps behind it against the fake backend, a real local
 * database and, in some tests, the real sync engine. A sign-in passes from the password check
 * through the look-up of role and centre to the saving of ids and the cleaning of local data; the
 * tests stop, break or refuse it at different points and look at what is left. The session, the
 * saved keys, the local rows and the request list are the shared state they judge by. In the sync
 * tests the engine is registered before the sign-in, so that it hears the session event, and is
 * disposed of at the end while its database still exists.
 */
#include "features/auth/data/auth_service.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "core/supabase/auth_client.h"
#include "core/sync/sync_pull.h"
#include "core/sync/sync_service.h"
#include "features/auth/auth_test_fixture.h"
#include "features/auth/data/local_data_wiper.h"
#include "features/sync/data/synced_tables.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "support/real_time_limit.h"

namespace {

// The log tests compare entries as whole strings, so the length and the character must match what
// the service writes.
const QString separator = QString(63, QChar(0x2550));
const QString noCentre = "لم يتم العثور على سنتر مرتبط بحسابك. تواصل مع الدعم.";
const QString refusedRole = "هذا التطبيق مخصص لمديري السناتر والمعلمين والطلاب والموظفين فقط";
const QString connectionMessage = "خطأ في الاتصال بالإنترنت";
const QString serverErrorMessage = "حدث خطأ في الخادم، حاول مرة أخرى بعد قليل";

class SignInTest : public AuthTest
{
protected:
    // This machine last worked for centre c1 and holds one of its students.
    void machineOfCentre(const QString &centerId)
    {
        // The sign-in compares its centre with last_center_id to decide whether local data may
        // stay. The student is the trace that shows whether it did.
        KeyValueStore::instance().setString("last_center_id", centerId);
        KeyValueStore::instance().setString("cache_center_id", centerId);
        addLocalStudent();
    }

    // Looks at the requests, not at the local session, so it tells whether the backend was told.
    // It covers the time since the last clearRequests, which a loop over cases has to call for
    // each of them.
    bool sessionEnded() const { return !fake.requestsTo("POST", "/auth/v1/logout").isEmpty(); }

    // Centre c1 has one group member on the backend; the program's sync engine, pulling only, is
    // registered and ready.
    std::shared_ptr<SyncService> pullingEngineForOneMemberOfC1()
    {
        fake.table("student_group_enrollments")
            .insert(QJsonObject { { "student_id", "s1" }, { "group_id", "g1" }, { "center_id", "c1" },
                { "status", "active" }, { "enrollment_date", "2026-01-02" },
                { "created_at", "2026-01-02T09:00:00Z" }, { "updated_at", "2026-01-02T09:00:00Z" } });
        // The tables and the pull stage are added before initialize, so the engine is complete
        // when it starts to work. The engine holds a reference to the fixture's database, so it
        // must be disposed of before that goes.
        auto sync = std::make_shared<SyncService>(*database);
        SyncedTables::registerAll(sync->tables());
        sync->addStage(std::make_shared<SyncPull>());
        ServiceLocator::instance().registerSingleton<SyncService>(sync);
        await(sync->initialize());
        return sync;
    }

    // The program ends: its engine stops and goes.
    static void endProgram(SyncService &engine)
    {
        // The engine is stopped before it leaves the locator. The caller's shared pointer still
        // keeps the object alive until it is assigned again.
        engine.dispose();
        ServiceLocator::instance().unregister<SyncService>();
    }

    // The next start of the program: the client restores the stored session, and a new pulling
    // engine is registered and ready.
    std::shared_ptr<SyncService> restartWithAPullingEngine()
    {
        // The client comes first, so the stored session is being restored when the new engine is
        // set up. The database object is the one from before, so rows pulled by the earlier engine
        // are still in it.
        FakeBackendClient::restart();
        auto sync = std::make_shared<SyncService>(*database);
        SyncedTables::registerAll(sync->tables());
        sync->addStage(std::make_shared<SyncPull>());
        ServiceLocator::instance().registerSingleton<SyncService>(sync);
        await(sync->initialize());
        return sync;
    }

    // Signs in and waits until the pulls the sign-in brings are over: the run of its event has
    // ended, and either one more run too, or the sign-in found the centre already pulled.
    bool signInAndSettle(SyncService &sync, const ConsoleCapture &console, const QString &email)
    {
        int runs = 0;
        // Connected before the sign-in, because the run started by its event may end before
        // signInWithEmail returns.
        const QMetaObject::Connection counting
            = QObject::connect(&sync, &SyncService::runFinished, [&runs] { ++runs; });
        const bool signedIn = await(AuthService::signInWithEmail(email, password)).isSuccess;
        const bool settled = signedIn
            && QTest::qWaitFor(
                [&] {
                    // A count of two means that the event's run and the one after it have ended.
                    // With a count of one, the console line must tell that no further pull is due;
                    // without that check the wait could end between the two runs.
                    return !sync.isRunning()
                        && (runs >= 2
                            || (runs == 1
                                && console.lines().contains(
                                    "ℹ️ [Auth] The centre was pulled once after the sign-in")));
                },
                RealTimeLimit::of(5000));
        // The lambda refers to the local counter, so the connection has to go before this method
        // returns while the engine lives on.
        QObject::disconnect(counting);
        // The engine being idle does not mean that each request has been answered, so the
        // remaining answers are awaited too.
        return settled && FakeBackendClient::waitForAnswers();
    }
};

// A stand-in for the wipes whose centre clean-up fails, as a guard that refuses might.
class FailingCleanUp final : public LocalDataWiper
{
public:
    // The co_return after the throw is never reached, but it makes the function a coroutine. The
    // error therefore travels in the task and comes out where the sign-in awaits it, as it would
    // from a real clean-up.
    QCoro::Task<> cleanupLocalDatabaseForNewCenter(QString) override
    {
        throw std::runtime_error("disk I/O error");
        co_return;
    }
};

} // namespace

TEST_F(SignInTest, DecidesEachOutcomeAndEndsTheSessionOfEveryRefusalWithoutWipingLocalData)
{
    // Open: a user is held and no logout was sent. Ended: no user, and a logout reached the
    // backend. NeverOpened: no user and no logout either, because the password step itself failed.
    enum Session { Open, Ended, NeverOpened };
    // An account as the settings' team section makes it: the role and the centre in its metadata
    // and in its users row, which has no user_type.
    const auto teamAccount = [](const char *role) {
        // Gives back the set-up function for one role, so the four team cases share it. The
        // captured pointer stays valid because the roles are string literals.
        return [role](SignInTest &t, const QString &email) {
            const QString id
                = t.addAccount(email, { { "full_name", "منى" }, { "role", role }, { "center_id", "c1" } });
            // The role is in the column role, with no user_type, so these cases pass only when the
            // look-up reads that column or the metadata.
            t.addProfile(
                id, email, { { "role", role }, { "default_center_id", "c1" }, { "is_active", true } });
            t.addCenter("c1", "admin-1");
        };
    };
    const struct
    {
        const char *name;
        std::function<void(SignInTest &, const QString &email)> setup;
        QString password;
        bool success;
        bool pending;
        std::optional<QString> message;
        QString role; // of the user data, when there is some
        QString centerId; // of the user data, when there is some
        Session session;
    } cases[] = {
        { "administrator, whatever the profile says",
            [](SignInTest &t, const QString &email) {
                const QString id = t.addAccount(email);
                t.addProfile(id, email, { { "user_type", "teacher" } });
                // Being the centre's admin_user_id outweighs the user_type teacher in the profile,
                // so the expected role is center_admin.
                t.addCenter("c1", id);
            },
            password, true, false, std::nullopt, "center_admin", "c1", Open },
        { "student with an accepted enrolment; rejected and deleted ones ignored",
            [](SignInTest &t, const QString &email) {
                const QString id = t.addAccount(email);
                t.addProfile(id, email);
                t.addCenter("c1", "admin-1");
                t.addCenter("c2", "admin-2");
                FakeTable &enrolments = t.fake.table("student_enrollments");
                // Both enrolments in c2 must be passed over, one for its status and one for its
                // deleted_at. They are inserted before the one in c1, so simply taking the first
                // row would give the wrong centre.
                enrolments.insert(QJsonObject {
                    { "student_user_id", id }, { "center_id", "c2" }, { "status", "rejected" } });
                enrolments.insert(QJsonObject { { "student_user_id", id }, { "center_id", "c2" },
                    { "status", "accepted" }, { "deleted_at", "2026-01-01T00:00:00Z" } });
                enrolments.insert(QJsonObject {
                    { "student_user_id", id }, { "center_id", "c1" }, { "status", "accepted" } });
            },
            password, true, false, std::nullopt, "student", "c1", Open },
        { "teacher from metadata, without a profile row",
            [](SignInTest &t, const QString &email) {
                t.addAccount(email, { { "user_type", "teacher" }, { "center_id", "c1" } });
                t.addCenter("c1", "admin-1");
            },
            password, true, false, std::nullopt, "teacher", "c1", Open },
        { "a manager the team section made", teamAccount("manager"), password, true, false, std::nullopt,
            "manager", "c1", Open },
        { "an accountant the team section made", teamAccount("accountant"), password, true, false,
            std::nullopt, "accountant", "c1", Open },
        { "a coordinator the team section made", teamAccount("coordinator"), password, true, false,
            std::nullopt, "coordinator", "c1", Open },
        { "a receptionist the team section made", teamAccount("reception"), password, true, false,
            std::nullopt, "reception", "c1", Open },
        { "no centre anywhere",
            [](SignInTest &t, const QString &email) {
                const QString id = t.addAccount(email);
                // The role is acceptable, so the missing centre is the one reason for the refusal.
                t.addProfile(id, email, { { "user_type", "student" } });
            },
            password, false, false, noCentre, "", "", Ended },
        { "a role outside the five",
            [](SignInTest &t, const QString &email) {
                const QString id = t.addAccount(email, { { "center_id", "c1" } });
                // The metadata names an existing centre, so the look-up gets past the centre check
                // and the refusal must come from the role.
                t.addProfile(id, email, { { "user_type", "parent" } });
                t.addCenter("c1", "admin-1");
            },
            password, false, false, refusedRole, "", "", Ended },
        { "a guest whose metadata names a centre",
            [](SignInTest &t, const QString &email) {
                // Neither a profile nor the metadata gives a role here. A centre alone must not
                // let the account in.
                t.addAccount(email, { { "default_center_id", "c1" } });
                t.addCenter("c1", "admin-1");
            },
            password, false, false, refusedRole, "", "", Ended },
        { "administrator of a centre awaiting approval",
            [](SignInTest &t, const QString &email) {
                const QString id = t.addAccount(email);
                t.addProfile(id, email, { { "user_type", "center_admin" } });
                // The centre is inactive and differs from c1, the one this machine last worked
                // for. The sign-in is then neither a success nor a refusal: the session stays open
                // and the local data is kept.
                t.addCenter("c2", id, false);
            },
            password, false, true, std::nullopt, "center_admin", "c2", Open },
        { "wrong password", [](SignInTest &t, const QString &email) { t.addAccount(email); },
            "wrong-password", false, false, "البريد الإلكتروني أو كلمة المرور غير صحيحة", "", "",
            NeverOpened },
        { "unconfirmed e-mail", [](SignInTest &t, const QString &email) { t.addAccount(email, {}, false); },
            password, false, false, "لم يتم تأكيد البريد الإلكتروني. تحقق من بريدك الإلكتروني", "", "",
            NeverOpened },
        // The server's own words are shown only for its refusals, never a transport's raw text.
        { "the authentication service failing on its side",
            [](SignInTest &t, const QString &email) {
                t.addAccount(email);
                t.fake.failRoute(
                    "POST", "/auth/v1/token", 500, QJsonObject { { "message", "Internal Server Error" } });
            },
            password, false, false, serverErrorMessage, "", "", NeverOpened },
        { "the connection dropped before an answer",
            [](SignInTest &t, const QString &email) {
                t.addAccount(email);
                // Status 0 stands for no answer at all, in contrast to the 500 above, and must
                // lead to the connection message instead of the server's.
                t.fake.failRoute("POST", "/auth/v1/token", 0);
            },
            password, false, false, connectionMessage, "", "", NeverOpened },
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Accounts are not removed between the cases, only table rows, so each case needs an
        // address of its own: user1, user2 and so on.
        const QString email = QStringLiteral("user%1@center.test").arg(++index);
        // Forgets the previous case's requests, among them the logout that ends an open session,
        // which sessionEnded would otherwise count for this case.
        fake.clearRequests();
        fake.clearRouteRules();
        for (const QString table :
            { "users", "centers", "student_enrollments", "teachers", "teacher_enrollments" })
            fake.table(table).clear();
        KeyValueStore::instance().clear();
        database->clearAllData();
        // Comes after the store and the database were emptied, as they would take the saved centre
        // and the student with them.
        machineOfCentre("c1");
        c.setup(*this, email);

        const AuthResult result = await(AuthService::signInWithEmail(email, c.password));

        EXPECT_EQ(result.isSuccess, c.success);
        EXPECT_EQ(result.isPending, c.pending);
        EXPECT_EQ(result.errorMessage, c.message);
        // A pending sign-in brings the user and the data just as a success does, and its centre id
        // is saved as well.
        if (c.success || c.pending) {
            ASSERT_TRUE(result.userData.has_value());
            EXPECT_EQ(result.userData->value("role").toString(), c.role);
            EXPECT_EQ(result.userData->value("center_id").toString(), c.centerId);
            EXPECT_EQ(result.user->email, email);
            EXPECT_EQ(AuthService::getSavedCenterId(), c.centerId);
        } else {
            EXPECT_EQ(result.user, std::nullopt);
            EXPECT_EQ(AuthService::getSavedCenterId(), std::nullopt);
        }
        // Together with the next check this tells the three session values apart: Open gives true
        // and false, Ended false and true, NeverOpened false and false.
        EXPECT_EQ(SupabaseClientManager::currentUser().has_value(), c.session == Open);
        EXPECT_EQ(sessionEnded(), c.session == Ended) << "a refused user is signed out at the backend too";
        EXPECT_EQ(localStudentCount(), 1) << "neither the same centre, a pending one nor a refusal wipes";
        // Also holds for the pending administrator of c2: the last centre stays c1, matching the
        // local rows, which are still those of c1.
        EXPECT_EQ(KeyValueStore::instance().getString("last_center_id"), "c1");
        if (SupabaseClientManager::currentUser())
            await(SupabaseClientManager::auth().signOut());
    }
}

TEST_F(SignInTest, ACentreNamedOnlyInMetadataGetsNoTeacherLink)
{
    addAccount("user@center.test", { { "user_type", "teacher" }, { "center_id", "c1" } });
    addCenter("c1", "admin-1");

    const AuthResult result = await(AuthService::signInWithEmail("user@center.test", password));

    EXPECT_TRUE(result.isSuccess);
    EXPECT_EQ(fake.table("teachers").count(), 0);
    EXPECT_EQ(fake.table("teacher_enrollments").count(), 0);
    // The path is a prefix that fits both teachers and teacher_enrollments, so neither kind of row
    // was even attempted.
    EXPECT_TRUE(fake.requestsTo("POST", "/rest/v1/teacher").isEmpty());
}

TEST_F(SignInTest, TheAdministratorIsLinkedAsTheCentresTeacher)
{
    const struct
    {
        const char *name;
        QJsonArray teachers;
        QJsonArray enrolments;
        QString teacherId;
    } cases[] = {
        { "no teacher record yet", {}, {}, "<user>" },
        { "a record found by id with another user",
            QJsonArray { QJsonObject { { "id", "<user>" }, { "user_id", "old" } } }, {}, "<user>" },
        { "a record of the user", QJsonArray { QJsonObject { { "id", "t7" }, { "user_id", "<user>" } } }, {},
            "t7" },
        { "already enrolled", QJsonArray { QJsonObject { { "id", "t7" }, { "user_id", "<user>" } } },
            QJsonArray {
                QJsonObject { { "id", "e1" }, { "teacher_user_id", "<user>" }, { "teacher_id", "t7" },
                    { "center_id", "c1" }, { "employment_status", "active" }, { "status", "active" } } },
            "t7" },
    };
    const QString userId = addAccount("owner@center.test");
    addCenter("c1", userId);
    // The cases are written before the account exists, so they hold a marker that is replaced by
    // the real id here. The loop goes over a separate list of keys, so overwriting values in the
    // object does not disturb it.
    const auto withUser = [&](QJsonArray rows) {
        QJsonArray out;
        for (const QJsonValue &row : rows) {
            QJsonObject object = row.toObject();
            for (const QString &key : object.keys()) {
                if (object.value(key) == QJsonValue("<user>"))
                    object.insert(key, userId);
            }
            out << object;
        }
        return out;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fake.table("teachers").setRows(withUser(c.teachers));
        fake.table("teacher_enrollments").setRows(withUser(c.enrolments));
        const QString teacherId = c.teacherId == QLatin1String("<user>") ? userId : c.teacherId;

        // Called directly, so the rows below come from the linking step alone and not from a whole
        // sign-in.
        await(AuthService::_ensureSoloTeacherLinked(userId, "c1", { { "email", "owner@center.test" } }));

        const std::optional<QJsonObject> teacher = fake.table("teachers").find("id", teacherId);
        ASSERT_TRUE(teacher.has_value());
        // For the record found by its id this means that the user_id "old" was replaced, not that
        // a second record was made.
        EXPECT_EQ(teacher->value("user_id").toString(), userId);
        // The e-mail is checked only where the step had to create the record; the rows given by
        // the other cases have none.
        if (c.teachers.isEmpty()) {
            EXPECT_EQ(teacher->value("email").toString(), "owner@center.test");
        }
        // One teacher and one enrolment in each case, whether they were there before or not:
        // repeating the step must not add duplicates.
        EXPECT_EQ(fake.table("teachers").count(), 1);
        ASSERT_EQ(fake.table("teacher_enrollments").count(), 1);
        const QJsonObject enrolment = fake.table("teacher_enrollments").rowList().first();
        EXPECT_EQ(enrolment.value("teacher_user_id").toString(), userId);
        EXPECT_EQ(enrolment.value("teacher_id").toString(), teacherId);
        EXPECT_EQ(enrolment.value("center_id").toString(), "c1");
        EXPECT_EQ(enrolment.value("employment_status").toString(), "active");
        EXPECT_EQ(enrolment.value("status").toString(), "active");
    }
}

TEST_F(SignInTest, AFailureAfterThePasswordWasAcceptedEndsTheSession)
{
    const QString id = addAccount("owner@center.test");
    addProfile(id, "owner@center.test", { { "user_type", "center_admin" } });
    addCenter("c1", id);
    // No last centre is saved, so this sign-in counts as the machine's first and runs the centre
    // clean-up. That step comes after the password and the look-ups, when a session is already
    // open.
    ServiceLocator::instance().registerSingleton<LocalDataWiper>(std::make_shared<FailingCleanUp>());

    const AuthResult result = await(AuthService::signInWithEmail("owner@center.test", password));

    EXPECT_FALSE(result.isSuccess);
    EXPECT_EQ(result.errorMessage, "حدث خطأ غير متوقع: disk I/O error");
    EXPECT_EQ(SupabaseClientManager::currentUser(), std::nullopt);
    EXPECT_TRUE(sessionEnded());
    EXPECT_TRUE(logLines().contains(logLine(LogType::error, "❌ خطأ غير متوقع في تسجيل الدخول")));
}

TEST_F(SignInTest, ASignOutWhileTheUsersDataIsFetchedEndsTheSignInWithNothingSaved)
{
    const QString id = addAccount("owner@center.test");
    addCenter("c1", id);
    addProfile(id, "owner@center.test", { { "user_type", "center_admin" } });
    // Holds back the answer to the profile request, which freezes the sign-in after the password
    // was accepted and before anything is saved.
    const std::shared_ptr<FakeGate> profile = fake.holdRoute("GET", "/rest/v1/users", 1);
    // The server does not hear of the sign-out, so the token the fetch carries stays good there.
    fake.failRoute("POST", "/auth/v1/logout", 503);
    // Shared with the coroutine, which runs detached: if an assertion ends the test early, the
    // coroutine still has a valid place for its result.
    auto signIn = std::make_shared<std::optional<AuthResult>>();
    // The pointer is a parameter and not a capture. Parameters are copied into the coroutine's
    // frame, whereas captures live in the lambda object, which is gone at the end of this
    // statement while the coroutine is still suspended.
    Async::start([](std::shared_ptr<std::optional<AuthResult>> result) -> QCoro::Task<> {
        *result = co_await AuthService::signInWithEmail("owner@center.test", password);
    }(signIn));
    ASSERT_TRUE(QTest::qWaitFor([&] { return profile->waiting() == 1; }, RealTimeLimit::of(5000)));

    // Must come while the gate is closed. The profile then arrives for a user who has already
    // left, and the sign-in has to notice that by itself, since the fetch succeeds.
    await(AuthService::signOut());
    profile->release();
    ASSERT_TRUE(QTest::qWaitFor([&signIn] { return signIn->has_value(); }, RealTimeLimit::of(5000)));

    EXPECT_FALSE((*signIn)->isSuccess);
    EXPECT_EQ(SupabaseClientManager::currentUser(), std::nullopt);
    // An id saved here would name a centre on a machine where nobody is signed in.
    EXPECT_EQ(KeyValueStore::instance().getString("selected_center_id"), std::nullopt);
}

TEST_F(SignInTest, SigningInAgainKeepsTheCentresDataAndAnotherCentreEmptiesIt)
{
    const QString first = addAccount("first@center.test");
    addCenter("c1", first);
    const QString second = addAccount("second@center.test");
    addCenter("c2", second);

    EXPECT_TRUE(await(AuthService::signInWithEmail("first@center.test", password)).isSuccess);
    // Added after the first sign-in, because that one cleans the database as the first on this
    // machine. From here on, the last centre is c1 and the student counts as its data.
    addLocalStudent();
    // Signs out through the client, not the service, so that what happens to the student is
    // decided by the next sign-in.
    await(SupabaseClientManager::auth().signOut());
    EXPECT_TRUE(await(AuthService::signInWithEmail("first@center.test", password)).isSuccess);
    EXPECT_EQ(localStudentCount(), 1);

    await(SupabaseClientManager::auth().signOut());
    EXPECT_TRUE(await(AuthService::signInWithEmail("second@center.test", password)).isSuccess);
    EXPECT_EQ(localStudentCount(), 0);
    EXPECT_EQ(KeyValueStore::instance().getString("last_center_id"), "c2");
}

TEST_F(SignInTest, TheCentresGroupMembersReachThisMachineRightAfterTheSignIn)
{
    // The centre is found from the backend's rows only, so the run the sign-in event starts cannot
    // know it yet.
    const QString owner = addAccount("owner@center.test");
    addCenter("c1", owner);
    const std::shared_ptr<SyncService> sync = pullingEngineForOneMemberOfC1();

    ASSERT_TRUE(await(AuthService::signInWithEmail("owner@center.test", password)).isSuccess);

    // Waits for the row itself and not for a number of runs, since the first run may end without
    // knowing the centre.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return database->groupEnrollments().count() == 1; }, RealTimeLimit::of(5000)));
    // value(0) gives a default element when the list is empty, so a failed wait above leads to a
    // failed comparison and not to an access out of range.
    EXPECT_EQ(database->groupEnrollments().select().value(0).studentId, "s1");
    sync->dispose();
}

// The centre is known from the first moment (the account's metadata names it), so the run the
// sign-in event starts could pull it at once, before the sign-in wipes this machine for it. The
// centre's rows are read once, after the wipe, on the whole way through the sign-in.
TEST_F(SignInTest, AFirstSignInPullsTheCentreOnce)
{
    // Unlike in the test before, the metadata names the centre, so a run started by the sign-in
    // event has what it needs to pull too early.
    const QString owner = addAccount("owner@center.test", { { "center_id", "c1" } });
    addCenter("c1", owner);
    const std::shared_ptr<SyncService> sync = pullingEngineForOneMemberOfC1();
    ConsoleCapture console;

    ASSERT_TRUE(signInAndSettle(*sync, console, "owner@center.test"));

    EXPECT_EQ(database->groupEnrollments().count(), 1) << "the centre's rows are here";
    // Counts lines equal to this text. A pull made before the wipe would give 2 here even though
    // the table ends with the same single row.
    EXPECT_EQ(console.lines().count("📥 Pulling changes from server..."), 1)
        << "the centre's rows were read more than once";
    // A second measure, independent of the console: each pull asks for the centre's groups, so one
    // request means one pull.
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/groups").size(), 1) << "one pull read the centre's groups";
    sync->dispose();
}

// The next start of the program restores the session: the centre's rows are read once, by the run
// the restored session starts, and the start-up's check of the saved account wipes nothing.
TEST_F(SignInTest, ARestoredSessionPullsTheCentreOnce)
{
    addCenter("c1", addAccount("owner@center.test", { { "center_id", "c1" } }));
    std::shared_ptr<SyncService> sync = pullingEngineForOneMemberOfC1();
    ConsoleCapture console;
    // Waits until the first program is quiet, so that its engine is not stopped in the middle of a
    // pull and no late request is counted for the next start.
    ASSERT_TRUE(signInAndSettle(*sync, console, "owner@center.test"));
    endProgram(*sync);
    // Forgets the pull of the sign-in; the single request for groups expected below belongs to the
    // restart.
    fake.clearRequests();

    sync = restartWithAPullingEngine();
    int runs = 0;
    QObject::connect(sync.get(), &SyncService::runFinished, [&runs] { ++runs; });
    // Plays the start-up's check of the saved account. The account is the same, so the data stays
    // and no further pull is called for.
    ASSERT_TRUE(await(AuthService::getCurrentUserData()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs >= 1 && !sync->isRunning(); }, RealTimeLimit::of(5000)));
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());

    EXPECT_EQ(database->groupEnrollments().count(), 1) << "the centre's rows are here";
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/groups").size(), 1) << "one pull read the centre's groups";
    // Checked after the remaining answers are in, so a second run that had ended by then would be
    // seen.
    EXPECT_EQ(runs, 1);
    sync->dispose();
}

// The session restored at the next start is another account's than the one this machine's data was
// saved for: nothing is pulled before the start-up's check of the saved account wipes that data,
// and the session's centre is pulled once after it.
TEST_F(SignInTest, ARestoredSessionOfAnotherAccountIsPulledOnceAfterTheWipe)
{
    addCenter("c1", addAccount("first@center.test", { { "center_id", "c1" } }));
    addCenter("c2", addAccount("second@center.test", { { "center_id", "c2" } }));
    std::shared_ptr<SyncService> sync = pullingEngineForOneMemberOfC1();
    fake.table("student_group_enrollments")
        .insert(QJsonObject { { "student_id", "s2" }, { "group_id", "g2" }, { "center_id", "c2" },
            { "status", "active" }, { "enrollment_date", "2026-01-02" },
            { "created_at", "2026-01-02T09:00:00Z" }, { "updated_at", "2026-01-02T09:00:00Z" } });
    ConsoleCapture console;
    ASSERT_TRUE(signInAndSettle(*sync, console, "first@center.test"));
    endProgram(*sync);
    // The stored session becomes the second account's, this machine's data still the first's.
    await(SupabaseClientManager::auth().signInWithPassword("second@center.test", password));
    // The lines of the first account's pull must go, or the count and the order checked below
    // would include them.
    console.clear();

    sync = restartWithAPullingEngine();
    int runs = 0;
    QObject::connect(sync.get(), &SyncService::runFinished, [&runs] { ++runs; });
    // The restored session is told to the engine, and what it starts is over, before the start-up
    // checks the saved account.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Either outcome ends the wait: a finished run or the engine's note that it holds
            // back. Accepting both lets a pull that came too early reach the checks below, which
            // then fail with a clearer reason than a timeout.
            return (runs >= 1 && !sync->isRunning())
                || console.lines().contains(
                    "⏸️ The restored session is another account's: no run before this machine is wiped for it");
        },
        RealTimeLimit::of(5000)));
    // Finds that the saved ids belong to the first account and wipes the local data, which opens
    // the way for the pull awaited next.
    await(AuthService::getCurrentUserData());
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs >= 1 && !sync->isRunning(); }, RealTimeLimit::of(5000)));
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());

    const QStringList lines = console.lines();
    // Gives the index of the first line that contains the fragment, or -1 when there is none. The
    // -1 is written as qsizetype because both returns of the lambda must have the same type.
    const auto firstLine = [&lines](const QString &fragment) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(fragment))
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype wiped = firstLine(QStringLiteral("تم مسح كل البيانات المخزنة"));
    ASSERT_GE(wiped, 0) << "the first account's data was wiped";
    EXPECT_EQ(lines.count("📥 Pulling changes from server..."), 1) << "one pull";
    EXPECT_GT(firstLine("📥 Pulling changes from server..."), wiped) << "after the wipe";
    const QList<GroupEnrollment> members = database->groupEnrollments().select();
    ASSERT_EQ(members.size(), 1);
    // The first account's s1 was in this table before the restart, so a lone s2 shows both that
    // the wipe happened and that the pull followed.
    EXPECT_EQ(members.first().studentId, "s2") << "the session's centre only";
    sync->dispose();
}

// Another account signs in on this machine after the first signed out: its centre's rows are read
// once, after the wipe, and none of the first centre's stay.
TEST_F(SignInTest, AnotherAccountsSignInAfterASignOutPullsItsCentreOnce)
{
    addCenter("c1", addAccount("first@center.test", { { "center_id", "c1" } }));
    addCenter("c2", addAccount("second@center.test", { { "center_id", "c2" } }));
    const std::shared_ptr<SyncService> sync = pullingEngineForOneMemberOfC1();
    fake.table("student_group_enrollments")
        .insert(QJsonObject { { "student_id", "s2" }, { "group_id", "g2" }, { "center_id", "c2" },
            { "status", "active" }, { "enrollment_date", "2026-01-02" },
            { "created_at", "2026-01-02T09:00:00Z" }, { "updated_at", "2026-01-02T09:00:00Z" } });
    ConsoleCapture console;
    ASSERT_TRUE(signInAndSettle(*sync, console, "first@center.test"));
    // Makes sure that the first centre's row had really arrived; otherwise its absence at the end
    // would prove nothing.
    ASSERT_EQ(database->groupEnrollments().count(), 1);

    await(AuthService::signOut());
    // Request list and console are both emptied: signInAndSettle looks for a console line that the
    // first sign-in may have left, and the groups request is counted from here.
    fake.clearRequests();
    console.clear();
    ASSERT_TRUE(signInAndSettle(*sync, console, "second@center.test"));

    const QList<GroupEnrollment> members = database->groupEnrollments().select();
    ASSERT_EQ(members.size(), 1);
    EXPECT_EQ(members.first().studentId, "s2") << "the second centre's rows only";
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/groups").size(), 1) << "one pull read the centre's groups";
    sync->dispose();
}

TEST_F(SignInTest, LogsEveryStepOfAnAdministratorsFirstSignInInOrder)
{
    const QString id = addAccount("owner@center.test");
    addProfile(id, "owner@center.test", { { "user_type", "center_admin" } });
    addCenter("c1", id);

    ASSERT_TRUE(await(AuthService::signInWithEmail("owner@center.test", password)).isSuccess);

    // The list is compared as a whole, so one entry more, fewer or out of place fails. The
    // look-up's own steps 1/4 to 4/4 are nested in step 2/8, and the teacher link is made within
    // 4/4. Step 7/8 takes the first sign-in's branch because no last centre is saved.
    const QStringList expected = {
        logLine(LogType::info, separator),
        logLine(LogType::info, "🔵 بدء عملية تسجيل الدخول"),
        logLine(LogType::info, separator),
        logLine(LogType::auth, "📍 الخطوة 0/8: تنظيف البيانات القديمة"),
        logLine(LogType::info, "🧹 بدء تنظيف البيانات المحلية..."),
        logLine(LogType::database, "✅ تم مسح المعرّفات الأساسية"),
        logLine(LogType::database, "   ✓ مسح Center ID"),
        logLine(LogType::database, "   ✓ مسح User ID"),
        logLine(LogType::database, "   ✓ مسح البيانات المؤقتة"),
        logLine(LogType::success, "✅ اكتمل تنظيف البيانات المحلية"),
        logLine(LogType::auth, "📍 الخطوة 1/8: محاولة تسجيل الدخول"),
        logLine(LogType::database, "📧 البريد الإلكتروني: owner@center.test"),
        logLine(LogType::success, "✅ تم تسجيل الدخول في Auth"),
        logLine(LogType::database, "👤 User ID: " + id),
        logLine(LogType::database, "📧 Email: owner@center.test"),
        logLine(LogType::database, "📦 Metadata:"),
        logLine(LogType::auth, "📍 الخطوة 2/8: جلب بيانات المستخدم من Database"),
        logLine(LogType::database, separator),
        logLine(LogType::database, "🔍 بدء عملية جلب بيانات المستخدم"),
        logLine(LogType::database, "🆔 User ID: " + id),
        logLine(LogType::database, separator),
        logLine(LogType::database, "📍 الخطوة 1/4: البحث في جدول users"),
        logLine(LogType::success, "✅ تم العثور على السجل في جدول users"),
        logLine(LogType::database, "📦 User Record:"),
        logLine(LogType::database, "📍 الخطوة 2/4: تحديد دور المستخدم"),
        logLine(LogType::database, "🎭 الدور الأولي: center_admin"),
        logLine(LogType::database, "📍 الخطوة 3/4: البحث عن السنتر المرتبط"),
        logLine(LogType::database, "🔍 البحث في centers (كـ admin)..."),
        logLine(LogType::success, "✅ تم العثور على السنتر كـ center_admin"),
        logLine(LogType::database, "🏢 Center ID: c1"),
        logLine(LogType::database, "🏢 Center Name: مركز النور"),
        logLine(LogType::database, "📦 Center Data:"),
        logLine(LogType::database, "📍 الخطوة 4/4: إعداد النتيجة النهائية"),
        logLine(LogType::database, separator),
        logLine(LogType::database, "📍 فحص رابط المدرس المستقل في جدول المعلمين (teachers)..."),
        logLine(LogType::database,
            "⚙️ لم يتم العثور على سجل معلّم للمشرف الحالي، جاري الإدراج الآلي والربط..."),
        logLine(LogType::success, "✅ تم إنشاء سجل المعلم للمدرس المستقل في teachers بنجاح!"),
        logLine(LogType::database,
            "⚙️ جاري إضافة رابط الـ enrollment للمدرس المستقل..."),
        logLine(LogType::success, "✅ تم إعداد teacher_enrollments للمدرس المستقل بنجاح!"),
        logLine(LogType::success, "✅ اكتملت عملية جلب البيانات بنجاح"),
        logLine(LogType::success, "👤 المستخدم: سارة أحمد"),
        logLine(LogType::success, "🎭 الدور: center_admin"),
        logLine(LogType::success, "🏢 السنتر: c1"),
        logLine(LogType::database, separator),
        logLine(LogType::auth, "📍 الخطوة 3/8: التحقق من وجود المستخدم في النظام"),
        logLine(LogType::success, "✅ تم العثور على المستخدم في Database"),
        logLine(LogType::auth, "📍 الخطوة 4/8: التحقق من وجود السنتر"),
        logLine(LogType::success, "✅ تم العثور على السنتر: c1"),
        logLine(LogType::auth, "📍 الخطوة 5/8: التحقق من صلاحية الدور"),
        logLine(LogType::database, "🎭 الدور: center_admin"),
        logLine(LogType::success, "✅ الدور صالح للوصول"),
        logLine(LogType::auth, "📍 الخطوة 6/8: حفظ البيانات في التخزين المحلي"),
        logLine(LogType::success, "💾 تم حفظ البيانات في التخزين المحلي"),
        logLine(LogType::database, "   🆔 User ID: " + id),
        logLine(LogType::database, "   🏢 Center ID: c1"),
        logLine(LogType::auth, "📍 الخطوة 7/8: تنظيف قاعدة البيانات المحلية"),
        logLine(LogType::info, "🆕 أول تسجيل دخول - تنظيف قاعدة البيانات"),
        logLine(LogType::success, "✅ تم مسح Cache المرتبط بسنتر مختلف"),
        logLine(LogType::auth, "📍 الخطوة 8/8: اكتمال تسجيل الدخول"),
        logLine(LogType::info, separator),
        logLine(LogType::success, "✅ اكتملت عملية تسجيل الدخول بنجاح"),
        logLine(LogType::success, "👤 الاسم: سارة أحمد"),
        logLine(LogType::success, "📧 البريد: owner@center.test"),
        logLine(LogType::success, "🎭 الدور: center_admin"),
        logLine(LogType::success, "🏢 السنتر: c1"),
        logLine(LogType::info, separator),
    };
    EXPECT_EQ(logLines(), expected);
}

TEST_F(SignInTest, ARefusalLogsItsReasonAndClosesTheSessionWithoutAWipe)
{
    const QString id = addAccount("user@center.test");
    addProfile(id, "user@center.test", { { "user_type", "student" } });

    await(AuthService::signInWithEmail("user@center.test", password));

    const QStringList lines = logLines();
    // Takes everything from the centre step to the end of the log, so it also shows that neither a
    // save nor a clean-up follows the refusal.
    EXPECT_EQ(lines.mid(lines.indexOf(logLine(LogType::auth, "📍 الخطوة 4/8: التحقق من وجود السنتر"))),
        (QStringList {
            logLine(LogType::auth, "📍 الخطوة 4/8: التحقق من وجود السنتر"),
            logLine(LogType::error, "❌ لم يتم العثور على سنتر مرتبط بالمستخدم"),
            logLine(LogType::auth, "🔒 إنهاء جلسة Auth بعد رفض تسجيل الدخول"),
        }));
}

TEST_F(SignInTest, FailedLookupsOnlyNarrowWhatIsFound)
{
    addAccount(
        "user@center.test", { { "user_type", "teacher" }, { "center_id", "c1" }, { "full_name", "منى" } });
    addCenter("c1", "admin-1");
    // Both look-ups fail, yet the metadata supplies a name, a role and a centre id, so the sign-in
    // can still succeed with less data.
    fake.failRoute("GET", "/rest/v1/users", 500);
    fake.failRoute("GET", "/rest/v1/centers", 503);

    const AuthResult result = await(AuthService::signInWithEmail("user@center.test", password));

    ASSERT_TRUE(result.isSuccess);
    EXPECT_EQ(result.userData->value("full_name").toString(), "منى");
    EXPECT_EQ(result.userData->value("role").toString(), "teacher");
    EXPECT_EQ(result.userData->value("center_id").toString(), "c1");
    // The centre id is known from the metadata, but the row behind it could not be read, so the
    // data has the id without the centre's details.
    EXPECT_TRUE(result.userData->value("center").isNull());
    const QStringList lines = logLines();
    EXPECT_TRUE(lines.contains(logLine(LogType::error, "❌ خطأ في الاستعلام عن جدول users")));
    EXPECT_TRUE(lines.contains(logLine(LogType::error, "❌ خطأ في البحث في centers")));
    EXPECT_TRUE(
        lines.contains(logLine(LogType::warning, "⚠️ لم يتم جلب بيانات السنتر")));
}

TEST_F(SignInTest, LookUpsThatCouldNotAnswerNeverSayThereIsNoCentre)
{
    const struct
    {
        const char *name;
        // The rules apply to /rest/v1/ and leave /auth/v1/ alone. The password is therefore
        // accepted, and the failure strikes the look-ups while a session is open.
        std::function<void(FakeBackend &)> breakBackend;
        QString message;
    } cases[] = {
        { "answers of 500", [](FakeBackend &f) { f.failRoute("GET", "/rest/v1/", 500); },
            serverErrorMessage },
        { "a gateway saying the backend is down",
            [](FakeBackend &f) { f.failRoute("GET", "/rest/v1/", 503); }, connectionMessage },
        { "answers that are not JSON",
            [](FakeBackend &f) {
                f.answerWithText("GET", "/rest/v1/", 200, "<html><body>Welcome</body></html>");
            },
            "حدث خطأ غير متوقع: تعذّرت قراءة رد الخادم" },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Numbered like the centre ids below, because accounts and rows of the earlier cases are
        // still there.
        const QString email = QString("owner%1@center.test").arg(++n);
        const QString id = addAccount(email);
        addProfile(id, email, { { "user_type", "center_admin" } });
        addCenter(QString("c%1").arg(n), id);
        fake.clearRouteRules();
        c.breakBackend(fake);

        const AuthResult result = await(AuthService::signInWithEmail(email, password));

        EXPECT_FALSE(result.isSuccess);
        ASSERT_TRUE(result.errorMessage.has_value());
        // Only the start is compared, which leaves room for details after the message, as in the
        // case of unreadable answers.
        EXPECT_TRUE(result.errorMessage->startsWith(c.message)) << result.errorMessage->toStdString();
        // The log grows over the cases, so this says that none so far has reported a missing
        // centre. The account does have one; the look-ups just could not tell.
        EXPECT_FALSE(
            logLines().contains(logLine(LogType::error, "❌ لم يتم العثور على سنتر مرتبط بالمستخدم")));
        EXPECT_FALSE(SupabaseClientManager::currentUser().has_value()) << "the password's session is closed";
        fake.clearRouteRules();
    }
}

TEST(AuthServiceTranslation, GivesTheFirstMatchingRulesText)
{
    // The order of the rules shows in "Invalid login credentials (network)", which fits two of
    // them and gets the text of the credentials. Matching respects case: "Network unreachable"
    // fits no rule and comes back unchanged, as does the text about signups.
    const struct
    {
        QString message;
        QString text;
    } cases[] = {
        { "Invalid login credentials", "البريد الإلكتروني أو كلمة المرور غير صحيحة" },
        { "Email not confirmed", "لم يتم تأكيد البريد الإلكتروني. تحقق من بريدك الإلكتروني" },
        { "User already registered", "هذا البريد الإلكتروني مسجل بالفعل" },
        { "Password should be at least 6 characters.", "كلمة المرور يجب أن تكون 6 أحرف على الأقل" },
        { "a network error occurred", "خطأ في الاتصال بالإنترنت" },
        { "Invalid login credentials (network)", "البريد الإلكتروني أو كلمة المرور غير صحيحة" },
        { "Network unreachable", "Network unreachable" },
        { "Signups not allowed for this instance", "Signups not allowed for this instance" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(AuthService::_translateAuthError(c.message), c.text) << c.message.toStdString();
}

TEST_F(SignInTest, AWipeThatFailsStopsTheSignInAndSavesNothing)
{
    const QString id = addAccount("owner@center.test");
    addProfile(id, "owner@center.test", { { "user_type", "center_admin" } });
    addCenter("c1", id);
    // Another account's student, and a database that can be read but no longer written (a
    // documents folder turned read-only).
    addLocalStudent();
    // With this SQLite setting, writes on the connection fail while reads still work, so the
    // student can be counted after the failed wipe.
    database->execute("PRAGMA query_only = ON");

    const AuthResult result = await(AuthService::signInWithEmail("owner@center.test", password));
    EXPECT_FALSE(result.isSuccess);
    EXPECT_FALSE(result.isPending);
    EXPECT_EQ(result.errorMessage, QString::fromUtf8(LocalDataWipeFailedException().what()));
    EXPECT_EQ(localStudentCount(), 1) << "the wipe really failed";
    EXPECT_EQ(AuthService::getSavedCenterId(), std::nullopt) << "nothing of this sign-in is saved";
    EXPECT_EQ(AuthService::getSavedUserId(), std::nullopt);
    // Were c1 saved here, the next sign-in would take the student for the same centre's data and
    // keep it. With nothing saved, the second attempt below wipes again.
    EXPECT_EQ(KeyValueStore::instance().getString("last_center_id"), std::nullopt);
    EXPECT_FALSE(SupabaseClientManager::currentUser().has_value());
    EXPECT_TRUE(sessionEnded());

    // Once the folder is writable again, the same sign-in wipes and goes through.
    database->execute("PRAGMA query_only = OFF");
    EXPECT_TRUE(await(AuthService::signInWithEmail("owner@center.test", password)).isSuccess);
    EXPECT_EQ(localStudentCount(), 0);
}

TEST_F(SignInTest, TheLookupsKeepTheirClientWhenTheProgramDropsIt)
{
    const QString id = addAccount("owner@center.test");
    addProfile(id, "owner@center.test");
    addCenter("c1", id);
    const std::shared_ptr<FakeGate> profile = fake.holdRoute("GET", "/rest/v1/users", 1);
    // The task starts running at the call and is not awaited yet, so the test can act while the
    // profile request is held.
    QCoro::Task<std::optional<QJsonObject>> fetching = AuthService::_fetchUserData(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return profile->waiting() == 1; }, RealTimeLimit::of(5000)));

    // As a reset between tests, or the program's shutdown, would.
    SupabaseClientManager::reset();
    profile->release();
    // The task is moved because it cannot be copied; awaiting it hands it over.
    const std::optional<QJsonObject> data = await(std::move(fetching));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->value("center_id"), "c1");
    // The profile has no user_type, so this role follows from the centre naming the user as its
    // administrator, which was read after the reset.
    EXPECT_EQ(data->value("role"), "center_admin");
}
