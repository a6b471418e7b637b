/*
 * Queues operations by hand, runs the sync engine against the fake backend, then checks what
 * became of the queue, the local rows and the run's status. A completed operation leaves the
 * queue, while one that failed stays in it with its status, retry count and error. The fixture's
 * engine runs the queue, the table push and the pull in one go, so the tests see the effect of a
 * whole run. Retry delays follow the test clock, which a test moves on once a console line shows
 * that a retry is waiting.
 */
#include "core/sync/sync_queue_runner.h"

#include "features/sync/data/sync_stages_fixture.h"
#include "support/real_time_limit.h"

namespace {

class SyncQueueRunnerTest : public SyncStagesTest
{
protected:
    // Returns the operation as it was when queued. The tests keep it for its id, since the queue's
    // own entry changes during a run and has to be read again through queuedOperation.
    SyncOperation queue(
        SyncOperationType type, const QString &table, const QString &recordId, QJsonObject data = {})
    {
        if (data.isEmpty())
            data = SyncOperation::recordData(recordId);
        SyncOperation operation = SyncOperation::pending(type, table, recordId, data);
        sync->queue().addOperation(operation);
        // Moves the clock on so that two operations queued in a row do not share one time.
        clock->advance(1);
        return operation;
    }

    void addUnsyncedRoom(const QString &id)
    {
        database->rooms().insert(
            RoomData { id, centerId, "101", "قاعة " + id, 30, {}, "available", false, updatedAt });
    }

    // An empty result means that the operation has left the queue, which is how the tests
    // recognise one that completed.
    std::optional<SyncOperation> queuedOperation(const QString &id) const
    {
        for (const SyncOperation &operation : sync->queue().operations()) {
            if (operation.id == id)
                return operation;
        }
        return std::nullopt;
    }
};

} // namespace

TEST_F(SyncQueueRunnerTest, SendsNothingWhenTheLocalDataBelongsToAnotherCentre)
{
    KeyValueStore::instance().setString("last_center_id", "c1");
    KeyValueStore::instance().setString("selected_center_id", "c2");
    addUnsyncedStudent("s1", "منى");
    queue(SyncOperationType::Create, "students", "s1");
    const QList<SyncOperation> before = sync->queue().operations();

    runSync();

    EXPECT_TRUE(dataRequests().isEmpty()) << dataRequests().first().path.toStdString();
    EXPECT_TRUE(
        console.lines().contains("⚠️ [SyncService] Local data belongs to another centre: nothing sent"));
    EXPECT_EQ(sync->status(), SyncStatus::Failed);
    EXPECT_FALSE(database->students().selectOne(Students::id.equals("s1")).isSynced);
    EXPECT_EQ(sync->queue().operations(), before);
}

TEST_F(SyncQueueRunnerTest, RetriesARefusedOperationAfterTwoAndFourSecondsThenGoesOn)
{
    addUnsyncedRoom("r1");
    addUnsyncedRoom("r2");
    // Matches on the id in the body, since both rooms are sent to the same path and r2 has to get
    // through.
    fake.failWhere(
        [](const FakeRequest &request) {
            return request.path == "/rest/v1/classrooms" && request.json().toObject().value("id") == "r1";
        },
        403, QJsonObject { { "code", "42501" }, { "message", "permission denied for table classrooms" } });
    const SyncOperation refused = queue(SyncOperationType::Create, "classrooms", "r1");
    const SyncOperation next = queue(SyncOperationType::Create, "rooms", "r2");

    const std::shared_ptr<bool> ended = startRun();
    ASSERT_TRUE(waitForLine("🔁 Scheduling retry for operation " + refused.id + " (attempt 1)"));
    // One millisecond short of the two-second delay. Once waitForAnswers has let outstanding
    // requests finish, a retry that came too early would have logged its second attempt.
    clock->advance(1'999);
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    EXPECT_TRUE(console.linesStartingWith("🔁 Scheduling retry for operation " + refused.id + " (attempt 2)")
                    .isEmpty());
    EXPECT_FALSE(*ended) << "the retry runs inside the run";
    // Completes 1,999 + 1 = 2,000 ms, so the second attempt runs now, is refused too and schedules
    // the next retry.
    clock->advance(1);
    ASSERT_TRUE(waitForLine("🔁 Scheduling retry for operation " + refused.id + " (attempt 2)"));
    // The second delay counts from the second refusal, not from the start of the run. The third
    // refusal has no retry left, which gives the retry count of 3 below.
    clock->advance(4'000);
    ASSERT_TRUE(waitForLine("❌ Max retries exceeded for operation " + refused.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return *ended; }, RealTimeLimit::of(5000)));

    const std::optional<SyncOperation> failed = queuedOperation(refused.id);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, SyncOperationStatus::Failed);
    EXPECT_EQ(failed->retryCount, 3);
    EXPECT_FALSE(queuedOperation(next.id)) << "the next operation ran and completed";
    EXPECT_TRUE(fake.table("classrooms").find("id", "r2"));
    EXPECT_TRUE(database->rooms().selectOne(Rooms::id.equals("r2")).isSynced);
    EXPECT_FALSE(database->rooms().selectOne(Rooms::id.equals("r1")).isSynced);
    EXPECT_EQ(sync->status(), SyncStatus::Success)
        << "a refusal keeps its operation, not the whole run, back";
}

TEST_F(SyncQueueRunnerTest, KeepsAnOperationItCannotSendQueuedWithoutRetryingItInThePass)
{
    addUnsyncedRoom("r1");
    // Three operations that fail for what they contain, not for an answer of the backend, so
    // waiting and trying again would change nothing.
    const struct
    {
        const char *name;
        QString table;
        QJsonObject data;
        QString error;
    } cases[] = {
        { "no executor", "foo", SyncOperation::recordData("x1"), "Unsupported table type: foo" },
        { "a record that is no map", "group_enrollments", QJsonObject { { "id", "x1" }, { "record", 5 } },
            "must be a map" },
        { "a membership without its group", "group_enrollments",
            SyncOperation::recordData("x1", QJsonObject { { "student_id", "s1" } }),
            "\"record\" must name \"group_id\"" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sync->queue().clear();
        // The run of the previous case has marked r1 synced. The companion sets just this one
        // column, so the room is unsynced again and its flag tells about the present case.
        RoomsCompanion changed;
        changed.isSynced = false;
        database->rooms().update(changed, Rooms::id.equals("r1"));
        console.clear();
        const SyncOperation broken = queue(SyncOperationType::Create, c.table, "x1", c.data);
        const SyncOperation next = queue(SyncOperationType::Update, "rooms", "r1");

        runSync();

        const std::optional<SyncOperation> kept = queuedOperation(broken.id);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->status, SyncOperationStatus::Failed);
        // One failed attempt and no retry, against the three attempts of an operation the backend
        // refuses.
        EXPECT_EQ(kept->retryCount, 1);
        EXPECT_TRUE(kept->errorMessage && kept->errorMessage->contains(c.error))
            << kept->errorMessage.value_or("").toStdString();
        EXPECT_TRUE(console.linesStartingWith("🔁 Scheduling retry for operation " + broken.id).isEmpty());
        EXPECT_FALSE(queuedOperation(next.id));
        EXPECT_TRUE(database->rooms().selectOne(Rooms::id.equals("r1")).isSynced);
    }
}

TEST_F(SyncQueueRunnerTest, StopsThePassAndFailsTheRunWhenTheBackendCannotBeReached)
{
    addUnsyncedRoom("r1");
    addUnsyncedRoom("r2");
    const SyncOperation first = queue(SyncOperationType::Create, "rooms", "r1");
    const SyncOperation second = queue(SyncOperationType::Create, "rooms", "r2");
    fake.goAway();

    const std::shared_ptr<bool> ended = startRun();
    ASSERT_TRUE(waitForLine("🔁 Scheduling retry for operation " + first.id + " (attempt 1)"));
    clock->advance(2'000);
    ASSERT_TRUE(waitForLine("🔁 Scheduling retry for operation " + first.id + " (attempt 2)"));
    clock->advance(4'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return *ended; }, RealTimeLimit::of(5000)));

    EXPECT_EQ(sync->status(), SyncStatus::Failed);
    // The pass ends at the first operation that runs out of attempts against an unreachable
    // backend, so r2 is not tried and its operation stays pending.
    EXPECT_TRUE(console.linesStartingWith("📤 Pushing create operation for rooms.r2").isEmpty());
    EXPECT_EQ(queuedOperation(first.id)->retryCount, 3);
    EXPECT_EQ(queuedOperation(second.id)->status, SyncOperationStatus::Pending);
}

TEST_F(SyncQueueRunnerTest, CountsARecordTheBackendNoLongerHasAsDeleted)
{
    const struct
    {
        const char *name;
        QString table;
    } cases[] = {
        { "a payment", "payments" },
        { "a timetable slot", "schedules" },
        { "a subject", "courses" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // No row "missing-1" was put into the backend, yet the delete has to complete: the wanted
        // result, no such row, is already there.
        const SyncOperation gone = queue(SyncOperationType::Delete, c.table, "missing-1");

        runSync();

        EXPECT_FALSE(queuedOperation(gone.id));
        EXPECT_TRUE(console.lines().contains("✅ Successfully deleted record missing-1 from " + c.table));
    }
}
