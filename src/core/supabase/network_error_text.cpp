#include "core/supabase/network_error_text.h"

QString NetworkErrorText::describe(QNetworkReply::NetworkError error, const QString &host)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("SocketException: Connection refused");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("SocketException: Failed host lookup: '%1'").arg(host);
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
        return QStringLiteral("ClientException: Connection closed before full header was received");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("SocketException: Connection timed out");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("HandshakeException: Connection terminated during handshake");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("SocketException: Network is unreachable");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("SocketException: Connection aborted");
    default:
        return QStringLiteral("SocketException: Network error %1").arg(int(error));
    }
}
