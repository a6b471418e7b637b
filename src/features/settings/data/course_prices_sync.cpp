/*
 * Registers a pull step with the synchronisation that fetches the centre's price list and writes
 * it to the local settings cache.
 */
#include "features/settings/data/course_prices_sync.h"

#include "core/supabase/backend_requests.h"
#include "core/sync/sync_table_registry.h"
#include "features/settings/data/settings_local_source.h"
#include "features/settings/data/settings_remote_source.h"
#include "platform/console.h"

using BackendRequests::currentError;

void CoursePricesSync::registerWith(SyncTableRegistry &tables)
{
    tables.addPull({ QStringLiteral("course prices"), &CoursePricesSync::pull });
}

QCoro::Task<bool> CoursePricesSync::pull(SyncService &, QString centerId)
{
    QList<CoursePrice> prices;
    try {
        prices = co_await SettingsRemoteSource().fetchCoursePrices(centerId);
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ Course prices not refreshed, the last copy stays: ") + currentError());
        // True although the read failed, so the run goes on; returning here also skips the save,
        // which keeps the last copy.
        co_return true;
    }
    // A list that was read but is empty is saved too and replaces the last copy.
    SettingsLocalSource().saveCoursePrices(centerId, prices);
    Console::print(
        QStringLiteral("✅ Pulled ") + QString::number(prices.size()) + QStringLiteral(" course prices."));
    co_return true;
}
