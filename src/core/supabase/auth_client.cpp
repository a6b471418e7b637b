/*
 * Holds one signed-in session against an authentication HTTP service and hands out its access
 * token. Operations build a request with makeRequest and send it through call, which turns
 * failures into exceptions; a session read from the answer goes to beginSession, which sets it,
 * arms the refresh timer, stores it and announces it. Refreshes wanted by the timer, by
 * validAccessToken or after a refused data request all meet in refreshSession. The session can
 * change during any co_await, so resumed code compares tokens before it acts on m_session.
 */
#include "core/supabase/auth_client.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPointer>

#include <algorithm>

#include "core/supabase/pkce.h"
#include "core/supabase/session_storage.h"
#include "core/supabase/supabase_exceptions.h"
#include "core/supabase/supabase_http.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/secure_store.h"

namespace {

// The verifier of the last sign-up or password reset: a secret, so it lives in the secure store
// (and in memory for this run when the store refuses it), never in the preferences file.
const QString kCodeVerifierKey = QStringLiteral("SUPABASE_PKCE_CODE_VERIFIER_KEY");

// Overloaded gateways: the request may succeed later, like one that met no network.
bool isRetryableStatus(int status)
{
    return status == 502 || status == 503 || status == 504;
}

// Text that is not JSON, or whose top level is an array, gives an empty object, so callers meet
// missing fields rather than a parse error.
QJsonObject parseObject(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// The order of the keys is the order of preference. A key holding a number, null or empty text is
// passed over, so a numeric "code": 400 does not count.
QString firstText(const QJsonObject &json, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (value.isString() && !value.toString().isEmpty())
            return value.toString();
    }
    return {};
}

// The message falls back from the JSON fields to the raw body, then the reason phrase, then the
// status: an empty 500 answer without a reason phrase reads "HTTP 500".
AuthException errorFrom(const HttpResponse &response)
{
    const QJsonObject json = parseObject(response.body);
    QString message = firstText(json, { "msg", "message", "error_description", "error" });
    if (message.isEmpty())
        message = QString::fromUtf8(response.body).trimmed();
    if (message.isEmpty())
        message = response.reasonPhrase.isEmpty() ? QStringLiteral("HTTP %1").arg(response.status)
                                                  : QString::fromUtf8(response.reasonPhrase);
    QString code = firstText(json, { "error_code", "code" });
    // Beside an error_description, "error" holds a short code such as invalid_grant. Without one
    // it may be the message itself, so it is not taken as a code.
    if (code.isEmpty() && json.contains(QLatin1String("error_description")))
        code = firstText(json, { "error" });
    return AuthException(message, response.status, code);
}

AuthException sessionMissing()
{
    return AuthException(
        QStringLiteral("Auth session missing!"), std::nullopt, QStringLiteral("session_not_found"));
}

// A failed write is swallowed so that the sign-up or reset goes on. The exchange needs the stored
// copy only when m_codeVerifier is empty, as after a restart.
QCoro::Task<> rememberVerifier(QString verifier)
{
    try {
        co_await SecureStore::instance().write(kCodeVerifierKey, verifier);
    } catch (...) {
    }
}

// A failed removal must not fail the exchange or sign-out that called it; the next
// rememberVerifier writes to the same key.
QCoro::Task<> forgetVerifier()
{
    try {
        co_await SecureStore::instance().remove(kCodeVerifierKey);
    } catch (...) {
    }
}

} // namespace

AuthClient::AuthClient(
    std::weak_ptr<QNetworkAccessManager> network, QUrl authUrl, QString anonKey, AuthClientOptions options)
    : m_network(std::move(network))
    , m_authUrl(std::move(authUrl))
    , m_anonKey(std::move(anonKey))
    , m_options(std::move(options))
    , m_refreshTimer(std::make_unique<ClockTimer>())
{
    // With `this` as the context, the connection ends with the client.
    connect(
        m_refreshTimer.get(), &ClockTimer::timeout, this, [this] { Async::start(refreshInBackground()); });
}

// Defined here because the header only forward-declares ClockTimer, and destroying the unique_ptr
// needs the complete type.
AuthClient::~AuthClient() = default;

std::optional<AuthUser> AuthClient::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

QCoro::Task<> AuthClient::initialize()
{
    // Keeps the client alive while the coroutine is suspended; without it the owner could release
    // the client and the resumed code would touch freed members. The other member coroutines do
    // the same.
    auto self = weak_from_this().lock();
    std::optional<QString> stored;
    if (m_options.storage) {
        co_await m_options.storage->initialize();
        // One read: on a desktop each is a round trip to the credential store.
        stored = co_await m_options.storage->accessToken();
    }
    std::optional<AuthSession> session;
    // No clock is passed: counting expires_in from now would give an old token a new life.
    if (stored)
        session = AuthSession::fromJson(QJsonDocument::fromJson(stored->toUtf8()).object());
    // Text that holds no readable session is removed, so the next start does not meet it again.
    if (stored && !session)
        co_await m_options.storage->removePersistedSession();

    m_session = session;
    // Sent even without a session, and before any refresh starts: an expired session is announced
    // first, and its renewal or end follows as a separate event.
    announce(AuthChangeEvent::InitialSession);
    if (!m_session)
        co_return;
    // isExpired applies its default margin of 10 seconds, so a token ending at 1000 counts as
    // expired from 990 on.
    if (m_options.autoRefreshToken && m_session->isExpired(nowSecs()))
        Async::start(refreshInBackground());
    else
        scheduleRefresh();
}

QCoro::Task<AuthResponse> AuthClient::signInWithPassword(QString email, QString password)
{
    auto self = weak_from_this().lock();
    const QJsonObject body { { QStringLiteral("email"), email }, { QStringLiteral("password"), password } };
    const QJsonObject json
        = co_await call(makeRequest("POST", QStringLiteral("/token?grant_type=password"), body, {}));
    auto session = AuthSession::fromJson(json, nowSecs());
    if (!session)
        throw AuthException(QStringLiteral("The sign-in answer held no session"));
    co_await beginSession(*session, AuthChangeEvent::SignedIn);
    co_return AuthResponse { session, session->user };
}

QCoro::Task<AuthResponse> AuthClient::signUp(QString email, QString password, QJsonObject data)
{
    auto self = weak_from_this().lock();
    QJsonObject body { { QStringLiteral("email"), email }, { QStringLiteral("password"), password },
        { QStringLiteral("data"), data } };
    // The verifier has to be kept before the request goes out, since the code that comes back
    // later can be exchanged only with it.
    if (m_options.usePkce)
        body = co_await addCodeChallenge(body);
    const QJsonObject json = co_await call(makeRequest("POST", QStringLiteral("/signup"), body, {}));
    // An answer without a session is no error, as when the address must be confirmed first: the
    // user is returned alone and nothing is announced.
    if (auto session = AuthSession::fromJson(json, nowSecs())) {
        co_await beginSession(*session, AuthChangeEvent::SignedIn);
        co_return AuthResponse { session, session->user };
    }
    // The user may sit under "user" or be the whole answer. When neither holds an id, the response
    // carries no user.
    auto user = AuthUser::fromJson(json.value(QStringLiteral("user")).toObject());
    if (!user)
        user = AuthUser::fromJson(json);
    co_return AuthResponse { std::nullopt, user };
}

QCoro::Task<AuthResponse> AuthClient::exchangeCodeForSession(QString authCode)
{
    auto self = weak_from_this().lock();
    std::optional<QString> verifier = m_codeVerifier;
    // Memory comes first, as it holds the verifier even when the store refused it. A store that
    // fails to read counts as one without the entry, and the check below throws.
    if (!verifier) {
        try {
            verifier = co_await SecureStore::instance().read(kCodeVerifierKey);
        } catch (...) {
        }
    }
    if (!verifier || verifier->isEmpty())
        throw AuthException(QStringLiteral("Code verifier could not be found in local storage."));
    const QJsonObject body { { QStringLiteral("auth_code"), authCode },
        { QStringLiteral("code_verifier"), *verifier } };
    const QJsonObject json
        = co_await call(makeRequest("POST", QStringLiteral("/token?grant_type=pkce"), body, {}));
    // Reached only when the call succeeded; a failed one throws earlier and leaves the verifier
    // for another try.
    m_codeVerifier.reset();
    co_await forgetVerifier();
    auto session = AuthSession::fromJson(json, nowSecs());
    if (!session)
        throw AuthException(QStringLiteral("The code exchange answer held no session"));
    co_await beginSession(*session, AuthChangeEvent::SignedIn);
    co_return AuthResponse { session, session->user };
}

QCoro::Task<> AuthClient::resetPasswordForEmail(QString email, QString redirectTo)
{
    auto self = weak_from_this().lock();
    QJsonObject body { { QStringLiteral("email"), email } };
    if (m_options.usePkce)
        body = co_await addCodeChallenge(body);
    QString path = QStringLiteral("/recover");
    // Encoded as a whole, so the address keeps its own query inside the one redirect_to value:
    // a?b=1 becomes a%3Fb%3D1.
    if (!redirectTo.isEmpty())
        path += QStringLiteral("?redirect_to=") + QString::fromLatin1(QUrl::toPercentEncoding(redirectTo));
    co_await call(makeRequest("POST", path, body, {}));
}

QCoro::Task<> AuthClient::signOut()
{
    auto self = weak_from_this().lock();
    // Copied before the session is cleared, because the logout request needs it as its bearer.
    const std::optional<QString> accessToken
        = m_session ? std::optional<QString>(m_session->accessToken) : std::nullopt;
    // Cleared before the first await, so nothing picks up the old session while the store is being
    // emptied, and a refresh still under way finds no session to replace.
    m_session.reset();
    m_refreshTimer->stop();
    m_refreshFailures = 0;
    if (m_options.storage)
        co_await m_options.storage->removePersistedSession();
    m_codeVerifier.reset();
    co_await forgetVerifier();
    announce(AuthChangeEvent::SignedOut);
    if (!accessToken)
        co_return;

    std::exception_ptr failure;
    try {
        co_await call(makeRequest("POST", QStringLiteral("/logout?scope=local"), {}, *accessToken));
    } catch (const AuthRetryableFetchException &) {
        failure = std::current_exception();
    } catch (const AuthException &e) {
        // The server no longer knows the session: it has ended, which is what was asked.
        const int status = e.statusCode().value_or(0);
        // An error without a status counts as 0 here and is therefore reported to the caller too.
        if (status != 401 && status != 403 && status != 404)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<AuthUser> AuthClient::getUser()
{
    auto self = weak_from_this().lock();
    const std::optional<QString> token = co_await validAccessToken();
    if (!token)
        throw sessionMissing();
    // The answer is returned but not put into m_session, so currentUser can differ from it.
    const QJsonObject json = co_await call(makeRequest("GET", QStringLiteral("/user"), {}, *token));
    auto user = AuthUser::fromJson(json);
    if (!user)
        throw AuthException(QStringLiteral("The user answer held no user"));
    co_return *user;
}

QCoro::Task<AuthUser> AuthClient::updateUser(UserAttributes attributes)
{
    auto self = weak_from_this().lock();
    const std::optional<QString> token = co_await validAccessToken();
    if (!token)
        throw sessionMissing();
    // Presence decides, not content: an optional holding empty text is still sent.
    QJsonObject body;
    if (attributes.email)
        body.insert(QStringLiteral("email"), *attributes.email);
    if (attributes.password)
        body.insert(QStringLiteral("password"), *attributes.password);
    if (attributes.data)
        body.insert(QStringLiteral("data"), *attributes.data);
    const QJsonObject json = co_await call(makeRequest("PUT", QStringLiteral("/user"), body, *token));
    auto user = AuthUser::fromJson(json);
    if (!user)
        throw AuthException(QStringLiteral("The user answer held no user"));
    // After a sign-out, a refresh or another sign-in during the request, the current session is
    // left alone and no UserUpdated goes out; the caller still gets the user.
    if (m_session && m_session->accessToken == *token) {
        // The answer holds a user but no tokens, so those and the expiry are carried over from the
        // current session.
        AuthSession updated = *m_session;
        updated.user = *user;
        co_await beginSession(updated, AuthChangeEvent::UserUpdated);
    }
    co_return *user;
}

QCoro::Task<AuthSession> AuthClient::refreshSession()
{
    auto self = weak_from_this().lock();
    if (m_refreshRunning) {
        // Waiters read the outcome from the members after the signal, so these stay set until the
        // next refresh clears them.
        co_await qCoro(this, &AuthClient::refreshSettled);
        if (m_refreshError)
            std::rethrow_exception(m_refreshError);
        co_return AuthSession(*m_refreshResult); // a copy: QCoro moves from a co_returned lvalue
    }
    if (!m_session)
        throw sessionMissing();

    // Set before the first await, so a caller arriving during the request takes the waiting branch
    // above.
    m_refreshRunning = true;
    m_refreshResult.reset();
    m_refreshError = nullptr;
    // Every failure is caught: an exception that skipped the lines below would leave the flag set
    // and later callers waiting for a signal that never comes.
    try {
        m_refreshResult = co_await runRefresh(m_session->refreshToken);
    } catch (...) {
        m_refreshError = std::current_exception();
    }
    // Lowered before the signal, so a resumed waiter that refreshes again starts its own run
    // instead of waiting for a signal already sent.
    m_refreshRunning = false;
    // Copied to locals because code run by the signal may start another refresh, which resets both
    // members.
    const std::exception_ptr error = m_refreshError;
    const std::optional<AuthSession> result = m_refreshResult;
    emit refreshSettled();
    if (error)
        std::rethrow_exception(error);
    co_return *result;
}

QCoro::Task<std::optional<QString>> AuthClient::validAccessToken()
{
    auto self = weak_from_this().lock();
    if (!m_session)
        co_return std::nullopt;
    if (m_session->isExpired(nowSecs())) {
        try {
            co_await refreshSession();
        } catch (...) {
            // The request goes out with what there is; the server's answer tells the caller.
        }
    }
    // Checked again, since a refused refresh or a sign-out may have ended the session during the
    // wait.
    if (!m_session)
        co_return std::nullopt;
    co_return std::optional<QString>(m_session->accessToken); // a copy: QCoro moves from lvalues
}

bool AuthClient::refusesToken(const HttpResponse &response)
{
    if (response.status != 401)
        return false;
    // The REST gateway names a bad or expired token PGRST301 / PGRST303; the functions gateway and
    // older servers say "Invalid JWT", "JWT expired" or speak of the signature.
    const QByteArray body = response.body.toLower();
    // The body is in lower case, so "Invalid JWT" matches too. A 401 with none of these words is
    // taken as some other refusal and sets off no refresh.
    return body.contains("pgrst301") || body.contains("pgrst303") || body.contains("jwt")
        || body.contains("signature");
}

QCoro::Task<HttpResponse> AuthClient::sendWithToken(HttpRequest request, QString token)
{
    auto self = weak_from_this().lock();
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    // Unlike call, this converts nothing: a network failure leaves as it was thrown, and an error
    // status comes back as an ordinary response.
    HttpResponse response = co_await SupabaseHttp::send(m_network, request);
    if (!refusesToken(response))
        co_return response;
    // No renewed token means no second attempt, and the caller gets the first refusal.
    const std::optional<QString> renewed = co_await renewRefusedToken(token);
    if (!renewed)
        co_return response;
    request.setHeader("Authorization", "Bearer " + renewed->toUtf8());
    response = co_await SupabaseHttp::send(m_network, request);
    if (refusesToken(response))
        co_await endRefusedSession(*renewed);
    co_return response;
}

QCoro::Task<std::optional<QString>> AuthClient::renewRefusedToken(QString refusedToken)
{
    auto self = weak_from_this().lock();
    if (!m_session)
        co_return std::nullopt;
    // Another request met the refusal first and has renewed the token (or is renewing it).
    if (m_session->accessToken != refusedToken && !m_refreshRunning)
        co_return std::optional<QString>(m_session->accessToken);
    // Reached when the refused token is still the current one or a refresh is running; in the
    // second case refreshSession waits for that run.
    try {
        const AuthSession session = co_await refreshSession();
        co_return std::optional<QString>(session.accessToken);
    } catch (const AuthRetryableFetchException &) {
        // No answer: the session stays, and the request's refusal goes to its caller.
    } catch (const AuthException &) {
        // A refused refresh token has already ended the session.
    }
    co_return std::nullopt;
}

QCoro::Task<> AuthClient::endRefusedSession(QString refusedToken)
{
    auto self = weak_from_this().lock();
    // A late refusal of an older token must not end a newer session. When two requests meet the
    // same refusal, the second finds the session gone and announces nothing.
    if (!m_session || m_session->accessToken != refusedToken)
        co_return;
    co_await dropSession();
    announce(AuthChangeEvent::SignedOut, true);
}

QMetaObject::Connection AuthClient::onAuthStateChange(QObject *context, Listener listener)
{
    // Without a context the listener stays connected as long as the client lives.
    if (!context)
        context = this;
    const QMetaObject::Connection connection
        = connect(this, &AuthClient::authStateChanged, context, listener);
    // The replay is queued, so the caller has its connection before the listener first runs.
    if (m_lastEvent) {
        QPointer<AuthClient> client(this);
        QMetaObject::invokeMethod(
            context,
            [client, connection, listener, seen = m_eventCount, last = *m_lastEvent] {
                // Registered at count 3 and run at count 4, the replay is dropped: the listener
                // already got event 4 through the connection, and event 3 would take it backwards.
                // A listener disconnected meanwhile hears nothing either.
                if (!client || !connection || client->m_eventCount != seen)
                    return;
                listener(last);
            },
            Qt::QueuedConnection);
    }
    return connection;
}

HttpRequest AuthClient::makeRequest(
    const QByteArray &method, const QString &path, const QJsonObject &body, const QString &bearer) const
{
    HttpRequest request;
    request.method = method;
    // The path brings its own query, so it is appended as text; QUrl::setPath would take the
    // question mark as part of the path.
    request.url = QUrl(m_authUrl.toString() + path);
    request.setHeader("apikey", m_anonKey.toUtf8());
    // An empty bearer stands for a request without a user, which then carries the anon key in both
    // headers.
    request.setHeader("Authorization", "Bearer " + (bearer.isEmpty() ? m_anonKey : bearer).toUtf8());
    request.setHeader("Accept", "application/json");
    if (method != "GET") {
        request.setHeader("Content-Type", "application/json");
        // An empty object is still sent as {}, as for the logout request.
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    return request;
}

QCoro::Task<QJsonObject> AuthClient::call(HttpRequest request)
{
    auto self = weak_from_this().lock();
    HttpResponse response;
    try {
        response = co_await SupabaseHttp::send(m_network, request);
    } catch (const SupabaseNetworkException &e) {
        // A missing answer and an overloaded gateway end in the same exception type, so callers
        // can tell "try later" from "refused" by type alone.
        throw AuthRetryableFetchException(QString::fromUtf8(e.what()));
    }
    // A success with an empty or unreadable body gives an empty object; callers that need a
    // session or user check for it themselves.
    if (response.isSuccess())
        co_return parseObject(response.body);
    if (isRetryableStatus(response.status)) {
        const AuthException error = errorFrom(response);
        throw AuthRetryableFetchException(error.message(), response.status);
    }
    throw errorFrom(response);
}

QCoro::Task<> AuthClient::beginSession(AuthSession session, AuthChangeEvent event)
{
    auto self = weak_from_this().lock();
    // The session is usable and its timer armed before the store write is awaited; the event waits
    // until the write is done.
    m_session = session;
    // The next outage starts its retries from the shortest delay again.
    m_refreshFailures = 0;
    scheduleRefresh();
    if (m_options.storage) {
        const QString text
            = QString::fromUtf8(QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact));
        co_await m_options.storage->persistSession(text);
    }
    announce(event);
}

// Announces nothing itself: both callers announce the refused sign-out afterwards, when the event
// carries no session.
QCoro::Task<> AuthClient::dropSession()
{
    auto self = weak_from_this().lock();
    m_session.reset();
    m_refreshTimer->stop();
    if (m_options.storage)
        co_await m_options.storage->removePersistedSession();
}

QCoro::Task<AuthSession> AuthClient::runRefresh(QString refreshToken)
{
    auto self = weak_from_this().lock();
    const QJsonObject body { { QStringLiteral("refresh_token"), refreshToken } };
    QJsonObject json;
    // Carried out of the handlers because C++ forbids co_await inside a catch block, and
    // dropSession has to be awaited.
    std::exception_ptr failure;
    bool retryable = false;
    try {
        json
            = co_await call(makeRequest("POST", QStringLiteral("/token?grant_type=refresh_token"), body, {}));
    } catch (const AuthRetryableFetchException &) {
        failure = std::current_exception();
        retryable = true;
    } catch (const AuthException &) {
        failure = std::current_exception();
    }
    // Judged after the answer, as a sign-out or another sign-in may have come meanwhile. Only the
    // session owning this refresh token may be retried, dropped or replaced.
    const bool sameSession = m_session && m_session->refreshToken == refreshToken;
    if (failure) {
        if (retryable) {
            ++m_refreshFailures;
            if (sameSession)
                scheduleRetry();
        } else if (sameSession) {
            // The server refused the refresh token: this session is over.
            co_await dropSession();
            announce(AuthChangeEvent::SignedOut, true);
        }
        // Goes to refreshSession, which keeps it for the callers waiting on the same run.
        std::rethrow_exception(failure);
    }
    if (!m_session)
        throw sessionMissing(); // signed out while the refresh ran: do not bring the session back
    if (!sameSession)
        co_return AuthSession(*m_session); // someone signed in meanwhile; theirs stays
    auto session = AuthSession::fromJson(json, nowSecs());
    if (!session)
        throw AuthException(QStringLiteral("The refresh answer held no session"));
    co_await beginSession(*session, AuthChangeEvent::TokenRefreshed);
    co_return *session;
}

QCoro::Task<> AuthClient::refreshInBackground()
{
    auto self = weak_from_this().lock();
    // Without this check refreshSession would throw, and an ended session would show up as an
    // asynchronous error.
    if (!m_session)
        co_return;
    try {
        co_await refreshSession();
    } catch (const AuthRetryableFetchException &) {
        // No network: the session stays and the retry timer tries again.
    }
    // Any other failure reaches the asynchronous-error hook: a refused refresh token means the
    // user must sign in again.
}

QCoro::Task<QJsonObject> AuthClient::addCodeChallenge(QJsonObject body)
{
    auto self = weak_from_this().lock();
    const QString verifier = Pkce::generateCodeVerifier();
    // Replaces the verifier of an earlier sign-up or reset, whose code can then no longer be
    // exchanged.
    m_codeVerifier = verifier;
    co_await rememberVerifier(verifier);
    // Only the derived challenge travels now; the verifier itself is sent with the code in
    // exchangeCodeForSession.
    body.insert(QStringLiteral("code_challenge"), Pkce::codeChallenge(verifier));
    body.insert(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    co_return body;
}

void AuthClient::scheduleRefresh()
{
    // Stopped before the checks, so returning early leaves no old timer running.
    m_refreshTimer->stop();
    if (!m_options.autoRefreshToken || !m_session)
        return;
    // A short-lived token is refreshed half-way through its life, so it is never refreshed in a loop.
    qint64 margin = refreshMarginSecs;
    // With expires_in 3600 the margin stays 60 and the refresh comes 3540 seconds after issue;
    // with 80 it becomes 40, and the refresh comes after 40.
    if (m_session->expiresIn > 0)
        margin = std::min(margin, m_session->expiresIn / 2);
    // A stored token with 30 seconds left and a margin of 60 would give a negative delay; it
    // becomes 0 and the refresh is due at once.
    const qint64 delaySecs = std::max<qint64>(0, m_session->expiresAt - margin - nowSecs());
    m_refreshTimer->start(delaySecs * 1000, false);
}

void AuthClient::scheduleRetry()
{
    if (!m_options.autoRefreshToken || !m_session)
        return;
    // Failures wait 1, 2, 4, 8, 16 and 32 seconds; from the seventh on, 64 is cut to 60. The clamp
    // keeps the shift in range however long the outage lasts.
    const int exponent = std::clamp(m_refreshFailures - 1, 0, 6);
    const qint64 delayMs = std::min<qint64>(qint64(1000) << exponent, 60'000);
    m_refreshTimer->start(delayMs, false);
}

void AuthClient::announce(AuthChangeEvent event, bool isSessionRefused)
{
    // Takes a copy of m_session, so callers must set or clear the session before they announce.
    m_lastEvent = AuthStateChange { event, m_session, isSessionRefused };
    // Raised with every event, which is how a replay queued by onAuthStateChange notices that it
    // is out of date.
    ++m_eventCount;
    emit authStateChanged(*m_lastEvent);
}

qint64 AuthClient::nowSecs() const
{
    return Clock::instance().now().toSecsSinceEpoch();
}
