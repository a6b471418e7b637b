/*
 * Builds the authentication, functions, realtime and REST parts of one project's client and ties
 * their lifetimes together. They share one network manager and the anonymous key, and each gets
 * its own path under the project address. Token changes flow from the authentication client to the
 * realtime client through a listener bound to a context object. close() stops the traffic while
 * the client object lives on; the destructor then only has to take the parts down in the right
 * order.
 */
#include "core/supabase/supabase_client.h"

#include <algorithm>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include "core/supabase/auth_client.h"
#include "core/supabase/functions_client.h"
#include "core/supabase/realtime_client.h"
#include "core/supabase/supabase_http.h"

namespace {

// The path must begin with a slash, because the two strings are joined without a separator.
QUrl servicePath(const QUrl &project, const QString &path)
{
    QString base = project.toString(QUrl::StripTrailingSlash);
    return QUrl(base + path);
}

QUrl socketAddress(const QUrl &project)
{
    QUrl url = servicePath(project, QStringLiteral("/realtime/v1/websocket"));
    // The socket follows the project's security: https becomes wss, and any other scheme becomes
    // ws.
    url.setScheme(project.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    return url;
}

} // namespace

SupabaseClient::SupabaseClient(QString projectUrl, QString anonKey, SupabaseClientOptions options)
    : m_projectUrl(QUrl(projectUrl))
    , m_anonKey(std::move(anonKey))
    , m_eventContext(std::make_unique<QObject>())
{
    m_network = std::make_shared<QNetworkAccessManager>();
    // Created before the functions and realtime clients, which both take it.
    m_auth = std::make_shared<AuthClient>(m_network, servicePath(m_projectUrl, QStringLiteral("/auth/v1")),
        m_anonKey, AuthClientOptions { options.sessionStorage, options.autoRefreshToken, options.usePkce });
    m_functions = std::make_unique<FunctionsClient>(
        m_network, m_auth, servicePath(m_projectUrl, QStringLiteral("/functions/v1")), m_anonKey);
    // A weak pointer, so the realtime client does not keep the authentication client alive. With
    // that client gone, or nobody signed in, joins use the anonymous key.
    std::weak_ptr<AuthClient> auth = m_auth;
    m_realtime
        = std::make_unique<RealtimeClient>(socketAddress(m_projectUrl), m_anonKey, [auth, key = m_anonKey] {
              const auto client = auth.lock();
              const auto session = client ? client->currentSession() : std::nullopt;
              return session ? session->accessToken : key;
          });
    m_auth->onAuthStateChange(
        m_eventContext.get(), [realtime = m_realtime.get()](const AuthStateChange &change) {
            // Channels that are already joined hold the old token, so a new one is passed on after
            // a refresh or sign-in. Other events change nothing here.
            if (change.session
                && (change.event == AuthChangeEvent::TokenRefreshed
                    || change.event == AuthChangeEvent::SignedIn))
                realtime->setAccessToken(change.session->accessToken);
        });
}

SupabaseClient::~SupabaseClient()
{
    // The authentication client can outlive this object through sharedAuth(), and its listener
    // holds a bare pointer to the realtime client. The context therefore goes first, then the
    // realtime client.
    m_eventContext.reset();
    m_realtime.reset();
}

QCoro::Task<> SupabaseClient::initialize()
{
    return m_auth->initialize();
}

void SupabaseClient::close()
{
    m_realtime->disconnectSocket();
    // A second call ends here, as the first one has already released the manager.
    if (!m_network)
        return;
    // An abort finishes its reply at once and the caller goes on, which may send another request:
    // refused from here on, it fails at once too, so every caller ends within this call.
    SupabaseHttp::refuseRequests(*m_network);
    // The replies are listed afresh in each round, since an abort lets callers run and they may
    // start more requests. Five rounds bound the loop; it ends earlier once nothing is unfinished.
    for (int round = 0; round < 5; ++round) {
        QList<QPointer<QNetworkReply>> running;
        for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
            if (!reply->isFinished())
                running.append(reply);
        }
        if (running.isEmpty())
            break;
        // Aborting one reply can run code that deletes another from the list; its QPointer then
        // reads null and is skipped.
        for (const QPointer<QNetworkReply> &reply : running) {
            if (reply)
                reply->abort();
        }
    }
    m_network.reset();
}

bool SupabaseClient::hasRunningRequests() const
{
    if (!m_network)
        return false;
    const QList<QNetworkReply *> replies
        = m_network->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    return std::any_of(replies.begin(), replies.end(), [](const QNetworkReply *reply) {
        // A reply counts as running until it is marked as taken, even if its data has already
        // arrived. An unset property reads as false and so counts as running too.
        return !reply->property(SupabaseHttp::answerTakenProperty).toBool();
    });
}

PostgrestBuilder SupabaseClient::from(QString table) const
{
    return PostgrestBuilder(PostgrestContext { m_network, m_auth,
                                servicePath(m_projectUrl, QStringLiteral("/rest/v1")), m_anonKey },
        std::move(table));
}

PostgrestBuilder SupabaseClient::rpc(QString function, QJsonObject params) const
{
    // Procedures share the /rest/v1 base and the context of table requests; only the builder's
    // starting point differs.
    return PostgrestBuilder::procedure(PostgrestContext { m_network, m_auth,
                                           servicePath(m_projectUrl, QStringLiteral("/rest/v1")), m_anonKey },
        std::move(function), std::move(params));
}

RealtimeChannel *SupabaseClient::channel(const QString &name) const
{
    return m_realtime->channel(name);
}

void SupabaseClient::removeChannel(RealtimeChannel *channel) const
{
    m_realtime->removeChannel(channel);
}
