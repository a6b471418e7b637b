#include "features/reports/bloc/audit_log_bloc.h"

#include <QPointer>

#include <exception>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/monitoring/app_logger.h"
#include "core/providers/center_provider.h"
#include "features/reports/data/reports_repository.h"
#include "platform/async.h"

namespace {

// What the page says of a failed read: the server's own reason for a refusal, our words when the
// server failed or no answer came (the socket's text, "SocketException: Connection refused", stays in the
// log).
QString shownText(const std::exception_ptr &failure)
{
    bool answered = true;
    try {
        std::rethrow_exception(failure);
    } catch (const NetworkException &) {
        answered = false;
    } catch (const TimeoutException &) {
        answered = false;
    } catch (...) {
    }
    return answered ? UserFacingError::text(failure)
                    : QStringLiteral("تعذر الاتصال بالخادم. يرجى التحقق من اتصالك والمحاولة مجدداً.");
}

} // namespace

AuditLogBloc::AuditLogBloc(ReportsRepository &repository, CenterProvider &center, QObject *parent)
    : Bloc(AuditLogState {}, parent)
    , m_repository(repository)
    , m_center(center)
{
    on<LoadAuditLogs>([this](LoadAuditLogs) { return _loadLogs(); }, EventPolicy::Sequential);
    // The hub offers the trail to managers only; the role is checked again here, as the server
    // resolved it, before anything is read.
    if (!m_center.isManager()) {
        AuditLogState refused;
        refused.isLoading = false;
        refused.isRefused = true;
        emitState(refused);
    }
}

QCoro::Task<> AuditLogBloc::_loadLogs()
{
    if (state().isRefused)
        co_return;
    AppLogger::ui(QStringLiteral("🛡️ [FinancialSecurityLogsScreen] Loading audit logs..."));
    QPointer<AuditLogBloc> alive(this);
    AuditLogState loading = state();
    loading.isLoading = true;
    loading.errorText.reset();
    emitState(loading);

    std::exception_ptr failure;
    QList<AuditLogEntry> entries;
    try {
        entries = co_await m_repository.getRecentAuditLogs();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppLogger::error(QStringLiteral("❌ [FinancialSecurityLogsScreen] Load failed"), failure, std::nullopt,
            ErrorSource::backend);
        if (!alive)
            co_return;
        AuditLogState failed;
        failed.isLoading = false;
        failed.errorText = shownText(failure);
        emitState(failed);
        co_return;
    }
    if (!alive)
        co_return;
    const qsizetype count = entries.size();
    AuditLogState loaded;
    loaded.isLoading = false;
    loaded.entries = std::move(entries);
    emitState(loaded);
    AppLogger::success(QStringLiteral("✅ [FinancialSecurityLogsScreen] Logs loaded"),
        QVariantMap { { QStringLiteral("count"), qint64(count) } });
}
