#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QUrl>

#include <memory>
#include <utility>

class QNetworkAccessManager;

// One request to the backend as the client builds it: pure data, so the REST builder's output can be
// checked without a server.
struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    qint64 timeoutMs = 0; // 0: no limit

    QByteArray header(const QByteArray &name) const;
    void setHeader(const QByteArray &name, const QByteArray &value);
};

struct HttpResponse
{
    int status = 0;
    QByteArray reasonPhrase;
    QByteArray body;
    QMap<QByteArray, QByteArray> headers; // names in lower case

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    bool isSuccess() const { return status >= 200 && status < 300; }
};

namespace SupabaseHttp {

// Set on a reply once its sender has taken the answer (or the end of the request): until then the
// request is still running, also after its reply has finished.
inline constexpr char answerTakenProperty[] = "kestrovaAnswerTaken";

// Sends the request and gives the server's answer, whatever its status. Throws
// SupabaseNetworkException when no answer came (also when the client that owns `network` has closed
// it, or closes it meanwhile) and TimeoutException when the request's time limit (on the clock) ran
// out first; the request is then aborted. The network manager is not kept alive while waiting.
QCoro::Task<HttpResponse> send(std::weak_ptr<QNetworkAccessManager> network, HttpRequest request);

// From now on every request through `network` fails at once, as on a closed client. A client that
// closes says so before it aborts: a caller that an abort resumes and that sends again must not
// start a request that the manager's deletion would end without an answer, leaving it waiting.
void refuseRequests(QNetworkAccessManager &network);

} // namespace SupabaseHttp
