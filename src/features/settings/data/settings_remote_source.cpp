#include "features/settings/data/settings_remote_source.h"

#include <QJsonArray>
#include <QJsonObject>

#include <exception>

#include "core/error/app_exceptions.h"
#include "core/supabase/postgrest_builder.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/console.h"

namespace {

// The centre's active prices in `source` (a view or a table).
PostgrestBuilder activePrices(const QString &source, const QString &columns, const QString &centerId)
{
    PostgrestBuilder request = SupabaseClientManager::client().from(source);
    request.select(columns)
        .eq(QStringLiteral("center_id"), centerId)
        .eq(QStringLiteral("is_active"), true)
        .order(QStringLiteral("subject_name"), Qt::DescendingOrder, false);
    return request;
}

QList<CoursePrice> pricesOf(const QJsonArray &rows)
{
    QList<CoursePrice> prices;
    prices.reserve(rows.size());
    for (const QJsonValue &row : rows)
        prices.append(CoursePrice::fromJson(row.toObject()));
    return prices;
}

} // namespace

QCoro::Task<QList<CoursePrice>> SettingsRemoteSource::getCoursePrices(QString centerId)
{
    try {
        const QJsonArray rows =
            co_await activePrices(QStringLiteral("course_prices_view"), QStringLiteral("*"), centerId).rows();
        co_return pricesOf(rows);
    } catch (...) {
        Console::print(QStringLiteral("❌ [getCoursePrices] Error: ") + errorText(std::current_exception()));
    }
    try {
        // The embedded teacher is asked for as the table's readers ask for it, and not kept.
        const QJsonArray rows = co_await activePrices(QStringLiteral("course_prices"),
                                                      QStringLiteral("*,teachers!left(id,user_id,users!left(full_name))"),
                                                      centerId)
                                    .rows();
        co_return pricesOf(rows);
    } catch (...) {
        Console::print(QStringLiteral("❌ [getCoursePrices] Fallback Error: ") + errorText(std::current_exception()));
    }
    co_return QList<CoursePrice>{};
}
