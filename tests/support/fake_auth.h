#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

#include "support/fake_backend.h"

// The fake's authentication service (/auth/v1): users, sessions with expiring access tokens and
// single-use refresh tokens (time from Clock::instance()), sign-up, recovery mails and PKCE codes.
class FakeAuth final
{
public:
    enum class TokenState {
        Unknown,
        Valid,
        Expired,
    };

    FakeAuth();

    // `request.path` starts with "/auth/v1/".
    FakeReply handle(const FakeRequest &request);

    QString createUser(const QString &email, const QString &password, const QJsonObject &userMetadata,
        const QJsonObject &appMetadata, bool confirmed);
    QJsonObject userJson(const QString &userId) const;
    QString userIdByEmail(const QString &email) const;
    void confirm(const QString &email);
    void setUserMetadata(const QString &userId, const QJsonObject &metadata);
    void setAppMetadata(const QString &userId, const QJsonObject &metadata);
    bool checkPassword(const QString &email, const QString &password) const;
    void setSignUpConfirmsAtOnce(bool atOnce) { m_confirmAtOnce = atOnce; }
    void onSignUp(std::function<void(const QJsonObject &)> hook) { m_signUpHook = std::move(hook); }
    void setAccessTokenLifetime(qint64 seconds) { m_lifetime = seconds; }
    QJsonObject createSession(const QString &userId);

    // Who an issued token belongs to (expired or not), and whether it is still good for the data
    // interfaces (not expired; the session may have ended, as with a real stateless token).
    QString ownerOf(const QString &accessToken) const;
    TokenState tokenState(const QString &accessToken) const;
    bool isSessionOpen(const QString &accessToken) const;
    bool isRefreshTokenUsable(const QString &refreshToken) const;
    QList<FakeMail> mails() const { return m_mails; }
    // A JWT-shaped text whose claims are `claims`, signed with nothing the fake checks.
    static QString makeToken(const QJsonObject &claims);

private:
    struct User
    {
        QString id;
        QString email;
        QByteArray passwordDigest;
        QJsonObject userMetadata;
        QJsonObject appMetadata;
        QDateTime createdAt;
        QDateTime updatedAt;
        std::optional<QDateTime> confirmedAt;
        std::optional<QDateTime> lastSignInAt;
    };
    struct AccessToken
    {
        QString userId;
        QString sessionId;
        QDateTime expiresAt;
    };
    struct RefreshToken
    {
        QString sessionId;
        bool used = false;
    };
    struct Flow
    {
        QString userId;
        QString kind;
        QString challenge;
        QString method;
        bool used = false;
    };

    FakeReply token(const FakeRequest &request);
    FakeReply signUp(const FakeRequest &request);
    FakeReply recover(const FakeRequest &request);
    FakeReply getUser(const FakeRequest &request);
    FakeReply putUser(const FakeRequest &request);
    FakeReply logout(const FakeRequest &request);
    // The user of the request's bearer token, or the error answer.
    std::variant<QString, FakeReply> bearerUser(const FakeRequest &request) const;
    QJsonObject openSession(const QString &userId, const QString &sessionId = {});
    QString startFlow(const QString &userId, const QString &kind, const QJsonObject &body);
    User *findByEmail(const QString &email);

    QHash<QString, User> m_users;
    QHash<QString, QString> m_sessions; // session id -> user id, while open
    QHash<QString, AccessToken> m_accessTokens;
    QHash<QString, RefreshToken> m_refreshTokens;
    QHash<QString, Flow> m_flows;
    QList<FakeMail> m_mails;
    bool m_confirmAtOnce = true;
    qint64 m_lifetime = 3600;
    std::function<void(const QJsonObject &)> m_signUpHook;
};
