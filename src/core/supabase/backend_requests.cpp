/*
 * Starts table and function requests on the shared backend client and reads results too large for
 * one request. rowsWhereIn splits a long value list into pieces and can have pagesOf read each
 * piece page by page; the remaining helpers pick values out of the JSON.
 */
#include "core/supabase/backend_requests.h"

#include <QJsonObject>
#include <QSet>
#include <exception>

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

QCoro::Task<QList<QJsonArray>> BackendRequests::pagesOf(PostgrestBuilder read, int pageSize)
{
    QList<QJsonArray> pages;
    for (int offset = 0;; offset += pageSize) {
        // Copied, so one page's range is not carried into the next.
        PostgrestBuilder page = read;
        // A fixed order keeps pages from overlapping or skipping rows. With pageSize 100 the
        // ranges are 0-99, then 100-199.
        page.order(QStringLiteral("id")).range(offset, offset + pageSize - 1);
        QJsonArray rows = co_await page.rows();
        // Exactly 200 rows take a third, empty read to find the end.
        const bool last = rows.size() < pageSize;
        if (!rows.isEmpty())
            pages.append(std::move(rows));
        if (last)
            break;
    }
    co_return pages;
}

QCoro::Task<QJsonArray> BackendRequests::rowsWhereIn(
    PostgrestBuilder read, QString column, QStringList values, int pageSize)
{
    QJsonArray rows;
    // An empty list sends no request and gives no rows. A value repeated in two pieces brings its
    // rows twice.
    for (qsizetype start = 0; start < values.size(); start += inListPieceSize) {
        PostgrestBuilder piece = read;
        piece.inFilter(column, values.mid(start, inListPieceSize));
        QList<QJsonArray> pages;
        if (pageSize > 0) {
            // Awaited as a named task: GCC 12 destroys a temporary made inside a co_await twice.
            QCoro::Task<QList<QJsonArray>> reading = pagesOf(std::move(piece), pageSize);
            pages = co_await std::move(reading);
        } else {
            pages.append(co_await piece.rows());
        }
        for (const QJsonArray &page : std::as_const(pages)) {
            for (const QJsonValue &row : page)
                rows.append(row);
        }
    }
    co_return rows;
}

QStringList BackendRequests::distinctTexts(const QJsonArray &rows, const QString &key)
{
    QStringList texts;
    QSet<QString> seen;
    for (const QJsonValue &row : rows) {
        const QJsonValue value = row.toObject().value(key);
        // Keeps the order of first appearance and skips values that are not text.
        if (value.isString() && !seen.contains(value.toString())) {
            seen.insert(value.toString());
            texts.append(value.toString());
        }
    }
    return texts;
}

QJsonValue BackendRequests::firstPresent(std::initializer_list<QJsonValue> values)
{
    for (const QJsonValue &value : values) {
        // False, 0 and empty text count as present.
        if (!value.isNull() && !value.isUndefined())
            return value;
    }
    return QJsonValue(QJsonValue::Null);
}

QString BackendRequests::currentError()
{
    // Has an exception to describe only while one is being handled, so call it from a catch block.
    return errorText(std::current_exception());
}
