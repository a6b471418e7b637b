#include "core/sync/sync_queue.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "support/test_environment.h"

namespace {

const QDateTime morning(QDate(2026, 1, 15), QTime(10, 0));

SyncOperation operation(const QString &id, QDateTime createdAt,
                        SyncOperationStatus status = SyncOperationStatus::Pending)
{
    SyncOperation op;
    op.id = id;
    op.type = SyncOperationType::Create;
    op.tableName = "students";
    op.recordId = "s-" + id;
    op.data = QJsonObject{{"id", "s-" + id}};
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

} // namespace

TEST(SyncQueue, KeepsOperationsInOrderOfCreation)
{
    SyncQueue queue;
    EXPECT_TRUE(queue.operations().isEmpty());
    queue.addOperation(operation("b", morning.addSecs(60)));
    queue.addOperation(operation("a", morning));
    queue.addOperation(operation("c", morning.addSecs(60)));
    queue.addOperation(operation("d", morning.addSecs(120)));
    EXPECT_EQ(idsOf(queue.operations()), (QStringList{"a", "b", "c", "d"}))
        << "equal times keep the order they arrived in";
}

TEST(SyncQueue, CountsPendingAndFailedOperationsOnly)
{
    SyncQueue queue;
    queue.addOperation(operation("pending", morning));
    queue.addOperation(operation("running", morning.addSecs(1), SyncOperationStatus::InProgress));
    queue.addOperation(operation("failed", morning.addSecs(2), SyncOperationStatus::Failed));
    queue.addOperation(operation("done", morning.addSecs(3), SyncOperationStatus::Completed));

    EXPECT_EQ(queue.pendingCount(), 2);
    EXPECT_EQ(idsOf(queue.getPendingOperations()), (QStringList{"pending", "failed"}));
}

TEST(SyncQueue, UpdatesInPlaceAndRemovesById)
{
    SyncQueue queue;
    queue.addOperation(operation("a", morning));
    queue.addOperation(operation("b", morning.addSecs(1)));
    queue.addOperation(operation("c", morning.addSecs(2)));

    const SyncOperation running = queue.operations().at(1).copyWith(SyncOperationStatus::InProgress,
                                                                    {.lastAttemptedAt = morning.addSecs(5)});
    queue.updateOperation(running);
    EXPECT_EQ(idsOf(queue.operations()), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(queue.operations().at(1), running);

    const QList<SyncOperation> before = queue.operations();
    queue.updateOperation(operation("unknown", morning, SyncOperationStatus::Failed));
    EXPECT_EQ(queue.operations(), before) << "an id not in the queue changes nothing";

    queue.removeOperation("b");
    EXPECT_EQ(idsOf(queue.operations()), (QStringList{"a", "c"}));
    queue.removeOperation("unknown");
    EXPECT_EQ(idsOf(queue.operations()), (QStringList{"a", "c"}));
}

TEST(SyncQueue, KeepsEveryQueuedChangeAcrossARestart)
{
    {
        SyncQueue queue;
        queue.addOperation(operation("a", morning));
        queue.addOperation(operation("b", morning.addSecs(1)));
        queue.addOperation(operation("c", morning.addSecs(2)));
        queue.updateOperation(queue.operations().at(0).copyWith(
            SyncOperationStatus::Failed,
            {.errorMessage = "Connection refused", .lastAttemptedAt = morning.addSecs(10), .retryCount = 1}));
        queue.removeOperation("c");
    }
    EXPECT_EQ(TestEnvironment::keyValueStore().keys(), QStringList{"sync_queue"}) << "one entry holds the queue";

    SyncQueue reopened;
    ASSERT_EQ(idsOf(reopened.operations()), (QStringList{"a", "b"}));
    const SyncOperation &failed = reopened.operations().at(0);
    EXPECT_EQ(failed.status, SyncOperationStatus::Failed);
    EXPECT_EQ(failed.errorMessage, "Connection refused");
    EXPECT_EQ(failed.retryCount, 1);
    EXPECT_EQ(failed.lastAttemptedAt, morning.addSecs(10));
    EXPECT_EQ(reopened.operations().at(1), operation("b", morning.addSecs(1)));
    EXPECT_EQ(reopened.pendingCount(), 2);
}

TEST(SyncQueue, ABatchTakesItsPlacesByCreationAndSurvivesARestart)
{
    {
        SyncQueue queue;
        queue.addOperation(operation("b", morning.addSecs(2)));
        queue.addOperations({operation("c", morning.addSecs(3)), operation("a", morning.addSecs(1))});
        EXPECT_EQ(idsOf(queue.operations()), (QStringList{"a", "b", "c"}));
        queue.removeOperation("b");
    }
    SyncQueue reopened;
    EXPECT_EQ(idsOf(reopened.operations()), (QStringList{"a", "c"}));
    EXPECT_EQ(reopened.operations().at(1), operation("c", morning.addSecs(3)));
}

TEST(SyncQueue, AnAttemptCutShortByTheProgramClosingIsDueAgain)
{
    {
        SyncQueue queue;
        queue.addOperation(operation("a", morning));
        queue.updateOperation(queue.operations().at(0).copyWith(SyncOperationStatus::InProgress,
                                                                {.lastAttemptedAt = morning.addSecs(5)}));
        EXPECT_EQ(queue.pendingCount(), 0);
    }
    SyncQueue reopened;
    EXPECT_EQ(reopened.pendingCount(), 1);
    EXPECT_EQ(reopened.operations().at(0).status, SyncOperationStatus::Pending);
}

TEST(SyncQueue, StartsFromWhatCanBeReadOfADamagedEntry)
{
    SyncQueue queue;
    queue.addOperation(operation("a", morning));
    const QString good = *KeyValueStore::instance().getString("sync_queue");
    const struct
    {
        const char *name;
        QString stored;
        QStringList ids;
    } cases[] = {
        {"not JSON", "[{\"id\":", {}},
        {"not a list", "{\"id\": \"a\"}", {}},
        {"an unreadable entry beside a good one",
         good.left(good.size() - 1) + ",{\"id\":\"x\",\"type\":\"merge\"}]", {"a"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeyValueStore::instance().setString("sync_queue", c.stored);
        EXPECT_EQ(idsOf(SyncQueue().operations()), c.ids);
    }
}
