/*
 * Signs a user in with email and password and settles which centre and role he has.
 * signInWithEmail hands the work to runSignIn, which clears old data, opens the session, gets the
 * user-data map from _fetchUserData, checks it, saves the ids, clears another centre's rows and
 * starts the first pull. _fetchUserData joins the profile, the centre CenterResolver finds and the
 * role that follows, and has _ensureSoloTeacherLinked complete an administrator's teacher records.
 * Refusals come back as results; exceptions are caught in signInWithEmail, which learns from the
 * shared SignInProgress whether a session is still to be closed.
 */
#include "features/auth/data/auth_service.h"

#include <QJsonValue>

#include <memory>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/l10n/app_strings.h"
#include "core/monitoring/app_logger.h"
#include "core/providers/center_resolver.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/supabase_exceptions.h"
#include "features/auth/data/auth_helpers.h"
#include "features/auth/data/first_centre_pull.h"
#include "features/auth/data/guarded_local_data_wiper.h"

using namespace AuthHelpers;

namespace {

QString signInFailedMessage()
{
    return QStringLiteral("فشل تسجيل الدخول");
}

// The platform's roles, and the staff roles the settings' team section gives the accounts it
// makes, so that every account this program makes can sign in. What each may do comes from the
// role the server resolves for the centre, not from this list.
const QStringList acceptedRoles = {
    QStringLiteral("center_admin"),
    QStringLiteral("super_admin"),
    QStringLiteral("teacher"),
    QStringLiteral("student"),
    QStringLiteral("center_staff"),
    QStringLiteral("manager"),
    QStringLiteral("accountant"),
    QStringLiteral("coordinator"),
    QStringLiteral("reception"),
};

const QString unexpectedErrorPrefix = QStringLiteral("حدث خطأ غير متوقع: ");

// A sign-in that does not end in success or pending closes the session the password opened, so a
// refused user is not left signed in at the backend. Local data stays: only a real sign-out or
// a change of user or centre wipes it.
QCoro::Task<> endRefusedSession()
{
    AppLogger::auth(QStringLiteral("🔒 إنهاء جلسة Auth بعد رفض تسجيل الدخول"));
    // The caller is about to report a refusal; an error from this sign-out is logged so that it
    // does not replace that message.
    try {
        co_await SupabaseClientManager::auth().signOut();
    } catch (const std::exception &error) {
        AppLogger::warning(QStringLiteral("⚠️ تعذّر إنهاء جلسة Auth"), describe(error));
    }
}

// teacher_user_id is the account's id and teacher_id the id of its row in teachers. The two differ
// when that row was made with an id of its own, so they must not be swapped.
QJsonObject enrollmentRow(const QString &userId, const QString &teacherId, const QString &centerId)
{
    return QJsonObject {
        { QStringLiteral("teacher_user_id"), userId },
        { QStringLiteral("teacher_id"), teacherId },
        { QStringLiteral("center_id"), centerId },
        { QStringLiteral("employment_status"), QStringLiteral("active") },
        { QStringLiteral("status"), QStringLiteral("active") },
    };
}

// The sign-in log's entries for each centre look-up.
class SignInLookupLog final : public CenterLookupObserver
{
public:
    void lookingUp(CenterSource source) override
    {
        switch (source) {
        case CenterSource::Administrator:
            AppLogger::database(QStringLiteral("🔍 البحث في centers (كـ admin)..."));
            return;
        case CenterSource::Teacher:
            AppLogger::database(QStringLiteral("🔍 البحث في teacher_enrollments (كـ teacher)..."));
            return;
        case CenterSource::Student:
            AppLogger::database(QStringLiteral("🔍 البحث في student_enrollments (كـ student)..."));
            return;
        case CenterSource::Metadata:
            AppLogger::database(QStringLiteral("🔍 محاولة الحصول على center_id من Metadata..."));
            return;
        }
    }
    void found(const ResolvedCenter &resolved) override
    {
        switch (resolved.source) {
        case CenterSource::Administrator:
            AppLogger::success(QStringLiteral("✅ تم العثور على السنتر كـ center_admin"));
            AppLogger::database(QStringLiteral("🏢 Center ID: ") + resolved.centerId);
            AppLogger::database(
                QStringLiteral("🏢 Center Name: ") + shown(resolved.row.value(QStringLiteral("name"))));
            AppLogger::database(QStringLiteral("📦 Center Data:"), resolved.row.toVariantMap());
            return;
        case CenterSource::Teacher:
            AppLogger::success(QStringLiteral("✅ تم العثور على السنتر كـ teacher"));
            AppLogger::database(QStringLiteral("🏢 Center ID: ") + resolved.centerId);
            return;
        case CenterSource::Student:
            AppLogger::success(QStringLiteral("✅ تم العثور على السنتر كـ student"));
            AppLogger::database(QStringLiteral("🏢 Center ID: ") + resolved.centerId);
            AppLogger::database(QStringLiteral("📦 Enrollment Data:"), resolved.row.toVariantMap());
            return;
        case CenterSource::Metadata:
            AppLogger::success(QStringLiteral("✅ تم العثور على center_id في Metadata: ") + resolved.centerId);
            return;
        }
    }
    void notFound(CenterSource source) override
    {
        switch (source) {
        case CenterSource::Administrator:
            AppLogger::info(QStringLiteral("ℹ️ لم يتم العثور على سنتر كـ admin"));
            return;
        case CenterSource::Teacher:
            AppLogger::info(QStringLiteral("ℹ️ لم يتم العثور على enrollment للمعلم"));
            return;
        case CenterSource::Student:
            AppLogger::info(QStringLiteral("ℹ️ لم يتم العثور على enrollment للطالب"));
            return;
        case CenterSource::Metadata:
            AppLogger::warning(QStringLiteral("⚠️ لا يوجد center_id في Metadata"));
            return;
        }
    }
    void failed(CenterSource source, std::exception_ptr error) override
    {
        switch (source) {
        case CenterSource::Administrator:
            AppLogger::error(QStringLiteral("❌ خطأ في البحث في centers"), error);
            return;
        case CenterSource::Teacher:
            AppLogger::error(QStringLiteral("❌ خطأ في البحث في teacher_enrollments"), error);
            return;
        case CenterSource::Student:
        case CenterSource::Metadata:
            AppLogger::error(QStringLiteral("❌ خطأ في البحث في student_enrollments"), error);
            return;
        }
    }
};

// Shared by signInWithEmail and runSignIn. When runSignIn leaves by an exception it returns no
// value, so this is how its caller learns that the password had already opened a session.
struct SignInProgress
{
    bool sessionOpened = false;
};

// Each failure it returns has settled its session first, while an exception leaves the session to
// signInWithEmail. No ids are saved on this machine until user, centre and role have passed.
QCoro::Task<AuthResult> runSignIn(QString email, QString password, std::shared_ptr<SignInProgress> progress)
{
    // No pull until this centre is saved and another centre's rows wiped; then one.
    FirstCentrePull firstPull;
    AppLogger::auth(QStringLiteral("📍 الخطوة 0/8: تنظيف البيانات القديمة"));
    // Runs before the password is tried, so a sign-in with a mistyped password also has this done.
    // If it throws, no session has been opened yet and there is nothing to close. The argument
    // false asks for less than the full wipe that signOut makes.
    co_await AuthService::_clearAllLocalData(false);

    AppLogger::auth(QStringLiteral("📍 الخطوة 1/8: محاولة تسجيل الدخول"));
    AppLogger::database(QStringLiteral("📧 البريد الإلكتروني: ") + email);
    const AuthResponse response = co_await SupabaseClientManager::auth().signInWithPassword(email, password);
    // Set straight after the reply, before anything else can throw. If signInWithPassword itself
    // throws, it stays false and no sign-out is sent; if _fetchUserData throws later, it is true
    // and signInWithEmail closes the session.
    progress->sessionOpened = response.session.has_value();
    if (!response.user) {
        AppLogger::error(QStringLiteral("❌ فشل تسجيل الدخول - لا يوجد مستخدم"));
        if (progress->sessionOpened)
            co_await endRefusedSession();
        co_return AuthResult::failure(signInFailedMessage());
    }
    const AuthUser user = *response.user;
    AppLogger::success(QStringLiteral("✅ تم تسجيل الدخول في Auth"));
    AppLogger::database(QStringLiteral("👤 User ID: ") + user.id);
    AppLogger::database(QStringLiteral("📧 Email: ") + user.email);
    AppLogger::database(QStringLiteral("📦 Metadata:"), user.userMetadata.toVariantMap());

    AppLogger::auth(QStringLiteral("📍 الخطوة 2/8: جلب بيانات المستخدم من Database"));
    const std::optional<QJsonObject> userData = co_await AuthService::_fetchUserData(user.id);
    // Signed out meanwhile: nothing is saved or wiped for a user who is no longer here.
    const std::optional<AuthUser> current = SupabaseClientManager::currentUser();
    // The session is not closed in this branch: either there is none any more, or it belongs to
    // another user, who would be signed out by it.
    if (!current || current->id != user.id) {
        AppLogger::warning(
            QStringLiteral("⚠️ تم تسجيل الخروج أثناء تسجيل الدخول"));
        co_return AuthResult::failure(signInFailedMessage());
    }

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
    // A role that is not text becomes an empty string, which the list refuses. _fetchUserData
    // gives "guest" when it finds no role, and that is refused too, while "accountant" passes.
    // Matching is exact, case included.
    const QString role = userData->value(QStringLiteral("role")).toString();
    AppLogger::database(QStringLiteral("🎭 الدور: ") + role);
    if (!acceptedRoles.contains(role)) {
        AppLogger::error(QStringLiteral("❌ الدور غير مصرح به: ") + role);
        co_await endRefusedSession();
        co_return AuthResult::failure(
            QStringLiteral("هذا التطبيق مخصص لمديري السناتر والمعلمين والطلاب والموظفين فقط"));
    }
    AppLogger::success(QStringLiteral("✅ الدور صالح للوصول"));

    const QJsonValue center = userData->value(QStringLiteral("center"));
    // Three conditions must hold for pending. A teacher of an inactive centre goes on to a full
    // sign-in, and so does an administrator whose centre row could not be read, as center is then
    // null.
    if (role == QLatin1String("center_admin") && center.isObject()
        && center.toObject().value(QStringLiteral("is_active")) == QJsonValue(false)) {
        AppLogger::warning(QStringLiteral("⚠️ الحساب قيد المراجعة: ") + *centerId);
        // A pending account keeps its session and gets its ids saved, but the local database is
        // not cleaned for the centre and no pull is asked for.
        AuthService::_saveCenterIdToLocalStorage(*centerId, user.id);
        co_return AuthResult::pending(user, userData);
    }

    AppLogger::auth(QStringLiteral("📍 الخطوة 6/8: حفظ البيانات في التخزين المحلي"));
    AuthService::_saveCenterIdToLocalStorage(*centerId, user.id);

    AppLogger::auth(QStringLiteral("📍 الخطوة 7/8: تنظيف قاعدة البيانات المحلية"));
    // Must be finished before the pull, or rows of the new centre could arrive while the old ones
    // are being removed. If it throws, the ids saved above are already in the store, which
    // signInWithEmail has to allow for.
    co_await AuthService::_cleanupLocalDatabaseForNewCenter(*centerId);

    firstPull.pullOnce(*centerId);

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

} // namespace

// The handlers only prepare `failed`: C++ does not allow co_await inside a catch block, so the
// session is closed after them. A result returned by runSignIn, refusal included, leaves through
// the co_return in the try and does not reach that part.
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
        // A sign-in refused before any credential was checked (the gateway refused this program's
        // key): nothing the user typed is at fault, and the gateway's words mean nothing to him.
        failed = AuthResult::failure(
            error.statusCode() == 401 ? signInFailedMessage() : _failureMessage(std::current_exception()));
    } catch (const LocalDataWipeFailedException &error) {
        // The previous data is still here: nothing of this sign-in is kept, so the next attempt
        // finds the same state and tries the wipe again.
        AppLogger::error(QStringLiteral("❌ تعذّر مسح البيانات المحلية - تم إلغاء تسجيل الدخول"), error);
        // runSignIn may have saved the new centre and user ids before its wipe failed; left here,
        // they would claim the old data for the new user.
        LocalDataWiper::current()->clearSharedPreferences(false);
        failed = AuthResult::failure(QString::fromUtf8(error.what()));
    } catch (const UnsyncedChangesKeptException &error) {
        // The user chose to keep the previous account's unsynced changes: not an unexpected error.
        AppLogger::warning(
            QStringLiteral(
                "⚠️ تم إلغاء تسجيل الدخول للإبقاء على تغييرات لم تُرفع"),
            error.count());
        failed = AuthResult::failure(QString::fromUtf8(error.what()));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::error(QStringLiteral("❌ خطأ غير متوقع في تسجيل الدخول"), error);
        failed = AuthResult::failure(_failureMessage(error));
    }
    // Reporting a failure while the password's session stays open would leave the backend, and
    // everything listening to its sign-in event, with a user the screens were told is not in.
    if (progress->sessionOpened)
        co_await endRefusedSession();
    // Set by whichever handler ran: the catch-all takes what the others do not, so the optional is
    // not empty here.
    co_return AuthResult(*failed);
}

// Builds the map in four steps: the profile, a first role, the centre, then the result. Later
// steps overrule earlier ones: the source the centre was found in can replace the role of the
// profile. Before returning a map with a centre it also tries to complete the teacher link.
QCoro::Task<std::optional<QJsonObject>> AuthService::_fetchUserData(QString userId)
{
    // Set while the centre is looked up: a look-up that could not answer leaves the user's centre
    // unknown, which is no "user without a centre" and goes to the caller as the failure it is.
    bool lookingUpCenter = false;
    try {
        AppLogger::database(separator());
        AppLogger::database(QStringLiteral("🔍 بدء عملية جلب بيانات المستخدم"));
        AppLogger::database(QStringLiteral("🆔 User ID: ") + userId);
        AppLogger::database(separator());
        const std::shared_ptr<SupabaseClient> client = SupabaseClientManager::sharedClient();

        AppLogger::database(QStringLiteral("📍 الخطوة 1/4: البحث في جدول users"));
        std::optional<QJsonObject> record;
        // A failed query is treated like a missing row: both leave record empty and go on to the
        // metadata, so trouble with this table alone does not stop a sign-in.
        try {
            record = co_await client->from(QStringLiteral("users"))
                         .select(QStringLiteral("*"))
                         .eq(QStringLiteral("id"), userId)
                         .timeout(CenterResolver::requestTimeLimitMs)
                         .maybeSingle();
            if (record) {
                AppLogger::success(QStringLiteral("✅ تم العثور على السجل في جدول users"));
                AppLogger::database(QStringLiteral("📦 User Record:"), record->toVariantMap());
            } else {
                AppLogger::warning(
                    QStringLiteral("⚠️ لم يتم العثور على السجل في جدول users"));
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
            // Absent and JSON null take the fallback; other values are kept. With no full_name the
            // record gets "User", but an empty full_name stays empty.
            const auto orDefault = [&metadata](const QString &key, const QJsonValue &fallback) {
                const QJsonValue value = metadata.value(key);
                return value.isNull() || value.isUndefined() ? fallback : value;
            };
            // Uses the same keys the later steps read from a users row, so a record made here goes
            // through them unchanged. A missing user_type becomes "guest", which the source of the
            // centre may still replace below.
            record = QJsonObject {
                { QStringLiteral("id"), userId },
                { QStringLiteral("email"), current->email },
                { QStringLiteral("full_name"),
                    orDefault(QStringLiteral("full_name"), QStringLiteral("User")) },
                { QStringLiteral("phone"), orDefault(QStringLiteral("phone"), QJsonValue::Null) },
                { QStringLiteral("user_type"),
                    orDefault(QStringLiteral("user_type"), QStringLiteral("guest")) },
            };
            AppLogger::success(QStringLiteral("✅ تم إنشاء user record من Auth Metadata"));
            AppLogger::database(QStringLiteral("📦 Generated Record:"), record->toVariantMap());
        }

        AppLogger::database(QStringLiteral("📍 الخطوة 2/4: تحديد دور المستخدم"));
        std::optional<QString> role = textOf(record->value(QStringLiteral("user_type")));
        AppLogger::database(QStringLiteral("🎭 الدور الأولي: ") + shown(role));

        AppLogger::database(QStringLiteral("📍 الخطوة 3/4: البحث عن السنتر المرتبط"));
        // The same look-ups as the centre context's, so that sign-in and the context never disagree.
        const std::optional<AuthUser> current = SupabaseClientManager::currentUser();
        // Named before the co_await: g++ 12 destroys temporaries of a conditional expression in a
        // co_await's arguments twice.
        std::optional<QJsonObject> metadata;
        if (current)
            metadata = current->userMetadata;
        auto observer = std::make_shared<SignInLookupLog>();
        // True for just the await of resolve: an exception in that span is passed on, while one
        // before or after it gives none.
        lookingUpCenter = true;
        const std::optional<ResolvedCenter> resolved
            = co_await CenterResolver::resolve(client, userId, std::move(metadata), std::move(observer));
        lookingUpCenter = false;
        std::optional<QString> centerId;
        QJsonValue center = QJsonValue::Null;
        if (resolved) {
            centerId = resolved->centerId;
            if (resolved->center)
                center = *resolved->center;
        }
        // Finding no centre is handled like the Metadata source, so the role is still sought in
        // the user's metadata. centerId stays none in that case.
        const CenterSource source = resolved ? resolved->source : CenterSource::Metadata;
        // An Administrator or Student source settles the role whatever the profile says: a user
        // whose profile has "teacher" but who is found as the centre's administrator becomes
        // "center_admin".
        if (source == CenterSource::Administrator) {
            role = QStringLiteral("center_admin");
        } else if (source == CenterSource::Student) {
            role = QStringLiteral("student");
        } else if (source == CenterSource::Teacher) {
            // A more exact role in the profile is kept: "accountant" stays, while none and "guest"
            // become "teacher".
            if (!role || *role == QLatin1String("guest"))
                role = QStringLiteral("teacher");
        } else if (current) {
            // Only what the user's own metadata says is left: its role too. It may decide this
            // sign-in, but it never creates a link to the centre it names (_ensureSoloTeacherLinked).
            if (const std::optional<QString> metadataRole
                = textOf(current->userMetadata.value(QStringLiteral("role"))))
                role = metadataRole;
            else if (const std::optional<QString> userType
                = textOf(current->userMetadata.value(QStringLiteral("user_type"))))
                role = userType;
        }
        if (centerId && center.isNull()) {
            // Has its own try because the centre's id is already known: on a failure center stays
            // null and the user keeps his centre, but runSignIn then has no is_active to test.
            try {
                const QJsonObject row = co_await client->from(QStringLiteral("centers"))
                                            .select(QStringLiteral("id,name,is_active"))
                                            .eq(QStringLiteral("id"), *centerId)
                                            .timeout(CenterResolver::requestTimeLimitMs)
                                            .single();
                AppLogger::success(source == CenterSource::Metadata
                        ? QStringLiteral("✅ تم جلب بيانات السنتر من Metadata")
                        : QStringLiteral("✅ تم جلب بيانات السنتر"));
                AppLogger::database(QStringLiteral("📦 Center Data:"), row.toVariantMap());
                center = row;
            } catch (const std::exception &error) {
                AppLogger::warning(
                    QStringLiteral("⚠️ لم يتم جلب بيانات السنتر"), describe(error));
            }
        }

        AppLogger::database(QStringLiteral("📍 الخطوة 4/4: إعداد النتيجة النهائية"));
        // The three inserts replace values of the same name in the profile row, so a center_id or
        // role stored there gives way to the one resolved here.
        QJsonObject result = *record;
        result.insert(
            QStringLiteral("center_id"), centerId ? QJsonValue(*centerId) : QJsonValue(QJsonValue::Null));
        const QString finalRole = role.value_or(QStringLiteral("guest"));
        result.insert(QStringLiteral("role"), finalRole);
        result.insert(QStringLiteral("center"), center);
        AppLogger::database(separator());

        const QString userName = shown(result.value(QStringLiteral("full_name")));
        if (!centerId) {
            AppLogger::warning(QStringLiteral(
                "⚠️ اكتملت عملية جلب البيانات لكن بدون سنتر"));
            AppLogger::warning(QStringLiteral("👤 المستخدم: ") + userName);
            AppLogger::warning(QStringLiteral("🎭 الدور: ") + finalRole);
        } else {
            // Awaited before the map is returned, so the links have been attempted before the
            // sign-in goes on. Its failures are logged inside it and do not spoil this result.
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
        // The bare throw passes on the same exception with its type, which _failureMessage needs
        // to tell a lost connection from a refusal.
        if (lookingUpCenter)
            throw;
        co_return std::nullopt;
    }
}

// Brings two rows into place for the centre's administrator: one in teachers, one in
// teacher_enrollments. Each is looked for before it is written, so the repeated runs that come
// with each _fetchUserData that finds a centre write nothing once both are in order.
QCoro::Task<> AuthService::_ensureSoloTeacherLinked(QString userId, QString centerId, QJsonObject userData)
{
    try {
        AppLogger::database(QStringLiteral("📍 فحص رابط المدرس المستقل في جدول المعلمين (teachers)..."));
        if (!co_await administers(userId, centerId)) {
            AppLogger::info(QStringLiteral(
                "ℹ️ المستخدم ليس مدير هذا السنتر - لا حاجة لربط المدرس المستقل"));
            co_return;
        }
        const std::shared_ptr<SupabaseClient> client = SupabaseClientManager::sharedClient();
        std::optional<QJsonObject> teacher = co_await client->from(QStringLiteral("teachers"))
                                                 .select(QStringLiteral("id,user_id"))
                                                 .eq(QStringLiteral("user_id"), userId)
                                                 .maybeSingle();
        // A second try by id, because rows made further down use the user's id as their own. Such
        // a row with a missing or different user_id escapes the first query.
        if (!teacher) {
            teacher = co_await client->from(QStringLiteral("teachers"))
                          .select(QStringLiteral("id,user_id"))
                          .eq(QStringLiteral("id"), userId)
                          .maybeSingle();
        }

        // Holds for a new row, whose id is the user's; an existing row replaces it with its own
        // id, which the enrolment must point to.
        QString teacherId = userId;
        if (!teacher) {
            AppLogger::database(QStringLiteral(
                "⚙️ لم يتم العثور على سجل معلّم للمشرف الحالي، جاري الإدراج الآلي والربط..."));
            QJsonObject row { { QStringLiteral("id"), userId }, { QStringLiteral("user_id"), userId } };
            const QJsonValue email = userData.value(QStringLiteral("email"));
            // An absent or empty address is left out, so the upsert does not write one over a
            // value the row may hold.
            if (email.isString() && !email.toString().isEmpty())
                row.insert(QStringLiteral("email"), email);
            co_await client->from(QStringLiteral("teachers")).upsert(row).execute();
            AppLogger::success(QStringLiteral("✅ تم إنشاء سجل المعلم للمدرس المستقل في teachers بنجاح!"));
        } else {
            teacherId = textOf(teacher->value(QStringLiteral("id"))).value_or(userId);
            // Concerns a row found by id, as the first query matched on user_id. {"id": "u1",
            // "user_id": null} is given "u1" here, after which the first query finds it.
            if (teacher->value(QStringLiteral("user_id")).toString() != userId) {
                QJsonObject change;
                change.insert(QStringLiteral("user_id"), userId);
                co_await client->from(QStringLiteral("teachers"))
                    .update(change)
                    .eq(QStringLiteral("id"), teacherId)
                    .execute();
                AppLogger::success(QStringLiteral("✅ تم تحديث بيانات الـ user_id في سجل المعلم!"));
            }
        }

        // One enrolment per user and centre is enough: a row found here is left as it is, whatever
        // its status. An administrator of two centres gets one for each, as the centre is part of
        // the question.
        const std::optional<QJsonObject> enrollment
            = co_await client->from(QStringLiteral("teacher_enrollments"))
                  .select(QStringLiteral("id"))
                  .eq(QStringLiteral("teacher_user_id"), userId)
                  .eq(QStringLiteral("center_id"), centerId)
                  .maybeSingle();
        if (!enrollment) {
            AppLogger::database(QStringLiteral(
                "⚙️ جاري إضافة رابط الـ enrollment للمدرس المستقل..."));
            const QJsonObject link = enrollmentRow(userId, teacherId, centerId);
            co_await client->from(QStringLiteral("teacher_enrollments")).upsert(link).execute();
            AppLogger::success(QStringLiteral("✅ تم إعداد teacher_enrollments للمدرس المستقل بنجاح!"));
        }
    } catch (const std::exception &error) {
        // The link is a side task of fetching user data: a failure is logged and the fetch goes
        // on. A write that already succeeded stays, and the next run takes up the rest.
        AppLogger::warning(
            QStringLiteral(
                "⚠️ ملاحظة: لم نتمكن من مزامنة رابط المدرس المستقل تلقائيا: ")
            + describe(error));
    }
}

// Asks three things in turn: whether it was something other than a refusal, whether it was the
// authentication service's refusal, and failing both, what the general error text says. The first
// must stay first, so that a server failure arriving as an AuthException is not told in the
// server's raw words.
QString AuthService::_failureMessage(const std::exception_ptr &error)
{
    // The server's own words are kept only for its refusals; a raw transport text
    // ("ClientException: Connection closed...") or "Internal Server Error" tells the user nothing.
    if (const std::optional<QString> message = unrefusedFailureMessage(error))
        return *message;
    // Rethrowing is how the type behind an exception_ptr is found. Other types land in the empty
    // handler and go on to the general text below.
    try {
        std::rethrow_exception(error);
    } catch (const AuthException &refusal) {
        return _translateAuthError(refusal.message());
    } catch (...) {
    }
    const QString reason = UserFacingError::text(error);
    // The general text names no particular reason, so it is returned alone; a more telling one
    // gets the prefix in front of it.
    if (reason == AppStrings::of().errorOccurred())
        return reason;
    return unexpectedErrorPrefix + reason;
}

// Looks for known English fragments in the server's message and gives the Arabic text of the first
// rule that matches, case included. "Password should be at least 6 characters" contains "Password
// should be" and gives the fourth text. A message that matches none is returned unchanged, in the
// server's own language.
QString AuthService::_translateAuthError(const QString &message)
{
    static const struct
    {
        const char *fragment;
        const char *text;
    } rules[] = {
        { "Invalid login credentials", "البريد الإلكتروني أو كلمة المرور غير صحيحة" },
        { "Email not confirmed", "لم يتم تأكيد البريد الإلكتروني. تحقق من بريدك الإلكتروني" },
        { "User already registered", "هذا البريد الإلكتروني مسجل بالفعل" },
        { "Password should be", "كلمة المرور يجب أن تكون 6 أحرف على الأقل" },
        { "network", "خطأ في الاتصال بالإنترنت" },
    };
    for (const auto &rule : rules) {
        if (message.contains(QString::fromUtf8(rule.fragment), Qt::CaseSensitive))
            return QString::fromUtf8(rule.text);
    }
    return message;
}
