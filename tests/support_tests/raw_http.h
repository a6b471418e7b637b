/*
 * Sends single HTTP requests to the fake backend and returns status, error, body and headers as
 * plain values. start() builds the request from its arguments and the public fields, and run()
 * sends it and collects the answer; send() is start() awaited under deadlineMs. The fields are
 * read when start() is called, so set them first. The object owns the network manager, so it must
 * outlive its pending requests.
 */
#pragma once

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

#include "support/await.h"
#include "support/fake_backend.h"

// What the fake answered to one raw request.
struct RawAnswer
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    QByteArray header(const QByteArray &name) const
    {
        // Header names ignore case, and the first match wins; a missing header gives an empty
        // array.
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    QJsonValue json() const
    {
        // The brackets let a bare value parse, since a document holds only an array or object: 5
        // becomes [5], and first() gives 5. An empty or malformed body gives Undefined.
        const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]");
        return document.array().first();
    }
};

using QueryItems = QList<QPair<QString, QString>>;
using HeaderItems = QList<QPair<QByteArray, QByteArray>>;

// Plain requests to the fake through QNetworkAccessManager, as a careful client sends them: the
// apikey header, a bearer (the anon key unless set), and every query value percent-encoded.
class RawHttp final
{
public:
    explicit RawHttp(const FakeBackend &fake)
        : bearer(fake.anonKey())
        , m_base(fake.url())
        , m_key(fake.anonKey())
    {
    }

    RawAnswer send(const QString &method, const QString &path, const QueryItems &query = {},
        const QJsonValue &body = QJsonValue(QJsonValue::Undefined), const HeaderItems &headers = {})
    {
        return await(start(method, path, query, body, headers), deadlineMs);
    }

    // Sends the request at once; its answer is awaited later.
    QCoro::Task<RawAnswer> start(const QString &method, const QString &path, const QueryItems &query = {},
        const QJsonValue &body = QJsonValue(QJsonValue::Undefined), const HeaderItems &headers = {})
    {
        QByteArray target = path.toUtf8();
        for (qsizetype i = 0; i < query.size(); ++i) {
            // Items a = "x y" and b = "1&2" give ?a=x%20y&b=1%262. The path is not encoded here,
            // so it must come already encoded.
            target += (i == 0 ? '?' : '&') + QUrl::toPercentEncoding(query[i].first) + '='
                + QUrl::toPercentEncoding(query[i].second);
        }
        QNetworkRequest request(QUrl::fromEncoded(m_base.toUtf8() + target, QUrl::StrictMode));
        // Only a null apiKey falls back to the fake's key; an empty, non-null one is used as it
        // stands.
        if (sendApiKey)
            request.setRawHeader("apikey", apiKey.isNull() ? m_key.toUtf8() : apiKey.toUtf8());
        if (!bearer.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
        QByteArray data;
        // Undefined means no body and no content type, while a JSON null is sent as null. The
        // value is wrapped in an array to be serialised, then the outer brackets are cut off.
        if (!body.isUndefined()) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            const QByteArray wrapped = QJsonDocument(QJsonArray { body }).toJson(QJsonDocument::Compact);
            data = wrapped.mid(1, wrapped.size() - 2);
        }
        // Set last, so a caller's header replaces one of the same name set above.
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        if (transferTimeoutMs > 0)
            request.setTransferTimeout(transferTimeoutMs);
        return run(&m_nam, request, method.toUtf8(), data);
    }

    QString apiKey; // null: the fake's anon key
    bool sendApiKey = true;
    QString bearer;
    int transferTimeoutMs = 0;
    int deadlineMs = 5000;

private:
    // Static and by value: the coroutine keeps its own copies, because start()'s locals are gone
    // when it resumes.
    static QCoro::Task<RawAnswer> run(
        QNetworkAccessManager *nam, QNetworkRequest request, QByteArray method, QByteArray data)
    {
        // data is not sent with HEAD.
        std::unique_ptr<QNetworkReply> reply(
            method == "HEAD" ? nam->head(request) : nam->sendCustomRequest(request, method, data));
        co_await reply.get();
        RawAnswer answer;
        // Stays 0 when no HTTP status arrived, as on a refused connection; error then tells why.
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.error = reply->error();
        if (reply->isOpen())
            answer.body = reply->readAll();
        answer.headers = reply->rawHeaderPairs();
        co_return answer;
    }

    QString m_base;
    QString m_key;
    QNetworkAccessManager m_nam;
};
