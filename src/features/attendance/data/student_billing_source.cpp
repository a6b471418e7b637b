/*
 * Queries the billing relation through the shared backend client and turns its rows into status
 * values, for one student or for several students of a group. Both coroutines build the value with
 * the same row reader. An error thrown by a request is not caught here, so it reaches whoever
 * awaits the task.
 */
#include "features/attendance/data/student_billing_source.h"

#include <QJsonArray>

#include "core/supabase/backend_requests.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/utils/form_utils.h"
#include "core/utils/json_read.h"

namespace {

const QString relation = QStringLiteral("student_billing_status");
const QString columns = QStringLiteral("payment_status, sessions_remaining, sessions_debt");

qint64 wholeCount(const QJsonObject &row, const QString &key)
{
    return FormUtils::wholePart(JsonRead::number(JsonRead::field(row, key)));
}

} // namespace

StudentBillingStatus StudentBillingStatus::fromJson(const QJsonObject &row)
{
    StudentBillingStatus status;
    // The value starts from the struct's defaults, so paymentStatus serves as its own fallback and
    // stays "ok" when the field is absent.
    status.paymentStatus
        = JsonRead::text(JsonRead::field(row, QStringLiteral("payment_status")), status.paymentStatus);
    status.sessionsRemaining = wholeCount(row, QStringLiteral("sessions_remaining"));
    status.sessionsDebt = wholeCount(row, QStringLiteral("sessions_debt"));
    return status;
}

// The ids are taken by value so that the coroutine's frame owns them while it is suspended;
// references could dangle by then.
QCoro::Task<std::optional<StudentBillingStatus>> StudentBillingSource::statusOf(
    QString studentId, QString groupId)
{
    const std::optional<QJsonObject> row = co_await SupabaseClientManager::client()
                                               .from(relation)
                                               .select(columns)
                                               .eq(QStringLiteral("student_id"), studentId)
                                               .eq(QStringLiteral("group_id"), groupId)
                                               .maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return StudentBillingStatus::fromJson(*row);
}

QCoro::Task<QHash<QString, StudentBillingStatus>> StudentBillingSource::statusesOf(
    QString groupId, QStringList studentIds)
{
    QHash<QString, StudentBillingStatus> statuses;
    if (studentIds.isEmpty())
        co_return statuses;
    // student_id is added to the columns only here, because the rows of several students have to
    // be told apart.
    const QJsonArray rows
        = co_await BackendRequests::rowsWhereIn(SupabaseClientManager::client()
                                                    .from(relation)
                                                    .select(QStringLiteral("student_id, ") + columns)
                                                    .eq(QStringLiteral("group_id"), groupId),
            QStringLiteral("student_id"), studentIds);
    for (const QJsonValue &row : rows) {
        const QJsonObject object = row.toObject();
        // insert() replaces, so if a student came in two rows the later one would stand, whereas
        // statusOf throws on several rows.
        statuses.insert(JsonRead::text(JsonRead::field(object, QStringLiteral("student_id"))),
            StudentBillingStatus::fromJson(object));
    }
    co_return statuses;
}
