/*
 * Runs sign-out and password reset against a fake backend and reads the result from the local
 * database, the key-value store and the log. The fixture seeds one account that owns centre c1,
 * and signInAndWork() then leaves a student row, a frozen flag, a cached list and a setting behind
 * for a wipe to find. Sign-out has to close the session before it touches local data, and has to
 * keep that data when the backend cannot be reached. A recording wiper put into the service
 * locator shows which wipes sign-in and sign-out ask for, and in what order.
 */
#include "features/auth/data/auth_service.h"

#include <gtest/gtest.h>

#include "core/offline/local_cache_service.h"
#include "core/storage/secure_local_storage.h"
#include "core/supabase/auth_client.h"
#include "features/auth/auth_test_fixture.h"
#include "features/auth/data/local_data_wiper.h"
#include "platform/key_value_store.h"

namespace {

class SignOutTest : public AuthTest
{
protected:
    SignOutTest()
    {
        // The centre is stored with its owner's id, so the account has to be created first.
        const QString id = addAccount("owner@center.test");
        addCenter("c1", id);
    }

    void signInAndWork()
    {
        ASSERT_TRUE(await(AuthService::signInWithEmail("owner@center.test", password)).isSuccess);
        addLocalStudent();
        LocalCacheService::instance().setCenterFrozen(true);
        KeyValueStore::instance().setString("cache_students_c1", "[]");
        // A setting that belongs to no centre: it shows that the full wipe empties the whole store
        // and not just the centre's caches.
        KeyValueStore::instance().setString("theme_mode", "dark");
    }
};

// Records every wipe it is asked for and refuses the full one, as a guard over unsynced changes
// would.
class RefusingFullWipe final : public LocalDataWiper
{
public:
    QCoro::Task<> clearAllLocalData(bool full) override
    {
        calls << (full ? "full" : "partial");
        // A partial wipe still runs, so sign-in behaves as usual. A full one is noted and dropped,
        // which leaves the student row in place.
        if (!full)
            co_await LocalDataWiper::clearAllLocalData(full);
    }
    QCoro::Task<> cleanupLocalDatabaseForNewCenter(QString centerId) override
    {
        calls << "new centre " + centerId;
        co_await LocalDataWiper::cleanupLocalDatabaseForNewCenter(centerId);
    }
    QStringList calls;
};

} // namespace

TEST_F(SignOutTest, EndsTheBackendSessionFirstThenWipesEverythingLocal)
{
    signInAndWork();
    // Empty until the event arrives, so an event that never came differs from one that found 0
    // students.
    std::optional<qint64> studentsWhenSignedOut;
    QObject context;
    SupabaseClientManager::auth().onAuthStateChange(&context, [&](const AuthStateChange &change) {
        if (change.event == AuthChangeEvent::SignedOut)
            studentsWhenSignedOut = localStudentCount();
    });
    // Drops the lines of the sign-in, so that lines.first() below is the first line of the
    // sign-out.
    AppLogger::reset();

    await(AuthService::signOut());

    // The student was still there when SignedOut was announced. A wipe that ran first would give 0
    // here.
    EXPECT_EQ(studentsWhenSignedOut, 1) << "the session ends before the wipe";
    EXPECT_EQ(fake.requestsTo("POST", "/auth/v1/logout").size(), 1);
    EXPECT_EQ(SupabaseClientManager::currentUser(), std::nullopt);
    EXPECT_EQ(localStudentCount(), 0);
    // Nothing but the word that no session is stored: the next start does not ask the store.
    EXPECT_EQ(KeyValueStore::instance().keys(), QStringList { SecureLocalStorage::sessionStoredKey });
    EXPECT_EQ(KeyValueStore::instance().getBool(SecureLocalStorage::sessionStoredKey), false);
    EXPECT_FALSE(LocalCacheService::instance().isCenterFrozen());
    const QStringList lines = logLines();
    EXPECT_EQ(lines.first(), logLine(LogType::auth, "🔵 بدء عملية تسجيل الخروج"));
    EXPECT_EQ(
        lines.at(1), logLine(LogType::info, "🧹 بدء تنظيف البيانات المحلية..."));
    EXPECT_EQ(lines.last(), logLine(LogType::success, "✅ تم تسجيل الخروج بنجاح وتنظيف جميع البيانات"));
}

TEST_F(SignOutTest, WithTheBackendUnreachableSignsOutHereAndKeepsLocalData)
{
    signInAndWork();
    // Only after the sign-in, which itself needs the backend to answer.
    fake.goAway();

    await(AuthService::signOut());

    EXPECT_EQ(SupabaseClientManager::currentUser(), std::nullopt);
    EXPECT_EQ(localStudentCount(), 1);
    EXPECT_EQ(KeyValueStore::instance().getString("selected_center_id"), "c1");
    EXPECT_EQ(logLines().last(),
        logLine(LogType::warning, "⚠️ خطأ في تسجيل الخروج (تم التجاهل)"));
}

TEST_F(SignOutTest, EveryWipeGoesThroughTheRegisteredWiper)
{
    auto wiper = std::make_shared<RefusingFullWipe>();
    // Registered before the sign-in, because the sign-in already asks for two of the three wipes
    // checked below.
    ServiceLocator::instance().registerSingleton<LocalDataWiper>(wiper);

    signInAndWork();
    await(AuthService::signOut());

    // The first two calls come from the sign-in: ids are cleared before the centre is known, then
    // the database is checked against c1. The full wipe is the sign-out's.
    EXPECT_EQ(wiper->calls, (QStringList { "partial", "new centre c1", "full" }));
    EXPECT_EQ(localStudentCount(), 1) << "the stand-in refused the full wipe";
    EXPECT_EQ(SupabaseClientManager::currentUser(), std::nullopt);
}

TEST_F(SignOutTest, PasswordResetMailIsSentWithNobodySignedIn)
{
    const AuthResult result = await(AuthService::resetPassword("owner@center.test"));

    EXPECT_TRUE(result.isSuccess);
    EXPECT_EQ(result.user, std::nullopt);
    ASSERT_EQ(fake.mails().size(), 1);
    EXPECT_EQ(fake.mails().first().kind, "recovery");
    EXPECT_EQ(fake.mails().first().email, "owner@center.test");
    EXPECT_EQ(logLines(),
        (QStringList {
            logLine(LogType::auth, "🔵 بدء عملية إعادة تعيين كلمة المرور"),
            logLine(LogType::database, "📧 البريد: owner@center.test"),
            logLine(LogType::success, "✅ تم إرسال رابط إعادة تعيين كلمة المرور"),
        }));
}

TEST_F(SignOutTest, ARefusedPasswordResetGivesTheServicesMessage)
{
    fake.failRoute("POST", "/auth/v1/recover", 400,
        QJsonObject { { "code", 400 }, { "error_code", "validation_failed" },
            { "msg", "Unable to validate email address: invalid format" } });

    const AuthResult result = await(AuthService::resetPassword("not-an-address"));

    EXPECT_FALSE(result.isSuccess);
    // The msg field of the 400 answer reaches the caller word for word, without translation.
    EXPECT_EQ(result.errorMessage, "Unable to validate email address: invalid format");
    EXPECT_EQ(logLines().last(), logLine(LogType::error, "❌ فشلت عملية إعادة تعيين كلمة المرور"));
}
