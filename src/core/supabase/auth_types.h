#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

// The signed-in user as the authentication service describes it.
struct AuthUser
{
    QString id;
    QString email;
    QString phone;
    QJsonObject userMetadata;
    QJsonObject appMetadata;
    QJsonObject raw; // every field the service sent

    static std::optional<AuthUser> fromJson(const QJsonObject &json);
    QJsonObject toJson() const { return raw; }
};

// A signed-in session. The tokens are secrets: they go to the secure store and into request headers,
// never into a log line or an error text.
struct AuthSession
{
    QString accessToken;
    QString tokenType = QStringLiteral("bearer");
    qint64 expiresIn = 0;
    qint64 expiresAt = 0; // seconds since 1970
    QString refreshToken;
    AuthUser user;

    // A freshly issued session's expiry is counted from `nowSecs` and expires_in, so a server clock
    // that differs from ours does not matter; a stored one keeps its expires_at.
    static std::optional<AuthSession> fromJson(
        const QJsonObject &json, std::optional<qint64> nowSecs = std::nullopt);
    QJsonObject toJson() const;
    // Expired, or expiring within `marginSecs`.
    bool isExpired(qint64 nowSecs, qint64 marginSecs = 10) const { return expiresAt <= nowSecs + marginSecs; }
};

enum class AuthChangeEvent {
    InitialSession,
    SignedIn,
    SignedOut,
    TokenRefreshed,
    UserUpdated,
    PasswordRecovery,
};

// One event of the authentication stream and the session after it (none after a sign-out).
struct AuthStateChange
{
    AuthChangeEvent event = AuthChangeEvent::InitialSession;
    std::optional<AuthSession> session;
    // For a sign-out: the server refused the session (its tokens), nobody chose to sign out.
    bool isSessionRefused = false;
};

// The answer of a sign-in or sign-up: a session when one began, and the user.
struct AuthResponse
{
    std::optional<AuthSession> session;
    std::optional<AuthUser> user;
};

// The fields of the signed-in user to change; unset ones stay as they are.
struct UserAttributes
{
    std::optional<QString> email;
    std::optional<QString> password;
    std::optional<QJsonObject> data;
};

Q_DECLARE_METATYPE(AuthStateChange)
