#include "core/supabase/backend_requests.h"

#include <exception>
#include <vector>

#include "core/error/app_exceptions.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"

PostgrestBuilder BackendRequests::from(const QString &table)
{
    return SupabaseClientManager::client().from(table);
}

PostgrestBuilder BackendRequests::rpc(const QString &function, const QJsonObject &params)
{
    return SupabaseClientManager::client().rpc(function, params);
}

namespace {

// The answers of `pieces` in their order, joined into one list.
QCoro::Task<QJsonArray> joinedRows(std::vector<QCoro::Task<QJsonArray>> pieces)
{
    QJsonArray rows;
    for (QCoro::Task<QJsonArray> &piece : pieces) {
        const QJsonArray answer = co_await std::move(piece);
        for (const QJsonValue &row : answer)
            rows.append(row);
    }
    co_return rows;
}

} // namespace

// Not a coroutine itself: every piece is asked for before it returns, so `read` and `ids` need
// not outlive the call.
QCoro::Task<QJsonArray> BackendRequests::rowsInPieces(const QStringList &ids,
                                                      const std::function<PostgrestBuilder(const QStringList &piece)> &read)
{
    std::vector<QCoro::Task<QJsonArray>> pieces;
    for (qsizetype start = 0; start < ids.size(); start += idsPerRequest)
        pieces.push_back(read(ids.mid(start, idsPerRequest)).rows());
    return joinedRows(std::move(pieces));
}

QJsonValue BackendRequests::firstPresent(std::initializer_list<QJsonValue> values)
{
    for (const QJsonValue &value : values) {
        if (!value.isNull() && !value.isUndefined())
            return value;
    }
    return QJsonValue(QJsonValue::Null);
}

QString BackendRequests::currentError()
{
    return errorText(std::current_exception());
}
