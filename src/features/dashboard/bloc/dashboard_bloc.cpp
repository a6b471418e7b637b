/*
 * Turns load and refresh events into dashboard states. Both handlers pass their own Request to
 * _fetch(), which emits loading, awaits the repository, and then emits either success with the
 * figures read from the summary or failure with a message. Requests may overlap, so each takes a
 * number from m_newestRequest, and its answer is dropped if a newer one has started since.
 */
#include "features/dashboard/bloc/dashboard_bloc.h"

#include <QPointer>

#include <exception>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/monitoring/app_logger.h"
#include "features/dashboard/bloc/dashboard_summary_reader.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "platform/clock.h"

// The handlers fill this by position, so a change in the order of the fields must be made in both
// initialisers too.
struct DashboardBloc::Request
{
    bool forceRefresh;
    // Only the load reports the backend's answer and the pulse score.
    bool isLoad;
    QString startText;
    QString emptyText;
    QString successText;
    QString failureText;
    QString failurePrefix;
};

namespace {

qint64 msSince(const QDateTime &start)
{
    return start.msecsTo(Clock::instance().now());
}

} // namespace

DashboardBloc::DashboardBloc(DashboardRepository &repository, QObject *parent)
    : Bloc(DashboardState {}, parent)
    , m_repository(repository)
{
    on<LoadDashboard>([this](LoadDashboard event) { return _onLoadDashboard(event); });
    on<RefreshDashboard>([this](RefreshDashboard event) { return _onRefreshDashboard(event); });
}

QCoro::Task<> DashboardBloc::_onLoadDashboard(LoadDashboard)
{
    // Static, because _fetch() holds a reference to it across its co_await; the texts are also
    // built just once.
    static const Request load {
        false,
        true,
        QStringLiteral("🚀 [DashboardBloc] Loading Dashboard with Monolithic RPC..."),
        QStringLiteral("⚠️ [DashboardBloc] Empty response from RPC or not Supabase Repo"),
        QStringLiteral("✅ [DashboardBloc] Dashboard Loaded Successfully"),
        QStringLiteral("❌ [DashboardBloc] Dashboard Load Failed"),
        QStringLiteral("خطأ في تحميل البيانات: "),
    };
    co_await _fetch(load);
}

QCoro::Task<> DashboardBloc::_onRefreshDashboard(RefreshDashboard)
{
    static const Request refresh {
        true,
        false,
        QStringLiteral("🚀 [DashboardBloc] Force Refreshing Dashboard..."),
        QStringLiteral("⚠️ [DashboardBloc] Empty response on refresh"),
        QStringLiteral("✅ [DashboardBloc] Refresh Loaded Successfully"),
        QStringLiteral("❌ [DashboardBloc] Refresh Failed"),
        QStringLiteral("خطأ في تحديث البيانات: "),
    };
    co_await _fetch(refresh);
}

QCoro::Task<> DashboardBloc::_fetch(const Request &request)
{
    // The holder may be deleted while the repository is awaited; this pointer then turns null.
    QPointer<DashboardBloc> alive(this);
    // If a load takes 1 and a refresh then takes 2, the load's answer finds 1 != 2 and is dropped,
    // whichever of them arrives first.
    const quint64 thisRequest = ++m_newestRequest;
    emitState(state().copyWith(DashboardStatus::loading));
    const QDateTime started = Clock::instance().now();
    AppLogger::performance(request.startText);

    // Kept here instead of being handled in the catch blocks, so that a failed call and a failed
    // reading of the summary share the report at the end.
    std::exception_ptr failure;
    DashboardSummary summary;
    try {
        summary = co_await m_repository.getDashboardSummary(request.forceRefresh);
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer is tested first because m_newestRequest belongs to the holder. An outdated
    // request ends here silently, even when it failed.
    if (!alive || thisRequest != m_newestRequest)
        co_return;

    if (!failure) {
        try {
            // An empty summary is logged as a warning but still read and emitted as a success.
            if (summary.isEmpty)
                AppLogger::warning(request.emptyText);
            if (request.isLoad)
                AppLogger::performance(QStringLiteral("📦 [DashboardBloc] RPC Response received"),
                    QVariantMap { { QStringLiteral("duration_ms"), msSince(started) } });
            DashboardState::Changes read = DashboardSummaryReader::read(summary);
            // The counts must be taken before read is moved into the new state below.
            QVariantMap figures {
                { QStringLiteral("sessions_count"), read.todaySessions->size() },
                { QStringLiteral("overdue_count"), read.overduePayments->size() },
            };
            if (request.isLoad)
                figures.insert(QStringLiteral("pulse_score"), summary.centerPulse.score);
            emitState(state().copyWith(DashboardStatus::success, std::move(read)));
            figures.insert(QStringLiteral("total_ms"), msSince(started));
            AppLogger::success(request.successText, figures);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Reached only with failure set, since the success path has already returned.
    AppLogger::error(request.failureText, failure, std::nullopt, ErrorSource::backend);
    emitState(state().copyWith(DashboardStatus::failure,
        { .errorMessage = request.failurePrefix + UserFacingError::text(failure) }));
}
