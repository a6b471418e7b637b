#pragma once

#include <QObject>
#include <QString>

// Tells whether the backend's requests reach it: every answer the backend itself gave, and every
// request that got none (refused, dropped, unknown host, a gateway saying the backend is down) or
// ran out of time. The connectivity monitor judges the network by it. One per process, never
// destroyed.
class BackendReachability final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackendReachability)
public:
    static BackendReachability &instance();

    void reportAnswered() { emit answered(); }
    void reportUnreachable(const QString &reason) { emit unreachable(reason); }

signals:
    void answered();
    // `reason` reads like the platform's socket errors ("SocketException: Connection refused").
    void unreachable(const QString &reason);

private:
    BackendReachability() = default;
};
