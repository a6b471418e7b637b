/*
 * Calls a named server function and turns its reply into a FunctionResponse. invoke() builds the
 * request, then passes it by value, with the network and session handles, to the coroutine
 * runInvoke(), which chooses the bearer, sends and reads the answer. Since that coroutine is no
 * member and owns its parameters, it does not refer to the FunctionsClient while it waits.
 */
#include "core/supabase/functions_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_exceptions.h"
#include "core/supabase/supabase_http.h"

namespace {

QCoro::Task<FunctionResponse> runInvoke(std::weak_ptr<QNetworkAccessManager> network,
    std::shared_ptr<AuthClient> auth, HttpRequest request, QString anonKey)
{
    std::optional<QString> token;
    if (auth)
        token = co_await auth->validAccessToken();
    // This bearer serves the request that goes out without a token; with one, sendWithToken() is
    // handed the token separately.
    request.setHeader("Authorization", "Bearer " + anonKey.toUtf8());
    HttpResponse response;
    if (token)
        response = co_await auth->sendWithToken(request, *token);
    else
        response = co_await SupabaseHttp::send(network, request);
    if (!response.isSuccess())
        throw FunctionException(response.status, QString::fromUtf8(response.body).trimmed(),
            QString::fromUtf8(response.reasonPhrase));

    FunctionResponse answer;
    answer.status = response.status;
    QJsonParseError error;
    // The brackets let a bare value parse, as QJsonDocument takes only arrays and objects: the
    // body 5 becomes [5], and its first element is the answer.
    const QJsonDocument document = QJsonDocument::fromJson('[' + response.body + ']', &error);
    if (response.body.trimmed().isEmpty())
        answer.data = QJsonValue(QJsonValue::Null);
    else if (error.error == QJsonParseError::NoError && !document.array().isEmpty())
        answer.data = document.array().first();
    else
        answer.data = QString::fromUtf8(response.body);
    co_return answer;
}

} // namespace

FunctionsClient::FunctionsClient(std::weak_ptr<QNetworkAccessManager> network,
    std::shared_ptr<AuthClient> auth, QUrl functionsUrl, QString anonKey)
    : m_network(std::move(network))
    , m_auth(std::move(auth))
    , m_functionsUrl(std::move(functionsUrl))
    , m_anonKey(std::move(anonKey))
{
}

QCoro::Task<FunctionResponse> FunctionsClient::invoke(QString name, QJsonValue body) const
{
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(
        m_functionsUrl.toString() + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name)));
    request.setHeader("apikey", m_anonKey.toUtf8());
    request.setHeader("Content-Type", "application/json");
    // A null body, the default, matches neither branch, so request.body is left as constructed.
    if (body.isArray())
        request.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else if (body.isObject())
        request.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    return runInvoke(m_network, m_auth, std::move(request), m_anonKey);
}
