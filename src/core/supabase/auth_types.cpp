/*
 * Converts users and sessions between the service's JSON and the program's types. The same reader
 * serves fresh answers and stored text, and what toJson writes uses the keys fromJson reads, so a
 * session survives the round trip.
 */
#include "core/supabase/auth_types.h"

#include <QJsonValue>

namespace {

// Accepts 3600 and "3600" alike and drops a fraction; a missing value or unreadable text gives 0.
qint64 wholeNumber(const QJsonValue &value)
{
    if (value.isDouble())
        return qint64(value.toDouble());
    if (value.isString())
        return value.toString().toLongLong();
    return 0;
}

} // namespace

std::optional<AuthUser> AuthUser::fromJson(const QJsonObject &json)
{
    const QString id = json.value(QStringLiteral("id")).toString();
    // The id is the one required field; other missing ones become empty.
    if (id.isEmpty())
        return std::nullopt;
    AuthUser user;
    user.id = id;
    user.email = json.value(QStringLiteral("email")).toString();
    user.phone = json.value(QStringLiteral("phone")).toString();
    user.userMetadata = json.value(QStringLiteral("user_metadata")).toObject();
    user.appMetadata = json.value(QStringLiteral("app_metadata")).toObject();
    // toJson returns this object, so fields not read here are stored as well.
    user.raw = json;
    return user;
}

std::optional<AuthSession> AuthSession::fromJson(const QJsonObject &json, std::optional<qint64> nowSecs)
{
    const QString accessToken = json.value(QStringLiteral("access_token")).toString();
    if (accessToken.isEmpty())
        return std::nullopt;
    // A token without a readable user makes no session.
    auto user = AuthUser::fromJson(json.value(QStringLiteral("user")).toObject());
    if (!user)
        return std::nullopt;
    AuthSession session;
    session.accessToken = accessToken;
    session.tokenType = json.value(QStringLiteral("token_type")).toString(QStringLiteral("bearer"));
    session.expiresIn = wholeNumber(json.value(QStringLiteral("expires_in")));
    session.expiresAt = wholeNumber(json.value(QStringLiteral("expires_at")));
    // At 1000 with expires_in 3600 the expiry is 4600, whatever expires_at said. Without a
    // positive expires_in, expires_at stands.
    if (nowSecs && session.expiresIn > 0)
        session.expiresAt = *nowSecs + session.expiresIn;
    session.refreshToken = json.value(QStringLiteral("refresh_token")).toString();
    session.user = std::move(*user);
    return session;
}

QJsonObject AuthSession::toJson() const
{
    return QJsonObject {
        { QStringLiteral("access_token"), accessToken },
        { QStringLiteral("token_type"), tokenType },
        { QStringLiteral("expires_in"), expiresIn },
        { QStringLiteral("expires_at"), expiresAt },
        { QStringLiteral("refresh_token"), refreshToken },
        { QStringLiteral("user"), user.toJson() },
    };
}
