#include "core/supabase/supabase_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>
#include <cstring>

#include "core/supabase/backend_reachability.h"
#include "core/supabase/network_error_text.h"
#include "core/supabase/supabase_exceptions.h"
#include "platform/clock.h"
#include "platform/signal_wait.h"

namespace {

// Set on a manager whose client has closed.
constexpr char refusesRequestsProperty[] = "kestrovaRefusesRequests";

// Whether a request may have reached the backend before this error: only a connection that was
// never made (refused, no such host, no network, no TLS) surely carried nothing.
bool requestMayHaveLeft(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return false;
    default:
        return true;
    }
}

// A request body that can be read once only (not a QBuffer: the network layer reads those from
// their byte array, and rewinds them at will). QNetworkAccessManager sends a request again on its
// own when the connection drops before an answer (its cure for a keep-alive race); for an insert or
// a procedure that is a second booking of work the backend may already have done. With a body that
// cannot be rewound the request fails instead, and the caller learns that the outcome is unknown.
class OneShotBody final : public QIODevice
{
public:
    explicit OneShotBody(QByteArray body)
        : m_body(std::move(body))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, qint64(m_body.size()) - m_read);
        std::memcpy(data, m_body.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

// The reply, or nullptr when the manager's client has closed it. The manager is only borrowed for
// the call: a request that waits does not keep it alive.
QNetworkReply *start(const std::weak_ptr<QNetworkAccessManager> &network, const QNetworkRequest &outgoing,
    const HttpRequest &request)
{
    const std::shared_ptr<QNetworkAccessManager> manager = network.lock();
    if (!manager || manager->property(refusesRequestsProperty).toBool())
        return nullptr;
    if (request.method == "HEAD")
        return manager->head(outgoing);
    if (request.method == "POST" && request.url.path().contains(QLatin1String("/rest/v1/"))) {
        QNetworkRequest once(outgoing);
        once.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
        once.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *body = new OneShotBody(request.body);
        QNetworkReply *reply = manager->sendCustomRequest(once, request.method, body);
        body->setParent(reply);
        return reply;
    }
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
    headers.append({ name, value });
}

void SupabaseHttp::refuseRequests(QNetworkAccessManager &network)
{
    network.setProperty(refusesRequestsProperty, true);
}

QCoro::Task<HttpResponse> SupabaseHttp::send(
    std::weak_ptr<QNetworkAccessManager> network, HttpRequest request)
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
            NetworkErrorText::describe(QNetworkReply::OperationCanceledError, request.url.host()), false);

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
    // Resumed once whatever the reply does: a reply aborted as its manager goes could announce its
    // end again afterwards, and a second resumption would run a coroutine already ended. A reply
    // destroyed with its manager ends the wait too, and nothing of it is read then.
    const QPointer<QNetworkReply> watched = reply.get();
    const bool ended
        = reply->isFinished() || co_await Async::untilSignal(reply.get(), &QNetworkReply::finished);
    if (watched)
        watched->setProperty(SupabaseHttp::answerTakenProperty, true);
    if (!ended) {
        if (!watched)
            (void)reply.release();
        throw SupabaseNetworkException(
            NetworkErrorText::describe(QNetworkReply::OperationCanceledError, request.url.host()), true);
    }
    limit.stop();
    BackendReachability &reachability = BackendReachability::instance();
    // A request that ran out of time met a slow backend, not a lost connection: it tells the
    // connectivity monitor nothing either way.
    if (timedOut)
        throw TimeoutException();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        const QNetworkReply::NetworkError error = reply->error();
        const QString failure = NetworkErrorText::describe(error, request.url.host());
        // A connection the backend closed after taking the request met the backend: its answer
        // was lost, the backend was reached (the next request tells whether it still is). An abort
        // here (the client closing) says nothing of it either.
        if (!NetworkErrorText::isAnswerLost(error) && error != QNetworkReply::OperationCanceledError)
            reachability.reportUnreachable(failure);
        throw SupabaseNetworkException(failure, requestMayHaveLeft(error));
    }
    // A gateway's 502, 503 and 504 say that the backend behind it could not be reached.
    if (const int code = status.toInt(); code == 502 || code == 503 || code == 504)
        reachability.reportUnreachable(
            QStringLiteral("SocketException: the backend is unreachable (HTTP %1)").arg(code));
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
