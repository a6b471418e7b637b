/*
 * Drives sign-up on a virtual clock against a backend that creates the profile at once and the
 * centre some seconds later. The service therefore has to read the profile repeatedly until a
 * centre id turns up or its five attempts are used. The fixture plays the backend's part in its
 * sign-up hook and notes the virtual time of each profile read, so the tests can check the waits
 * exactly. Further tests cover an inactive centre, refusals by the authentication service, and the
 * sync runs that a new account sets off.
 */
#include "features/auth/data/auth_service.h"

#include <QTest>

#include <gtest/gtest.h>

#include "core/supabase/auth_client.h"
#include "core/sync/sync_pull.h"
#include "core/sync/sync_service.h"
#include "features/auth/auth_test_fixture.h"
#include "features/auth/data/local_data_wiper.h"
#include "features/sync/data/synced_tables.h"
#include "platform/async.h"
#include "platform/key_value_store.h"
#include "support/real_time_limit.h"

namespace {

const QString email = "new@teacher.test";
const QString gaveUp = "تم إنشاء الحساب لكن فشل إنشاء السنتر. جرب تسجيل الدخول بعد دقيقة.";

// Starts the task without waiting for it, then moves the test clock from one announced wait to the
// next until the task has stored its result. Awaiting it directly would leave nobody to advance
// the clock.
template<typename T> T runOnVirtualTime(TestClock &clock, QCoro::Task<T> task)
{
    auto outcome = std::make_shared<std::optional<T>>();
    // Task and result slot are passed as parameters, not captured: the coroutine keeps its
    // parameters across a suspension, while the lambda object and its captures are gone once this
    // statement ends.
    Async::start([](QCoro::Task<T> running, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
        out->emplace(co_await std::move(running));
    }(std::move(task), outcome));
    advanceThroughAnnouncedWaits(clock, [&] { return outcome->has_value(); });
    return std::move(**outcome);
}

class SignUpTest : public AuthTest
{
protected:
    SignUpTest()
    {
        // The backend's trigger: the profile row at once, the centre `centreDelayMs` later.
        fake.onSignUp([this](const QJsonObject &user) {
            const QString id = user.value("id").toString();
            addProfile(id, email,
                { { "user_type", "center_admin" }, { "full_name", "منى علي" }, { "phone", "01012345678" } });
            // The profile has been added by now, so a sign-up without a centre still finds its
            // user data.
            if (centreDelayMs < 0)
                return;
            // Runs on the same clock as the service's waits, so the two keep a fixed order. The
            // delay is read at sign-up and centreActive when the timer fires, so a test can set
            // both after the fixture is built. The id is copied because this handler has returned
            // by then.
            Clock::instance().schedule(centreDelayMs, [this, id] { addCenter("c-new", id, centreActive); });
        });
        QObject::connect(&fake, &FakeBackend::requestReceived, &fake, [this](const FakeRequest &request) {
            // Each read of the users table counts as one attempt, noted in virtual milliseconds
            // since the fixture was built.
            if (request.method == "GET" && request.path == "/rest/v1/users")
                profileReadsAtMs << startTime.msecsTo(Clock::instance().now());
        });
    }

    // The default value has to be written AuthTest::password, because the parameter of the same
    // name is already in scope at that point.
    AuthResult signUp(QString password = QString::fromLatin1(AuthTest::password))
    {
        return runOnVirtualTime(*clock, AuthService::signUp(email, "منى علي", password, "01012345678"));
    }

    qint64 centreDelayMs = 4000; // negative: never
    std::optional<bool> centreActive = true;
    QDateTime startTime = Clock::instance().now();
    QList<qint64> profileReadsAtMs;
};

} // namespace

TEST_F(SignUpTest, FindsTheCentreOnTheThirdAttemptAndSavesTheIds)
{
    const AuthResult result = signUp();

    const QStringList lines = logLines();
    ASSERT_TRUE(result.isSuccess) << result.errorMessage.value_or("").toStdString();
    EXPECT_EQ(result.userData->value("center_id").toString(), "c-new");
    EXPECT_EQ(result.userData->value("role").toString(), "center_admin");
    // The waits are 2000, 1000 and 1500 ms. The centre appears at 4000, so the reads at 2000 and
    // 3000 miss it and the one at 4500 finds it.
    EXPECT_EQ(profileReadsAtMs, (QList<qint64> { 2000, 3000, 4500 }));
    EXPECT_EQ(AuthService::getSavedCenterId(), "c-new");
    EXPECT_EQ(AuthService::getSavedUserId(), result.user->id);
    EXPECT_FALSE(KeyValueStore::instance().contains("last_center_id")) << "sign-up runs no database clean-up";

    // Read from the backend's own user record, so this checks what the sign-up sent and not what
    // the hook wrote to the profile.
    const QJsonObject metadata = fake.user(result.user->id).value("user_metadata").toObject();
    for (const auto &[key, value] :
        std::initializer_list<std::pair<const char *, const char *>> { { "full_name", "منى علي" },
            { "phone", "01012345678" }, { "role", "center_admin" }, { "user_type", "center_admin" },
            { "center_type", "individual" }, { "account_type", "independent_teacher" } })
        EXPECT_EQ(metadata.value(key).toString(), QString::fromUtf8(value)) << key;

    EXPECT_TRUE(lines.contains(logLine(LogType::warning,
        "⚠️ المحاولة 2: بيانات المستخدم موجودة لكن لا يوجد center_id")));
    EXPECT_TRUE(lines.contains(logLine(LogType::success, "✅ المحاولة 3: تم العثور على السنتر!")));
    // Finding the centre ends the loop: a fourth attempt is not even announced.
    EXPECT_FALSE(lines.contains(logLine(LogType::auth, "📍 الخطوة 7/11: محاولة رقم 4 من 5")));
    // Compares just the closing block of nine lines, so the steps logged before it can change
    // without touching this list.
    EXPECT_EQ(lines.mid(lines.size() - 9),
        (QStringList {
            logLine(LogType::success, "✅ اكتملت عملية إنشاء الحساب بنجاح!"),
            logLine(LogType::success, "👤 الاسم: منى علي"),
            logLine(LogType::success, "📧 البريد: " + email),
            logLine(LogType::success, "📱 الهاتف: 01012345678"),
            logLine(LogType::success, "🎭 الدور: center_admin"),
            logLine(LogType::success, "🏢 السنتر: c-new"),
            logLine(LogType::success, "🏢 اسم السنتر: مركز النور"),
            logLine(LogType::success, "✅ حالة السنتر: نشط"),
            logLine(LogType::info, QString(63, QChar(0x2550))),
        }));
}

TEST_F(SignUpTest, GivesUpAfterFiveAttemptsAndNineSeconds)
{
    // Has to be set before signUp(), as the hook reads it when the account is created.
    centreDelayMs = -1;

    const AuthResult result = signUp();
    const QStringList lines = logLines();

    EXPECT_FALSE(result.isSuccess);
    EXPECT_FALSE(result.isPending);
    EXPECT_EQ(result.errorMessage, gaveUp);
    // After the third read the waits keep growing by 500 ms: 4500 + 2000 = 6500, then 6500 + 2500
    // = 9000.
    EXPECT_EQ(profileReadsAtMs, (QList<qint64> { 2000, 3000, 4500, 6500, 9000 }));
    EXPECT_EQ(AuthService::getSavedCenterId(), std::nullopt);
    // The log tells the two halves apart: the user data was found, the centre id was not.
    EXPECT_EQ(lines.mid(lines.size() - 4),
        (QStringList {
            logLine(LogType::error, "❌ فشلت جميع المحاولات - لم يتم إنشاء السنتر"),
            logLine(LogType::error, "📊 حالة البيانات:"),
            logLine(LogType::error, "   - userData: موجود"),
            logLine(LogType::error, "   - center_id: غير موجود"),
        }));
}

TEST_F(SignUpTest, ANewCentreCreatedInactiveIsPending)
{
    centreActive = false;

    const AuthResult result = signUp();

    EXPECT_TRUE(result.isPending);
    EXPECT_FALSE(result.isSuccess);
    EXPECT_EQ(logLines().last(),
        logLine(LogType::warning, "⚠️ الحساب الجديد قيد المراجعة: c-new"));
    // The id is saved although the account is only pending.
    EXPECT_EQ(AuthService::getSavedCenterId(), "c-new");
}

TEST_F(SignUpTest, RefusalsOfTheAuthenticationServiceAreTranslated)
{
    // Takes the address beforehand, which is what makes the first case a refusal.
    addAccount(email);
    const struct
    {
        const char *name;
        QString email;
        QString password;
        QString message;
    } cases[] = {
        { "an address already registered", email, "secret1", "هذا البريد الإلكتروني مسجل بالفعل" },
        { "a short password", "other@teacher.test", "123", "كلمة المرور يجب أن تكون 6 أحرف على الأقل" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Calls the service directly, since the fixture's signUp() has a fixed address.
        const AuthResult result
            = runOnVirtualTime(*clock, AuthService::signUp(c.email, "منى علي", c.password, "01012345678"));
        EXPECT_FALSE(result.isSuccess);
        EXPECT_EQ(result.errorMessage, c.message);
        EXPECT_EQ(logLines().last(), logLine(LogType::error, "❌ AuthException في التسجيل"));
    }
    // Both cases end before the first profile read, so a refusal costs none of the waits.
    EXPECT_TRUE(profileReadsAtMs.isEmpty());
}

// The new account's session opens before the backend has made its centre, so the run its event
// starts has no centre to pull. Once the sign-up has saved the centre, its rows are read once.
TEST_F(SignUpTest, TheNewAccountsCentreIsPulledOnceAfterTheSignUp)
{
    // This row waits in the backend under the id the hook will give the new centre. It can reach
    // the local database only through a pull for c-new.
    fake.table("student_group_enrollments")
        .insert(QJsonObject { { "student_id", "s1" }, { "group_id", "g1" }, { "center_id", "c-new" },
            { "status", "active" }, { "enrollment_date", "2026-01-02" },
            { "created_at", "2026-01-02T09:00:00Z" }, { "updated_at", "2026-01-02T09:00:00Z" } });
    // Works on the fixture's own database, so the pulled rows can be counted there afterwards.
    auto sync = std::make_shared<SyncService>(*database);
    SyncedTables::registerAll(sync->tables());
    sync->addStage(std::make_shared<SyncPull>());
    // Registered and initialised before the sign-up, so the engine is in place when the new
    // session is announced.
    ServiceLocator::instance().registerSingleton<SyncService>(sync);
    await(sync->initialize());
    int runs = 0;
    QObject::connect(sync.get(), &SyncService::runFinished, [&runs] { ++runs; });
    // Each pull reads the centre's groups once.
    const auto pullsRead = [this] { return fake.requestsTo("GET", "/rest/v1/groups").size(); };

    const AuthResult result = signUp();
    ASSERT_TRUE(result.isSuccess) << result.errorMessage.value_or("").toStdString();

    // Settled: the run of the sign-up's event and the one after the centre was saved have ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs >= 2 && !sync->isRunning(); }, RealTimeLimit::of(5000)));
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    EXPECT_EQ(database->groupEnrollments().count(), 1) << "the centre's rows are here";
    // Two runs but one read of the groups: the earlier run had no centre to ask for. A second full
    // pull after the sign-up would give 2.
    EXPECT_EQ(pullsRead(), 1) << "the centre's rows were read once";
    sync->dispose();
}
