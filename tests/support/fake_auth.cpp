/*
 * Answers the auth endpoints from memory: handle picks a method by path and verb, and the sign-in,
 * refresh and code exchanges all end in openSession. Sign-up and recovery record a mail whose code
 * token() later exchanges through the "pkce" grant. Access and refresh tokens both point to an
 * entry in m_sessions, so removing that entry ends them together without touching the token maps.
 * Times come from Clock, so expiry follows whatever that clock reports. The remaining methods let
 * a test arrange accounts or inspect tokens without a request.
 */
#include "support/fake_auth.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "platform/clock.h"
#include "platform/ids.h"

namespace {

QDateTime now()
{
    return Clock::instance().now();
}

QString stamp(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QByteArray digest(const QString &password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
}

// The argument counts random bytes, not characters: 16 bytes become 22 characters and 32 become
// 43, once base64 has dropped its padding.
QString randomText(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    for (char &c : data)
        c = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The status goes in twice, as "code" in the body and as the reply's own status, so a client may
// read either.
FakeReply authError(int status, const QString &errorCode, const QString &message)
{
    FakeReply reply(QJsonObject { { "code", status }, { "error_code", errorCode }, { "msg", message } });
    reply.status = status;
    return reply;
}

QJsonObject bodyOf(const FakeRequest &request)
{
    return request.json().toObject();
}

// base64url(SHA-256(verifier)) without padding, as the S256 method asks.
QString challengeOf(const QString &verifier)
{
    const QByteArray hash = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool isEmail(const QString &text)
{
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("[^@\\s]+@[^@\\s]+\\.[^@\\s]+")));
    return shape.match(text).hasMatch();
}

// Gives the token after the seven characters of "Bearer ", or an empty string when the header is
// absent or has another scheme. bearerUser turns that empty string into a 401.
QString bearer(const FakeRequest &request)
{
    const QByteArray header = request.header("authorization");
    if (!header.startsWith("Bearer ") && !header.startsWith("bearer "))
        return {};
    return QString::fromUtf8(header.mid(7)).trimmed();
}

} // namespace

FakeAuth::FakeAuth() = default;

// The last part is random text rather than a computed signature, as tokens are recognised by
// looking up the whole string. It also keeps tokens apart when their claims are equal, as when one
// session is refreshed twice within a second. A token made here is not registered: only
// openSession enters it in m_accessTokens.
QString FakeAuth::makeToken(const QJsonObject &claims)
{
    const auto part = [](const QJsonObject &object) {
        return QJsonDocument(object)
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(
               part(QJsonObject { { "alg", "HS256" }, { "typ", "JWT" } }) + '.' + part(claims) + '.')
        + randomText(32);
}

FakeReply FakeAuth::handle(const FakeRequest &request)
{
    // Cuts nine characters without checking them, so the path must start with this prefix:
    // "/auth/v1/token" leaves "token". The rest is compared whole, and a known endpoint with
    // another verb falls through to the 404.
    const QString endpoint = request.path.mid(QStringLiteral("/auth/v1/").size());
    if (endpoint == QLatin1String("token") && request.method == QLatin1String("POST"))
        return token(request);
    if (endpoint == QLatin1String("signup") && request.method == QLatin1String("POST"))
        return signUp(request);
    if (endpoint == QLatin1String("recover") && request.method == QLatin1String("POST"))
        return recover(request);
    if (endpoint == QLatin1String("user") && request.method == QLatin1String("GET"))
        return getUser(request);
    if (endpoint == QLatin1String("user") && request.method == QLatin1String("PUT"))
        return putUser(request);
    if (endpoint == QLatin1String("logout") && request.method == QLatin1String("POST"))
        return logout(request);
    return authError(404, QStringLiteral("not_found"), QStringLiteral("Not Found"));
}

FakeReply FakeAuth::token(const FakeRequest &request)
{
    const QString grant = request.param(QStringLiteral("grant_type"));
    const QJsonObject body = bodyOf(request);
    if (grant == QLatin1String("password")) {
        const QString email = body.value(QStringLiteral("email")).toString();
        const QString password = body.value(QStringLiteral("password")).toString();
        if (email.isEmpty())
            return authError(
                400, QStringLiteral("validation_failed"), QStringLiteral("missing email or phone"));
        User *user = findByEmail(email);
        // An unknown address and a wrong password get the same answer. An unconfirmed address is
        // reported only once the password has matched.
        if (!user || user->passwordDigest != digest(password))
            return authError(
                400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
        if (!user->confirmedAt)
            return authError(
                400, QStringLiteral("email_not_confirmed"), QStringLiteral("Email not confirmed"));
        user->lastSignInAt = now();
        return openSession(user->id);
    }
    if (grant == QLatin1String("refresh_token")) {
        const QString refresh = body.value(QStringLiteral("refresh_token")).toString();
        auto found = m_refreshTokens.find(refresh);
        // A refresh token whose session has ended counts as not found, even if it was also used
        // before.
        if (found == m_refreshTokens.end() || !m_sessions.contains(found->sessionId))
            return authError(400, QStringLiteral("refresh_token_not_found"),
                QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
        if (found->used)
            return authError(400, QStringLiteral("refresh_token_already_used"),
                QStringLiteral("Invalid Refresh Token: Already Used"));
        // Each refresh token works once. The session id is copied out first because openSession
        // inserts into m_refreshTokens, which can invalidate `found`. The session keeps its id,
        // and access tokens issued earlier for it stay valid until they expire.
        found->used = true;
        const QString sessionId = found->sessionId;
        return openSession(m_sessions.value(sessionId), sessionId);
    }
    if (grant == QLatin1String("pkce")) {
        const QString code = body.value(QStringLiteral("auth_code")).toString();
        const QString verifier = body.value(QStringLiteral("code_verifier")).toString();
        auto flow = m_flows.find(code);
        if (flow == m_flows.end() || flow->used)
            return authError(404, QStringLiteral("flow_state_not_found"),
                QStringLiteral("invalid flow state, no valid flow state found"));
        // The verifier is checked only if the flow was started with a challenge. "plain" in any
        // letter case compares the verifier itself; any other method, an absent one included,
        // compares its SHA-256 form.
        if (!flow->challenge.isEmpty()) {
            const bool plain = flow->method.compare(QLatin1String("plain"), Qt::CaseInsensitive) == 0;
            const QString expected = plain ? verifier : challengeOf(verifier);
            if (verifier.isEmpty() || expected != flow->challenge)
                return authError(400, QStringLiteral("bad_code_verifier"),
                    QStringLiteral("code challenge does not match previously saved code verifier"));
        }
        // Marked only after the verifier has matched, so a failed attempt leaves the code usable,
        // while a second successful exchange is refused as an unknown flow.
        flow->used = true;
        User &user = m_users[flow->userId];
        // Following the mail's link is what confirms the address.
        if (!user.confirmedAt)
            user.confirmedAt = now();
        user.lastSignInAt = now();
        return openSession(user.id);
    }
    return authError(400, QStringLiteral("validation_failed"), QStringLiteral("unsupported_grant_type"));
}

// Checks run from address format to password and then to an existing account, so a request with
// several faults reports the first. The reply has two shapes: a full session when m_confirmAtOnce
// is set, otherwise the bare user with "confirmation_sent_at" and no tokens.
FakeReply FakeAuth::signUp(const FakeRequest &request)
{
    const QJsonObject body = bodyOf(request);
    const QString email = body.value(QStringLiteral("email")).toString().trimmed();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (!isEmail(email))
        return authError(400, QStringLiteral("validation_failed"),
            QStringLiteral("Unable to validate email address: invalid format"));
    if (password.isEmpty())
        return authError(
            400, QStringLiteral("validation_failed"), QStringLiteral("Signup requires a valid password"));
    if (password.size() < 6) {
        FakeReply reply = authError(
            422, QStringLiteral("weak_password"), QStringLiteral("Password should be at least 6 characters"));
        // toObject returns a copy, so the extended object has to be put back into the reply.
        QJsonObject withReasons = reply.body.toObject();
        withReasons.insert(
            QStringLiteral("weak_password"), QJsonObject { { "reasons", QJsonArray { "length" } } });
        reply.body = withReasons;
        return reply;
    }
    if (findByEmail(email))
        return authError(
            422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));

    const QString id
        = createUser(email, password, body.value(QStringLiteral("data")).toObject(), {}, m_confirmAtOnce);
    // The hook runs once the account exists but before any session or mail does, so changes it
    // makes to the user's metadata show in the reply built below.
    if (m_signUpHook)
        m_signUpHook(userJson(id));
    if (m_confirmAtOnce) {
        m_users[id].lastSignInAt = now();
        return openSession(id);
    }
    const QString code = startFlow(id, QStringLiteral("signup"), body);
    m_mails.append({ QStringLiteral("signup"), m_users[id].email, id, code });
    QJsonObject user = userJson(id);
    user.insert(QStringLiteral("confirmation_sent_at"), stamp(now()));
    return FakeReply(user);
}

FakeReply FakeAuth::recover(const FakeRequest &request)
{
    const QJsonObject body = bodyOf(request);
    const QString email = body.value(QStringLiteral("email")).toString().trimmed();
    if (!isEmail(email))
        return authError(400, QStringLiteral("validation_failed"),
            QStringLiteral("Unable to validate email address: invalid format"));
    // An unknown address gets the same answer: the service does not tell who has an account.
    if (User *user = findByEmail(email)) {
        const QString code = startFlow(user->id, QStringLiteral("recovery"), body);
        m_mails.append({ QStringLiteral("recovery"), user->email, user->id, code });
    }
    return FakeReply(QJsonObject());
}

FakeReply FakeAuth::getUser(const FakeRequest &request)
{
    const auto who = bearerUser(request);
    if (const auto *error = std::get_if<FakeReply>(&who))
        return *error;
    return FakeReply(userJson(std::get<QString>(who)));
}

// All checks come before the first change, so a request with a good password and a malformed email
// alters neither. A new password must also differ from the current one.
FakeReply FakeAuth::putUser(const FakeRequest &request)
{
    const auto who = bearerUser(request);
    if (const auto *error = std::get_if<FakeReply>(&who))
        return *error;
    User &user = m_users[std::get<QString>(who)];
    const QJsonObject body = bodyOf(request);
    if (body.contains(QStringLiteral("password"))) {
        const QString password = body.value(QStringLiteral("password")).toString();
        if (password.size() < 6)
            return authError(422, QStringLiteral("weak_password"),
                QStringLiteral("Password should be at least 6 characters"));
        if (digest(password) == user.passwordDigest)
            return authError(422, QStringLiteral("same_password"),
                QStringLiteral("New password should be different from the old password."));
    }
    if (body.contains(QStringLiteral("email"))) {
        const QString email = body.value(QStringLiteral("email")).toString().trimmed();
        if (!isEmail(email))
            return authError(400, QStringLiteral("validation_failed"),
                QStringLiteral("Unable to validate email address: invalid format"));
        const User *other = findByEmail(email);
        // Sending one's own current address is allowed; only another account's address is a
        // conflict.
        if (other && other->id != user.id)
            return authError(422, QStringLiteral("email_exists"),
                QStringLiteral("A user with this email address has already been registered"));
    }
    if (body.contains(QStringLiteral("password")))
        user.passwordDigest = digest(body.value(QStringLiteral("password")).toString());
    if (body.contains(QStringLiteral("email")))
        user.email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
    // Metadata merges key by key; a null removes the key.
    const QJsonObject data = body.value(QStringLiteral("data")).toObject();
    // With { a: 1, b: 2 } stored, sending { b: null, c: 3 } leaves { a: 1, c: 3 }. A body without
    // "data" gives an empty object and changes nothing.
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (it.value().isNull())
            user.userMetadata.remove(it.key());
        else
            user.userMetadata.insert(it.key(), it.value());
    }
    user.updatedAt = now();
    return FakeReply(userJson(user.id));
}

FakeReply FakeAuth::logout(const FakeRequest &request)
{
    const auto who = bearerUser(request);
    if (const auto *error = std::get_if<FakeReply>(&who))
        return *error;
    const QString userId = std::get<QString>(who);
    // bearerUser has already found this token, so the lookup gives a real session id.
    const QString ownSession = m_accessTokens.value(bearer(request)).sessionId;
    const QString scope = request.param(QStringLiteral("scope"));
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        const bool mine = it.key() == ownSession;
        // For a user with sessions A, the caller's, and B: "local" ends A, "others" ends B, and
        // any other scope, or none, ends both. Other users' sessions fail the first condition.
        const bool ends = it.value() == userId
            && (scope == QLatin1String("local")        ? mine
                    : scope == QLatin1String("others") ? !mine
                                                       : true);
        it = ends ? m_sessions.erase(it) : std::next(it);
    }
    return FakeReply::empty(204);
}

// Returns the user's id, or the error reply the caller should pass on. A token must be present,
// known, unexpired and tied to an open session, in that order, so an expired token of a closed
// session is reported as expired.
std::variant<QString, FakeReply> FakeAuth::bearerUser(const FakeRequest &request) const
{
    const QString token = bearer(request);
    const auto found = m_accessTokens.constFind(token);
    if (token.isEmpty())
        return authError(
            401, QStringLiteral("no_authorization"), QStringLiteral("This endpoint requires a Bearer token"));
    if (found == m_accessTokens.constEnd())
        return authError(403, QStringLiteral("bad_jwt"), QStringLiteral("invalid claim: missing sub claim"));
    // The expiry moment itself already counts as expired; tokenState uses the same comparison.
    if (now() >= found->expiresAt)
        return authError(401, QStringLiteral("bad_jwt"),
            QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid "
                           "claims: token is expired"));
    if (!m_sessions.contains(found->sessionId))
        return authError(403, QStringLiteral("session_not_found"),
            QStringLiteral("Session from session_id claim in JWT does not exist"));
    return found->userId;
}

// Issues a new token pair, under a new session unless an existing id is given, as a refresh does.
// The user must exist, because m_users[userId] would otherwise add a blank one.
QJsonObject FakeAuth::openSession(const QString &userId, const QString &existingSession)
{
    const QString sessionId = existingSession.isEmpty() ? Ids::newUuid() : existingSession;
    m_sessions.insert(sessionId, userId);
    const QDateTime issued = now();
    const QDateTime expires = issued.addSecs(m_lifetime);
    const User &user = m_users[userId];
    const QString access = makeToken(QJsonObject { { "sub", userId }, { "email", user.email },
        { "role", "authenticated" }, { "aud", "authenticated" }, { "session_id", sessionId },
        { "iat", issued.toSecsSinceEpoch() }, { "exp", expires.toSecsSinceEpoch() } });
    // Expiry is judged by this stored time, not by the token's "exp" claim, which holds whole
    // seconds only.
    m_accessTokens.insert(access, { userId, sessionId, expires });
    const QString refresh = randomText(16);
    m_refreshTokens.insert(refresh, { sessionId, false });
    return QJsonObject { { "access_token", access }, { "token_type", "bearer" }, { "expires_in", m_lifetime },
        { "expires_at", expires.toSecsSinceEpoch() }, { "refresh_token", refresh },
        { "user", userJson(userId) } };
}

// Keeps the challenge from the request that starts the flow, for token() to compare when the code
// comes back. Fields missing from the body are stored as empty strings.
QString FakeAuth::startFlow(const QString &userId, const QString &kind, const QJsonObject &body)
{
    const QString code = Ids::newUuid();
    m_flows.insert(code,
        { userId, kind, body.value(QStringLiteral("code_challenge")).toString(),
            body.value(QStringLiteral("code_challenge_method")).toString(), false });
    return code;
}

FakeAuth::User *FakeAuth::findByEmail(const QString &email)
{
    const QString wanted = email.trimmed().toLower();
    for (User &user : m_users) {
        if (user.email == wanted)
            return &user;
    }
    return nullptr;
}

// Stores what it is given without testing the address, the password length or whether the account
// exists; signUp does that before calling. An unconfirmed user cannot use the password grant until
// confirm() or a mailed code sets the time.
QString FakeAuth::createUser(const QString &email, const QString &password, const QJsonObject &userMetadata,
    const QJsonObject &appMetadata, bool confirmed)
{
    User user;
    user.id = Ids::newUuid();
    user.email = email.trimmed().toLower();
    user.passwordDigest = digest(password);
    user.userMetadata = userMetadata;
    user.appMetadata = appMetadata;
    user.createdAt = user.updatedAt = now();
    if (confirmed)
        user.confirmedAt = now();
    m_users.insert(user.id, user);
    return user.id;
}

QJsonObject FakeAuth::userJson(const QString &userId) const
{
    const auto found = m_users.constFind(userId);
    if (found == m_users.constEnd())
        return {};
    const User &user = *found;
    QJsonObject app { { "provider", "email" }, { "providers", QJsonArray { "email" } } };
    // Inserted over the defaults, so a "provider" in the user's own metadata replaces "email".
    for (auto it = user.appMetadata.begin(); it != user.appMetadata.end(); ++it)
        app.insert(it.key(), it.value());
    QJsonObject json { { "id", user.id }, { "aud", "authenticated" }, { "role", "authenticated" },
        { "email", user.email }, { "phone", "" }, { "app_metadata", app },
        { "user_metadata", user.userMetadata }, { "identities", QJsonArray() },
        { "created_at", stamp(user.createdAt) }, { "updated_at", stamp(user.updatedAt) },
        { "is_anonymous", false } };
    // The confirmation and sign-in keys are left out, not sent as null, until the events have
    // happened.
    if (user.confirmedAt) {
        json.insert(QStringLiteral("email_confirmed_at"), stamp(*user.confirmedAt));
        json.insert(QStringLiteral("confirmed_at"), stamp(*user.confirmedAt));
    }
    if (user.lastSignInAt)
        json.insert(QStringLiteral("last_sign_in_at"), stamp(*user.lastSignInAt));
    return json;
}

QString FakeAuth::userIdByEmail(const QString &email) const
{
    const QString wanted = email.trimmed().toLower();
    for (const User &user : m_users) {
        if (user.email == wanted)
            return user.id;
    }
    return {};
}

// Does nothing for an unknown address, and keeps the first time for one already confirmed.
void FakeAuth::confirm(const QString &email)
{
    if (User *user = findByEmail(email); user && !user->confirmedAt)
        user->confirmedAt = now();
}

// Replaces the whole object, unlike a PUT to "user", which merges key by key. An unknown id is
// ignored, where m_users[userId] alone would create a user.
void FakeAuth::setUserMetadata(const QString &userId, const QJsonObject &metadata)
{
    if (m_users.contains(userId))
        m_users[userId].userMetadata = metadata;
}

void FakeAuth::setAppMetadata(const QString &userId, const QJsonObject &metadata)
{
    if (m_users.contains(userId))
        m_users[userId].appMetadata = metadata;
}

bool FakeAuth::checkPassword(const QString &email, const QString &password) const
{
    const QString id = userIdByEmail(email);
    return !id.isEmpty() && m_users.value(id).passwordDigest == digest(password);
}

// Opens a session without a password or a confirmed address, and gives an empty object for an
// unknown user.
QJsonObject FakeAuth::createSession(const QString &userId)
{
    if (!m_users.contains(userId))
        return {};
    m_users[userId].lastSignInAt = now();
    return openSession(userId);
}

// An unknown token gives an empty string. Neither expiry nor the session is looked at, so the
// owner of an expired token is still told.
QString FakeAuth::ownerOf(const QString &accessToken) const
{
    return m_accessTokens.value(accessToken).userId;
}

// Looks only at the token's lifetime: after a logout it can still say Valid, while isSessionOpen
// says false.
FakeAuth::TokenState FakeAuth::tokenState(const QString &accessToken) const
{
    const auto found = m_accessTokens.constFind(accessToken);
    if (found == m_accessTokens.constEnd())
        return TokenState::Unknown;
    return now() >= found->expiresAt ? TokenState::Expired : TokenState::Valid;
}

bool FakeAuth::isSessionOpen(const QString &accessToken) const
{
    return m_sessions.contains(m_accessTokens.value(accessToken).sessionId);
}

// Applies the conditions of the "refresh_token" grant without using the token up.
bool FakeAuth::isRefreshTokenUsable(const QString &refreshToken) const
{
    const auto found = m_refreshTokens.constFind(refreshToken);
    return found != m_refreshTokens.constEnd() && !found->used && m_sessions.contains(found->sessionId);
}
