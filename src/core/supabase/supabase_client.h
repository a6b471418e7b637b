#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <memory>

#include "core/supabase/postgrest_builder.h"

class AuthClient;
class FunctionsClient;
class QNetworkAccessManager;
class QObject;
class RealtimeChannel;
class RealtimeClient;
class SessionStorage;

struct SupabaseClientOptions
{
    std::shared_ptr<SessionStorage> sessionStorage; // none: the session lasts for the run only
    bool autoRefreshToken = true;
    bool usePkce = true;
};

// The one client of the backend's published interfaces: REST tables and procedures under
// /rest/v1, authentication under /auth/v1, the realtime socket under /realtime/v1 and server
// functions under /functions/v1 of the project address.
class SupabaseClient final
{
public:
    SupabaseClient(QString projectUrl, QString anonKey, SupabaseClientOptions options = {});
    ~SupabaseClient();
    SupabaseClient(const SupabaseClient &) = delete;
    SupabaseClient &operator=(const SupabaseClient &) = delete;

    // Restores the stored session; it is the current one when this returns.
    QCoro::Task<> initialize();
    // Ends the client's network work for good, while the event loop's objects still exist: every
    // request in flight is aborted (its caller hears of an aborted connection and goes on at once),
    // the realtime socket closes and the network manager is deleted. Later requests fail the same
    // way. The destructor deletes the manager without aborting first.
    void close();
    // Whether a request sent through the client is still waiting for its answer.
    bool hasRunningRequests() const;

    PostgrestBuilder from(QString table) const;
    PostgrestBuilder rpc(QString function, QJsonObject params = {}) const;
    AuthClient &auth() const { return *m_auth; }
    std::shared_ptr<AuthClient> sharedAuth() const { return m_auth; }
    const FunctionsClient &functions() const { return *m_functions; }
    RealtimeClient &realtime() const { return *m_realtime; }
    // Shorthands for realtime().channel() and removeChannel().
    RealtimeChannel *channel(const QString &name) const;
    void removeChannel(RealtimeChannel *channel) const;

    const QUrl &projectUrl() const { return m_projectUrl; }

private:
    QUrl m_projectUrl;
    QString m_anonKey;
    // Owned here alone: requests hold it weakly, so closing the client deletes it.
    std::shared_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<AuthClient> m_auth;
    std::unique_ptr<FunctionsClient> m_functions;
    std::unique_ptr<RealtimeClient> m_realtime;
    std::unique_ptr<QObject> m_eventContext;
};
