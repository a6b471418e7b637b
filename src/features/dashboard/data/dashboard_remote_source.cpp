/*
 * Calls one remote procedure with the centre's id and passes on its JSON object, logging and
 * rethrowing failures.
 */
#include "features/dashboard/data/dashboard_remote_source.h"

#include "core/error/app_exceptions.h"
#include "core/supabase/backend_requests.h"
#include "platform/console.h"

using BackendRequests::currentError;

namespace {

const QString procedure = QStringLiteral("get_dashboard_summary");

} // namespace

// The id is taken by value because a coroutine keeps its parameters in its own frame, where it
// outlives the caller's string during the await.
QCoro::Task<QJsonObject> DashboardRemoteSource::getDashboardSummary(QString centerId)
{
    try {
        const QJsonObject params { { QStringLiteral("p_center_id"), centerId } };
        const QJsonValue answer = co_await BackendRequests::rpc(procedure, params).execute();
        if (!answer.isObject())
            throw FormatException(procedure + QStringLiteral(" did not answer an object"));
        co_return answer.toObject();
    } catch (...) {
        Console::print(QStringLiteral("❌ [DashboardRemote] Error: ") + currentError());
        throw;
    }
}
