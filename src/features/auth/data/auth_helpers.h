#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QString>

#include <exception>
#include <optional>

// Helpers shared by the sign-in, sign-up and saved-id code of AuthService.
namespace AuthHelpers {

// The log's separator: 63 "═".
QString separator();
QString describe(const std::exception &error);
// A JSON value as an id text; none for null, absent and empty text.
std::optional<QString> textOf(const QJsonValue &value);
// A value as the log shows it ("null" for none).
QString shown(const QJsonValue &value);
QString shown(const std::optional<QString> &value);

// The message a user sees when the backend could not be reached.
QString connectionFailureMessage();
// Whether the backend could not be reached: no answer, or a gateway saying the backend is down.
bool isConnectionFailure(const std::exception_ptr &error);
// The message for a failure that is not the server refusing the request: the connection's (no
// answer), the server's slowness (no answer in time) or the server's own failure (a 5xx answer);
// each is told as what it is, as their raw texts ("Internal Server Error", "ClientException: ...")
// tell the user nothing. None for a refusal, whose own words are the message.
std::optional<QString> unrefusedFailureMessage(const std::exception_ptr &error);

// Whether `userId` administers `centerId` by the backend's own row. Links that give access to a
// centre (a teacher record enrolled in it, its rows stamped with a teacher) are made only on this
// answer, never on a centre named in metadata, which the user can edit.
QCoro::Task<bool> administers(QString userId, QString centerId);

} // namespace AuthHelpers
