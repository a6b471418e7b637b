/*
 * Loads the profitability rows through the repository and emits a loading state, then either the
 * rows or an empty list. A failure is also logged and announced by a signal. The object may vanish
 * during the read, so its members are used afterwards only once the pointer check has passed.
 */
#include "features/reports/bloc/student_profitability_bloc.h"

#include <QPointer>

#include <exception>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/monitoring/app_logger.h"
#include "features/reports/data/reports_repository.h"

StudentProfitabilityBloc::StudentProfitabilityBloc(ReportsRepository &repository, QObject *parent)
    : Bloc(StudentProfitabilityState {}, parent)
    , m_repository(repository)
{
    on<LoadStudentProfitability>(
        [this](LoadStudentProfitability) { return _loadReport(); }, EventPolicy::Sequential);
}

QCoro::Task<> StudentProfitabilityBloc::_loadReport()
{
    AppLogger::ui(QStringLiteral("📊 [StudentProfitabilityScreen] Loading report..."));
    QPointer<StudentProfitabilityBloc> alive(this);
    StudentProfitabilityState loading = state();
    loading.isLoading = true;
    emitState(loading);

    std::exception_ptr failure;
    QList<StudentProfitability> rows;
    try {
        rows = co_await m_repository.getStudentProfitabilityReport();
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged before the pointer check, so a failure is recorded even when the screen has gone.
    if (failure) {
        AppLogger::error(QStringLiteral("❌ [StudentProfitabilityScreen] Load failed"), failure, std::nullopt,
            ErrorSource::backend);
        if (!alive)
            co_return;
        // The state comes first, so listeners to the signal find the loading already ended.
        emitState(StudentProfitabilityState { false, {} });
        emit loadFailed(failurePrefix + UserFacingError::text(failure));
        co_return;
    }
    if (!alive)
        co_return;
    // Counted before the rows are moved into the state.
    const qsizetype count = rows.size();
    emitState(StudentProfitabilityState { false, std::move(rows) });
    AppLogger::success(QStringLiteral("✅ [StudentProfitabilityScreen] Report loaded"),
        QVariantMap { { QStringLiteral("count"), qint64(count) } });
}
