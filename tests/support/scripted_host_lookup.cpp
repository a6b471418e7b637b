/*
 * Resolves host names from an outcome that the setters overwrite; lookup() reads it only when
 * about to answer, so a held lookup gives what was set last before its release.
 */
#include "support/scripted_host_lookup.h"

#include <QCoroSignal>

#include <stdexcept>

void ScriptedHostLookup::answerWith(QList<QHostAddress> addresses)
{
    m_outcome = Outcome::Addresses;
    m_addresses = std::move(addresses);
}

void ScriptedHostLookup::failWithSocketError()
{
    m_outcome = Outcome::SocketError;
}

void ScriptedHostLookup::failWithUnexpectedError(QString message)
{
    m_outcome = Outcome::UnexpectedError;
    m_errorMessage = std::move(message);
}

void ScriptedHostLookup::release()
{
    // Cleared before the signal, because waiting lookups can resume inside the emit and a new one
    // started from there must not wait again.
    m_holding = false;
    emit released();
}

QCoro::Task<QList<QHostAddress>> ScriptedHostLookup::lookup(QString host)
{
    m_hosts.append(host);
    if (m_holding)
        co_await qCoro(this, &ScriptedHostLookup::released);
    switch (m_outcome) {
    case Outcome::Addresses:
        // A copy: QCoro moves from an lvalue given to co_return, which would empty the script.
        co_return QList<QHostAddress>(m_addresses);
    case Outcome::SocketError:
        throw HostLookupError("Host " + host.toStdString() + " not found");
    case Outcome::UnexpectedError:
        throw std::runtime_error(m_errorMessage.toStdString());
    }
    co_return {};
}
