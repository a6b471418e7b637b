/*
 * Turns Qt's network error kinds into fixed phrases and finds the kind again in a text that
 * contains such a phrase. describe() and kindOf() are a pair: the table in kindOf() repeats the
 * wording of describe(), so a phrase changed in one must change in the other.
 */
#include "core/supabase/network_error_text.h"

QString NetworkErrorText::describe(QNetworkReply::NetworkError error, const QString &host)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("SocketException: Connection refused");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("SocketException: Failed host lookup: '%1'").arg(host);
    // Both kinds get one text, which kindOf() reads back as RemoteHostClosedError. isAnswerLost()
    // accepts either, so its result survives the round trip.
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
        // The number keeps the kind recoverable: ProxyConnectionRefusedError is written as
        // "Network error 101", from which kindOf() returns the same kind.
        return QStringLiteral("SocketException: Network error %1").arg(int(error));
    }
}

QNetworkReply::NetworkError NetworkErrorText::kindOf(const QString &text)
{
    static const struct
    {
        // Searched for anywhere in the text, so a longer message around it does no harm. The
        // lookup phrase stops before the host, which varies.
        const char *words;
        QNetworkReply::NetworkError kind;
    } kinds[] = {
        { "SocketException: Connection refused", QNetworkReply::ConnectionRefusedError },
        { "SocketException: Failed host lookup", QNetworkReply::HostNotFoundError },
        { "ClientException: Connection closed before full header was received",
            QNetworkReply::RemoteHostClosedError },
        { "SocketException: Connection timed out", QNetworkReply::TimeoutError },
        { "HandshakeException: ", QNetworkReply::SslHandshakeFailedError },
        { "SocketException: Network is unreachable", QNetworkReply::UnknownNetworkError },
        { "SocketException: Connection aborted", QNetworkReply::OperationCanceledError },
    };
    for (const auto &kind : kinds) {
        if (text.contains(QLatin1String(kind.words)))
            return kind.kind;
    }
    static const QLatin1String numbered("SocketException: Network error ");
    if (const qsizetype at = text.indexOf(numbered); at >= 0) {
        bool isNumber = false;
        // Reads up to the next blank, so "101 (retry)" still gives 101. Zero is refused below
        // because it is NoError itself.
        const int number = text.mid(at + numbered.size()).section(QLatin1Char(' '), 0, 0).toInt(&isNumber);
        if (isNumber && number > 0)
            return QNetworkReply::NetworkError(number);
    }
    return QNetworkReply::NoError;
}

bool NetworkErrorText::isAnswerLost(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::ContentReSendError;
}
