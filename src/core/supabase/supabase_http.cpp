#include "core/supabase/supabase_http.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "core/supabase/backend_reachability.h"
#include "core/supabase/supabase_exceptions.h"
#include "platform/clock.h"

namespace {

// The words other parts look for ("SocketException", "Connection refused", "Failed host lookup"...).
// Built from the error kind alone: Qt's own error strings carry the address, and a realtime address
// carries the project key.
QString describeNetworkError(QNetworkReply::NetworkError error, const QString &host)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("SocketException: Connection refused");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("SocketException: Failed host lookup: '%1'").arg(host);
    case QNetworkReply::RemoteHostClosedError:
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

} // namespace

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &[key, existing] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            existing = value;
            return;
        }
    }
    headers.append({name, value});
}

QCoro::Task<HttpResponse> SupabaseHttp::send(std::shared_ptr<QNetworkAccessManager> network, HttpRequest request)
{
    QNetworkRequest outgoing(request.url);
    for (const auto &[name, value] : request.headers)
        outgoing.setRawHeader(name, value);

    // Deleted later, never at once: an abort() on time-out finishes the reply inside its own signal
    // emission, and this coroutine resumes and ends right there.
    struct DeleteLater
    {
        void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
    };
    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    if (request.method == "HEAD")
        reply.reset(network->head(outgoing));
    else
        reply.reset(network->sendCustomRequest(outgoing, request.method, request.body));

    bool timedOut = false;
    ClockTimer limit;
    if (request.timeoutMs > 0) {
        QNetworkReply *running = reply.get();
        QObject::connect(&limit, &ClockTimer::timeout, &limit, [&timedOut, running] {
            timedOut = true;
            running->abort();
        });
        limit.start(request.timeoutMs, false);
    }
    if (!reply->isFinished())
        co_await reply.get();
    limit.stop();
    BackendReachability &reachability = BackendReachability::instance();
    if (timedOut) {
        reachability.reportUnreachable(QStringLiteral("TimeoutException: the backend did not answer in time"));
        throw TimeoutException();
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        const QString failure = describeNetworkError(reply->error(), request.url.host());
        reachability.reportUnreachable(failure);
        throw SupabaseNetworkException(failure);
    }
    // A gateway's 502, 503 and 504 say that the backend behind it could not be reached.
    if (const int code = status.toInt(); code == 502 || code == 503 || code == 504)
        reachability.reportUnreachable(QStringLiteral("SocketException: the backend is unreachable (HTTP %1)").arg(code));
    else
        reachability.reportAnswered();

    HttpResponse response;
    response.status = status.toInt();
    response.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    response.body = reply->readAll();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.insert(name.toLower(), value);
    co_return response;
}
