#pragma once

#include <QNetworkReply>
#include <QString>

namespace NetworkErrorText {

// The words other parts look for ("SocketException", "Connection refused", "Failed host lookup"...).
// Built from the error kind alone: Qt's own error strings carry the address, and a realtime address
// carries the project key.
QString describe(QNetworkReply::NetworkError error, const QString &host);

// The kind of error a text made by describe() names: the kind itself, or the one its words share
// with others (UnknownNetworkError for an unreachable network); NoError for a text of any other
// origin.
QNetworkReply::NetworkError kindOf(const QString &text);

// Whether the backend closed the connection after it took the request: the backend was met and
// its answer lost (not a sign of being offline).
bool isAnswerLost(QNetworkReply::NetworkError error);

} // namespace NetworkErrorText
