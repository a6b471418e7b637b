/*
 * Runs the repository over its cache, local table, sync queue and backend, and checks that they
 * agree after each call. Reads prefer a fresh, non-empty cache, then ask the backend when online,
 * and use local data when offline or when the answer is late. A write that reaches the backend
 * leaves a synced row and an empty queue, a refused one changes nothing, and one that cannot get
 * through is kept locally and queued. The clock is moved by hand, so cache age and time limits are
 * exact to the millisecond.
 */
#include "features/subjects/data/subjects_repository.h"

#include "core/error/app_exceptions.h"
#include "core/supabase/transient_failure.h"
#include "core/sync/sync_operation.h"
#include "features/subjects/data/subjects_data_fixture.h"
#include "support/real_time_limit.h"

namespace {

class SubjectsRepositoryTest : public SubjectsDataTest
{
protected:
    // Writes the table and leaves the cache alone, so a test can make the two differ and see which
    // one answered.
    void addLocalRow(
        const QString &id, const QString &name, bool synced, std::optional<QString> description = {})
    {
        SubjectData row;
        row.id = id;
        row.centerId = centerId;
        row.name = name;
        row.description = std::move(description);
        row.monthlyFee = 200;
        row.isActive = true;
        row.isSynced = synced;
        row.updatedAt = clock->now();
        database->subjects().insertOrUpdate(row);
    }

    // Runs getSubjects while the clock moves `advanceMs`, once the backend has been asked.
    QList<Subject> readWhileTimePasses(qint64 advanceMs)
    {
        bool done = false;
        QList<Subject> subjects;
        // The lambda captures nothing on purpose. Its closure is a temporary that is gone after
        // this statement, while the coroutine may still be suspended; parameters live on in the
        // coroutine frame, captures would not.
        [](SubjectsRepository &repo, bool &finished, QList<Subject> &out) -> QCoro::Task<> {
            out = co_await repo.getSubjects();
            finished = true;
        }(repository, done, subjects);
        // The clock may move only after the request has gone out, otherwise the time would pass
        // before the wait for the answer has begun.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !fake.requestsTo("GET", "/rest/v1/courses").isEmpty(); }, RealTimeLimit::of(5000)));
        // Stops one millisecond short of the limit and then takes the last step: for 30'000 the
        // read must still be pending at 29'999 and finish at 30'000.
        clock->advance(advanceMs - 1);
        EXPECT_FALSE(done) << "gave up before the time limit";
        clock->advance(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, RealTimeLimit::of(5000)));
        return subjects;
    }

    SubjectsLocalSource local;
    SubjectsRepository repository { NetworkMonitor::instance() };
};

} // namespace

TEST_F(SubjectsRepositoryTest, AnswersFromTheCacheForFiveMinutesWithoutTouchingTheBackendOrTheTable)
{
    setOnline(true);
    addBackendCourse("math", "Math");
    // The ids differ from the backend's "math", so the result shows which source it came from.
    local.saveSubjects({ subject("a"), subject("b") });
    // Any read of the local table would now fail the call.
    ServiceLocator::instance().registerSingleton<AppDatabase>(unopenableDatabase());

    clock->advance(299'000);
    EXPECT_EQ(idsOf(await(repository.getSubjects())), (QStringList { "a", "b" }));
    EXPECT_TRUE(console.contains("⚡ [SubjectsRepo] Returning cached data (2)"));
    EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/courses").isEmpty());

    ServiceLocator::instance().registerSingleton<AppDatabase>(database);
    // This makes 300'000 ms since the save. The cache is stale at exactly five minutes, not just
    // beyond it.
    clock->advance(1000);
    EXPECT_EQ(idsOf(await(repository.getSubjects())), (QStringList { "math" }));
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/courses").size(), 1);

    // A time stamp from the future (the clock was set back) is fresh as well.
    clock->setNow(clock->now().addSecs(-3600));
    EXPECT_EQ(idsOf(await(repository.getSubjects())), (QStringList { "math" }));
    // Still the one earlier request, so this answer came from the cache.
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/courses").size(), 1);
}

TEST_F(SubjectsRepositoryTest, AFreshButEmptyCacheGoesOnToTheBackend)
{
    setOnline(true);
    addBackendCourse("math", "Math");
    // Saving an empty list still counts as a fresh save, so freshness alone must not end the read
    // here.
    local.saveSubjects({});
    EXPECT_EQ(idsOf(await(repository.getSubjects())), (QStringList { "math" }));
    // The backend's list has replaced the empty entry.
    EXPECT_EQ(idsOf(local.getSubjects()), (QStringList { "math" }));
}

TEST_F(SubjectsRepositoryTest, OfflineTheLocalTableFillsAnEmptyCache)
{
    // Without a call to setOnline(true) the test runs offline, and unsynced rows are returned
    // along with synced ones.
    addLocalRow("r1", "عربي", true);
    addLocalRow("r2", "علوم", true, "معمل");
    addLocalRow("r3", "تاريخ", false);

    const QList<Subject> subjects = await(repository.getSubjects());
    ASSERT_EQ(idsOf(subjects), (QStringList { "r1", "r2", "r3" }));
    for (const Subject &s : subjects) {
        EXPECT_EQ(s.studentCount, 0);
        EXPECT_EQ(s.gradeLevel, std::nullopt);
        EXPECT_EQ(s.fee, 200);
    }
    // The row has no description, and reading it from the table turns that into an empty string;
    // the cache itself can give back a missing one.
    EXPECT_EQ(subjects[0].description, "");
    EXPECT_EQ(subjects[1].description, "معمل");
    EXPECT_TRUE(console.contains("📴 [SubjectsRepo] Offline: Returning local data"));

    // With the table emptied, the next answer can only come from what the first read saved, which
    // is 299 seconds old and still fresh.
    database->subjects().deleteAll();
    clock->advance(299'000);
    EXPECT_EQ(idsOf(await(repository.getSubjects())), (QStringList { "r1", "r2", "r3" }))
        << "now from the cache";
    EXPECT_TRUE(console.contains("⚡ [SubjectsRepo] Returning cached data (3)"));

    // Both local sources are taken away; the read must then give an empty list and not an
    // exception.
    ServiceLocator::instance().unregister<AppDatabase>();
    KeyValueStore::instance().remove(SubjectsLocalSource::_composeKey());
    EXPECT_TRUE(await(repository.getSubjects()).isEmpty()) << "no database and nothing cached";
}

TEST_F(SubjectsRepositoryTest, ABackendThatAnswersTooLateGivesTheLocalData)
{
    setOnline(true);
    addBackendCourse("math", "Math");
    local.saveSubjects({ subject("a") });
    // Old enough that the backend is asked, yet the stale entry stays in place and serves as the
    // fallback below.
    clock->advance(300'000);
    fake.stallRoute("GET", "/rest/v1/courses");

    EXPECT_EQ(idsOf(readWhileTimePasses(30'000)), (QStringList { "a" }));
    const QStringList lines = linesStartingWith("❌ [SubjectsRepo] Remote fetch failed or timed out: ");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("TimeoutException"));
}

TEST_F(SubjectsRepositoryTest, ASubjectAddedOfflineFollowsTheBackendsListOnceAndOnlyOnce)
{
    addBackendCourse("math", "Math");
    addBackendCourse("bio", "Biology");
    // Made offline, so the subject is in the cache and its row is unsynced. Both are needed for it
    // to be appended to the backend's list later.
    await(repository.addSubject(subject("new", "Geography")));
    // Unsynced, but no longer cached: nothing to append it from.
    addLocalRow("ghost", "Ghost", false);

    setOnline(true);
    fake.clearRouteRules();
    clock->advance(300'000);
    fake.failRoute("POST", "/rest/v1/courses", 503); // the sync engine's push does not get through
    EXPECT_EQ(idsOf(await(repository.getSubjects())), (QStringList { "math", "bio", "new" }));
    EXPECT_EQ(idsOf(local.getSubjects()), (QStringList { "math", "bio", "new" }));

    // The backend now lists the subject itself, so the local copy must not be added a second time.
    addBackendCourse("new", "Geography");
    clock->advance(300'000);
    EXPECT_EQ(idsOf(await(repository.getSubjects())), (QStringList { "math", "bio", "new" }));
}

TEST_F(SubjectsRepositoryTest, AnAddGivesOneIdToTheCacheTheRowAndTheBackend)
{
    setOnline(true);
    saveTeacherId("t1");
    const Subject stored = await(repository.addSubject(subject("", "Math", 300)));

    // The length of a UUID written with hyphens. The empty id was replaced once, and the same id
    // must turn up in all three places below.
    EXPECT_EQ(stored.id.size(), 36);
    ASSERT_TRUE(cached(stored.id));
    ASSERT_TRUE(localRow(stored.id));
    EXPECT_TRUE(localRow(stored.id)->isSynced);
    EXPECT_EQ(localRow(stored.id)->centerId, "c1");
    const std::optional<QJsonObject> row = fake.table("courses").find("id", stored.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("teacher_id"), "t1");
    EXPECT_EQ(local.getSubjects().size(), 1);
    // One entry in the cache and one row here: no second copy was left under another id.
    EXPECT_EQ(database->subjects().select().size(), 1);
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(SubjectsRepositoryTest, AnOfflineAddQueuesOneCreateCarryingTheRecord)
{
    const Subject added = await(repository.addSubject(subject("", "Math", 300)));

    ASSERT_EQ(queued().size(), 1);
    const SyncOperation operation = queued().first();
    EXPECT_EQ(operation.type, SyncOperationType::Create);
    EXPECT_EQ(operation.tableName, "subjects");
    EXPECT_EQ(operation.recordId, added.id);
    // The whole record travels in the operation, in the same form as the cache uses, so the push
    // does not depend on the row staying unchanged.
    EXPECT_EQ(operation.data.keys(), (QStringList { "id", "record" }));
    EXPECT_EQ(operation.data.value("id"), added.id);
    EXPECT_EQ(
        operation.data.value("record").toObject(), SubjectsLocalSource::_subjectToMap(added).toObject());
    EXPECT_FALSE(localRow(added.id)->isSynced);
    EXPECT_TRUE(cached(added.id));
    EXPECT_TRUE(console.contains(
        "🔄 [SubjectsRepo] Queued SyncOperationType.create operation for subjects (" + added.id + ")"));
}

TEST_F(SubjectsRepositoryTest, AWriteTheBackendRefusesFailsAndLeavesEverythingAsItWas)
{
    const struct
    {
        const char *name;
        const char *method;
        // Each entry is a coroutine that drops its result, which gives the three calls one common
        // type.
        std::function<QCoro::Task<>(SubjectsRepository &)> write;
    } cases[] = {
        { "add", "POST",
            [](SubjectsRepository &repo) -> QCoro::Task<> {
                co_await repo.addSubject(subject("s2", "Physics"));
            } },
        { "update", "PATCH",
            [](SubjectsRepository &repo) -> QCoro::Task<> {
                co_await repo.updateSubject(subject("s1", "Algebra"));
            } },
        { "delete", "DELETE",
            [](SubjectsRepository &repo) -> QCoro::Task<> { co_await repo.deleteSubject("s1"); } },
    };
    setOnline(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearRouteRules();
        local.saveSubjects({ subject("s1", "Math") });
        // Every case starts from the same cached subject and synced row, whatever the case before
        // it did.
        database->subjects().deleteAll();
        addLocalRow("s1", "Math", true);
        const SubjectData rowBefore = *localRow("s1");
        // A 403 is a decision by the backend, not a lost connection. Queuing such a write would
        // only repeat the refusal, so it must reach the caller.
        fake.failRoute(c.method, "/rest/v1/courses", 403,
            QJsonObject { { "code", "42501" }, { "message", "permission denied for table courses" } });

        const std::exception_ptr failure = failureOf(c.write(repository));

        ASSERT_TRUE(failure);
        EXPECT_FALSE(isTransientFailure(failure));
        EXPECT_TRUE(errorText(failure).contains("permission denied for table courses"))
            << errorText(failure).toStdString();
        EXPECT_EQ(local.getSubjects(), QList<Subject> { subject("s1", "Math") });
        EXPECT_EQ(cached("s1")->name, "Math");
        // Compares the whole row, so a changed sync flag or update time would be noticed as well
        // as a changed name.
        EXPECT_EQ(localRow("s1"), rowBefore);
        EXPECT_FALSE(localRow("s2"));
        EXPECT_TRUE(queued().isEmpty());
    }
}

TEST_F(SubjectsRepositoryTest, AWriteThatFailsOnTheWayStaysUnsyncedAndQueued)
{
    setOnline(true);
    local.saveSubjects({ subject("s1", "Math") });
    // A 503 counts as transient, so the calls below return normally and the change is kept for
    // later.
    fake.failRoute("PATCH", "/rest/v1/courses", 503);

    await(repository.updateSubject(subject("s1", "Algebra")));
    EXPECT_EQ(cached("s1")->name, "Algebra");
    // The test put "s1" into the cache alone; the update has created its row.
    EXPECT_FALSE(localRow("s1")->isSynced);
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0].type, SyncOperationType::Update);
    EXPECT_EQ(queued()[0].data.value("record").toObject().value("name"), "Algebra");
    EXPECT_EQ(linesStartingWith("⚠️ [SubjectsRepo] Remote update failed, queuing offline: ").size(), 1);

    fake.goAway();
    const Subject added = await(repository.addSubject(subject("s2", "Physics")));
    EXPECT_EQ(added.id, "s2");
    EXPECT_EQ(queued().size(), 2);
    EXPECT_EQ(queued()[1].type, SyncOperationType::Create);
    await(repository.deleteSubject("s1"));
    EXPECT_EQ(queued().size(), 3);
    // A delete carries just the id. It is queued behind the earlier update of "s1" and not merged
    // with it, which is why there are three operations.
    EXPECT_EQ(queued()[2].data, (QJsonObject { { "id", "s1" } }));
    EXPECT_EQ(idsOf(local.getSubjects()), (QStringList { "s2" }));
    EXPECT_FALSE(localRow("s1"));
}

TEST_F(SubjectsRepositoryTest, UpdatingAnUncachedSubjectAppendsIt)
{
    local.saveSubjects({ subject("s1") });
    // The position is at the end, and the subject already cached is kept.
    await(repository.updateSubject(subject("s9", "Latin")));
    EXPECT_EQ(idsOf(local.getSubjects()), (QStringList { "s1", "s9" }));
}

TEST_F(SubjectsRepositoryTest, AnEmptySavedCentreFallsBackToTheUsersCentre)
{
    setOnline(true);
    KeyValueStore::instance().setString("selected_center_id", "");
    addBackendCourse("math", "Math");

    EXPECT_EQ(idsOf(await(repository.getSubjects())), (QStringList { "math" }));
    // The fallback has to hold in every layer: the request filter here, then the cache key, the
    // local row and the backend row.
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/courses").last().param("center_id"), "eq.c1");
    EXPECT_TRUE(KeyValueStore::instance().contains("cache_subjects_c1"));

    const Subject added = await(repository.addSubject(subject("s2", "Physics")));
    EXPECT_EQ(localRow(added.id)->centerId, "c1");
    EXPECT_EQ(fake.table("courses").find("id", "s2")->value("center_id"), "c1");
}
