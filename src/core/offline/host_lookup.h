#pragma once

#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <stdexcept>

// The name could not be resolved at the socket level: no network, no such host, no DNS server.
class HostLookupError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Resolves a host name to its addresses. The connectivity monitor asks through this so that tests
// can script the answers instead of depending on the machine's network.
class HostLookup
{
public:
    virtual ~HostLookup() = default;
    // The host's addresses (any family), or HostLookupError when the name cannot be resolved.
    virtual QCoro::Task<QList<QHostAddress>> lookup(QString host) = 0;
};

// The operating system's resolver (QHostInfo).
class SystemHostLookup final : public HostLookup
{
public:
    QCoro::Task<QList<QHostAddress>> lookup(QString host) override;
};
