#include "core/offline/host_lookup.h"

#include <QHostInfo>
#include <QObject>

#include <memory>

#include "platform/signal_wait.h"

namespace {

// Holds one answer of QHostInfo until the waiting coroutine has read it.
class PendingLookup final : public QObject
{
    Q_OBJECT
public:
    QHostInfo info;
    bool done = false;

public slots:
    void take(const QHostInfo &answer)
    {
        info = answer;
        done = true;
        emit finished();
    }

signals:
    void finished();
};

} // namespace

QCoro::Task<QList<QHostAddress>> SystemHostLookup::lookup(QString host)
{
    auto pending = std::make_shared<PendingLookup>();
    PendingLookup *target = pending.get();
    // Answered through a slot named as text: the overloads taking a function keep it in an object
    // that Qt never frees when the look-up is abandoned (the program ending before the name server
    // answers).
    QHostInfo::lookupHost(host, target, SLOT(take(QHostInfo)));
    // The answer never comes once the program ends: the look-up is abandoned then.
    if (!pending->done && !co_await Async::untilSignal(target, &PendingLookup::finished))
        throw HostLookupError("The look-up was abandoned: the program is ending");
    if (pending->info.error() != QHostInfo::NoError)
        throw HostLookupError(pending->info.errorString().toStdString());
    co_return pending->info.addresses();
}

#include "host_lookup.moc"
