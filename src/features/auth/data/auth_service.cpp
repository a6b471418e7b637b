#include "features/auth/data/auth_service.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <memory>

#include "core/error/app_exceptions.h"
#include "core/monitoring/app_logger.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/supabase_exceptions.h"
#include "features/auth/data/local_data_wiper.h"
#include "features/auth/data/saved_identity_keys.h"
#include "platform/async.h"
#include "platform/key_value_store.h"

namespace {

const QStringList acceptedRoles = {
    QStringLiteral("center_admin"), QStringLiteral("super_admin"), QStringLiteral("teacher"),
    QStringLiteral("student"),      QStringLiteral("center_staff"),
};

const QString unexpectedErrorPrefix = QStringLiteral("حدث خطأ غير متوقع: ");

QString separator()
{
    return QString(63, QChar(0x2550));
}

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// A JSON value as text; none for null, absent and empty text.
std::optional<QString> textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().isEmpty() ? std::nullopt : std::optional<QString>(value.toString());
    if (value.isDouble())
        return QString::number(value.toInteger());
    return std::nullopt;
}

QString shown(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("null");
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

QString shown(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("null"));
}

// Whether `userId` administers `centerId` by the backend's own row. Links that give access to a
// centre (a teacher record enrolled in it, its rows stamped with a teacher) are made only on this
// answer, never on a centre named in metadata, which the user can edit.
QCoro::Task<bool> administers(QString userId, QString centerId)
{
    const std::optional<QJsonObject> row = co_await SupabaseClientManager::client()
                                               .from(QStringLiteral("centers"))
                                               .select(QStringLiteral("id"))
                                               .eq(QStringLiteral("id"), centerId)
                                               .eq(QStringLiteral("admin_user_id"), userId)
                                               .maybeSingle();
    co_return row.has_value();
}

// A sign-in that does not end in success or pending closes the session the password opened, so a
// refused user is not left signed in at the backend. Local data stays: only a real sign-out or
// a change of user or centre wipes it.
QCoro::Task<> endRefusedSession()
{
    AppLogger::auth(QStringLiteral("🔒 إنهاء جلسة Auth بعد رفض تسجيل الدخول"));
    try {
        co_await SupabaseClientManager::auth().signOut();
    } catch (const std::exception &error) {
        AppLogger::warning(QStringLiteral("⚠️ تعذّر إنهاء جلسة Auth"), describe(error));
    }
}

QJsonObject enrollmentRow(const QString &userId, const QString &teacherId, const QString &centerId)
{
    return QJsonObject{
        {QStringLiteral("teacher_user_id"), userId},
        {QStringLiteral("teacher_id"), teacherId},
        {QStringLiteral("center_id"), centerId},
        {QStringLiteral("employment_status"), QStringLiteral("active")},
        {QStringLiteral("status"), QStringLiteral("active")},
    };
}

struct SignInProgress
{
    bool sessionOpened = false;
};

QCoro::Task<AuthResult> runSignIn(QString email, QString password, std::shared_ptr<SignInProgress> progress)
{
    AppLogger::auth(QStringLiteral("📍 الخطوة 0/8: تنظيف البيانات القديمة"));
    co_await AuthService::_clearAllLocalData(false);

    AppLogger::auth(QStringLiteral("📍 الخطوة 1/8: محاولة تسجيل الدخول"));
    AppLogger::database(QStringLiteral("📧 البريد الإلكتروني: ") + email);
    const AuthResponse response = co_await SupabaseClientManager::auth().signInWithPassword(email, password);
    progress->sessionOpened = response.session.has_value();
    if (!response.user) {
        AppLogger::error(QStringLiteral("❌ فشل تسجيل الدخول - لا يوجد مستخدم"));
        if (progress->sessionOpened)
            co_await endRefusedSession();
        co_return AuthResult::failure(QStringLiteral("فشل تسجيل الدخول"));
    }
    const AuthUser user = *response.user;
    AppLogger::success(QStringLiteral("✅ تم تسجيل الدخول في Auth"));
    AppLogger::database(QStringLiteral("👤 User ID: ") + user.id);
    AppLogger::database(QStringLiteral("📧 Email: ") + user.email);
    AppLogger::database(QStringLiteral("📦 Metadata:"), user.userMetadata.toVariantMap());

    AppLogger::auth(QStringLiteral("📍 الخطوة 2/8: جلب بيانات المستخدم من Database"));
    const std::optional<QJsonObject> userData = co_await AuthService::_fetchUserData(user.id);

    AppLogger::auth(QStringLiteral("📍 الخطوة 3/8: التحقق من وجود المستخدم في النظام"));
    if (!userData) {
        AppLogger::error(QStringLiteral("❌ المستخدم غير موجود في قاعدة البيانات"));
        co_await endRefusedSession();
        co_return AuthResult::failure(QStringLiteral("المستخدم غير موجود في النظام"));
    }
    AppLogger::success(QStringLiteral("✅ تم العثور على المستخدم في Database"));

    AppLogger::auth(QStringLiteral("📍 الخطوة 4/8: التحقق من وجود السنتر"));
    const std::optional<QString> centerId = textOf(userData->value(QStringLiteral("center_id")));
    if (!centerId) {
        AppLogger::error(QStringLiteral("❌ لم يتم العثور على سنتر مرتبط بالمستخدم"));
        co_await endRefusedSession();
        co_return AuthResult::failure(QStringLiteral("لم يتم العثور على سنتر مرتبط بحسابك. تواصل مع الدعم."));
    }
    AppLogger::success(QStringLiteral("✅ تم العثور على السنتر: ") + *centerId);

    AppLogger::auth(QStringLiteral("📍 الخطوة 5/8: التحقق من صلاحية الدور"));
    const QString role = userData->value(QStringLiteral("role")).toString();
    AppLogger::database(QStringLiteral("🎭 الدور: ") + role);
    if (!acceptedRoles.contains(role)) {
        AppLogger::error(QStringLiteral("❌ الدور غير مصرح به: ") + role);
        co_await endRefusedSession();
        co_return AuthResult::failure(QStringLiteral("هذا التطبيق مخصص لمديري السناتر والمعلمين والطلاب والموظفين فقط"));
    }
    AppLogger::success(QStringLiteral("✅ الدور صالح للوصول"));

    const QJsonValue center = userData->value(QStringLiteral("center"));
    if (role == QLatin1String("center_admin") && center.isObject()
        && center.toObject().value(QStringLiteral("is_active")) == QJsonValue(false)) {
        AppLogger::warning(QStringLiteral("⚠️ الحساب قيد المراجعة: ") + *centerId);
        AuthService::_saveCenterIdToLocalStorage(*centerId, user.id);
        co_return AuthResult::pending(user, userData);
    }

    AppLogger::auth(QStringLiteral("📍 الخطوة 6/8: حفظ البيانات في التخزين المحلي"));
    AuthService::_saveCenterIdToLocalStorage(*centerId, user.id);

    AppLogger::auth(QStringLiteral("📍 الخطوة 7/8: تنظيف قاعدة البيانات المحلية"));
    co_await AuthService::_cleanupLocalDatabaseForNewCenter(*centerId);

    AppLogger::auth(QStringLiteral("📍 الخطوة 8/8: اكتمال تسجيل الدخول"));
    AppLogger::info(separator());
    AppLogger::success(QStringLiteral("✅ اكتملت عملية تسجيل الدخول بنجاح"));
    AppLogger::success(QStringLiteral("👤 الاسم: ") + shown(userData->value(QStringLiteral("full_name"))));
    AppLogger::success(QStringLiteral("📧 البريد: ") + shown(userData->value(QStringLiteral("email"))));
    AppLogger::success(QStringLiteral("🎭 الدور: ") + role);
    AppLogger::success(QStringLiteral("🏢 السنتر: ") + *centerId);
    AppLogger::info(separator());
    co_return AuthResult::success(user, userData);
}

QCoro::Task<AuthResult> runSignUp(QString email, QString fullName, QString password, QString phone)
{
    AppLogger::auth(QStringLiteral("📍 الخطوة 1/11: تجهيز بيانات التسجيل"));
    AppLogger::database(QStringLiteral("📧 البريد الإلكتروني: ") + email);
    AppLogger::database(QStringLiteral("👤 الاسم الكامل: ") + fullName);
    AppLogger::database(QStringLiteral("📱 رقم الهاتف: ") + phone);
    const QJsonObject metadata{
        {QStringLiteral("full_name"), fullName},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("role"), QStringLiteral("center_admin")},
        {QStringLiteral("user_type"), QStringLiteral("center_admin")},
        {QStringLiteral("center_type"), QStringLiteral("individual")},
        {QStringLiteral("account_type"), QStringLiteral("independent_teacher")},
    };
    AppLogger::database(QStringLiteral("📦 Metadata المرسل:"), metadata.toVariantMap());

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
    co_await Async::delay(1500);
    AppLogger::success(QStringLiteral("✅ انتهى وقت الانتظار الأولي"));

    AppLogger::auth(QStringLiteral("📍 الخطوة 4/11: بدء محاولات جلب بيانات المستخدم والسنتر"));
    constexpr int attempts = 5;
    std::optional<QJsonObject> userData;
    for (int n = 1; n <= attempts; ++n) {
        AppLogger::auth(QStringLiteral("📍 الخطوة %1/11: محاولة رقم %2 من %3").arg(n + 3).arg(n).arg(attempts));
        AppLogger::info(QStringLiteral("⏳ انتظار %1 ms قبل المحاولة...").arg(n * 500));
        co_await Async::delay(n * 500);
        AppLogger::database(QStringLiteral("🔍 محاولة جلب البيانات من Database..."));
        userData = co_await AuthService::_fetchUserData(user.id);
        if (!userData) {
            AppLogger::warning(QStringLiteral("⚠️ المحاولة %1: لم يتم العثور على بيانات المستخدم بعد").arg(n));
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
        AppLogger::warning(QStringLiteral("⚠️ المحاولة %1: بيانات المستخدم موجودة لكن لا يوجد center_id").arg(n));
    }

    AppLogger::auth(QStringLiteral("📍 الخطوة 10/11: التحقق النهائي من اكتمال العملية"));
    const std::optional<QString> centerId =
        userData ? textOf(userData->value(QStringLiteral("center_id"))) : std::nullopt;
    if (!centerId) {
        AppLogger::error(QStringLiteral("❌ فشلت جميع المحاولات - لم يتم إنشاء السنتر"));
        AppLogger::error(QStringLiteral("📊 حالة البيانات:"));
        AppLogger::error(QStringLiteral("   - userData: ") + (userData ? QStringLiteral("موجود") : QStringLiteral("غير موجود")));
        AppLogger::error(QStringLiteral("   - center_id: ") + centerId.value_or(QStringLiteral("غير موجود")));
        co_return AuthResult::failure(QStringLiteral("تم إنشاء الحساب لكن فشل إنشاء السنتر. جرب تسجيل الدخول بعد دقيقة."));
    }

    AppLogger::auth(QStringLiteral("📍 الخطوة 11/11: حفظ Center ID للحساب الجديد"));
    AuthService::_saveCenterIdToLocalStorage(*centerId, user.id);
    const QJsonValue center = userData->value(QStringLiteral("center"));
    if (center.isObject() && center.toObject().value(QStringLiteral("is_active")) == QJsonValue(false)) {
        AppLogger::warning(QStringLiteral("⚠️ الحساب الجديد قيد المراجعة: ") + *centerId);
        co_return AuthResult::pending(user, userData);
    }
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
        AppLogger::success(QStringLiteral("✅ حالة السنتر: ") + (active ? QStringLiteral("نشط") : QStringLiteral("غير نشط")));
    }
    AppLogger::info(separator());
    co_return AuthResult::success(user, userData);
}

} // namespace

std::optional<QString> AuthService::getSavedCenterId()
{
    try {
        const std::optional<QString> centerId = KeyValueStore::instance().getString(SavedIdentityKeys::selectedCenterId);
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
            AppLogger::warning(QStringLiteral("⚠️ المستخدم الحالي لا يطابق المستخدم المحفوظ"));
            AppLogger::database(QStringLiteral("   - Current User: ") + user->id);
            AppLogger::database(QStringLiteral("   - Saved User: ") + *savedUserId);
            wipe = true;
        }
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("❌ خطأ في التحقق من المستخدم"), error);
        co_return false;
    }
    if (wipe)
        co_await _clearAllLocalData(true);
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
    co_await isCurrentUserSaved();
    co_return co_await _fetchUserData(user->id);
}

QCoro::Task<std::optional<QString>> AuthService::getTeacherId()
{
    try {
        KeyValueStore &store = KeyValueStore::instance();
        const std::optional<QString> saved = store.getString(SavedIdentityKeys::currentTeacherId);
        if (saved && !saved->isEmpty())
            co_return QString(*saved);
        const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
        if (!user)
            co_return std::nullopt;

        SupabaseClient &client = SupabaseClientManager::client();
        const std::optional<QJsonObject> row = co_await client.from(QStringLiteral("teachers"))
                                                   .select(QStringLiteral("id"))
                                                   .eq(QStringLiteral("user_id"), user->id)
                                                   .maybeSingle();
        if (const std::optional<QString> teacherId = row ? textOf(row->value(QStringLiteral("id"))) : std::nullopt) {
            store.setString(SavedIdentityKeys::currentTeacherId, *teacherId);
            AppLogger::info(QStringLiteral("✅ [AuthService] تم جلب وحفظ teacher_id: ") + *teacherId);
            co_return QString(*teacherId);
        }

        AppLogger::info(QStringLiteral("➕ [AuthService] إنشاء سجل معلم جديد في جدول teachers..."));
        QJsonObject newTeacher;
        newTeacher.insert(QStringLiteral("user_id"), user->id);
        const std::optional<QJsonObject> inserted = co_await client.from(QStringLiteral("teachers"))
                                                        .insert(newTeacher)
                                                        .select(QStringLiteral("id"))
                                                        .maybeSingle();
        if (const std::optional<QString> teacherId = inserted ? textOf(inserted->value(QStringLiteral("id"))) : std::nullopt) {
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

QCoro::Task<> AuthService::syncIndependentTeacherIds()
{
    try {
        const std::optional<QString> teacherId = co_await getTeacherId();
        const std::optional<QString> centerId = getSavedCenterId();
        if (!teacherId || !centerId)
            co_return;
        KeyValueStore &store = KeyValueStore::instance();
        const QString patchedKey = SavedIdentityKeys::teacherIdsPatched(*centerId);
        if (store.getBool(patchedKey).value_or(false))
            co_return;
        const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
        if (!user || !co_await administers(user->id, *centerId)) {
            AppLogger::info(QStringLiteral("ℹ️ [AuthService] المستخدم ليس مدير هذا السنتر - لا ربط لمعرف المعلم"));
            co_return;
        }

        AppLogger::info(QStringLiteral("🔄 [AuthService] بدء ربط السجلات الحالية بمعرف المعلم المستقل: ") + *teacherId
                        + QStringLiteral("..."));
        SupabaseClient &client = SupabaseClientManager::client();
        const QStringList tables{QStringLiteral("groups"), QStringLiteral("courses"), QStringLiteral("schedules")};
        QJsonObject change;
        change.insert(QStringLiteral("teacher_id"), *teacherId);
        for (const QString &table : tables) {
            co_await client.from(table)
                .update(change)
                .eq(QStringLiteral("center_id"), *centerId)
                .isNull(QStringLiteral("teacher_id"))
                .execute();
        }
        store.setBool(patchedKey, true);
        AppLogger::success(
            QStringLiteral("✅ [AuthService] تم تحديث جميع المجموعات والمواد والمواعيد بنجاح لترتبط بالمعلم المستقل!"));
    } catch (const std::exception &error) {
        AppLogger::warning(QStringLiteral("⚠️ [AuthService] فشل في مزامنة teacher_id السحابي: ") + describe(error));
    }
}

QCoro::Task<AuthResult> AuthService::signInWithEmail(QString email, QString password)
{
    AppLogger::info(separator());
    AppLogger::info(QStringLiteral("🔵 بدء عملية تسجيل الدخول"));
    AppLogger::info(separator());
    auto progress = std::make_shared<SignInProgress>();
    std::optional<AuthResult> failed;
    try {
        co_return co_await runSignIn(email, password, progress);
    } catch (const AuthException &error) {
        AppLogger::error(QStringLiteral("❌ AuthException في تسجيل الدخول"), error);
        failed = AuthResult::failure(_translateAuthError(error.message()));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::error(QStringLiteral("❌ خطأ غير متوقع في تسجيل الدخول"), error);
        failed = AuthResult::failure(unexpectedErrorPrefix + errorText(error));
    }
    // Reporting a failure while the password's session stays open would leave the backend, and
    // everything listening to its sign-in event, with a user the screens were told is not in.
    if (progress->sessionOpened)
        co_await endRefusedSession();
    co_return AuthResult(*failed);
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
        co_return AuthResult::failure(_translateAuthError(error.message()));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::error(QStringLiteral("❌ خطأ غير متوقع في التسجيل"), error);
        co_return AuthResult::failure(unexpectedErrorPrefix + errorText(error));
    }
}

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
        co_return AuthResult::failure(_translateAuthError(error.message()));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::error(QStringLiteral("❌ خطأ غير متوقع"), error);
        co_return AuthResult::failure(unexpectedErrorPrefix + errorText(error));
    }
}

QCoro::Task<> AuthService::signOut()
{
    AppLogger::auth(QStringLiteral("🔵 بدء عملية تسجيل الخروج"));
    try {
        co_await SupabaseClientManager::auth().signOut();
        co_await _clearAllLocalData(true);
        AppLogger::success(QStringLiteral("✅ تم تسجيل الخروج بنجاح وتنظيف جميع البيانات"));
    } catch (const std::exception &error) {
        AppLogger::warning(QStringLiteral("⚠️ خطأ في تسجيل الخروج (تم التجاهل)"), describe(error));
    }
}

QCoro::Task<std::optional<QJsonObject>> AuthService::_fetchUserData(QString userId)
{
    try {
        AppLogger::database(separator());
        AppLogger::database(QStringLiteral("🔍 بدء عملية جلب بيانات المستخدم"));
        AppLogger::database(QStringLiteral("🆔 User ID: ") + userId);
        AppLogger::database(separator());
        SupabaseClient &client = SupabaseClientManager::client();

        AppLogger::database(QStringLiteral("📍 الخطوة 1/4: البحث في جدول users"));
        std::optional<QJsonObject> record;
        try {
            record = co_await client.from(QStringLiteral("users"))
                         .select(QStringLiteral("*"))
                         .eq(QStringLiteral("id"), userId)
                         .maybeSingle();
            if (record) {
                AppLogger::success(QStringLiteral("✅ تم العثور على السجل في جدول users"));
                AppLogger::database(QStringLiteral("📦 User Record:"), record->toVariantMap());
            } else {
                AppLogger::warning(QStringLiteral("⚠️ لم يتم العثور على السجل في جدول users"));
            }
        } catch (const std::exception &error) {
            AppLogger::error(QStringLiteral("❌ خطأ في الاستعلام عن جدول users"), error);
        }

        if (!record) {
            AppLogger::database(QStringLiteral("📍 Fallback: استخدام Auth Metadata"));
            const std::optional<AuthUser> current = SupabaseClientManager::currentUser();
            if (!current) {
                AppLogger::error(QStringLiteral("❌ لا يوجد مستخدم في Auth"));
                co_return std::nullopt;
            }
            const QJsonObject &metadata = current->userMetadata;
            const auto orDefault = [&metadata](const QString &key, const QJsonValue &fallback) {
                const QJsonValue value = metadata.value(key);
                return value.isNull() || value.isUndefined() ? fallback : value;
            };
            record = QJsonObject{
                {QStringLiteral("id"), userId},
                {QStringLiteral("email"), current->email},
                {QStringLiteral("full_name"), orDefault(QStringLiteral("full_name"), QStringLiteral("User"))},
                {QStringLiteral("phone"), orDefault(QStringLiteral("phone"), QJsonValue::Null)},
                {QStringLiteral("user_type"), orDefault(QStringLiteral("user_type"), QStringLiteral("guest"))},
            };
            AppLogger::success(QStringLiteral("✅ تم إنشاء user record من Auth Metadata"));
            AppLogger::database(QStringLiteral("📦 Generated Record:"), record->toVariantMap());
        }

        AppLogger::database(QStringLiteral("📍 الخطوة 2/4: تحديد دور المستخدم"));
        std::optional<QString> role = textOf(record->value(QStringLiteral("user_type")));
        AppLogger::database(QStringLiteral("🎭 الدور الأولي: ") + shown(role));

        AppLogger::database(QStringLiteral("📍 الخطوة 3/4: البحث عن السنتر المرتبط"));
        std::optional<QString> centerId;
        QJsonValue center = QJsonValue::Null;

        AppLogger::database(QStringLiteral("🔍 البحث في centers (كـ admin)..."));
        try {
            const std::optional<QJsonObject> row = co_await client.from(QStringLiteral("centers"))
                                                       .select(QStringLiteral("id,name,is_active"))
                                                       .eq(QStringLiteral("admin_user_id"), userId)
                                                       .maybeSingle();
            if (row) {
                centerId = textOf(row->value(QStringLiteral("id")));
                center = *row;
                role = QStringLiteral("center_admin");
                AppLogger::success(QStringLiteral("✅ تم العثور على السنتر كـ center_admin"));
                AppLogger::database(QStringLiteral("🏢 Center ID: ") + shown(centerId));
                AppLogger::database(QStringLiteral("🏢 Center Name: ") + shown(row->value(QStringLiteral("name"))));
                AppLogger::database(QStringLiteral("📦 Center Data:"), row->toVariantMap());
            } else {
                AppLogger::info(QStringLiteral("ℹ️ لم يتم العثور على سنتر كـ admin"));
            }
        } catch (const std::exception &error) {
            AppLogger::error(QStringLiteral("❌ خطأ في البحث في centers"), error);
        }

        if (!centerId && (!role || *role == QLatin1String("student"))) {
            AppLogger::database(QStringLiteral("🔍 البحث في student_enrollments (كـ student)..."));
            try {
                const std::optional<QJsonObject> row =
                    co_await client.from(QStringLiteral("student_enrollments"))
                        .select(QStringLiteral("center_id,status,centers:center_id(id,name,is_active)"))
                        .eq(QStringLiteral("student_user_id"), userId)
                        .eq(QStringLiteral("status"), QStringLiteral("accepted"))
                        .isNull(QStringLiteral("deleted_at"))
                        .limit(1)
                        .maybeSingle();
                if (row) {
                    centerId = textOf(row->value(QStringLiteral("center_id")));
                    const QJsonValue embedded = row->value(QStringLiteral("centers"));
                    center = embedded.isObject() ? embedded : QJsonValue(QJsonValue::Null);
                    role = QStringLiteral("student");
                    AppLogger::success(QStringLiteral("✅ تم العثور على السنتر كـ student"));
                    AppLogger::database(QStringLiteral("🏢 Center ID: ") + shown(centerId));
                    AppLogger::database(QStringLiteral("📦 Enrollment Data:"), row->toVariantMap());
                } else {
                    AppLogger::info(QStringLiteral("ℹ️ لم يتم العثور على enrollment للطالب"));
                }
            } catch (const std::exception &error) {
                AppLogger::error(QStringLiteral("❌ خطأ في البحث في student_enrollments"), error);
            }
        }

        // The last fall-back: what the user's own metadata says. It may decide this sign-in, but
        // it never creates a link to the centre it names (see _ensureSoloTeacherLinked).
        if (!centerId) {
            if (const std::optional<AuthUser> current = SupabaseClientManager::currentUser()) {
                AppLogger::database(QStringLiteral("🔍 محاولة الحصول على center_id من Metadata..."));
                const QJsonObject &metadata = current->userMetadata;
                std::optional<QString> metadataCenterId = textOf(metadata.value(QStringLiteral("center_id")));
                if (!metadataCenterId)
                    metadataCenterId = textOf(metadata.value(QStringLiteral("default_center_id")));
                if (const std::optional<QString> metadataRole = textOf(metadata.value(QStringLiteral("role"))))
                    role = metadataRole;
                else if (const std::optional<QString> userType = textOf(metadata.value(QStringLiteral("user_type"))))
                    role = userType;
                if (!metadataCenterId) {
                    AppLogger::warning(QStringLiteral("⚠️ لا يوجد center_id في Metadata"));
                } else {
                    AppLogger::success(QStringLiteral("✅ تم العثور على center_id في Metadata: ") + *metadataCenterId);
                    centerId = metadataCenterId;
                    try {
                        const QJsonObject row = co_await client.from(QStringLiteral("centers"))
                                                    .select(QStringLiteral("id,name,is_active"))
                                                    .eq(QStringLiteral("id"), *metadataCenterId)
                                                    .single();
                        AppLogger::success(QStringLiteral("✅ تم جلب بيانات السنتر من Metadata"));
                        AppLogger::database(QStringLiteral("📦 Center Data:"), row.toVariantMap());
                        center = row;
                    } catch (const std::exception &error) {
                        AppLogger::warning(QStringLiteral("⚠️ لم يتم جلب بيانات السنتر"), describe(error));
                    }
                }
            }
        }

        AppLogger::database(QStringLiteral("📍 الخطوة 4/4: إعداد النتيجة النهائية"));
        QJsonObject result = *record;
        result.insert(QStringLiteral("center_id"), centerId ? QJsonValue(*centerId) : QJsonValue(QJsonValue::Null));
        const QString finalRole = role.value_or(QStringLiteral("guest"));
        result.insert(QStringLiteral("role"), finalRole);
        result.insert(QStringLiteral("center"), center);
        AppLogger::database(separator());

        const QString userName = shown(result.value(QStringLiteral("full_name")));
        if (!centerId) {
            AppLogger::warning(QStringLiteral("⚠️ اكتملت عملية جلب البيانات لكن بدون سنتر"));
            AppLogger::warning(QStringLiteral("👤 المستخدم: ") + userName);
            AppLogger::warning(QStringLiteral("🎭 الدور: ") + finalRole);
        } else {
            co_await _ensureSoloTeacherLinked(userId, *centerId, result);
            AppLogger::success(QStringLiteral("✅ اكتملت عملية جلب البيانات بنجاح"));
            AppLogger::success(QStringLiteral("👤 المستخدم: ") + userName);
            AppLogger::success(QStringLiteral("🎭 الدور: ") + finalRole);
            AppLogger::success(QStringLiteral("🏢 السنتر: ") + *centerId);
        }
        AppLogger::database(separator());
        co_return QJsonObject(result);
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("❌ خطأ في جلب بيانات المستخدم"), error);
        co_return std::nullopt;
    }
}

QCoro::Task<> AuthService::_ensureSoloTeacherLinked(QString userId, QString centerId, QJsonObject userData)
{
    try {
        AppLogger::database(QStringLiteral("📍 فحص رابط المدرس المستقل في جدول المعلمين (teachers)..."));
        if (!co_await administers(userId, centerId)) {
            AppLogger::info(QStringLiteral("ℹ️ المستخدم ليس مدير هذا السنتر - لا حاجة لربط المدرس المستقل"));
            co_return;
        }
        SupabaseClient &client = SupabaseClientManager::client();
        std::optional<QJsonObject> teacher = co_await client.from(QStringLiteral("teachers"))
                                                 .select(QStringLiteral("id,user_id"))
                                                 .eq(QStringLiteral("user_id"), userId)
                                                 .maybeSingle();
        if (!teacher) {
            teacher = co_await client.from(QStringLiteral("teachers"))
                          .select(QStringLiteral("id,user_id"))
                          .eq(QStringLiteral("id"), userId)
                          .maybeSingle();
        }

        QString teacherId = userId;
        if (!teacher) {
            AppLogger::database(
                QStringLiteral("⚙️ لم يتم العثور على سجل معلّم للمشرف الحالي، جاري الإدراج الآلي والربط..."));
            QJsonObject row{{QStringLiteral("id"), userId}, {QStringLiteral("user_id"), userId}};
            const QJsonValue email = userData.value(QStringLiteral("email"));
            if (email.isString() && !email.toString().isEmpty())
                row.insert(QStringLiteral("email"), email);
            co_await client.from(QStringLiteral("teachers")).upsert(row).execute();
            AppLogger::success(QStringLiteral("✅ تم إنشاء سجل المعلم للمدرس المستقل في teachers بنجاح!"));
        } else {
            teacherId = textOf(teacher->value(QStringLiteral("id"))).value_or(userId);
            if (teacher->value(QStringLiteral("user_id")).toString() != userId) {
                QJsonObject change;
                change.insert(QStringLiteral("user_id"), userId);
                co_await client.from(QStringLiteral("teachers"))
                    .update(change)
                    .eq(QStringLiteral("id"), teacherId)
                    .execute();
                AppLogger::success(QStringLiteral("✅ تم تحديث بيانات الـ user_id في سجل المعلم!"));
            }
        }

        const std::optional<QJsonObject> enrollment = co_await client.from(QStringLiteral("teacher_enrollments"))
                                                          .select(QStringLiteral("id"))
                                                          .eq(QStringLiteral("teacher_user_id"), userId)
                                                          .eq(QStringLiteral("center_id"), centerId)
                                                          .maybeSingle();
        if (!enrollment) {
            AppLogger::database(QStringLiteral("⚙️ جاري إضافة رابط الـ enrollment للمدرس المستقل..."));
            const QJsonObject link = enrollmentRow(userId, teacherId, centerId);
            co_await client.from(QStringLiteral("teacher_enrollments")).upsert(link).execute();
            AppLogger::success(QStringLiteral("✅ تم إعداد teacher_enrollments للمدرس المستقل بنجاح!"));
        }
    } catch (const std::exception &error) {
        AppLogger::warning(QStringLiteral("⚠️ ملاحظة: لم نتمكن من مزامنة رابط المدرس المستقل تلقائيا: ") + describe(error));
    }
}

QString AuthService::_translateAuthError(const QString &message)
{
    static const struct
    {
        const char *fragment;
        const char *text;
    } rules[] = {
        {"Invalid login credentials", "البريد الإلكتروني أو كلمة المرور غير صحيحة"},
        {"Email not confirmed", "لم يتم تأكيد البريد الإلكتروني. تحقق من بريدك الإلكتروني"},
        {"User already registered", "هذا البريد الإلكتروني مسجل بالفعل"},
        {"Password should be", "كلمة المرور يجب أن تكون 6 أحرف على الأقل"},
        {"network", "خطأ في الاتصال بالإنترنت"},
    };
    for (const auto &rule : rules) {
        if (message.contains(QString::fromUtf8(rule.fragment), Qt::CaseSensitive))
            return QString::fromUtf8(rule.text);
    }
    return message;
}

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

QCoro::Task<> AuthService::_clearAllLocalData(bool full)
{
    co_await LocalDataWiper::current()->clearAllLocalData(full);
}

QCoro::Task<> AuthService::_cleanupLocalDatabaseForNewCenter(QString centerId)
{
    co_await LocalDataWiper::current()->cleanupLocalDatabaseForNewCenter(std::move(centerId));
}
