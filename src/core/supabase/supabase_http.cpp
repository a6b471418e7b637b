#include "core/supabase/supabase_http.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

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

// The reply, or nullptr when the manager's client has closed it. The manager is only borrowed for
// the call: a request that waits does not keep it alive.
QNetworkReply *start(const std::weak_ptr<QNetworkAccessManager> &network, const QNetworkRequest &outgoing,
                     const HttpRequest &request)
{
    const std::shared_ptr<QNetworkAccessManager> manager = network.lock();
    if (!manager)
        return nullptr;
    if (request.method == "HEAD")
        return manager->head(outgoing);
    return manager->sendCustomRequest(outgoing, request.method, request.body);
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

QCoro::Task<HttpResponse> SupabaseHttp::send(std::weak_ptr<QNetworkAccessManager> network, HttpRequest request)
{
    QNetworkRequest outgoing(request.url);
    for (const auto &[name, value] : request.headers)
        outgoing.setRawHeader(name, value);

    // Deleted later, never at once: an abort() on time-out finishes the reply inside its own signal
    // emission, and this coroutine resumes and ends right there. A reply is a child of its manager,
    // so a manager that goes deletes it too.
    struct DeleteLater
    {
        void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
    };
    std::unique_ptr<QNetworkReply, DeleteLater> reply(start(network, outgoing, request));
    if (!reply)
        throw SupabaseNetworkException(
            describeNetworkError(QNetworkReply::OperationCanceledError, request.url.host()));

    bool timedOut = false;
    ClockTimer limit;
    if (request.timeoutMs > 0) {
        QPointer<QNetworkReply> running = reply.get();
        QObject::connect(&limit, &ClockTimer::timeout, &limit, [&timedOut, running] {
            if (!running)
                return;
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
        // An abort here (the client closing) says nothing of the backend.
        if (reply->error() != QNetworkReply::OperationCanceledError)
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
