/*
 * Checks that groups, memberships and prices brought by a synchronisation are enough for the
 * repositories to answer without a network. SetUp() fills the fake backend, runSync() copies it to
 * this machine, and the tests then read through GroupsRepository and SettingsRepository, in most
 * cases after syncThenGoOffline() has taken the backend away. Changes made offline must be counted
 * together with the pulled rows. Two tests synchronise a second time, to see how a failed price
 * read and a deletion elsewhere are handled.
 */
#include "core/offline/network_monitor.h"
#include "features/groups/data/groups_repository.h"
#include "features/settings/data/settings_repository.h"
#include "features/sync/data/sync_stages_fixture.h"

namespace {

// A machine that synchronised once and never opened a screen online, then lost the network: what
// the sync brought is what its screens read.
class FirstSyncOffline : public SyncStagesTest
{
protected:
    void SetUp() override
    {
        SyncStagesTest::SetUp();
        addBackendGroup("g1",
            { { "max_students", 20 }, { "current_students", 2 }, { "updated_at", "2026-01-03T10:00:00Z" } });
        addBackendGroup("g2",
            { { "current_students", 1 }, { "created_at", "2026-01-04T10:00:00Z" },
                { "updated_at", "2026-01-04T10:00:00Z" } });
        addBackendMembership("s1", "g1");
        addBackendMembership("s2", "g1");
        // Three membership rows for g1, one of them withdrawn, so the group must report 2 members
        // and not 3.
        addBackendMembership("s4", "g1", "withdrawn");
        addBackendMembership("s3", "g2");
        fake.table("course_prices_view").insert(price("p1", "رياضيات", 50, 350));
        fake.table("course_prices_view").insert(price("p2", "فيزياء", 40, {}));
    }

    static QJsonObject price(const QString &id, const QString &subject, double session, QJsonValue monthly)
    {
        return QJsonObject { { "id", id }, { "center_id", centerId }, { "subject_name", subject },
            { "session_price", session },
            { "monthly_price", monthly.isUndefined() ? QJsonValue(QJsonValue::Null) : monthly },
            { "sessions_per_month", 8 }, { "is_active", true } };
    }

    void syncThenGoOffline()
    {
        setOnline(true);
        runSync();
        // Success is checked while the backend is still there; after an incomplete run the tests
        // below would fail for a misleading reason.
        ASSERT_EQ(sync->status(), SyncStatus::Success);
        setOnline(false);
        fake.goAway();
    }

    // The pointer leads into the given list and is valid only as long as that list lives. A
    // temporary list is fine when the result is used within the same expression.
    static const Group *find(const QList<Group> &groups, const QString &id)
    {
        const auto found
            = std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.id == id; });
        return found == groups.end() ? nullptr : &*found;
    }

    GroupsRepository groups { NetworkMonitor::instance() };
};

} // namespace

TEST_F(FirstSyncOffline, ListsThePulledGroupsBesideOneMadeOfflineWithTheirMembers)
{
    syncThenGoOffline();
    const Group made = await(groups.addGroup(newGroup("", "مجموعة جديدة")));

    const QList<Group> listed = await(groups.getGroups());

    QStringList ids;
    for (const Group &g : listed)
        ids.append(g.id);
    EXPECT_EQ(ids, (QStringList { "g2", "g1", made.id })) << "the backend's order, then the one made here";
    const Group *g1 = find(listed, "g1");
    ASSERT_TRUE(g1);
    EXPECT_EQ(g1->groupName, "مجموعة g1");
    EXPECT_EQ(g1->maxStudents, 20);
    EXPECT_EQ(g1->currentStudents, 2) << "the withdrawn member is not counted";
    EXPECT_EQ(g1->courseName, "رياضيات") << "the subject's name from the pulled subjects";
    EXPECT_EQ(find(listed, "g2")->currentStudents, 1);
    // All three groups belong to "math", the one made offline included, and none to "physics", so
    // the course filter is seen both keeping and dropping rows.
    EXPECT_EQ(await(groups.getGroups({ .courseId = "math" })).size(), 3);
    EXPECT_TRUE(await(groups.getGroups({ .courseId = "physics" })).isEmpty());
}

TEST_F(FirstSyncOffline, AGroupPageCountsAnEnrolmentMadeOfflineAndAWithdrawal)
{
    syncThenGoOffline();

    const FetchedGroup before = await(groups.fetchGroup("g2"));
    // Shows that the page was served from the local copy, which the counts below rely on.
    EXPECT_FALSE(before.fromBackend);
    EXPECT_EQ(before.group.currentStudents, 1);

    const SmartEnrollmentResult enrolled = await(groups.bulkEnrollStudents("g2", { "s9" }));
    ASSERT_EQ(enrolled.successCount, 1);
    // The count follows the offline changes: 1 pulled member, 2 after s9 is enrolled, and 1 again
    // once s3 is withdrawn below. The page and the list must agree on it.
    EXPECT_EQ(await(groups.fetchGroup("g2")).group.currentStudents, 2);
    EXPECT_EQ(await(groups.getGroupEnrollments("g2")).size(), 2);

    await(groups.withdrawStudentFromGroup("g2", "s3"));
    EXPECT_EQ(await(groups.fetchGroup("g2")).group.currentStudents, 1);
    EXPECT_EQ(find(await(groups.getGroups()), "g2")->currentStudents, 1);
}

TEST_F(FirstSyncOffline, AGroupThisMachineNeverHadIsStillNotFound)
{
    syncThenGoOffline();
    // An unknown group ends in an error with this message, not in an empty group.
    EXPECT_EQ(failureOf(groups.fetchGroup("elsewhere")), "المجموعة غير موجودة محلياً");
}

TEST_F(FirstSyncOffline, ThePriceListIsThereForTheFeeDesk)
{
    syncThenGoOffline();

    const QList<CoursePrice> prices = await(SettingsRepository(NetworkMonitor::instance()).getCoursePrices());

    ASSERT_EQ(prices.size(), 2);
    // The order is descending by name: "فيزياء" comes after "رياضيات" in the alphabet and is
    // therefore first, although it was inserted second.
    EXPECT_EQ(prices[0].subjectName, "فيزياء") << "in the backend's order, by subject name from the last";
    EXPECT_EQ(prices[0].sessionPrice, 40);
    EXPECT_EQ(prices[1].monthlyPrice, 350);
}

TEST_F(FirstSyncOffline, APriceListThatCannotBeReadKeepsTheLastCopyAndTheRunGoesOn)
{
    setOnline(true);
    runSync();
    fake.failRoute("GET", "/rest/v1/course_prices", 500);
    // With p2 gone from the backend, a fresh read would give one price. The two prices expected
    // below can come only from the earlier copy.
    fake.table("course_prices_view").remove("id", "p2");
    clock->advance(301'000);

    runSync();
    EXPECT_EQ(sync->status(), SyncStatus::Success)
        << "the price list is a copy kept for reading, not a synced table";
    EXPECT_EQ(
        console.linesStartingWith("⚠️ Course prices not refreshed, the last copy stays: ").size(), 1);
    // Online, the desk reads the backend, which fails too: the last copy stands in for it.
    EXPECT_EQ(await(SettingsRepository(NetworkMonitor::instance()).getCoursePrices()).size(), 2);

    setOnline(false);
    EXPECT_EQ(await(SettingsRepository(NetworkMonitor::instance()).getCoursePrices()).size(), 2);
}

TEST_F(FirstSyncOffline, AGroupDeletedOnAnotherDeskIsNotListedAgain)
{
    setOnline(true);
    runSync();
    // The row stays in the table and is merely marked as deleted, so the next synchronisation can
    // bring the mark to this machine.
    fake.table("groups").update("id", "g1", QJsonObject { { "deleted_at", "2026-01-15T09:00:00Z" } });
    clock->advance(301'000);
    // The second run fetches the mark, and the list is then read offline. g1, which the first run
    // had stored here, must be left out.
    syncThenGoOffline();

    QStringList ids;
    for (const Group &g : await(groups.getGroups()))
        ids.append(g.id);
    EXPECT_EQ(ids, QStringList { "g2" });
}
