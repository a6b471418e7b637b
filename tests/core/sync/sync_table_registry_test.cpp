/*
 * Checks how the registry finds the executors for a queued record by its table name: several names
 * may share one entry, while a name that two entries claim is refused.
 */
#include "core/sync/sync_table_registry.h"

#include <gtest/gtest.h>

namespace {

// Fits the push signature but is not called here; the tests only look entries up.
QCoro::Task<> sendNothingQueued(SyncService &, SyncOperation, std::optional<QJsonObject>)
{
    co_return;
}

} // namespace

TEST(SyncTableRegistry, FindsATablesExecutorsUnderEachNameItIsQueuedUnderAndNoOther)
{
    SyncTableRegistry tables;
    tables.addQueuedRecords({ .tableNames = { "subjects", "courses" }, .push = &sendNothingQueued });
    tables.addQueuedRecords(
        { .tableNames = { "expenses" }, .push = &sendNothingQueued, .pushesCreationsOnly = true });

    const QueuedRecordExecutors *subjects = tables.queuedRecordsOf("subjects");
    ASSERT_NE(subjects, nullptr);
    // Equal pointers mean one shared entry, not two equal copies.
    EXPECT_EQ(tables.queuedRecordsOf("courses"), subjects) << "an older name reaches the same executors";
    ASSERT_NE(tables.queuedRecordsOf("expenses"), nullptr);
    EXPECT_TRUE(tables.queuedRecordsOf("expenses")->pushesCreationsOnly);
    EXPECT_EQ(tables.queuedRecordsOf("course"), nullptr);
    EXPECT_EQ(tables.queuedRecordsOf(""), nullptr);
}

TEST(SyncTableRegistry, RefusesATableTwoAreasRegister)
{
    // The second would never be reached: which executors a record meets must not hang on the order
    // of registration.
    SyncTableRegistry tables;
    tables.addQueuedRecords({ .tableNames = { "sessions", "schedules" }, .push = &sendNothingQueued });
    EXPECT_THROW(tables.addQueuedRecords({ .tableNames = { "schedules" }, .push = &sendNothingQueued }),
        std::logic_error);
    // The refused registration leaves the first one in place.
    EXPECT_NE(tables.queuedRecordsOf("schedules"), nullptr);
}
