#include "core/offline/cached_json_list.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/error/app_exceptions.h"
#include "core/offline/cached_json_list_off_thread.h"
#include "platform/key_value_store.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/real_time_limit.h"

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

namespace {

// The list stored under `key` now, parsed on a worker thread.
QCoro::Task<QList<QJsonObject>> parseStored(const QString &key)
{
    return CachedJsonList::parseOffThread(key, KeyValueStore::instance().getString(key));
}

} // namespace

// A text read for the first time is parsed on a worker thread: the window handles its events until
// the entries are in, and they are those of the text stored when they were asked for, whatever was
// written meanwhile. A text parsed before answers without waiting; one that does not parse throws
// where it was asked for, as read() does.
TEST(CachedJsonList, AListReadOffTheUiThreadIsTheTextStoredWhenAsked)
{
    const QString key = QStringLiteral("cache_many_things");
    QJsonArray many;
    for (int i = 1; i <= 20'000; ++i)
        many.append(QJsonObject { { "id", QStringLiteral("t%1").arg(i) }, { "name", "شيء" } });
    CachedJsonList::write(key, many);

    const auto readInto = [](QString listKey, bool &finished, QList<QJsonObject> &out) -> QCoro::Task<> {
        out = co_await parseStored(listKey);
        finished = true;
    };
    bool done = false;
    QList<QJsonObject> entries;
    int handledMeanwhile = 0;
    QTimer other;
    other.setInterval(0);
    QObject::connect(&other, &QTimer::timeout, [&] { handledMeanwhile += done ? 0 : 1; });
    other.start();
    readInto(key, done, entries);
    ASSERT_FALSE(done) << "the text was parsed before the call returned";
    const QList<QJsonObject> later { QJsonObject { { "id", "later" } } };
    CachedJsonList::write(key, QJsonArray { later.first() });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, RealTimeLimit::of(20'000)));
    other.stop();

    EXPECT_GT(handledMeanwhile, 0) << "the UI thread was held until the answer";
    ASSERT_EQ(entries.size(), 20'000) << "the list as it was when asked";
    EXPECT_EQ(entries.first().value("id"), "t1");
    EXPECT_EQ(entries.last().value("id"), "t20000");

    EXPECT_EQ(await(parseStored(key)), later) << "the text written meanwhile comes next";
    done = false;
    readInto(key, done, entries);
    EXPECT_TRUE(done) << "a text parsed before answers at once";
    EXPECT_EQ(entries, later);

    KeyValueStore::instance().setString(key, QStringLiteral("[{\"id\":"));
    EXPECT_THROW(await(parseStored(key)), FormatException);
    KeyValueStore::instance().setString(key, QString());
    EXPECT_TRUE(await(parseStored(key)).isEmpty());
}
