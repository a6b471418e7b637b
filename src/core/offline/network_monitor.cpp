#include "core/offline/network_monitor.h"

#include <QHostAddress>
#include <QPointer>

#include <array>

#include "core/constants/app_config.h"
#include "core/offline/host_lookup.h"
#include "core/supabase/backend_reachability.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/signal_wait.h"

namespace {

constexpr qint64 probePeriodMs = 30'000;
constexpr qint64 probeTimeLimitMs = 15'000;

struct InstanceSlot
{
    std::shared_ptr<NetworkMonitor> monitor;
    std::shared_ptr<HostLookup> lookup;
};

InstanceSlot &slot()
{
    // Never destroyed: the monitor lives to the end of the process, and tearing it down during
    // static destruction would touch a clock that may already be gone.
    static auto *instance = new InstanceSlot;
    return *instance;
}

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

NetworkMonitor &NetworkMonitor::instance()
{
    return *sharedInstance();
}

std::shared_ptr<NetworkMonitor> NetworkMonitor::sharedInstance()
{
    InstanceSlot &current = slot();
    if (!current.monitor) {
        auto lookup = current.lookup ? current.lookup : std::make_shared<SystemHostLookup>();
        current.monitor.reset(new NetworkMonitor(std::move(lookup)));
    }
    return current.monitor;
}

void NetworkMonitor::resetInstance(std::shared_ptr<HostLookup> lookup)
{
    InstanceSlot &current = slot();
    if (current.monitor)
        current.monitor->m_timer.stop();
    current.monitor.reset();
    current.lookup = std::move(lookup);
}

NetworkMonitor::NetworkMonitor(std::shared_ptr<HostLookup> lookup)
    : m_lookup(std::move(lookup))
{
    connect(&m_timer, &ClockTimer::timeout, this, [this] { Async::start(checkConnection()); });
    // The backend's own answers are the surest sign: a request that gets no answer turns the
    // monitor offline at once, one that gets an answer online, whatever the last probe said.
    BackendReachability &backend = BackendReachability::instance();
    connect(&backend, &BackendReachability::answered, this, [this] { applyVerdict(true, {}); });
    connect(&backend, &BackendReachability::unreachable, this,
        [this](const QString &reason) { applyVerdict(false, reason); });
}

void NetworkMonitor::applyVerdict(bool online, const QString &reason)
{
    const bool first = !m_hasChecked;
    if (!first && online == m_isOnline)
        return;
    m_isOnline = online;
    m_hasChecked = true;
    if (online)
        Console::print(QStringLiteral("✅ [NetworkMonitor] عاد الاتصال بالإنترنت"));
    else
        Console::print(QStringLiteral("❌ [NetworkMonitor] كُشف فقدان الاتصال من خطأ: ") + reason);
    notifyListeners();
}

NetworkMonitor::~NetworkMonitor() = default;

void NetworkMonitor::startMonitoring()
{
    Async::start(checkConnection());
    m_timer.start(probePeriodMs, true);
    Console::print(QStringLiteral("🔌 [NetworkMonitor] بدء المراقبة (كل 30 ثانية)"));
}

QCoro::Task<bool> NetworkMonitor::checkConnection()
{
    if (m_isChecking)
        co_return m_isOnline;
    m_isChecking = true;

    QPointer<NetworkMonitor> alive(this);
    std::shared_ptr<HostLookup> lookup = m_lookup;
    bool online = false;
    try {
        const QList<QHostAddress> addresses = co_await Async::withTimeout(
            lookup->lookup(AppConfig::connectivityProbeHost()), probeTimeLimitMs);
        online = !addresses.isEmpty() && !addresses.first().isNull();
    } catch (const HostLookupError &) {
    } catch (const TimeoutException &) {
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [NetworkMonitor] خطأ في الفحص: ")
            + describe(std::current_exception()));
    }
    // At the program's end the probe is abandoned, and nobody is left to hear a verdict.
    if (!alive || Async::waitsEnded())
        co_return online;

    // Compared with the flag as it is now, not as it was when the probe began: a network error
    // reported meanwhile has already told the listeners that the machine went offline.
    const bool changed = online != m_isOnline;
    m_isOnline = online;
    m_isChecking = false;
    const bool first = !m_hasChecked;
    m_hasChecked = true;
    if (first || changed) {
        Console::print(online ? QStringLiteral("✅ [NetworkMonitor] عاد الاتصال بالإنترنت")
                              : QStringLiteral("❌ [NetworkMonitor] فقد الاتصال بالإنترنت"));
        notifyListeners();
    }
    co_return m_isOnline;
}

QCoro::Task<bool> NetworkMonitor::firstVerdict()
{
    if (m_hasChecked)
        co_return m_isOnline;
    if (!m_isChecking)
        co_return co_await checkConnection();
    // The first verdict is always announced.
    QPointer<NetworkMonitor> alive(this);
    co_await Async::untilSignal(static_cast<ChangeNotifier *>(this), &ChangeNotifier::changed);
    co_return alive &&m_isOnline;
}

void NetworkMonitor::handleNetworkError(const QString &errorText)
{
    if (!_isNetworkError(errorText) || !m_isOnline)
        return;
    m_isOnline = false;
    Console::print(QStringLiteral("❌ [NetworkMonitor] كُشف فقدان الاتصال من خطأ: ") + errorText);
    notifyListeners();
}

void NetworkMonitor::handleNetworkError(const std::exception &error)
{
    // An answer that did not come in time says the backend is slow, not that the machine is
    // offline: the probe and the backend's next answer judge that.
    if (dynamic_cast<const TimeoutException *>(&error))
        return;
    handleNetworkError(QString::fromUtf8(error.what()));
}

void NetworkMonitor::handleNetworkError(std::exception_ptr error)
{
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        handleNetworkError(e);
    } catch (...) {
        handleNetworkError(describe(error));
    }
}

void NetworkMonitor::stopMonitoring()
{
    m_timer.stop();
    Console::print(QStringLiteral("🔌 [NetworkMonitor] إيقاف المراقبة"));
}

void NetworkMonitor::dispose()
{
    stopMonitoring();
    disconnect(this, &ChangeNotifier::changed, nullptr, nullptr);
}

bool NetworkMonitor::_isNetworkError(const QString &errorText)
{
    static const std::array<QLatin1String, 10> fragments = {
        QLatin1String("socketexception"),
        QLatin1String("failed host lookup"),
        QLatin1String("no such host"),
        QLatin1String("connection refused"),
        QLatin1String("network is unreachable"),
        QLatin1String("connection timed out"),
        QLatin1String("timeout"),
        QLatin1String("connection closed before full header"),
        QLatin1String("connection terminated during handshake"),
        QLatin1String("handshakeexception"),
    };
    const QString text = errorText.toLower();
    for (const QLatin1String &fragment : fragments) {
        if (text.contains(fragment))
            return true;
    }
    return false;
}
