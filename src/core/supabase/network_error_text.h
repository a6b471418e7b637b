#pragma once

#include <QNetworkReply>
#include <QString>

namespace NetworkErrorText {

// The words other parts look for ("SocketException", "Connection refused", "Failed host lookup"...).
// Built from the error kind alone: Qt's own error strings carry the address, and a realtime address
// carries the project key.
QString describe(QNetworkReply::NetworkError error, const QString &host);

} // namespace NetworkErrorText
