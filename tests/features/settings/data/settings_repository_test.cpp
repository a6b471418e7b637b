/*
 * Checks how the settings repository chooses between the cache and the backend, and how a write
 * refreshes the cached list. The connection state and the test clock steer each read: offline the
 * cache answers at whatever age, online it answers while fresh and not empty, and otherwise the
 * backend is asked and its answer cached. Writes and the simulation need a connection. The tests
 * plant and inspect cache entries through a local source of their own, which works on the same
 * store as the repository.
 */
#include "features/settings/data/settings_repository.h"

#include "features/settings/data/settings_data_fixture.h"

#include <functional>

namespace {

class SettingsRepositoryTest : public SettingsDataTest
{
protected:
    SettingsRepositoryTest()
    {
        fake.table("users").insert(QJsonObject { { "id", "u1" }, { "full_name", "منى" },
            { "role", "accountant" }, { "default_center_id", centerId } });
        fake.registerProcedure("simulate_price_impact", [](const FakeCall &) {
            return FakeReply(QJsonObject { { "impacted_invoices", 4 } });
        });
        // Adds a real row to the fake's table, so that the staff list read again after the call
        // contains the new account.
        fake.registerProcedure("create_staff_user", [this](const FakeCall &call) {
            fake.table("users").insert(QJsonObject { { "full_name", call.params.value("p_full_name") },
                { "role", call.params.value("p_role") },
                { "default_center_id", call.params.value("p_center_id") } });
            return FakeReply();
        });
    }

    // Counts reads of the view alone; it is asked before the table, so a price read that reaches
    // the backend shows up here.
    int priceReads() const { return int(fake.requestsTo("GET", "/rest/v1/course_prices_view").size()); }
    int userReads() const { return int(fake.requestsTo("GET", "/rest/v1/users").size()); }

    SettingsLocalSource local;
    SettingsRepository repository { NetworkMonitor::instance() };
};

// The id is what tells a cached price from a backend one in the tests below.
CoursePrice cachedPrice(const QString &id)
{
    CoursePrice price;
    price.id = id;
    price.subjectName = "Cached";
    return price;
}

} // namespace

TEST_F(SettingsRepositoryTest, OfflineBothListsComeFromTheCacheWhateverItsAgeWithoutARequest)
{
    setOnline(false);
    addPrice("p1", "Math");
    fake.clearRequests();

    // The backend holds p1, but offline an empty cache is answered with an empty list, not with a
    // request or an error.
    EXPECT_TRUE(await(repository.getCoursePrices()).isEmpty());
    EXPECT_TRUE(await(repository.getCenterUsers()).isEmpty());

    local.saveCoursePrices(centerId, { cachedPrice("old") });
    local.saveCenterUsers({ CenterUser { .id = "u-old" } });
    // The clock takes milliseconds: 86'400'000 is 24 hours, far beyond the five minutes that limit
    // a cache online.
    clock->advance(86'400'000);
    EXPECT_EQ(idsOf(await(repository.getCoursePrices())), QStringList { "old" });
    EXPECT_EQ(idsOf(await(repository.getCenterUsers())), QStringList { "u-old" });
    EXPECT_TRUE(fake.requestsTo("", "/rest/v1").isEmpty());
}

TEST_F(SettingsRepositoryTest, OnlineACacheServesForJustUnderFiveMinutes)
{
    setOnline(true);
    addPrice("p1", "Math");
    local.saveCoursePrices(centerId, { cachedPrice("old") });
    local.saveCenterUsers({ CenterUser { .id = "u-old" } });

    // 299'000 ms is one second short of the limit of 300 seconds, so the cache still answers.
    clock->advance(299'000);
    EXPECT_EQ(idsOf(await(repository.getCoursePrices())), QStringList { "old" });
    EXPECT_EQ(idsOf(await(repository.getCenterUsers())), QStringList { "u-old" });
    EXPECT_EQ(priceReads() + userReads(), 0);

    // The age is now exactly 300 seconds and the cache no longer counts: the limit itself is
    // already too old.
    clock->advance(1000);
    EXPECT_EQ(idsOf(await(repository.getCoursePrices())), QStringList { "p1" });
    EXPECT_EQ(idsOf(await(repository.getCenterUsers())), QStringList { "u1" });
    EXPECT_EQ(idsOf(local.getCoursePrices(centerId)), QStringList { "p1" });
    // The refetch must renew the time along with the list, or each later read would go to the
    // backend again.
    EXPECT_EQ(local.getCoursePricesLastCacheTime(centerId), clock->now());
    EXPECT_EQ(idsOf(local.getCenterUsers()), QStringList { "u1" });
}

TEST_F(SettingsRepositoryTest, AFreshButEmptyCacheAsksTheBackendAndAnEmptyAnswerIsCachedToo)
{
    setOnline(true);
    // Both entries are new by the clock, but an empty list does not count as a usable cache, so
    // each read below costs one request.
    local.saveCoursePrices(centerId, {});
    local.saveCenterUsers({});

    EXPECT_TRUE(await(repository.getCoursePrices()).isEmpty());
    EXPECT_EQ(idsOf(await(repository.getCenterUsers())), QStringList { "u1" });
    EXPECT_EQ(priceReads(), 1);
    EXPECT_EQ(userReads(), 1);
    EXPECT_TRUE(KeyValueStore::instance().contains("cache_settings_course_prices_c1"));
}

// The signed-in user's metadata names c1; the centre chosen on this machine comes first.
TEST_F(SettingsRepositoryTest, TheCentreChosenOnThisMachineReadsAndCachesItsOwnPrices)
{
    setOnline(true);
    KeyValueStore::instance().setString("selected_center_id", "c2");
    addPrice("p-c1", "Math");
    addPrice("p-c2", "Physics", "c2");
    // This entry is fresh and would be served if the repository looked under the user's c1 instead
    // of the chosen c2.
    local.saveCoursePrices(centerId, { cachedPrice("c1-cached") });

    EXPECT_EQ(idsOf(await(repository.getCoursePrices())), QStringList { "p-c2" });
    EXPECT_EQ(idsOf(local.getCoursePrices("c2")), QStringList { "p-c2" });
    EXPECT_EQ(idsOf(local.getCoursePrices(centerId)), QStringList { "c1-cached" });
}

TEST_F(SettingsRepositoryTest, OfflineTheWritesAndTheSimulationAreRefusedWithoutARequest)
{
    setOnline(false);
    fake.clearRequests();

    EXPECT_EQ(refusalOf(repository.upsertCoursePrice("Math", 50, {}, {}, 8)),
        "Updating prices is only available online");
    EXPECT_EQ(refusalOf(repository.deleteCoursePrice("p1")), "Deleting prices is only available online");
    EXPECT_EQ(refusalOf(repository.simulatePriceImpact("Math", {}, 400)),
        "Price simulation is only available online");
    EXPECT_EQ(refusalOf(repository.addCenterUser("A", "0100", "accountant")),
        "Adding users is only available online");
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(SettingsRepositoryTest, AWriteRefreshesTheCachedListAndAFailedOneLeavesIt)
{
    setOnline(true);
    local.saveCoursePrices(centerId, { cachedPrice("stale") });
    local.saveCenterUsers({ CenterUser { .id = "stale" } });

    // The insert fails, so the save must throw before it reaches the refresh, leaving the old list
    // in place.
    fake.failRoute("POST", "/rest/v1/course_prices", 500);
    EXPECT_TRUE(refusalOf(repository.upsertCoursePrice("Math", 60, {}, 480, 8)));
    EXPECT_EQ(idsOf(local.getCoursePrices(centerId)), QStringList { "stale" });
    fake.clearRouteRules();

    // The view is the backend's: the fake keeps it by hand.
    addPrice("p1", "Math");
    // The planted entry is still fresh by the clock, so the refresh has to go past the cache.
    // Physics is written to the table but not to the view, which is why the list read back holds
    // p1 alone.
    await(repository.upsertCoursePrice("Physics", 60, {}, 480, 8));
    EXPECT_EQ(idsOf(local.getCoursePrices(centerId)), QStringList { "p1" });

    addPrice("p2", "Arabic");
    await(repository.deleteCoursePrice("p1"));
    EXPECT_EQ(fake.table("course_prices").find("id", "p1")->value("is_active"), false);
    // p1 is still listed because the deactivation changed the table's row and not the view's. The
    // arrival of p2 is what shows that the list was read again.
    EXPECT_EQ(idsOf(local.getCoursePrices(centerId)), (QStringList { "p1", "p2" }));

    const QString password = await(repository.addCenterUser("كريم", "0111", "reception"));
    // Two accounts: u1 from the fixture and the new one. The planted "stale" entry is gone.
    EXPECT_EQ(local.getCenterUsers().size(), 2);
    EXPECT_FALSE(KeyValueStore::instance().getString("cache_settings_users_c1")->contains(password));

    EXPECT_EQ(await(repository.simulatePriceImpact("Math", {}, 400)).impactedInvoices, 4);
}

// No centre is passed in: the save and the simulation land on the centre chosen on this machine,
// and with no centre at all each price operation fails with its own message before asking anything,
// even offline.
TEST_F(SettingsRepositoryTest, ThePriceOperationsWorkOnTheCentreChosenOnThisMachine)
{
    setOnline(true);
    KeyValueStore::instance().setString("selected_center_id", "c2");
    QJsonObject simulated;
    // Replaces the procedure registered by the fixture, in order to capture the centre that is
    // sent.
    fake.registerProcedure("simulate_price_impact", [&](const FakeCall &call) {
        simulated = call.params;
        return FakeReply(QJsonObject { { "impacted_invoices", 1 } });
    });

    const QString id = await(repository.upsertCoursePrice("Math", 60, {}, 480, 8));
    // value_or() turns a missing row into a failed comparison instead of dereferencing an empty
    // optional.
    EXPECT_EQ(fake.table("course_prices").find("id", id).value_or(QJsonObject {}).value("center_id"), "c2");
    EXPECT_TRUE(KeyValueStore::instance().contains("cache_settings_course_prices_c2"))
        << "the list refreshed after the save is the chosen centre's";
    EXPECT_FALSE(KeyValueStore::instance().contains("cache_settings_course_prices_c1"));
    await(repository.simulatePriceImpact("Math", {}, 400));
    EXPECT_EQ(simulated.value("p_center_id"), "c2");

    forgetCenter();
    const struct
    {
        const char *name;
        std::function<std::optional<QString>()> run;
    } operations[] = {
        { "read", [&] { return refusalOf(repository.getCoursePrices()); } },
        { "save", [&] { return refusalOf(repository.upsertCoursePrice("Math", 60, {}, 480, 8)); } },
        { "simulation", [&] { return refusalOf(repository.simulatePriceImpact("Math", {}, 400)); } },
    };
    // Offline the missing centre is still the reported cause, so the repository has to check the
    // centre before the connection; the other order would give the "only available online"
    // messages.
    for (const bool online : { true, false }) {
        setOnline(online);
        for (const auto &operation : operations) {
            SCOPED_TRACE(std::string(operation.name) + (online ? " online" : " offline"));
            fake.clearRequests();
            EXPECT_EQ(operation.run(), SettingsRepository::missingCentre);
            EXPECT_TRUE(fake.requests().isEmpty());
        }
    }
}
