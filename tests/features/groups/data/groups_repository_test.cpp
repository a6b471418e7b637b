/*
 * Drives the groups repository against a fake backend and checks where a read gets its answer and
 * what a write leaves behind. The state under test sits in three places: a cached list, a database
 * row per group with an isSynced flag, and a queue of operations waiting for the backend. A write
 * that the backend takes needs no queue entry, one that cannot reach it is kept and queued, and
 * one that it refuses is undone. Connectivity has two switches: setOnline sets whether the app
 * counts as online, while goAway makes requests fail although it still does. Time moves only where
 * a test advances the clock.
 */
#include "features/groups/data/groups_repository.h"

#include <QTimer>

#include "core/error/record_not_found_exception.h"
#include "features/groups/data/groups_data_fixture.h"
#include "support/real_time_limit.h"

namespace {

// Adds look-ups for both local stores. The test's own `local` and the repository are built
// separately and meet in the shared key-value store, so a list saved through `local` is what the
// repository's next cached read finds.
class GroupsRepositoryTest : public GroupsDataTest
{
protected:
    // Scans the cached list and gives nullopt when the id is missing. Tests that dereference the
    // result at once rely on an earlier step having cached the group.
    std::optional<Group> cached(const QString &id) const
    {
        for (const Group &g : local.getGroups()) {
            if (g.id == id)
                return g;
        }
        return std::nullopt;
    }

    // Reads the database row, which can differ from the cached group: the row alone carries
    // isSynced, which is false while the backend lacks the change.
    std::optional<GroupData> localRow(const QString &id) const
    {
        return database->groups().selectOneOrNone(Groups::id.equals(id));
    }

    // Keeps the order of the groups, so comparing with a full list of ids checks their positions
    // too.
    static QStringList idsOf(const QList<Group> &groups)
    {
        QStringList ids;
        for (const Group &g : groups)
            ids.append(g.id);
        return ids;
    }

    // The count is a running total over the whole test, so an expected number includes the reads
    // made before it.
    int groupReads() { return int(fake.requestsTo("GET", "/rest/v1/groups").size()); }

    GroupsLocalSource local;
    GroupsRepository repository { NetworkMonitor::instance() };
};

} // namespace

TEST_F(GroupsRepositoryTest, AnswersAnUnfilteredReadFromTheCacheForFiveMinutes)
{
    setOnline(true);
    addBackendGroup("g1");
    addBackendGroup("g2");

    EXPECT_EQ(idsOf(await(repository.getGroups())).size(), 2);
    EXPECT_EQ(groupReads(), 1);
    EXPECT_TRUE(localRow("g1")->isSynced);

    // 299'000 ms in all, one second short of the five-minute limit of 300'000 ms.
    clock->advance(4 * 60'000 + 59'000);
    EXPECT_EQ(await(repository.getGroups()).size(), 2);
    EXPECT_TRUE(console.contains("⚡ [GroupsRepo] Returning cached data (2)"));
    EXPECT_EQ(groupReads(), 1);
    // A filtered or forced read asks the backend all the same.
    await(repository.getGroups({ .status = GroupStatus::active }));
    // The second argument forces the read past a cache that is still fresh.
    await(repository.getGroups({}, true));
    EXPECT_EQ(groupReads(), 3);

    // Whichever of the reads above last stored the list, it is now at least 300'000 ms old.
    clock->advance(5 * 60'000);
    await(repository.getGroups());
    EXPECT_EQ(groupReads(), 4) << "at five minutes the cache is stale";

    // An empty cached list is never an answer.
    local.saveGroups({});
    // The empty list was stored at this same clock time, so its age cannot be the reason for
    // asking the backend.
    await(repository.getGroups());
    EXPECT_EQ(groupReads(), 5);
}

TEST_F(GroupsRepositoryTest, PutsUnsyncedLocalGroupsInFrontOfTheBackendsList)
{
    setOnline(true);
    addBackendGroup("g1");
    Group cachedOnly = newGroup("local-cached", "في الذاكرة");
    cachedOnly.courseId = "physics";
    // This group is in the cached list and in the database. The one built after it has only a row,
    // so the two reach the merged list by different ways.
    local.saveGroups({ cachedOnly });
    repository._saveToDrift(cachedOnly, false);
    // An unsynced row the cache lost: rebuilt from the row.
    Group rowOnly = newGroup("local-row", "من الجدول");
    repository._saveToDrift(rowOnly, false);
    // Makes the one-group cache stale. Otherwise the read below would be answered from it and g1
    // would not appear.
    clock->advance(300'000);

    const QList<Group> all = await(repository.getGroups());
    ASSERT_EQ(idsOf(all).size(), 3);
    // Only the backend group's place is fixed here. The order of the two local groups is left
    // open, which is why the rebuilt one is looked up by id.
    EXPECT_EQ(all.last().id, "g1");
    const Group rebuilt
        = *std::find_if(all.begin(), all.end(), [](const Group &g) { return g.id == "local-row"; });
    // A group rebuilt from its row comes with a group type and payment method, and its course name
    // is the text that was given as the group's name.
    EXPECT_EQ(rebuilt.paymentMethod, "monthly");
    EXPECT_EQ(rebuilt.groupType, "group");
    EXPECT_EQ(rebuilt.courseName, "من الجدول");

    // Under a course filter only those of that course.
    EXPECT_EQ(
        idsOf(await(repository.getGroups({ .courseId = "physics" }))), (QStringList { "local-cached" }));
    EXPECT_EQ(
        idsOf(await(repository.getGroups({ .courseId = "math" }))), (QStringList { "local-row", "g1" }));
}

TEST_F(GroupsRepositoryTest, OfflineAddsAndDeletesStayLocalAndAreQueued)
{
    // The empty id leaves it to the repository to assign one.
    Group group = newGroup("", "الأولى", { slot(0, "16:00", "17:30") });
    group.teacherId = "t-anna";
    group.locationName = "الدور الثاني";

    const Group added = await(repository.addGroup(group));

    // The assigned id must not be empty, because it links the cached group, the row and the queued
    // operation checked below.
    ASSERT_FALSE(added.id.isEmpty());
    EXPECT_EQ(added.teacherId, "t-anna");
    EXPECT_EQ(added.sessions.size(), 1);
    EXPECT_EQ(cached(added.id)->locationName, "الدور الثاني");
    EXPECT_FALSE(localRow(added.id)->isSynced);
    ASSERT_EQ(queued().size(), 1);
    const SyncOperation create = queued()[0];
    EXPECT_EQ(create.type, SyncOperationType::Create);
    EXPECT_EQ(create.tableName, "groups");
    EXPECT_EQ(create.recordId, added.id);
    // The queued record uses the backend's column names, such as group_name, and carries the slots
    // inside it.
    const QJsonObject record = create.data.value("record").toObject();
    EXPECT_EQ(record.value("group_name"), "الأولى");
    EXPECT_EQ(record.value("sessions").toArray().size(), 1) << "the replay needs the slots";
    EXPECT_EQ(record.value("sessions").toArray()[0].toObject().value("start_time"), "16:00");

    // The delete is queued behind the create and does not cancel it, so two operations remain.
    await(repository.deleteGroup(added.id));
    EXPECT_FALSE(cached(added.id));
    EXPECT_FALSE(localRow(added.id));
    EXPECT_FALSE(local.getLastCacheTime()) << "the next read goes to the backend";
    ASSERT_EQ(queued().size(), 2);
    EXPECT_EQ(queued()[1].type, SyncOperationType::Delete);
    EXPECT_EQ(queued()[1].tableName, "groups");
    // A delete carries the id alone, without a record.
    EXPECT_EQ(queued()[1].data, (QJsonObject { { "id", added.id } }));
}

TEST_F(GroupsRepositoryTest, ADuplicateNameOnlineIsRefusedAndLeavesNothingBehind)
{
    setOnline(true);
    // Uniqueness covers course and name together. The new group repeats both, so the fake backend
    // refuses the insert.
    fake.table("groups").addUniqueKey({ "course_id", "group_name" }, "groups_course_name_key");
    addBackendGroup("g1", { { "group_name", "الأولى" } });

    EXPECT_EQ(
        failureOf(repository.addGroup(newGroup("g2", "الأولى"))), "اسم المجموعة مستخدم بالفعل لهذه المادة");
    // A refused add must be gone from the cache, the table and the queue. A leftover unsynced row
    // would keep showing up in front of later lists.
    EXPECT_FALSE(cached("g2"));
    EXPECT_FALSE(localRow("g2"));
    EXPECT_TRUE(queued().isEmpty());
}

// The replacement happens in place: g1 keeps its position before g2 and is not listed twice.
TEST_F(GroupsRepositoryTest, AnAddReplacesACachedGroupWithTheSameId)
{
    local.saveGroups({ newGroup("g1", "قديمة"), newGroup("g2", "أخرى") });
    await(repository.addGroup(newGroup("g1", "جديدة")));
    const QList<Group> groups = local.getGroups();
    EXPECT_EQ(idsOf(groups), (QStringList { "g1", "g2" }));
    EXPECT_EQ(groups[0].groupName, "جديدة");
}

TEST_F(GroupsRepositoryTest, AChangeThatCannotReachTheBackendIsKeptAndQueued)
{
    setOnline(true);
    addBackendGroup("g1");
    await(repository.getGroups());
    // The app still counts as online, so the changes below are tried against the backend first and
    // queued only after failing.
    fake.goAway();

    Group edited = newGroup("g1", "معدلة", { slot(1, "10:00", "11:00") });
    await(repository.updateGroup(edited));
    EXPECT_EQ(cached("g1")->groupName, "معدلة");
    EXPECT_FALSE(localRow("g1")->isSynced);
    const Group added = await(repository.addGroup(newGroup("g2", "جديدة")));
    EXPECT_EQ(added.groupName, "جديدة");
    await(repository.deleteGroup("g1"));

    // The queue keeps the order of the calls, even though the first and last operations concern
    // the same group.
    ASSERT_EQ(queued().size(), 3);
    EXPECT_EQ(queued()[0].type, SyncOperationType::Update);
    EXPECT_EQ(queued()[0].data.value("record").toObject().value("sessions").toArray().size(), 1);
    EXPECT_EQ(queued()[1].type, SyncOperationType::Create);
    // Without slots the key is left out altogether; it is not sent as an empty array.
    EXPECT_FALSE(queued()[1].data.value("record").toObject().contains("sessions")) << "a group without slots";
    EXPECT_EQ(queued()[2].type, SyncOperationType::Delete);
    EXPECT_TRUE(console.contains("⚠️ [GroupsRepo] Online update failed, queueing offline: "));
}

TEST_F(GroupsRepositoryTest, ARefusedChangePutsTheLocalGroupBack)
{
    setOnline(true);
    addBackendGroup("g1", { { "group_name", "الأصلية" } });
    await(repository.getGroups());
    fake.failRoute("PATCH", "/rest/v1/groups", 403,
        QJsonObject { { "code", "42501" }, { "message", "permission denied" } });
    // Deleting goes through this remote procedure and not through a DELETE on the table, so this
    // is the route that has to fail.
    fake.failRoute("POST", "/rest/v1/rpc/safe_delete_group", 400,
        QJsonObject { { "code", "P0001" }, { "message", "group has invoices" } });

    EXPECT_TRUE(failureOf(repository.updateGroup(newGroup("g1", "معدلة"))).contains("permission denied"));
    EXPECT_EQ(cached("g1")->groupName, "الأصلية");
    EXPECT_EQ(localRow("g1")->groupName, "الأصلية");
    // The restored row must be marked synced again. Left unsynced, it would count as a change
    // still to be sent.
    EXPECT_TRUE(localRow("g1")->isSynced);

    EXPECT_TRUE(failureOf(repository.deleteGroup("g1")).contains("group has invoices"));
    EXPECT_EQ(cached("g1")->groupName, "الأصلية");
    EXPECT_TRUE(localRow("g1"));
    // A refusal is an answer, unlike an unreachable backend, so nothing is kept for a later try.
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(GroupsRepositoryTest, AnEditOfAGroupStillWaitingForItsCreationWaitsWithIt)
{
    const Group added = await(repository.addGroup(newGroup("g1", "الأولى")));
    setOnline(true);

    // The backend does not have g1 yet, because its create is still queued. An update sent right
    // now would find no row to change, so it is queued behind the create despite the connection.
    await(repository.updateGroup(newGroup(added.id, "الأولى (معدلة)")));

    EXPECT_EQ(cached("g1")->groupName, "الأولى (معدلة)");
    ASSERT_EQ(queued().size(), 2);
    EXPECT_EQ(queued()[1].type, SyncOperationType::Update);
}

TEST_F(GroupsRepositoryTest, FetchGroupSaysWhetherTheGroupCameFromTheBackend)
{
    setOnline(true);
    addBackendGroup("g1");
    // Slots live in a table of their own, and the fetch of a single group joins them to it as
    // sessions.
    fake.table("schedules")
        .insert(QJsonObject { { "group_id", "g1" }, { "course_id", "math" }, { "day_of_week", "sunday" },
            { "start_time", "16:00" }, { "end_time", "17:00" }, { "center_id", centerId } });
    await(repository.getGroups());

    const FetchedGroup online = await(repository.fetchGroup("g1"));
    EXPECT_TRUE(online.fromBackend);
    EXPECT_EQ(online.group.sessions.size(), 1);

    setOnline(false);
    const FetchedGroup offline = await(repository.fetchGroup("g1"));
    EXPECT_FALSE(offline.fromBackend);
    EXPECT_EQ(offline.group.id, "g1");
    // The local copy has no slots although the backend holds one. An empty session list therefore
    // means "no slots" only when fromBackend is true.
    EXPECT_TRUE(offline.group.sessions.isEmpty());
    try {
        await(repository.getGroup("unknown"));
        // Reached only if the unknown id did not throw.
        ADD_FAILURE() << "no failure";
    } catch (const RecordNotFoundException &error) {
        EXPECT_STREQ(error.what(), "المجموعة غير موجودة محلياً");
    }

    // The backend cannot be reached: the cached copy.
    setOnline(true);
    fake.goAway();
    EXPECT_FALSE(await(repository.fetchGroup("g1")).fromBackend);
}

TEST_F(GroupsRepositoryTest, AReadOfTheBackendKeepsALocalChangeNotYetSent)
{
    setOnline(true);
    addBackendGroup("g1", { { "group_name", "الأصلية" } });
    fake.goAway();
    await(repository.updateGroup(newGroup("g1", "معدلة")));
    // From here the backend answers again but still has the old name, while the edit waits in the
    // queue.
    fake.comeBack();

    // The list read and the single read could each overwrite the row, so both run before it is
    // checked.
    await(repository.getGroups({}, true));
    await(repository.fetchGroup("g1"));

    EXPECT_EQ(localRow("g1")->groupName, "معدلة") << "the queued push sends this row";
    EXPECT_FALSE(localRow("g1")->isSynced);
}

TEST_F(GroupsRepositoryTest, TheCacheBelongsToTheCurrentCentre)
{
    EXPECT_EQ(GroupsLocalSource::_composeKey(), "cache_groups_c1");
    // The key is composed anew on each call, so a changed selection switches to another centre's
    // list at once.
    KeyValueStore::instance().setString("selected_center_id", "c9");
    EXPECT_EQ(GroupsLocalSource::_composeKey(), "cache_groups_c9");
    // With the user signed out and the selection removed no centre is left, and the key loses its
    // suffix.
    await(SupabaseClientManager::auth().signOut());
    KeyValueStore::instance().remove("selected_center_id");
    EXPECT_EQ(GroupsLocalSource::_composeKey(), "cache_groups");
}

// A long cached list is read and turned into groups on a worker thread: the window handles its
// events until the answer is in. The answer is the list and the local rows as they were when it was
// asked for; a list written and a row changed before the answer is in are the next read's.
TEST_F(GroupsRepositoryTest, AWholeListIsTheOneStoredWhenAskedAndIsReadOffTheUiThread)
{
    constexpr int size = 2000;
    setOnline(false);
    // Two ways to be answered from the cache: the list is fresh, or it is stale but there is no
    // connection to replace it.
    const struct
    {
        const char *name;
        qint64 cacheAgeMs;
    } cases[] = {
        { "a fresh cache", 0 },
        { "offline", 300'000 },
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        // Names of this round only, so that no earlier read parsed the same text.
        QList<Group> many;
        for (int i = 1; i <= size; ++i)
            many.append(
                newGroup(QStringLiteral("g%1").arg(i), QStringLiteral("مجموعة %1-%2").arg(round).arg(i)));
        local.saveGroups(many);
        // g1 changed here and not sent yet: its local row is laid over the cached group.
        GroupData row { "g1", centerId, "math", "محلية", {}, {}, {}, 20, 0, 150.0, "active", true, {},
            "group", "monthly", false, clock->now() };
        database->groups().insertOrReplace(row);
        clock->advance(c.cacheAgeMs);
        // Drops the output of the saving above and of the previous round, so that the Loaded lines
        // checked later belong to this read.
        console.clear();

        bool done = false;
        QList<Group> groups;
        int handledMeanwhile = 0;
        QTimer other;
        // An interval of zero fires on each pass of the event loop, so a tick shows that the UI
        // thread was free.
        other.setInterval(0);
        QObject::connect(&other, &QTimer::timeout, [&] {
            // Ticks count only until the Loaded line appears; later ones would say nothing about
            // the reading itself.
            if (!done && console.linesStartingWith("💾 [GroupsLocal] Loaded").isEmpty())
                ++handledMeanwhile;
        });
        other.start();
        // The coroutine takes its references as parameters because the lambda object is gone once
        // this statement ends. Captures would then dangle, while parameters live in the
        // coroutine's own frame.
        [](GroupsRepository &repo, bool &finished, QList<Group> &out) -> QCoro::Task<> {
            out = co_await repo.getGroups();
            finished = true;
        }(repository, done, groups);
        // These writes come after the question but before the event loop runs again, so they hit a
        // read still in progress.
        local.saveGroups({ newGroup("newer", "أحدث") });
        row.groupName = "محلية بعد السؤال";
        database->groups().insertOrReplace(row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, RealTimeLimit::of(20'000)));
        other.stop();

        EXPECT_GT(handledMeanwhile, 0) << "the list was read on the UI thread";
        // Exactly one line with 2000 groups: the stored list was loaded once, and the newer one
        // was not loaded in its place.
        EXPECT_EQ(console.linesStartingWith("💾 [GroupsLocal] Loaded"),
            QStringList { QStringLiteral("💾 [GroupsLocal] Loaded %1 groups").arg(size) });
        ASSERT_EQ(groups.size(), size) << "the list as it was when asked";
        EXPECT_EQ(groups.first().groupName, "محلية") << "the local row as it was when asked";
        EXPECT_EQ(groups[1].groupName, QStringLiteral("مجموعة %1-2").arg(round));
        EXPECT_EQ(groups.last().id, QStringLiteral("g%1").arg(size));

        // Puts the second read under the same condition as the first: fresh in round one, 300'000
        // ms old and offline in round two.
        clock->advance(c.cacheAgeMs);
        const QList<Group> next = await(repository.getGroups());
        // The new cached list lacks g1, so its unsynced row is added behind the cached groups,
        // whereas a list from the backend has such groups in front.
        EXPECT_EQ(idsOf(next), (QStringList { "newer", "g1" })) << "g1 is kept here only now";
        EXPECT_EQ(next.last().groupName, "محلية بعد السؤال");
    }
}
