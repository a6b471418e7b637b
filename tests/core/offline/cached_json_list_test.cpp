#include "core/offline/cached_json_list.h"

#include <gtest/gtest.h>

#include "core/error/app_exceptions.h"
#include "platform/key_value_store.h"
#include "support/qt_printers.h"

// The entries of a text already read are remembered; whatever changes the stored text, through
// this list or straight in the store, is what the next read gives.
TEST(CachedJsonList, ReadsWhatTheStoreHoldsNowWhoeverWroteIt)
{
    const QString key = QStringLiteral("cache_things");
    CachedJsonList::write(key, QJsonArray { QJsonObject { { "id", "a" } } });
    EXPECT_EQ(CachedJsonList::read(key), (QList<QJsonObject> { QJsonObject { { "id", "a" } } }));
    EXPECT_EQ(CachedJsonList::read(key), (QList<QJsonObject> { QJsonObject { { "id", "a" } } }));

    KeyValueStore::instance().setString(key, QStringLiteral(R"([{"id":"b"},{"id":"c"}])"));
    EXPECT_EQ(CachedJsonList::read(key),
        (QList<QJsonObject> { QJsonObject { { "id", "b" } }, QJsonObject { { "id", "c" } } }));

    CachedJsonList::replace(key, QJsonArray { QJsonObject { { "id", "d" } } });
    EXPECT_EQ(CachedJsonList::read(key), (QList<QJsonObject> { QJsonObject { { "id", "d" } } }));

    KeyValueStore::instance().setString(key, QStringLiteral("[{\"id\":"));
    EXPECT_THROW(CachedJsonList::read(key), FormatException);
    KeyValueStore::instance().setString(key, QString());
    EXPECT_TRUE(CachedJsonList::read(key).isEmpty());
}
