#pragma once

#include <QString>

#include "features/dashboard/bloc/dashboard_event.h"
#include "features/dashboard/bloc/dashboard_state.h"
#include "platform/bloc.h"

class DashboardRepository;

// The dashboard's state holder: asks the repository for the current centre's summary and turns it into the
// dashboard's state. Loads and refreshes run side by side; only the answer to the newest of them
// is shown, so a slow cached load never replaces a refresh sent after it. A failure keeps the
// figures of the last success.
class DashboardBloc final : public Bloc<DashboardEvent, DashboardState>
{
public:
    // `repository` must outlive the holder (the root scope's one does).
    explicit DashboardBloc(DashboardRepository &repository, QObject *parent = nullptr);

private:
    // The texts and the repository call that tell a load from a refresh.
    struct Request;

    QCoro::Task<> _onLoadDashboard(LoadDashboard event);
    QCoro::Task<> _onRefreshDashboard(RefreshDashboard event);
    QCoro::Task<> _fetch(const Request &request);

    DashboardRepository &m_repository;
    // Counts the requests sent; an answer is shown only while its own is the newest.
    quint64 m_newestRequest = 0;
};
