#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "features/dashboard/bloc/dashboard_gate_cubit.h"
#include "features/dashboard/bloc/dashboard_state.h"
#include "features/dashboard/presentation/smart_command_hub_widget.h"

class CenterProvider;
class DashboardBloc;
class DashboardPlaceholder;
class DashboardRepository;
class NetworkMonitor;
class QStackedLayout;
class DashboardView;

// What the home screen opens beyond its own area.
struct DashboardScreenLinks
{
    CommandHubPages hubPages;
    // Asks the user over `from` whether to sign out, and signs out when they confirm.
    std::function<void(QWidget *from)> signOut;
    // Makes the notice of the payments waiting for the user's say, shown above the dashboard.
    std::function<QWidget *()> heldPaymentsNotice;
};

// The home screen of a signed-in user. Once the centre context knows the centre, the dashboard
// of that centre with a state holder of its own, made and loaded when the centre appears and
// closed when it goes (or changes); until then a placeholder that says why. After every load or
// refresh that succeeds, the centre context recounts its totals.
class DashboardScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardScreen)
public:
    // The repository, the centre context and the monitor are the root's and outlive the screen.
    DashboardScreen(DashboardRepository &repository, CenterProvider &center, NetworkMonitor &network,
        DashboardScreenLinks links, QWidget *parent = nullptr);
    ~DashboardScreen() override;

    // The state holder of the centre shown; nullptr while the placeholder is.
    DashboardBloc *bloc() const;

private:
    void render();
    // The dashboard of the centre the gate names, `m_centerId`.
    void openDashboard();
    void closeDashboard();
    void onDashboardState();

    DashboardRepository &m_repository;
    CenterProvider &m_center;
    NetworkMonitor &m_network;
    DashboardScreenLinks m_links;
    DashboardGateCubit m_gate;
    QStackedLayout *m_stack;
    DashboardPlaceholder *m_placeholder;
    QPointer<DashboardBloc> m_bloc;
    QPointer<DashboardView> m_view;
    // The centre whose dashboard is shown; empty with the placeholder.
    QString m_centerId;
    DashboardStatus m_lastStatus = DashboardStatus::initial;
};
