#pragma once

#include <QCoroTask>
#include <QString>

#include "platform/bloc.h"

class CenterProvider;
class NetworkMonitor;

// What the home screen can show: the centre to build the dashboard for, or why there is none yet.
struct DashboardGateState
{
    // Empty while the centre context knows no centre.
    QString centerId;
    bool isLoading = false;
    bool isOffline = false;

    bool operator==(const DashboardGateState &) const = default;
};

// Follows the centre context and the connectivity monitor for the home screen, and runs its
// retry: a connectivity probe, then the centre resolved afresh.
class DashboardGateCubit final : public Cubit<DashboardGateState>
{
public:
    // Both outlive the holder (the root's and the process's).
    DashboardGateCubit(CenterProvider &center, NetworkMonitor &network, QObject *parent = nullptr);

    // Reports nothing itself: the centre context's changes show how it went.
    QCoro::Task<> retry();

private:
    void follow();

    CenterProvider &m_center;
    NetworkMonitor &m_network;
};
