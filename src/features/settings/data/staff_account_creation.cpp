/*
 * Creates a staff member in two stages: first a sign-in account, then the users row that ties it
 * to the centre. Sign-up runs on a separate client; if the login is already registered, the
 * member's id is recovered from the centre's users rows or, failing that, by signing in with the
 * given password. Whichever way the id was found, create() then writes the row through
 * TeamRemoteSource. The stages are not one transaction, so an account can exist without its row,
 * and calling again with the same phone and password picks it up.
 */
#include "features/settings/data/staff_account_creation.h"

#include <QJsonObject>

#include <memory>

#include "core/constants/app_config.h"
#include "core/error/message_exception.h"
#include "core/providers/center_scope.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_config.h"
#include "core/supabase/supabase_exceptions.h"
#include "core/utils/form_validators.h"
#include "features/settings/data/team_remote_source.h"
#include "platform/console.h"

namespace StaffAccountCreation {

namespace {

// One matching sign is enough, be it the status, the wording or the code. A match leads to
// recovery; other failures end the creation.
bool isAlreadyRegistered(const AuthException &error)
{
    return error.statusCode() == 422 || error.message().contains(QStringLiteral("already registered"))
        || error.message().contains(QStringLiteral("already_exists"))
        || error.code() == u"user_already_exists";
}

// A client of its own for one sign-up, its session in memory only, so the signed-in user's session
// in the process's client is never touched.
std::unique_ptr<SupabaseClient> signUpClient()
{
    SupabaseClientOptions options;
    // The client is dropped after this one creation, so there is no session worth keeping alive
    // with refreshed tokens.
    options.autoRefreshToken = false;
    options.usePkce = false;
    return std::make_unique<SupabaseClient>(
        SupabaseConfig::supabaseUrl(), SupabaseConfig::supabaseAnonKey(), std::move(options));
}

QCoro::Task<Created> accountFor(
    QString centerId, QString loginEmail, QString password, QString name, QString phone, QString role)
{
    std::unique_ptr<SupabaseClient> client = signUpClient();
    const QJsonObject metadata { { "full_name", name }, { "role", role }, { "center_id", centerId },
        { "phone", phone } };
    std::optional<AuthResponse> signedUp;
    // Carries the outcome out of the handler, because the recovery has to await and C++ forbids
    // co_await inside a catch block.
    bool alreadyRegistered = false;
    try {
        QCoro::Task<AuthResponse> signingUp = client->auth().signUp(loginEmail, password, metadata);
        signedUp = co_await std::move(signingUp);
    } catch (const AuthException &error) {
        if (!isAlreadyRegistered(error)) {
            client->close();
            throw;
        }
        alreadyRegistered = true;
    }
    if (!alreadyRegistered) {
        client->close();
        // `signedUp` is set here, since the try ended without an exception, but the response
        // itself may still lack a user.
        if (!signedUp->user)
            throw MessageException(QStringLiteral("فشل إنشاء الحساب"));
        Console::print(QStringLiteral("👥 [Team] Auth user created: ") + signedUp->user->id);
        co_return Created { signedUp->user->id, true };
    }

    Console::print(QStringLiteral("👥 [Team] User already in auth, recovering..."));
    // The phone is searched both as typed and in its digits form, so a row stored in either
    // spelling is found. The search is limited to this centre; a member of another centre goes on
    // to the sign-in below.
    QCoro::Task<std::optional<QString>> lookingUp
        = TeamRemoteSource::findMemberId(centerId, phone, FormValidators::asciiDigits(phone));
    const std::optional<QString> existing = co_await std::move(lookingUp);
    if (existing) {
        client->close();
        Console::print(QStringLiteral("👥 [Team] Found existing user in DB: ") + *existing);
        // Returns before the password is tried: the existing account keeps its own, and isNew =
        // false tells the caller that the given one was not set.
        co_return Created { *existing, false };
    }
    try {
        // Succeeds when the account was made with this same password, as when an earlier attempt
        // stopped before its row was written.
        QCoro::Task<AuthResponse> signingIn = client->auth().signInWithPassword(loginEmail, password);
        const AuthResponse signedIn = co_await std::move(signingIn);
        client->close();
        const QString id = signedIn.user ? signedIn.user->id : QString();
        Console::print(QStringLiteral("👥 [Team] Got user ID via sign-in: ") + id);
        // Counted as new because the centre had no row for this phone and the given password does
        // open the account. The id may be empty, which create() checks.
        co_return Created { id, true };
    } catch (const AuthException &) {
        client->close();
        Console::print(QStringLiteral("👥 [Team] Cannot sign in — different password"));
        throw MessageException(
            QStringLiteral("هذا الرقم مسجل مسبقاً بكلمة مرور مختلفة. جرب رقماً آخر أو تواصل مع الدعم."));
    }
}

} // namespace

QCoro::Task<Created> create(QString name, QString phone, QString role, QString password)
{
    // One centre for the account's metadata and its row, read once.
    const QString centerId
        = CenterScope::require(QStringLiteral("السنتر غير معرف"), NoCenterException::Form::Message);
    // The sign-in address is derived from the phone, so the same phone leads to the same account
    // on a repeated attempt. That is what the recovery relies on.
    const QString loginEmail = FormValidators::staffLoginEmail(phone, AppConfig::staffLoginDomain());
    Console::print(QStringLiteral("👥 [Team] Creating member: %1 with role: %2").arg(loginEmail, role));
    QCoro::Task<Created> finding = accountFor(centerId, loginEmail, password, name, phone, role);
    const Created account = co_await std::move(finding);
    // Stops before the write, which would otherwise be keyed by an empty id.
    if (account.memberId.isEmpty())
        throw MessageException(QStringLiteral("فشل الحصول على معرف المستخدم"));
    // Written for recovered accounts too, so a reused member takes the name, phone and role
    // entered now.
    QCoro::Task<> writing
        = TeamRemoteSource::upsertUserRecord({ account.memberId, name, phone, role, centerId });
    co_await std::move(writing);
    Console::print(QStringLiteral("👥 [Team] Member created successfully"));
    co_return account;
}

} // namespace StaffAccountCreation
