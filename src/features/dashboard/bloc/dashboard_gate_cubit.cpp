/*
 * Merges the centre context and the network monitor into one state, built afresh whenever either
 * of them reports a change.
 */
#include "features/dashboard/bloc/dashboard_gate_cubit.h"

#include <QPointer>

#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"

DashboardGateCubit::DashboardGateCubit(CenterProvider &center, NetworkMonitor &network, QObject *parent)
    : Cubit(DashboardGateState {}, parent)
    , m_center(center)
    , m_network(network)
{
    connect(&m_center, &ChangeNotifier::changed, this, &DashboardGateCubit::follow);
    connect(&m_network, &ChangeNotifier::changed, this, &DashboardGateCubit::follow);
    // The signals tell only of later changes, so the first state is read here.
    follow();
}

QCoro::Task<> DashboardGateCubit::retry()
{
    QPointer<DashboardGateCubit> alive(this);
    co_await m_network.checkConnection();
    // The holder may have been deleted or closed during the probe, so m_center is touched only
    // after this check.
    if (!alive || isClosed())
        co_return;
    co_await m_center.reinitialize();
}

void DashboardGateCubit::follow()
{
    emitState({ m_center.centerId().value_or(QString()), m_center.isLoading(), !m_network.isOnline() });
}
