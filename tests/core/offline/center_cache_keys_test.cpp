/*
 * Checks how preference keys are told apart: caches that belong to a centre, and settings that
 * belong to the installation. One test classifies single keys by their names; the other fills the
 * store with both kinds, removes the caches and compares what is left.
 */
#include "core/offline/center_cache_keys.h"

#include <gtest/gtest.h>

#include "platform/key_value_store.h"
#include "support/qt_printers.h"

TEST(CenterCacheKeys, TellsACentresCachesFromTheInstallationsOwnKeys)
{
    const struct
    {
        const char *key;
        bool centre;
    } cases[] = {
        { "cache_subjects_c1", true },
        { "cached_schedule_sessions", true },
        { "cached_schedule_sessions_c1", true },
        { "schedule_cache_timestamp_c1", true },
        { "payments_cache_time_c2", true },
        // Only the name followed by "_" and a centre: a key that merely begins alike is another's.
        { "cached_schedule_sessionsX", false },
        { "selected_center_id", false },
        { "last_center_id", false },
        { "app_language", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(CenterCacheKeys::isCenterCacheKey(QString::fromUtf8(c.key)), c.centre);
    }
}

TEST(CenterCacheKeys, RemovesEveryCentresTimetableCacheAndKeepsTheRest)
{
    KeyValueStore &store = KeyValueStore::instance();
    // Two centres have keys here, so a removal limited to one of them would leave
    // cached_schedule_sessions_c1 or cached_schedule_sessions_c2 behind and fail the exact
    // comparison below.
    store.setString("cached_schedule_sessions_c1", "[]");
    store.setString("schedule_cache_timestamp_c1", "2026-01-01T10:00:00");
    store.setString("cached_schedule_sessions_c2", "[]");
    store.setString("selected_center_id", "c2");

    CenterCacheKeys::removeAll(store);

    EXPECT_EQ(store.keys(), (QStringList { "selected_center_id" }));
}
