/*
 * Asks the backend for the newest release row of a platform, turns it into a model and checks it
 * before handing it on.
 */
#include "features/updater/data/data_sources/update_remote_data_source_impl.h"

#include "core/supabase/postgrest_builder.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/updater/data/release_check.h"

QCoro::Task<std::optional<AppVersionModel>> UpdateRemoteDataSourceImpl::getLatestVersion(QString platformKey)
{
    PostgrestBuilder request = SupabaseClientManager::client().from(QStringLiteral("app_versions"));
    // Sorted newest first and cut to one row, so "newest" means the latest created_at, not the
    // highest version number.
    request.select()
        .eq(QStringLiteral("platform"), platformKey)
        .order(QStringLiteral("created_at"), Qt::DescendingOrder)
        .limit(1)
        .timeout(timeLimitMs);
    const std::optional<QJsonObject> row = co_await request.maybeSingle();
    // A platform without releases is a normal answer, not an error.
    if (!row)
        co_return std::nullopt;
    AppVersionModel release = AppVersionModel::fromJson(*row);
    ReleaseCheck::require(release);
    co_return release;
}
