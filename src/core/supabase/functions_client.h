#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QUrl>

#include <memory>

class AuthClient;
class QNetworkAccessManager;

struct FunctionResponse
{
    int status = 0;
    QJsonValue data; // the JSON answer, or the text when it is not JSON
};

// Server functions: POST <project>/functions/v1/<name> with a JSON body and the user's bearer token.
// An error status fails with FunctionException; no answer with SupabaseNetworkException.
class FunctionsClient final
{
public:
    FunctionsClient(std::weak_ptr<QNetworkAccessManager> network, std::shared_ptr<AuthClient> auth,
        QUrl functionsUrl, QString anonKey);

    QCoro::Task<FunctionResponse> invoke(QString name, QJsonValue body = {}) const;

private:
    std::weak_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<AuthClient> m_auth;
    QUrl m_functionsUrl;
    QString m_anonKey;
};
