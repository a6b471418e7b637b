#include "features/reports/bloc/student_profitability_bloc.h"

#include <QPointer>

#include <exception>

#include "core/error/app_exceptions.h"
#include "core/monitoring/app_logger.h"
#include "core/providers/center_provider.h"
#include "features/reports/data/reports_repository.h"

StudentProfitabilityBloc::StudentProfitabilityBloc(ReportsRepository &repository, CenterProvider &center,
                                                   QObject *parent)
    : Bloc(StudentProfitabilityState{}, parent)
    , m_repository(repository)
    , m_center(center)
{
    on<LoadStudentProfitability>([this](LoadStudentProfitability) { return _loadReport(); },
                                 EventPolicy::Sequential);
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
        const std::optional<QString> centerId = m_center.centerId();
        if (!centerId || centerId->isEmpty())
            throw StateError(QStringLiteral("لم يتم العثور على بيانات الحساب"));
        rows = co_await m_repository.getStudentProfitabilityReport(*centerId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppLogger::error(QStringLiteral("❌ [StudentProfitabilityScreen] Load failed"), failure, std::nullopt,
                         ErrorSource::backend);
        if (!alive)
            co_return;
        emitState(StudentProfitabilityState{false, {}});
        emit loadFailed(failurePrefix + errorText(failure));
        co_return;
    }
    if (!alive)
        co_return;
    const qsizetype count = rows.size();
    emitState(StudentProfitabilityState{false, std::move(rows)});
    AppLogger::success(QStringLiteral("✅ [StudentProfitabilityScreen] Report loaded"),
                       QVariantMap{{QStringLiteral("count"), qint64(count)}});
}
