/*
 * Shows either the placeholder or one centre's dashboard, as the gate's state says. A gate change
 * runs render(), which compares the centre's id with m_centerId and opens or closes the pair of
 * bloc and view. The bloc is made before the view and released after it, because the view holds a
 * reference to it. The bloc's own changes go to onDashboardState(), which starts the recount of
 * the centre's totals.
 */
#include "features/dashboard/presentation/dashboard_screen.h"

#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/providers/center_provider.h"
#include "features/dashboard/bloc/dashboard_bloc.h"
#include "features/dashboard/presentation/dashboard_placeholder.h"
#include "features/dashboard/presentation/dashboard_view.h"
#include "platform/async.h"

DashboardScreen::DashboardScreen(DashboardRepository &repository, CenterProvider &center,
    NetworkMonitor &network, DashboardScreenLinks links, QWidget *parent)
    : QWidget(parent)
    , m_repository(repository)
    , m_center(center)
    , m_network(network)
    , m_links(std::move(links))
    , m_gate(center, network)
    , m_stack(new QStackedLayout)
    , m_placeholder(new DashboardPlaceholder)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The callback is optional, and calling an empty std::function throws, hence the test. The
    // holder gives the notice its margins without narrowing the dashboard below.
    if (m_links.heldPaymentsNotice) {
        auto *noticeHolder = new QWidget;
        auto *noticeMargins = new QVBoxLayout(noticeHolder);
        noticeMargins->setContentsMargins(16, 12, 16, 0);
        noticeMargins->addWidget(m_links.heldPaymentsNotice());
        column->addWidget(noticeHolder);
    }
    column->addLayout(m_stack, 1);
    m_stack->addWidget(m_placeholder);
    connect(
        m_placeholder, &DashboardPlaceholder::retryRequested, this, [this] { Async::start(m_gate.retry()); });
    connect(m_placeholder, &DashboardPlaceholder::signOutRequested, this, [this] {
        if (m_links.signOut)
            m_links.signOut(this);
    });
    connect(&m_gate, &StateHolderBase::stateChanged, this, &DashboardScreen::render);
    // The gate may already know the centre, so its present state is drawn without waiting for a
    // change.
    render();
}

// Deletes the view directly, since a deferred deletion as in closeDashboard() could come after the
// bloc and the other members are gone.
DashboardScreen::~DashboardScreen()
{
    // The view goes before the state holder it reads.
    delete m_view;
    m_gate.close();
}

DashboardBloc *DashboardScreen::bloc() const
{
    return m_bloc;
}

void DashboardScreen::render()
{
    const DashboardGateState &state = m_gate.state();
    if (state.centerId.isEmpty()) {
        closeDashboard();
        m_placeholder->setState(state.isLoading, state.isOffline);
        m_stack->setCurrentWidget(m_placeholder);
        return;
    }
    // Another centre's figures are never shown under this one's name.
    if (state.centerId != m_centerId) {
        closeDashboard();
        // Must follow closeDashboard(), which clears m_centerId. Set earlier, it would be lost,
        // and the next render() would rebuild the same centre's dashboard.
        m_centerId = state.centerId;
        openDashboard();
    }
    m_stack->setCurrentWidget(m_view);
}

void DashboardScreen::openDashboard()
{
    m_bloc = new DashboardBloc(m_repository, this);
    // The starting status is stored and the slot connected before LoadDashboard is added, so that
    // the first change to loading is not missed.
    m_lastStatus = m_bloc->state().status;
    connect(m_bloc, &StateHolderBase::stateChanged, this, &DashboardScreen::onDashboardState);
    m_view = new DashboardView(*m_bloc, m_center, m_network, m_links.hubPages);
    m_stack->addWidget(m_view);
    m_bloc->add(LoadDashboard {});
}

void DashboardScreen::closeDashboard()
{
    m_centerId.clear();
    // Both objects are deleted later, so code of theirs still running can return. The pointers are
    // cleared by hand because a QPointer becomes null only at the actual deletion, and bloc() must
    // report nullptr at once. With nothing open this does nothing, so render() may call it
    // repeatedly.
    if (m_view) {
        m_stack->removeWidget(m_view);
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
    }
    if (m_bloc) {
        m_bloc->close();
        m_bloc->deleteLater();
        m_bloc = nullptr;
    }
}

void DashboardScreen::onDashboardState()
{
    const DashboardStatus status = m_bloc->state().status;
    // The counts refresh is the centre context's: its failure is only logged there.
    if (m_lastStatus == DashboardStatus::loading && status == DashboardStatus::success)
        Async::start(m_center.refreshCounts());
    // Stored at every change, so two successes in a row with no loading between them start no
    // second recount.
    m_lastStatus = status;
}
