/*
 * Checks how the schedule repository chooses between the cached list, the backend and the local
 * table, and what each write leaves behind in them and in the sync queue. The tests seed these
 * places directly, switch the network or the fake backend on and off, and move the test clock to
 * age the cache. Two distinctions run through them: a cached list is fresh or stale, and a failed
 * write is transient, so it is queued, or refused, so it is thrown with nothing changed.
 */
#include "features/schedule/data/schedule_repository.h"

#include "core/error/app_exceptions.h"
#include "core/supabase/transient_failure.h"
#include "core/sync/sync_operation.h"
#include "features/schedule/data/schedule_data_fixture.h"
#include "support/real_time_limit.h"

namespace {

class ScheduleRepositoryTest : public ScheduleDataTest
{
protected:
    // Local rows are on day 3 at 09:00-10:00, while slot() and the backend rows default to day 2
    // at 10:00-11:00, so a test can tell from the values where a slot came from.
    void addLocalRow(const QString &id, bool synced, std::optional<QString> groupId = std::nullopt,
        const QString &status = "scheduled")
    {
        Session row;
        row.id = id;
        row.centerId = centerId;
        row.subjectId = "math";
        row.roomId = "R";
        row.groupId = std::move(groupId);
        row.dayOfWeek = 3;
        row.startTime = "09:00";
        row.endTime = "10:00";
        row.status = status;
        row.isSynced = synced;
        row.updatedAt = clock->now();
        database->sessions().insertOrUpdate(row);
    }

    // Reads the stored list through the test's own local source and not through the repository, so
    // looking at the cache can neither trigger a fetch nor change it.
    std::optional<ScheduleSession> cached(const QString &id) const
    {
        for (const ScheduleSession &s : local.getSessions()) {
            if (s.id == id)
                return s;
        }
        return std::nullopt;
    }

    // Runs getSessions while the clock moves `advanceMs`, once the backend has been asked.
    QList<ScheduleSession> readWhileTimePasses(qint64 advanceMs)
    {
        bool done = false;
        QList<ScheduleSession> sessions;
        // The lambda captures nothing and takes everything as parameters. Its closure is a
        // temporary that dies at the end of this statement, so captures would dangle after the
        // first suspension, while the referenced locals live until the function returns.
        [](ScheduleRepository &repo, bool &finished, QList<ScheduleSession> &out) -> QCoro::Task<> {
            out = co_await repo.getSessions();
            finished = true;
        }(repository, done, sessions);
        // The clock may move only after the request is out. Moved earlier, the time could pass
        // before the read had started to count it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fake.requestsTo("GET", "/rest/v1/schedules").isEmpty(); },
            RealTimeLimit::of(5000)));
        clock->advance(advanceMs - 1);
        EXPECT_FALSE(done) << "gave up before the time limit";
        clock->advance(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, RealTimeLimit::of(5000)));
        return sessions;
    }

    ScheduleLocalSource local;
    ScheduleRepository repository { NetworkMonitor::instance() };
};

} // namespace

TEST_F(ScheduleRepositoryTest, AnswersFromTheCacheForFiveMinutesUnlessARefreshIsAsked)
{
    setOnline(true);
    addBackendSlot("remote");
    local.saveSessions({ slot("a"), slot("b") });

    // One second short of five minutes, so the list still counts as fresh.
    clock->advance(299'000);
    EXPECT_EQ(idsOf(await(repository.getSessions())), (QStringList { "a", "b" }));
    EXPECT_TRUE(console.contains("⚡ [ScheduleRepo] Returning cached sessions (2)"));
    EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/schedules").isEmpty());

    EXPECT_EQ(idsOf(await(repository.getSessions(true))), (QStringList { "remote" }))
        << "a refresh skips the cache";
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/schedules").size(), 1);

    // Saving again gives the list a new timestamp, so the 300 seconds that follow are measured
    // from here and not from the refresh above.
    local.saveSessions({ slot("a") });
    clock->advance(300'000);
    EXPECT_EQ(idsOf(await(repository.getSessions())), (QStringList { "remote" }))
        << "exactly five minutes is stale";
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/schedules").size(), 2);
    // The fetched list replaces the stale one as a whole; "a" is not merged into it.
    EXPECT_EQ(idsOf(local.getSessions()), (QStringList { "remote" }));
}

TEST_F(ScheduleRepositoryTest, OfflineTheLocalRowsAreAnsweredAndCachedWithoutLookingFresh)
{
    // One synced and one unsynced row: offline, both belong to the timetable, and so does a
    // cancelled one.
    addLocalRow("r1", true, "g1");
    addLocalRow("r2", false, std::nullopt, "cancelled");

    const QList<ScheduleSession> sessions = await(repository.getSessions());
    ASSERT_EQ(idsOf(sessions), (QStringList { "r1", "r2" }));
    // The names are empty because this test puts nothing in the local subject and room tables to
    // take them from.
    EXPECT_EQ(sessions[0].subjectName, "");
    EXPECT_EQ(sessions[0].roomName, "");
    EXPECT_EQ(sessions[0].groupId, "g1");
    EXPECT_EQ(sessions[0].dayOfWeek, 3);
    EXPECT_EQ(sessions[1].status, SessionStatus::cancelled);
    EXPECT_TRUE(console.contains("📴 [ScheduleRepo] Offline: Returning local sessions"));

    // With the table emptied, the same answer can come only from the list cached by the first
    // read.
    database->sessions().deleteAll();
    EXPECT_EQ(idsOf(await(repository.getSessions())), (QStringList { "r1", "r2" })) << "now from the cache";
    EXPECT_EQ(cached("r1")->groupId, "g1");

    // Back online, local data does not stand in for the backend's list.
    setOnline(true);
    addBackendSlot("remote");
    // The clock has not moved, so a list cached from local rows must not count as fresh. If it
    // did, the device would go on showing its offline copy for five minutes after reconnecting.
    EXPECT_EQ(idsOf(await(repository.getSessions())), (QStringList { "remote" }));
}

TEST_F(ScheduleRepositoryTest, ABackendThatFailsOrAnswersTooLateGivesTheLocalData)
{
    setOnline(true);
    addBackendSlot("remote");
    local.saveSessions({ slot("a") });
    // Makes the cached list stale. A fresh one would be returned at once and the stalled backend
    // would not be asked.
    clock->advance(300'000);
    fake.stallRoute("GET", "/rest/v1/schedules");

    EXPECT_EQ(idsOf(readWhileTimePasses(30'000)), (QStringList { "a" }));
    const QStringList lines = linesStartingWith("❌ [ScheduleRepo] Remote fetch failed or timed out: ");
    ASSERT_EQ(lines.size(), 1);
    // Running out of time and a plain error share one log line and one fallback; only the text
    // after the prefix tells which it was.
    EXPECT_TRUE(lines[0].contains("TimeoutException"));

    fake.clearRouteRules();
    fake.failRoute("GET", "/rest/v1/schedules", 500);
    EXPECT_EQ(idsOf(await(repository.getSessions())), (QStringList { "a" }));
}

TEST_F(ScheduleRepositoryTest, UnsyncedSlotsFollowTheBackendsListOnce)
{
    setOnline(true);
    addBackendSlot("remote");
    // The backend stops answering here, so the next read falls back to local data and the add is
    // kept as an unsynced row.
    fake.goAway();
    await(repository.getSessions());
    const ScheduleSession added = await(repository.addSession(slot("new")));
    fake.comeBack();
    setOnline(true);
    // Ages the cached list so that the next read goes to the backend and has to combine its answer
    // with the unsynced slot.
    clock->advance(300'000);

    // The backend's slots come first and the unsynced one is appended. Without this step a slot
    // added offline would vanish from the timetable until it had been uploaded.
    EXPECT_EQ(idsOf(await(repository.getSessions())), (QStringList { "remote", "new" }));
    EXPECT_EQ(cached("new")->subjectName, "Math");

    // The backend now knows the same id, as it would after an upload. The slot must be listed
    // once, not once from each side.
    addBackendSlot(added.id);
    clock->advance(300'000);
    EXPECT_EQ(idsOf(await(repository.getSessions())), (QStringList { "remote", "new" }));
}

TEST_F(ScheduleRepositoryTest, AnOnlineAddKeepsTheSubmittedSlotWithItsNamesAndASyncedRow)
{
    setOnline(true);
    // Gives the repository a cached list for the new slot to join.
    await(repository.getSessions());
    ScheduleSession grouped = slot("");
    grouped.groupId = "g1";
    grouped.groupName = "Group One";

    const ScheduleSession stored = await(repository.addSession(grouped));

    EXPECT_EQ(stored.id.size(), 36);
    EXPECT_EQ(stored.subjectName, "Math");
    const std::optional<ScheduleSession> entry = cached(stored.id);
    ASSERT_TRUE(entry);
    // The remote source answers an add without names, so these can only come from the submitted
    // slot. Caching the backend's reply instead would blank the names on screen.
    EXPECT_EQ(entry->subjectName, "Math");
    EXPECT_EQ(entry->roomName, "Room R");
    EXPECT_EQ(entry->groupName, "Group One");
    ASSERT_TRUE(localRow(stored.id));
    EXPECT_TRUE(localRow(stored.id)->isSynced);
    EXPECT_EQ(localRow(stored.id)->groupId, "g1");
    EXPECT_EQ(localRow(stored.id)->centerId, "c1");
    EXPECT_TRUE(fake.table("schedules").find("id", stored.id));
    // An add the backend has accepted must not be queued as well, or it would be sent a second
    // time.
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(ScheduleRepositoryTest, AnAddWhoseBackendIsGoneIsKeptUnsyncedAndQueuedWithItsRecord)
{
    setOnline(true);
    fake.goAway();
    ScheduleSession grouped = slot("");
    grouped.teacherId = "t1";
    grouped.gradeLevel = "G";
    grouped.groupId = "g1";

    const ScheduleSession added = await(repository.addSession(grouped));

    EXPECT_EQ(added.id.size(), 36);
    ASSERT_TRUE(localRow(added.id));
    EXPECT_FALSE(localRow(added.id)->isSynced);
    ASSERT_EQ(queued().size(), 1);
    const SyncOperation operation = queued().first();
    EXPECT_EQ(operation.type, SyncOperationType::Create);
    // The queue uses the local table's name, "sessions", although the backend's table is called
    // "schedules".
    EXPECT_EQ(operation.tableName, "sessions");
    EXPECT_EQ(operation.recordId, added.id);
    EXPECT_EQ(operation.data.value("id"), added.id);
    const QJsonObject record = operation.data.value("record").toObject();
    // The queued record is the slot's complete JSON, including the teacher and the grade, so it
    // can be sent later without being rebuilt from other data.
    EXPECT_EQ(record, added.toJson().toObject());
    EXPECT_EQ(record.value("teacher_id"), "t1");
    EXPECT_EQ(record.value("grade_level"), "G");
    EXPECT_EQ(record.value("group_id"), "g1");
    EXPECT_EQ(linesStartingWith("⚠️ [ScheduleRepo] Remote add failed, queuing offline: ").size(), 1);

    // Later changes to the same slot are not folded into the waiting create. The queue grows to
    // create, update, delete in that order, and the delete carries nothing but the id.
    await(repository.updateSession(added.copyWith({ .startTime = "12:00" })));
    await(repository.deleteSession(added.id));
    ASSERT_EQ(queued().size(), 3);
    EXPECT_EQ(queued()[1].type, SyncOperationType::Update);
    EXPECT_EQ(queued()[1].data.value("record").toObject().value("start_time"), "12:00");
    EXPECT_EQ(queued()[2].type, SyncOperationType::Delete);
    EXPECT_EQ(queued()[2].data, (QJsonObject { { "id", added.id } }));
    // The local row goes at once, although the delete is still waiting in the queue.
    EXPECT_FALSE(localRow(added.id));
}

TEST_F(ScheduleRepositoryTest, AnAddAfterTheCacheWasDroppedDoesNotPassForTheWholeTimetable)
{
    setOnline(true);
    addBackendSlot("remote");
    await(repository.getSessions());
    // From here no cached list exists. If the add started a new one that looked fresh, the next
    // read would answer with "new" alone and hide "remote".
    repository.invalidateCache();

    await(repository.addSession(slot("new", "14:00", "15:00")));

    EXPECT_EQ(idsOf(await(repository.getSessions())), (QStringList { "remote", "new" }));
    // One read before the cache was dropped and one after the add.
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/schedules").size(), 2) << "the reload asked the backend";
}

TEST_F(ScheduleRepositoryTest, WithNoCachedListASlotAddedOfflineKeepsItsNamesAndTheTablesSlotsAreNamed)
{
    // What the first sync left here: a slot of g1 in room R, with its subject, room and group.
    database->subjects().insert(
        SubjectData { "math", centerId, "رياضيات", {}, 150, true, true, clock->now() });
    database->rooms().insert(
        RoomData { "R", centerId, "1", "قاعة 1", 30, {}, "available", true, clock->now() });
    database->groups().insert(GroupData { "g1", centerId, "math", "مجموعة أ", {}, "الصف الأول الثانوي", {},
        20, 0, 150.0, "active", true, {}, "group", "monthly", true, clock->now() });
    addLocalRow("pulled", true, "g1");

    const struct
    {
        const char *name;
        bool readOnlineFirst;
    } cases[] = { { "a fresh install", false }, { "after the cached list was dropped", true } };
    // Both cases end up offline without a cached list; they differ in whether a list had been read
    // from the backend before. The id of the added slot differs per case, so the second add does
    // not overwrite the first.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readOnlineFirst) {
            setOnline(true);
            await(repository.getSessions(true));
            setOnline(false);
        }
        repository.invalidateCache();
        ScheduleSession added = slot(QStringLiteral("new-%1").arg(c.readOnlineFirst), "12:00", "13:00", "R2");
        // The slot keeps the subject id "math", which the local table calls by another name, and
        // uses a room the table lacks. The expected text shows that the submitted names win over a
        // lookup by id.
        added.subjectName = "فيزياء";
        added.roomName = "قاعة 2";
        added.groupName = "مجموعة ب";
        await(repository.addSession(added));

        const QList<ScheduleSession> sessions = await(repository.getSessions());
        // Joins the four texts into one, with "-" for an unset group or grade, so a single
        // comparison covers them. A missing slot gives a readable mismatch in place of an empty
        // optional.
        const auto named = [&](const QString &id) {
            for (const ScheduleSession &s : sessions) {
                if (s.id == id)
                    return s.subjectName + " | " + s.roomName + " | " + s.groupName.value_or("-") + " | "
                        + s.gradeLevel.value_or("-");
            }
            return QStringLiteral("(not listed)");
        };
        EXPECT_EQ(named(added.id), "فيزياء | قاعة 2 | مجموعة ب | -");
        // "pulled" was stored with ids only. Its subject, room, group and grade are looked up in
        // the local tables, the grade by way of the group.
        EXPECT_EQ(named("pulled"), "رياضيات | قاعة 1 | مجموعة أ | الصف الأول الثانوي");
    }
}

TEST_F(ScheduleRepositoryTest, AWriteTheBackendRefusesFailsAndLeavesEverythingAsItWas)
{
    const struct
    {
        const char *name;
        const char *method;
        std::function<QCoro::Task<>(ScheduleRepository &)> write;
    } cases[] = {
        { "add", "POST",
            [](ScheduleRepository &repo) -> QCoro::Task<> { co_await repo.addSession(slot("s2")); } },
        { "update", "PATCH",
            [](ScheduleRepository &repo) -> QCoro::Task<> {
                // The update also changes the status, so that if any of it reached the cache, the
                // check for "scheduled" below would notice.
                co_await repo.updateSession(slot("s1").copyWith({ .status = SessionStatus::cancelled }));
            } },
        { "delete", "DELETE",
            [](ScheduleRepository &repo) -> QCoro::Task<> { co_await repo.deleteSession("s1"); } },
    };
    setOnline(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same state: no rule left from the case before, one cached slot
        // and one synced row.
        fake.clearRouteRules();
        local.saveSessions({ slot("s1") });
        const std::optional<QDateTime> stampBefore = local.getLastCacheTime();
        database->sessions().deleteAll();
        addLocalRow("s1", true);
        const Session rowBefore = *localRow("s1");
        fake.failRoute(c.method, "/rest/v1/schedules", 403,
            QJsonObject { { "code", "42501" }, { "message", "permission denied for table schedules" } });

        // A refusal differs from an unreachable backend. Sending the write again would be refused
        // again, so it is thrown to the caller and not queued, and the cache and the table keep
        // their former content.
        const std::exception_ptr failure = failureOf(c.write(repository));

        ASSERT_TRUE(failure);
        EXPECT_FALSE(isTransientFailure(failure));
        EXPECT_TRUE(textOf(failure).contains("permission denied for table schedules"))
            << textOf(failure).toStdString();
        ASSERT_EQ(idsOf(local.getSessions()), (QStringList { "s1" }));
        EXPECT_EQ(cached("s1")->status, SessionStatus::scheduled);
        EXPECT_EQ(local.getLastCacheTime(), stampBefore);
        EXPECT_EQ(localRow("s1"), rowBefore);
        EXPECT_FALSE(localRow("s2"));
        EXPECT_TRUE(queued().isEmpty());
    }
}

TEST_F(ScheduleRepositoryTest, ACancelledSlotStaysListedAndAnUncachedUpdateLeavesTheCacheAlone)
{
    local.saveSessions({ slot("s1") });
    const std::optional<QDateTime> stamp = local.getLastCacheTime();
    // Lets a minute pass, so that a timestamp renewed by the updates would differ from the one
    // noted above.
    clock->advance(60'000);

    await(repository.updateSession(slot("s1").copyWith({ .status = SessionStatus::cancelled })));
    // "s9" is not in the cached list. Adding it there would change a list that stands for a whole
    // answer, so only the table takes it.
    await(repository.updateSession(slot("s9")));

    ASSERT_EQ(idsOf(local.getSessions()), (QStringList { "s1" }));
    EXPECT_EQ(cached("s1")->status, SessionStatus::cancelled);
    // Editing a cached slot does not make the rest of the list any newer, so its age keeps
    // counting from the original save.
    EXPECT_EQ(local.getLastCacheTime(), stamp);
    EXPECT_EQ(localRow("s1")->status, "cancelled");
    EXPECT_TRUE(localRow("s9")) << "the table has the uncached slot";
}

TEST_F(ScheduleRepositoryTest, EachCentreHasItsOwnCachedTimetable)
{
    local.saveSessions({ slot("c1-slot") });
    // The centre's id is the last part of both keys, which keeps the slots and their timestamp
    // apart for each centre.
    EXPECT_TRUE(KeyValueStore::instance().contains("cached_schedule_sessions_c1"));
    EXPECT_TRUE(KeyValueStore::instance().contains("schedule_cache_timestamp_c1"));

    // The centre picked on this machine takes precedence over the c1 of the signed-in user's
    // metadata.
    selectCenter("c2");
    EXPECT_TRUE(await(repository.getSessions()).isEmpty());

    // invalidateCache takes no centre as an argument, so c1 is selected again before its two keys
    // are expected to go.
    selectCenter("c1");
    repository.invalidateCache();
    EXPECT_FALSE(KeyValueStore::instance().contains("cached_schedule_sessions_c1"));
    EXPECT_FALSE(KeyValueStore::instance().contains("schedule_cache_timestamp_c1"));
}

TEST_F(ScheduleRepositoryTest, WithoutACentreNoLocalRowIsWritten)
{
    await(SupabaseClientManager::auth().signOut());
    setOnline(true);
    // This failure is thrown, not queued: the backend was not out of reach, the slot simply
    // belongs to no centre.
    EXPECT_EQ(textOf(failureOf(repository.addSession(slot("s0")))), "Center ID غير موجود")
        << "online, a slot without a centre has nowhere to go";
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_FALSE(localRow("s0"));

    setOnline(false);
    const ScheduleSession added = await(repository.addSession(slot("s1")));
    // Offline the add is accepted and queued, but a local row needs a centre to belong to, so none
    // is written.
    EXPECT_FALSE(localRow(added.id));
    EXPECT_EQ(queued().size(), 1);

    // A saved centre alone is enough for the row.
    selectCenter("c7");
    await(repository.addSession(slot("s2")));
    ASSERT_TRUE(localRow("s2"));
    EXPECT_EQ(localRow("s2")->centerId, "c7");
}

TEST_F(ScheduleRepositoryTest, ClassroomsAreKeptForOfflineAndTheOverlapQueryNeedsTheBackend)
{
    setOnline(true);
    fake.table("classrooms")
        .insert(QJsonObject { { "id", "r1" }, { "name", "Hall A" }, { "center_id", centerId } });
    addBackendSlot("s1");

    ASSERT_EQ(await(repository.getRooms()).size(), 1);
    // An online read also stores the classrooms in the local table, and the two fallbacks below
    // are answered from that copy.
    EXPECT_EQ(database->rooms().select().first().centerId, "c1");
    // s1 runs 10:00-11:00, so it shares 10:30-11:00 with the query.
    EXPECT_EQ(idsOf(await(repository.checkScheduleConflict(2, "10:30", "11:30"))), (QStringList { "s1" }));

    fake.failRoute("GET", "/rest/v1/classrooms", 500);
    EXPECT_EQ(await(repository.getRooms()).first().name, "Hall A");
    EXPECT_EQ(linesStartingWith("❌ [ScheduleRepo] Remote rooms fetch failed or timed out: ").size(), 1);

    setOnline(false);
    EXPECT_EQ(await(repository.getRooms()).first().name, "Hall A");
    EXPECT_TRUE(console.contains("📴 [ScheduleRepo] Offline: Returning local rooms"));
    // Offline the overlap query answers with an empty list, although s1 still overlaps this time.
    // An empty answer here does not mean that the time is free.
    EXPECT_TRUE(await(repository.checkScheduleConflict(2, "10:30", "11:30")).isEmpty());
}
