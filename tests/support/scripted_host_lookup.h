#pragma once

#include <QHostAddress>
#include <QObject>
#include <QStringList>

#include "core/offline/host_lookup.h"

// A resolver whose answers a test sets: addresses, a socket-level failure or an unexpected error,
// given at once or held until release(). It starts out failing at the socket level (offline), so
// no test reaches the real network by accident.
class ScriptedHostLookup final : public QObject, public HostLookup
{
    Q_OBJECT
public:
    // Every lookup from now on gives these addresses.
    void answerWith(QList<QHostAddress> addresses);
    // Shortcuts: one public address, or a socket-level failure.
    void answerOnline() { answerWith({ QHostAddress(QStringLiteral("203.0.113.7")) }); }
    void failWithSocketError();
    // Every lookup from now on throws an error that is not a socket-level one.
    void failWithUnexpectedError(QString message);
    // While held, lookups wait; release() answers all of them with the answer set at that moment.
    void hold() { m_holding = true; }
    void release();

    int lookupCount() const { return int(m_hosts.size()); }
    const QStringList &hosts() const { return m_hosts; }

    QCoro::Task<QList<QHostAddress>> lookup(QString host) override;

signals:
    void released();

private:
    enum class Outcome {
        Addresses,
        SocketError,
        UnexpectedError,
    };
    Outcome m_outcome = Outcome::SocketError;
    QList<QHostAddress> m_addresses;
    QString m_errorMessage;
    bool m_holding = false;
    QStringList m_hosts;
};
