#include "core/sync/sync_queue.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

#include "core/database/app_database.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "support/test_environment.h"

namespace {

const QDateTime morning(QDate(2026, 1, 15), QTime(10, 0));

SyncOperation operation(
    const QString &id, QDateTime createdAt, SyncOperationStatus status = SyncOperationStatus::Pending)
{
    SyncOperation op;
    op.id = id;
    op.type = SyncOperationType::Create;
    op.tableName = "students";
    op.recordId = "s-" + id;
    op.data = QJsonObject { { "id", "s-" + id } };
    op.status = status;
    op.createdAt = std::move(createdAt);
    return op;
}

QStringList idsOf(const QList<SyncOperation> &operations)
{
    QStringList ids;
    for (const SyncOperation &op : operations)
        ids << op.id;
    return ids;
}

// The queue over the local database file, as the program opens it; reopen() is the next start.
class SyncQueueTest : public ::testing::Test
{
protected:
    SyncQueue &reopen()
    {
        queue.reset();
        database = std::make_unique<AppDatabase>(path);
        queue = std::make_unique<SyncQueue>(*database);
        return *queue;
    }

    // The rows as another connection to the file sees them (what a crash now would leave).
    QStringList storedIds()
    {
        AppDatabase other(path);
        QStringList ids;
        for (const ResultRow &row : other.query("SELECT id FROM sync_queue ORDER BY rowid"))
            ids << row.at(0).toText();
        return ids;
    }

    const QString path = TestEnvironment::tempPath() + "/kestrova.sqlite";
    std::unique_ptr<AppDatabase> database = std::make_unique<AppDatabase>(path);
    std::unique_ptr<SyncQueue> queue = std::make_unique<SyncQueue>(*database);
};

} // namespace

TEST_F(SyncQueueTest, KeepsOperationsInOrderOfCreation)
{
    EXPECT_TRUE(queue->operations().isEmpty());
    queue->addOperation(operation("b", morning.addSecs(60)));
    queue->addOperation(operation("a", morning));
    queue->addOperation(operation("c", morning.addSecs(60)));
    queue->addOperation(operation("d", morning.addSecs(120)));
    EXPECT_EQ(idsOf(queue->operations()), (QStringList { "a", "b", "c", "d" }))
        << "equal times keep the order they arrived in";
}

TEST_F(SyncQueueTest, CountsPendingAndFailedOperationsOnly)
{
    queue->addOperation(operation("pending", morning));
    queue->addOperation(operation("running", morning.addSecs(1), SyncOperationStatus::InProgress));
    queue->addOperation(operation("failed", morning.addSecs(2), SyncOperationStatus::Failed));
    queue->addOperation(operation("done", morning.addSecs(3), SyncOperationStatus::Completed));

    EXPECT_EQ(queue->pendingCount(), 2);
    EXPECT_EQ(idsOf(queue->getPendingOperations()), (QStringList { "pending", "failed" }));
}

TEST_F(SyncQueueTest, UpdatesInPlaceAndRemovesById)
{
    queue->addOperation(operation("a", morning));
    queue->addOperation(operation("b", morning.addSecs(1)));
    queue->addOperation(operation("c", morning.addSecs(2)));

    const SyncOperation running = queue->operations().at(1).copyWith(
        SyncOperationStatus::InProgress, { .lastAttemptedAt = morning.addSecs(5) });
    queue->updateOperation(running);
    EXPECT_EQ(idsOf(queue->operations()), (QStringList { "a", "b", "c" }));
    EXPECT_EQ(queue->operations().at(1), running);

    const QList<SyncOperation> before = queue->operations();
    queue->updateOperation(operation("unknown", morning, SyncOperationStatus::Failed));
    EXPECT_EQ(queue->operations(), before) << "an id not in the queue changes nothing";

    queue->removeOperation("b");
    EXPECT_EQ(idsOf(queue->operations()), (QStringList { "a", "c" }));
    queue->removeOperation("unknown");
    EXPECT_EQ(idsOf(queue->operations()), (QStringList { "a", "c" }));
}

TEST_F(SyncQueueTest, KeepsEveryQueuedChangeAcrossARestart)
{
    queue->addOperation(operation("a", morning));
    queue->addOperation(operation("b", morning.addSecs(1)));
    queue->addOperation(operation("c", morning.addSecs(2)));
    queue->updateOperation(queue->operations().at(0).copyWith(SyncOperationStatus::Failed,
        { .errorMessage = "Connection refused", .lastAttemptedAt = morning.addSecs(10), .retryCount = 1 }));
    queue->removeOperation("c");
    EXPECT_EQ(storedIds(), (QStringList { "a", "b" })) << "each change is on disk as it is made";
    EXPECT_TRUE(TestEnvironment::keyValueStore().keys().isEmpty())
        << "nothing of the queue in the preferences";

    const SyncQueue &reopened = reopen();
    ASSERT_EQ(idsOf(reopened.operations()), (QStringList { "a", "b" }));
    const SyncOperation &failed = reopened.operations().at(0);
    EXPECT_EQ(failed.status, SyncOperationStatus::Failed);
    EXPECT_EQ(failed.errorMessage, "Connection refused");
    EXPECT_EQ(failed.retryCount, 1);
    EXPECT_EQ(failed.lastAttemptedAt, morning.addSecs(10));
    EXPECT_EQ(reopened.operations().at(1), operation("b", morning.addSecs(1)));
    EXPECT_EQ(reopened.pendingCount(), 2);
}

TEST_F(SyncQueueTest, ABatchTakesItsPlacesByCreationAndSurvivesARestart)
{
    queue->addOperation(operation("b", morning.addSecs(2)));
    queue->addOperations({ operation("c", morning.addSecs(3)), operation("a", morning.addSecs(1)) });
    EXPECT_EQ(idsOf(queue->operations()), (QStringList { "a", "b", "c" }));
    queue->removeOperation("b");
    const SyncQueue &reopened = reopen();
    EXPECT_EQ(idsOf(reopened.operations()), (QStringList { "a", "c" }));
    EXPECT_EQ(reopened.operations().at(1), operation("c", morning.addSecs(3)));
}

TEST_F(SyncQueueTest, AnAttemptCutShortByTheProgramClosingIsDueAgain)
{
    queue->addOperation(operation("a", morning));
    queue->updateOperation(queue->operations().at(0).copyWith(
        SyncOperationStatus::InProgress, { .lastAttemptedAt = morning.addSecs(5) }));
    EXPECT_EQ(queue->pendingCount(), 0);
    const SyncQueue &reopened = reopen();
    EXPECT_EQ(reopened.pendingCount(), 1);
    EXPECT_EQ(reopened.operations().at(0).status, SyncOperationStatus::Pending);
}

TEST_F(SyncQueueTest, TakesOverTheQueueAnEarlierVersionLeftInThePreferencesOnce)
{
    // A preferences file as the previous version wrote it: four operations, one failed twice.
    const QString file = TestEnvironment::tempPath() + "/kestrova_preferences.ini";
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTROVA_TEST_FIXTURES) + "/sync_queue_preferences.ini", file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString earlier = *SettingsKeyValueStore(file).getString("sync_queue");
    KeyValueStore::setInstance(std::make_shared<SettingsKeyValueStore>(file));

    const SyncQueue &taken = reopen();
    ASSERT_EQ(idsOf(taken.operations()), (QStringList { "op-1", "op-2", "op-4", "op-3" }));
    const SyncOperation &failed = taken.operations().at(1);
    EXPECT_EQ(failed.status, SyncOperationStatus::Failed);
    EXPECT_EQ(failed.retryCount, 2);
    EXPECT_EQ(failed.errorMessage, "Connection refused");
    EXPECT_EQ(taken.operations().at(0).data["record"].toObject()["name"].toString(), "ليلى حسن");
    EXPECT_EQ(taken.operations().at(3).type, SyncOperationType::Delete);
    EXPECT_EQ(taken.pendingCount(), 4);

    SettingsKeyValueStore after(file);
    EXPECT_FALSE(after.contains("sync_queue")) << "removed from the preferences";
    EXPECT_EQ(after.getString("language_code"), "ar") << "the rest of the preferences stay";
    EXPECT_EQ(storedIds().size(), 4);

    // A start cut short after the move but before the preferences were written finds the entry
    // again: nothing is taken twice.
    KeyValueStore::instance().setString("sync_queue", earlier);
    EXPECT_EQ(idsOf(reopen().operations()), (QStringList { "op-1", "op-2", "op-4", "op-3" }));
    EXPECT_EQ(storedIds().size(), 4);
}

TEST_F(SyncQueueTest, TakesOverWhatCanBeReadOfADamagedPreferencesEntry)
{
    const QString good
        = QString::fromUtf8(QJsonDocument(QJsonArray { operation("a", morning).toJson() }).toJson());
    const struct
    {
        const char *name;
        QString stored;
        QStringList ids;
    } cases[] = {
        { "not JSON", "[{\"id\":", {} },
        { "not a list", "{\"id\": \"a\"}", {} },
        { "an unreadable entry beside a good one",
            good.trimmed().chopped(1) + ",{\"id\":\"x\",\"type\":\"merge\"}]", { "a" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        queue->clear();
        KeyValueStore::instance().setString("sync_queue", c.stored);
        EXPECT_EQ(idsOf(reopen().operations()), c.ids);
        EXPECT_FALSE(KeyValueStore::instance().contains("sync_queue"));
    }
}

TEST_F(SyncQueueTest, HeldMarksAndRemovalsAreStoredTogether)
{
    queue->addOperations(
        { operation("a", morning), operation("b", morning.addSecs(1)), operation("c", morning.addSecs(2)) });
    queue->holdWrites();
    queue->updateOperation(
        queue->operations().at(0).copyWith(SyncOperationStatus::Failed, { .retryCount = 1 }));
    queue->removeOperation("b");
    queue->addOperation(operation("d", morning.addSecs(3)));
    EXPECT_EQ(storedIds(), (QStringList { "a", "b", "c", "d" }))
        << "an addition is stored at once, the rest held";

    queue->storeHeldWrites();
    EXPECT_EQ(storedIds(), (QStringList { "a", "c", "d" }));
    EXPECT_EQ(reopen().operations().at(0).retryCount, 1);

    queue->holdWrites();
    queue->removeOperation("c");
    EXPECT_EQ(reopen().operations().size(), 2) << "what is held is stored when the queue closes";
}

TEST_F(SyncQueueTest, AfterARefusedWriteTheNextOneStoresTheWholeQueue)
{
    queue->addOperation(operation("a", morning));
    database->execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON sync_queue BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
    queue->addOperation(operation("b", morning.addSecs(1)));
    ASSERT_TRUE(queue->saveFailure().has_value());
    EXPECT_TRUE(queue->saveFailure()->contains("disk refused"));
    EXPECT_EQ(queue->pendingCount(), 2) << "still held for this run";

    database->execute("DROP TRIGGER refuse");
    queue->addOperation(operation("c", morning.addSecs(2)));
    EXPECT_FALSE(queue->saveFailure().has_value());
    EXPECT_EQ(idsOf(reopen().operations()), (QStringList { "a", "b", "c" }));
}
