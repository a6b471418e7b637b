#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <memory>

#include "platform/change_notifier.h"
#include "platform/clock.h"

class HostLookup;

// Whether the machine can reach the backend, judged by the backend's own requests as they happen
// (no answer: offline at once; an answer: online) and by resolving the probe host (the backend's
// host unless set otherwise) at start-up and every 30 seconds. Repositories read isOnline() before each
// backend call; listeners hear every change of the verdict and the first verdict whatever it is. One instance
// per process.
class NetworkMonitor final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkMonitor)
public:
    static NetworkMonitor &instance();
    // The same instance, for the service locator and holders that keep a shared pointer.
    static std::shared_ptr<NetworkMonitor> sharedInstance();
    // Drops the instance (tests); the next one resolves through `lookup` (nullptr: the system's DNS).
    static void resetInstance(std::shared_ptr<HostLookup> lookup = nullptr);

    ~NetworkMonitor() override;

    bool isOnline() const { return m_isOnline; }
    bool isChecking() const { return m_isChecking; }
    bool hasChecked() const { return m_hasChecked; }

    // Probes at once (not awaited), then every 30 seconds.
    void startMonitoring();
    // Runs one probe and gives the verdict; while a probe runs, gives the current verdict at once.
    QCoro::Task<bool> checkConnection();
    // The verdict, once there is one: at once after the first probe, else when the running probe
    // (or one started now) ends.
    QCoro::Task<bool> firstVerdict();
    // A caught error that shows a network failure turns an online monitor offline until the next probe.
    void handleNetworkError(const QString &errorText);
    void handleNetworkError(const std::exception &error);
    void handleNetworkError(std::exception_ptr error);
    void stopMonitoring();
    // Stops probing and lets go of every listener.
    void dispose();

private:
    explicit NetworkMonitor(std::shared_ptr<HostLookup> lookup);
    // A verdict from the backend's own requests (`reason`: why it was not reached).
    void applyVerdict(bool online, const QString &reason);
    static bool _isNetworkError(const QString &errorText);

    std::shared_ptr<HostLookup> m_lookup;
    ClockTimer m_timer;
    bool m_isOnline = false;
    bool m_isChecking = false;
    bool m_hasChecked = false;
};
