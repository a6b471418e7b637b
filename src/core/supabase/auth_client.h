#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/supabase/auth_types.h"
#include "core/supabase/supabase_http.h"

class ClockTimer;
class QNetworkAccessManager;
class SessionStorage;

struct AuthClientOptions
{
    std::shared_ptr<SessionStorage> storage; // none: the session lives in memory for the run
    bool autoRefreshToken = true;
    bool usePkce = true;
};

// The authentication service's client: password sign-in, sign-up, password reset, sign-out, the
// signed-in user, the session kept in the session store and refreshed shortly before it expires,
// and the stream of authentication events.
class AuthClient final : public QObject, public std::enable_shared_from_this<AuthClient>
{
    Q_OBJECT
public:
    using Listener = std::function<void(const AuthStateChange &)>;

    // Refresh this long before the access token expires.
    static constexpr qint64 refreshMarginSecs = 60;

    AuthClient(std::weak_ptr<QNetworkAccessManager> network, QUrl authUrl, QString anonKey,
        AuthClientOptions options);
    ~AuthClient() override;
    Q_DISABLE_COPY_MOVE(AuthClient)

    // Takes the stored session, if any, as the current one (an expired one is refreshed in the
    // background) and announces the initial session.
    QCoro::Task<> initialize();

    std::optional<AuthSession> currentSession() const { return m_session; }
    std::optional<AuthUser> currentUser() const;

    // Each announces "signed in" before it returns when a session begins.
    QCoro::Task<AuthResponse> signInWithPassword(QString email, QString password);
    QCoro::Task<AuthResponse> signUp(QString email, QString password, QJsonObject data = {});
    QCoro::Task<AuthResponse> exchangeCodeForSession(QString authCode);
    QCoro::Task<> resetPasswordForEmail(QString email, QString redirectTo = {});
    // Drops the session here and announces "signed out", then tells the server; fails afterwards
    // when the server cannot be reached (the user is signed out here all the same).
    QCoro::Task<> signOut();
    QCoro::Task<AuthUser> getUser();
    QCoro::Task<AuthUser> updateUser(UserAttributes attributes);
    // One refresh at a time: a caller arriving while one runs shares its outcome, because a refresh
    // token works only once.
    QCoro::Task<AuthSession> refreshSession();

    // The bearer token for a request: the session's access token (refreshed first when it has
    // expired), else none.
    QCoro::Task<std::optional<QString>> validAccessToken();

    // Sends a data request that carries `token` as its bearer. When the backend refuses the token
    // (expired early, tampered, signed with another key), the session is refreshed once and the
    // request sent again with the new token; a request that meets the refusal after another one
    // refreshed takes the new token without a second refresh. When the refresh is refused, or the
    // backend refuses the refreshed token too, the session is over and ends here as a refused
    // refresh token ends it: "signed out", the local data left alone. Gives the last answer.
    QCoro::Task<HttpResponse> sendWithToken(HttpRequest request, QString token);
    // Whether an answer says that the backend refused the bearer token.
    static bool refusesToken(const HttpResponse &response);

    // Calls `listener` (on `context`'s lifetime) with every event from now on; the last event, when
    // there is one, follows at once from the event loop unless a newer event got there first.
    QMetaObject::Connection onAuthStateChange(QObject *context, Listener listener);
    std::optional<AuthStateChange> lastEvent() const { return m_lastEvent; }

signals:
    void authStateChanged(const AuthStateChange &change);
    void refreshSettled(); // internal: the running refresh ended

private:
    HttpRequest makeRequest(
        const QByteArray &method, const QString &path, const QJsonObject &body, const QString &bearer) const;
    QCoro::Task<QJsonObject> call(HttpRequest request);
    QCoro::Task<> beginSession(AuthSession session, AuthChangeEvent event);
    QCoro::Task<> dropSession();
    QCoro::Task<AuthSession> runRefresh(QString refreshToken);
    QCoro::Task<std::optional<QString>> renewRefusedToken(QString refusedToken);
    QCoro::Task<> endRefusedSession(QString refusedToken);
    QCoro::Task<> refreshInBackground();
    QCoro::Task<QJsonObject> addCodeChallenge(QJsonObject body);
    void scheduleRefresh();
    void scheduleRetry();
    void announce(AuthChangeEvent event, bool isSessionRefused = false);
    qint64 nowSecs() const;

    std::weak_ptr<QNetworkAccessManager> m_network;
    QUrl m_authUrl;
    QString m_anonKey;
    AuthClientOptions m_options;
    std::optional<AuthSession> m_session;
    std::optional<AuthStateChange> m_lastEvent;
    quint64 m_eventCount = 0;
    std::unique_ptr<ClockTimer> m_refreshTimer;
    int m_refreshFailures = 0;
    bool m_refreshRunning = false;
    std::optional<AuthSession> m_refreshResult;
    std::exception_ptr m_refreshError;
    std::optional<QString> m_codeVerifier;
};
