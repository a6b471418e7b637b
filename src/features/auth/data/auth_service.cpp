/*
 * Creates accounts, asks for password resets, signs out, and keeps the ids that tell this machine
 * whose data it holds. Sign-up runs in a fixed order: create the account, wait for the backend to
 * make its centre, poll _fetchUserData until a centre id turns up, save the ids, then start the
 * first pull. The key-value store is the shared state: _saveCenterIdToLocalStorage writes the
 * centre and user ids, and isCurrentUserSaved compares the saved user with the signed-in one and
 * wipes local data when they differ. Exceptions from sign-up and reset are turned into an
 * AuthResult by _failureMessage.
 */
#include "features/auth/data/auth_service.h"

#include <QJsonValue>

#include "core/error/app_exceptions.h"
#include "core/monitoring/app_logger.h"
#include "core/providers/center_scope.h"
#include "core/providers/saved_identity_keys.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/supabase_exceptions.h"
#include "features/auth/data/auth_helpers.h"
#include "features/auth/data/first_centre_pull.h"
#include "features/auth/data/local_data_wiper.h"
#include "platform/async.h"
#include "platform/key_value_store.h"

using namespace AuthHelpers;

namespace {

// Does the work of signUp and lets exceptions through to it, which turns them into messages. The
// strings are taken by value because the coroutine can outlive the caller's temporaries: a
// reference could dangle after the first suspension. Each early co_return leaves before pullOnce,
// so no first pull is asked for an account that is not ready.
QCoro::Task<AuthResult> runSignUp(QString email, QString fullName, QString password, QString phone)
{
    AppLogger::auth(QStringLiteral("📍 الخطوة 1/11: تجهيز بيانات التسجيل"));
    AppLogger::database(QStringLiteral("📧 البريد الإلكتروني: ") + email);
    AppLogger::database(QStringLiteral("👤 الاسم الكامل: ") + fullName);
    AppLogger::database(QStringLiteral("📱 رقم الهاتف: ") + phone);
    // These keys are read back by _fetchUserData. When it has no users row, full_name, phone and
    // user_type fill the record it builds; role, then user_type, gives the role when no centre
    // table settles it. Renaming one here changes that fallback.
    const QJsonObject metadata {
        { QStringLiteral("full_name"), fullName },
        { QStringLiteral("phone"), phone },
        { QStringLiteral("role"), QStringLiteral("center_admin") },
        { QStringLiteral("user_type"), QStringLiteral("center_admin") },
        { QStringLiteral("center_type"), QStringLiteral("individual") },
        { QStringLiteral("account_type"), QStringLiteral("independent_teacher") },
    };
    AppLogger::database(QStringLiteral("📦 Metadata المرسل:"), metadata.toVariantMap());
    // The new account's session opens before its centre exists: no pull until it is saved; then one.
    FirstCentrePull firstPull;

    AppLogger::auth(QStringLiteral("📍 الخطوة 2/11: إنشاء حساب في Supabase Auth"));
    const AuthResponse response = co_await SupabaseClientManager::auth().signUp(email, password, metadata);
    if (!response.user) {
        AppLogger::error(QStringLiteral("❌ فشل إنشاء حساب Auth"));
        co_return AuthResult::failure(QStringLiteral("فشل إنشاء الحساب"));
    }
    const AuthUser user = *response.user;
    AppLogger::success(QStringLiteral("✅ تم إنشاء حساب Auth بنجاح"));
    AppLogger::database(QStringLiteral("🆔 User ID: ") + user.id);
    AppLogger::database(QStringLiteral("📧 Email: ") + user.email);
    AppLogger::database(QStringLiteral("📦 User Metadata:"), user.userMetadata.toVariantMap());

    // The backend's own trigger creates the profile row and the centre of the new account a moment
    // after the account itself.
    AppLogger::auth(QStringLiteral("📍 الخطوة 3/11: انتظار Database Trigger (1.5 ثانية)"));
    AppLogger::info(QStringLiteral("⏳ سيقوم Trigger بإنشاء:"));
    AppLogger::info(QStringLiteral("   1️⃣ سجل في جدول users"));
    AppLogger::info(QStringLiteral("   2️⃣ سنتر جديد في جدول centers"));
    AppLogger::info(QStringLiteral("   3️⃣ ربط admin_user_id بالـ center"));
    // A head start for the trigger, spent before the first question. With the growing waits in the
    // loop (500 + 1000 + 1500 + 2000 + 2500 ms), a sign-up whose centre does not appear waits 9
    // seconds in all, besides the time of the requests.
    co_await Async::delay(1500);
    AppLogger::success(QStringLiteral("✅ انتهى وقت الانتظار الأولي"));

    AppLogger::auth(QStringLiteral("📍 الخطوة 4/11: بدء محاولات جلب بيانات المستخدم والسنتر"));
    constexpr int attempts = 5;
    std::optional<QJsonObject> userData;
    // Stops at the first attempt that yields a centre id; a profile without one counts as not
    // ready yet. That can happen early on, since _fetchUserData can build a record from the
    // metadata before the users row exists.
    for (int n = 1; n <= attempts; ++n) {
        // Attempts take the log's step numbers 4 to 8: n = 1 gives 1 + 3 = 4 and n = 5 gives 8.
        AppLogger::auth(
            QStringLiteral("📍 الخطوة %1/11: محاولة رقم %2 من %3").arg(n + 3).arg(n).arg(attempts));
        AppLogger::info(QStringLiteral("⏳ انتظار %1 ms قبل المحاولة...").arg(n * 500));
        co_await Async::delay(n * 500);
        AppLogger::database(QStringLiteral("🔍 محاولة جلب البيانات من Database..."));
        try {
            // Two kinds of miss arrive here: none when the user's data could not be read, an
            // exception when the centre's look-ups failed. Both lead to another attempt. After an
            // exception userData keeps its earlier value, which had no centre id, or the loop
            // would have ended.
            userData = co_await AuthService::_fetchUserData(user.id);
        } catch (const std::exception &error) {
            // The centre's look-ups could not answer this time; the next attempt asks again.
            AppLogger::warning(
                QStringLiteral("⚠️ المحاولة %1: تعذّر البحث عن السنتر: ").arg(n)
                + describe(error));
            continue;
        }
        if (!userData) {
            AppLogger::warning(QStringLiteral(
                "⚠️ المحاولة %1: لم يتم العثور على بيانات المستخدم بعد")
                                   .arg(n));
            continue;
        }
        AppLogger::success(QStringLiteral("✅ المحاولة %1: تم العثور على بيانات المستخدم").arg(n));
        AppLogger::database(QStringLiteral("📦 User Data:"), userData->toVariantMap());
        if (const std::optional<QString> centerId = textOf(userData->value(QStringLiteral("center_id")))) {
            AppLogger::success(QStringLiteral("✅ المحاولة %1: تم العثور على السنتر!").arg(n));
            AppLogger::database(QStringLiteral("🏢 Center ID: ") + *centerId);
            AppLogger::database(QStringLiteral("🏢 Center Data:"),
                userData->value(QStringLiteral("center")).toObject().toVariantMap());
            break;
        }
        AppLogger::warning(QStringLiteral(
            "⚠️ المحاولة %1: بيانات المستخدم موجودة لكن لا يوجد center_id")
                               .arg(n));
    }

    AppLogger::auth(QStringLiteral("📍 الخطوة 10/11: التحقق النهائي من اكتمال العملية"));
    const std::optional<QString> centerId
        = userData ? textOf(userData->value(QStringLiteral("center_id"))) : std::nullopt;
    if (!centerId) {
        AppLogger::error(QStringLiteral("❌ فشلت جميع المحاولات - لم يتم إنشاء السنتر"));
        AppLogger::error(QStringLiteral("📊 حالة البيانات:"));
        AppLogger::error(QStringLiteral("   - userData: ")
            + (userData ? QStringLiteral("موجود") : QStringLiteral("غير موجود")));
        AppLogger::error(QStringLiteral("   - center_id: ") + centerId.value_or(QStringLiteral("غير موجود")));
        co_return AuthResult::failure(
            QStringLiteral("تم إنشاء الحساب لكن فشل إنشاء السنتر. جرب تسجيل الدخول بعد دقيقة."));
    }

    AppLogger::auth(QStringLiteral("📍 الخطوة 11/11: حفظ Center ID للحساب الجديد"));
    // Saved before both ways out, so a pending account also leaves its centre and user ids on this
    // machine. The pull further down must come after this.
    AuthService::_saveCenterIdToLocalStorage(*centerId, user.id);
    const QJsonValue center = userData->value(QStringLiteral("center"));
    // Only an explicit false means awaiting approval. {"is_active": false} gives pending; a centre
    // object without the key, or a null centre because its row could not be read, goes on as
    // success.
    if (center.isObject() && center.toObject().value(QStringLiteral("is_active")) == QJsonValue(false)) {
        AppLogger::warning(
            QStringLiteral("⚠️ الحساب الجديد قيد المراجعة: ") + *centerId);
        co_return AuthResult::pending(user, userData);
    }
    firstPull.pullOnce(*centerId);
    AppLogger::info(separator());
    AppLogger::success(QStringLiteral("✅ اكتملت عملية إنشاء الحساب بنجاح!"));
    AppLogger::success(QStringLiteral("👤 الاسم: ") + shown(userData->value(QStringLiteral("full_name"))));
    AppLogger::success(QStringLiteral("📧 البريد: ") + shown(userData->value(QStringLiteral("email"))));
    AppLogger::success(QStringLiteral("📱 الهاتف: ") + shown(userData->value(QStringLiteral("phone"))));
    AppLogger::success(QStringLiteral("🎭 الدور: ") + shown(userData->value(QStringLiteral("role"))));
    AppLogger::success(QStringLiteral("🏢 السنتر: ") + *centerId);
    if (center.isObject()) {
        const QJsonObject centerRow = center.toObject();
        AppLogger::success(QStringLiteral("🏢 اسم السنتر: ") + shown(centerRow.value(QStringLiteral("name"))));
        const bool active = centerRow.value(QStringLiteral("is_active")) == QJsonValue(true);
        AppLogger::success(
            QStringLiteral("✅ حالة السنتر: ") + (active ? QStringLiteral("نشط") : QStringLiteral("غير نشط")));
    }
    AppLogger::info(separator());
    co_return AuthResult::success(user, userData);
}

} // namespace

// A store that cannot be read gives none, just as a missing id does; the caller cannot tell the
// two apart, but the log can.
std::optional<QString> AuthService::getSavedCenterId()
{
    try {
        const std::optional<QString> centerId
            = KeyValueStore::instance().getString(SavedIdentityKeys::selectedCenterId);
        if (!centerId)
            AppLogger::warning(QStringLiteral("⚠️ لا يوجد Center ID محفوظ محلياً"));
        else
            AppLogger::info(QStringLiteral("📥 تم جلب Center ID من التخزين المحلي: ") + *centerId);
        return centerId;
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("❌ خطأ في جلب Center ID"), error);
        return std::nullopt;
    }
}

std::optional<QString> AuthService::getSavedUserId()
{
    try {
        return KeyValueStore::instance().getString(SavedIdentityKeys::currentUserId);
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("❌ خطأ في جلب User ID"), error);
        return std::nullopt;
    }
}

// Answers with the state found on entry: after a wipe the result is still false. No saved user
// gives false without a wipe, since no other user is known to have data here. Saved "u1" with "u2"
// signed in wipes and gives false; "u2" with "u2" gives true.
QCoro::Task<bool> AuthService::isCurrentUserSaved()
{
    bool wipe = false;
    bool same = false;
    try {
        const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
        if (!user)
            co_return false;
        const std::optional<QString> savedUserId = getSavedUserId();
        same = savedUserId == user->id;
        if (savedUserId && !same) {
            AppLogger::warning(QStringLiteral(
                "⚠️ المستخدم الحالي لا يطابق المستخدم المحفوظ"));
            AppLogger::database(QStringLiteral("   - Current User: ") + user->id);
            AppLogger::database(QStringLiteral("   - Saved User: ") + *savedUserId);
            wipe = true;
        }
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("❌ خطأ في التحقق من المستخدم"), error);
        co_return false;
    }
    if (wipe) {
        // Nothing of this account is pulled before this machine is wiped for it; then its centre once.
        FirstCentrePull firstPull;
        try {
            co_await _clearAllLocalData(true);
            // Asked for once the wipe has finished: if the wipe throws, this line is skipped and
            // no pull is requested. The centre comes from CenterScope because no centre is looked
            // up here.
            firstPull.pullOnce(CenterScope::currentOrEmpty());
        } catch (const std::exception &error) {
            AppLogger::error(QStringLiteral("❌ خطأ في التحقق من المستخدم"), error);
        }
    }
    co_return same;
}

QCoro::Task<std::optional<QJsonObject>> AuthService::getCurrentUserData()
{
    AppLogger::auth(QStringLiteral("🔍 جلب بيانات المستخدم الحالي"));
    const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
    if (!user) {
        AppLogger::warning(QStringLiteral("⚠️ لا يوجد مستخدم مسجل دخول"));
        co_return std::nullopt;
    }
    // Called for its effect: another user's local data is wiped before this user's data is
    // fetched. Its answer is not needed, as the data is fetched either way.
    co_await isCurrentUserSaved();
    co_return co_await _fetchUserData(user->id);
}

// Looks in three places, cheapest first: the id saved on this machine, the teachers row with this
// user_id, and a newly inserted row. An id found by either backend step is saved, so later calls
// can return without a request.
QCoro::Task<std::optional<QString>> AuthService::getTeacherId()
{
    try {
        KeyValueStore &store = KeyValueStore::instance();
        // An empty saved text counts as no id and is looked up again.
        const std::optional<QString> saved = store.getString(SavedIdentityKeys::currentTeacherId);
        if (saved && !saved->isEmpty())
            co_return QString(*saved);
        const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
        if (!user)
            co_return std::nullopt;

        const std::shared_ptr<SupabaseClient> client = SupabaseClientManager::sharedClient();
        const std::optional<QJsonObject> row = co_await client->from(QStringLiteral("teachers"))
                                                   .select(QStringLiteral("id"))
                                                   .eq(QStringLiteral("user_id"), user->id)
                                                   .maybeSingle();
        if (const std::optional<QString> teacherId
            = row ? textOf(row->value(QStringLiteral("id"))) : std::nullopt) {
            store.setString(SavedIdentityKeys::currentTeacherId, *teacherId);
            AppLogger::info(QStringLiteral("✅ [AuthService] تم جلب وحفظ teacher_id: ") + *teacherId);
            co_return QString(*teacherId);
        }

        AppLogger::info(QStringLiteral("➕ [AuthService] إنشاء سجل معلم جديد في جدول teachers..."));
        QJsonObject newTeacher;
        // The row carries nothing but the user's id; its own id is taken from the reply, which
        // select asks for. It need not equal the user's id, unlike that of the row
        // _ensureSoloTeacherLinked creates.
        newTeacher.insert(QStringLiteral("user_id"), user->id);
        const std::optional<QJsonObject> inserted = co_await client->from(QStringLiteral("teachers"))
                                                        .insert(newTeacher)
                                                        .select(QStringLiteral("id"))
                                                        .maybeSingle();
        if (const std::optional<QString> teacherId
            = inserted ? textOf(inserted->value(QStringLiteral("id"))) : std::nullopt) {
            store.setString(SavedIdentityKeys::currentTeacherId, *teacherId);
            AppLogger::info(QStringLiteral("✅ [AuthService] تم إنشاء وحفظ teacher_id: ") + *teacherId);
            co_return QString(*teacherId);
        }
        co_return std::nullopt;
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("❌ خطأ في جلب Teacher ID"), error);
        co_return std::nullopt;
    }
}

// Can be run again after a failure part-way. If groups was stamped and courses failed, the mark is
// unset, and the next run's groups update matches just the rows that still have no teacher_id. The
// checks that need no request come before those that do.
QCoro::Task<> AuthService::syncIndependentTeacherIds()
{
    try {
        const std::optional<QString> centerId = getSavedCenterId();
        if (!centerId)
            co_return;
        KeyValueStore &store = KeyValueStore::instance();
        const QString patchedKey = SavedIdentityKeys::teacherIdsPatched(*centerId);
        if (store.getBool(patchedKey).value_or(false))
            co_return;
        // Asked before the teacher id, so a user who does not administer the centre gets neither
        // its rows stamped nor a teacher record made for the occasion.
        const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
        // Without a user the backend is not asked. Leaving here sets no mark, so a user who
        // becomes the centre's administrator later still gets the work done.
        if (!user || !co_await administers(user->id, *centerId)) {
            AppLogger::info(QStringLiteral(
                "ℹ️ [AuthService] المستخدم ليس مدير هذا السنتر - لا ربط لمعرف المعلم"));
            co_return;
        }
        const std::optional<QString> teacherId = co_await getTeacherId();
        if (!teacherId)
            co_return;

        AppLogger::info(QStringLiteral("🔄 [AuthService] بدء ربط السجلات الحالية بمعرف المعلم المستقل: ")
            + *teacherId + QStringLiteral("..."));
        const std::shared_ptr<SupabaseClient> client = SupabaseClientManager::sharedClient();
        const QStringList tables { QStringLiteral("groups"), QStringLiteral("courses"),
            QStringLiteral("schedules") };
        QJsonObject change;
        change.insert(QStringLiteral("teacher_id"), *teacherId);
        for (const QString &table : tables) {
            // Both filters are needed: center_id keeps the change within this centre, and the null
            // test keeps the teacher a row already has.
            co_await client->from(table)
                .update(change)
                .eq(QStringLiteral("center_id"), *centerId)
                .isNull(QStringLiteral("teacher_id"))
                .execute();
        }
        // Set after the last table; an exception from any update jumps past it and leaves the work
        // to be tried again.
        store.setBool(patchedKey, true);
        AppLogger::success(QStringLiteral(
            "✅ [AuthService] تم تحديث جميع المجموعات والمواد والمواعيد بنجاح لترتبط بالمعلم المستقل!"));
    } catch (const std::exception &error) {
        AppLogger::warning(
            QStringLiteral("⚠️ [AuthService] فشل في مزامنة teacher_id السحابي: ")
            + describe(error));
    }
}

QCoro::Task<AuthResult> AuthService::signUp(QString email, QString fullName, QString password, QString phone)
{
    AppLogger::info(separator());
    AppLogger::info(QStringLiteral("🔵 بدء عملية إنشاء حساب جديد"));
    AppLogger::info(separator());
    try {
        co_return co_await runSignUp(email, fullName, password, phone);
    } catch (const AuthException &error) {
        AppLogger::error(QStringLiteral("❌ AuthException في التسجيل"), error);
        // The live exception is handed over, not its text, because _failureMessage chooses its
        // answer by the exception's original type.
        co_return AuthResult::failure(_failureMessage(std::current_exception()));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::error(QStringLiteral("❌ خطأ غير متوقع في التسجيل"), error);
        co_return AuthResult::failure(_failureMessage(error));
    }
}

// Success means the request went through without an exception; whether the address has an account
// is not checked here. The result carries whoever is signed in on this machine, which may be
// nobody, and no user data.
QCoro::Task<AuthResult> AuthService::resetPassword(QString email)
{
    try {
        AppLogger::auth(QStringLiteral("🔵 بدء عملية إعادة تعيين كلمة المرور"));
        AppLogger::database(QStringLiteral("📧 البريد: ") + email);
        co_await SupabaseClientManager::auth().resetPasswordForEmail(email);
        AppLogger::success(QStringLiteral("✅ تم إرسال رابط إعادة تعيين كلمة المرور"));
        co_return AuthResult::success(SupabaseClientManager::currentUser());
    } catch (const AuthException &error) {
        AppLogger::error(QStringLiteral("❌ فشلت عملية إعادة تعيين كلمة المرور"), error);
        co_return AuthResult::failure(_failureMessage(std::current_exception()));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::error(QStringLiteral("❌ خطأ غير متوقع"), error);
        co_return AuthResult::failure(_failureMessage(error));
    }
}

// The backend session is closed first and the wipe follows once that call has returned. An
// exception from either step ends in the log, so the caller gets no sign of it.
QCoro::Task<> AuthService::signOut()
{
    AppLogger::auth(QStringLiteral("🔵 بدء عملية تسجيل الخروج"));
    try {
        co_await SupabaseClientManager::auth().signOut();
        co_await _clearAllLocalData(true);
        AppLogger::success(QStringLiteral("✅ تم تسجيل الخروج بنجاح وتنظيف جميع البيانات"));
    } catch (const std::exception &error) {
        AppLogger::warning(QStringLiteral("⚠️ خطأ في تسجيل الخروج (تم التجاهل)"),
            describe(error));
    }
}

// Writes the pair that getSavedCenterId and isCurrentUserSaved depend on: the centre must belong
// to the user stored beside it, so both have to come from the same sign-in or sign-up. A failed
// write is logged and the caller carries on.
void AuthService::_saveCenterIdToLocalStorage(const QString &centerId, const QString &userId)
{
    try {
        KeyValueStore &store = KeyValueStore::instance();
        store.setString(SavedIdentityKeys::selectedCenterId, centerId);
        store.setString(SavedIdentityKeys::currentUserId, userId);
        AppLogger::success(QStringLiteral("💾 تم حفظ البيانات في التخزين المحلي"));
        AppLogger::database(QStringLiteral("   🆔 User ID: ") + userId);
        AppLogger::database(QStringLiteral("   🏢 Center ID: ") + centerId);
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("❌ خطأ في حفظ البيانات المحلية"), error);
    }
}

void AuthService::_clearSharedPreferences(bool full)
{
    LocalDataWiper::current()->clearSharedPreferences(full);
}

// Lets a failed wipe through. signOut and isCurrentUserSaved log it, while signInWithEmail gives
// up the sign-in, so catching it here would let a sign-in go on over the previous data.
QCoro::Task<> AuthService::_clearAllLocalData(bool full)
{
    co_await LocalDataWiper::current()->clearAllLocalData(full);
}

QCoro::Task<> AuthService::_cleanupLocalDatabaseForNewCenter(QString centerId)
{
    co_await LocalDataWiper::current()->cleanupLocalDatabaseForNewCenter(std::move(centerId));
}
