/*
 * Exercises CenterProvider against the fake backend: how it finds the user's centre, loads the
 * row, role and counts, and what it shows when offline, timed out, refused, frozen or signed out.
 * The usual order is to set the network state, seed rows and stored values, sign in, create the
 * provider, run initialize(), and then read the accessors and the console lines. The selected
 * centre id, the cached row and the cached access live in singletons that successive providers in
 * a test share, so table-driven cases set them anew where a leftover would change the result.
 * Timing is steered by advancing the test clock and by routes that are stalled or held.
 */
#include "core/providers/center_provider.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/database/app_database.h"
#include "core/offline/local_cache_service.h"
#include "core/providers/center_provider_fixture.h"
#include "core/providers/role_access.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "platform/service_locator.h"
#include "support/await.h"
#include "support/test_environment.h"

TEST_F(CenterProviderTest, StartsEmptyAndReadsItsRowThroughTheAccessors)
{
    CenterProvider center;
    EXPECT_FALSE(center.isInitialized());
    EXPECT_FALSE(center.hasCenter());
    EXPECT_EQ(center.role(), CenterProvider::leastRole) << "no role is resolved yet";
    EXPECT_FALSE(center.isManager());
    EXPECT_EQ(center.centerName(), "المعلم");
    EXPECT_EQ(center.approvalStatus(), "approved");
    EXPECT_EQ(center.centerType(), "independent_teacher");
    EXPECT_EQ(center.billingConfig().sessionsPerCycle, 8);

    // A status in the row wins. Without one, is_active decides: true reads as approved, false or
    // no flag as rejected. A row without center_type counts as independent, as individual does,
    // while center does not.
    const struct
    {
        const char *name;
        QJsonObject row;
        QString status;
        bool independent;
    } cases[] = {
        { "status given", { { "approval_status", "pending" }, { "is_active", true } }, "pending", true },
        { "no status, active", { { "is_active", true }, { "center_type", "individual" } }, "approved", true },
        { "no status, inactive", { { "is_active", false }, { "center_type", "center" } }, "rejected", false },
        { "no status, no flag", {}, "rejected", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The row goes through the cache, so the accessors are tested without any backend answer.
        // These rows carry no id; the stored selection is what names the centre.
        LocalCacheService::instance().saveCenterData(c.row);
        KeyValueStore::instance().setString("selected_center_id", "c1");
        CenterProvider cached;
        await(cached.finishFromLocalCache("offline"));
        EXPECT_EQ(cached.approvalStatus(), c.status);
        EXPECT_EQ(cached.isIndependentTeacher(), c.independent);
        EXPECT_EQ(cached.centerEmail(), "");
    }
}

TEST_F(CenterProviderTest, ResolvesTheCentreFromEachSourceInTurn)
{
    setOnline(true);
    // Each case seeds the one source it is about. The metadata case also stores the id "saved" and
    // must still give m1, which shows that metadata is used ahead of the stored selection.
    const struct
    {
        const char *name;
        QJsonObject metadata;
        std::function<void(FakeBackend &, const QString &)> rows;
        QString savedId;
        QString centerId;
        QString line;
    } cases[] = {
        { "administrator", {},
            [](FakeBackend &f, const QString &id) {
                // A deleted centre of the same administrator is not theirs any more.
                f.table("centers").insert(QJsonObject {
                    { "id", "a0" }, { "admin_user_id", id }, { "deleted_at", "2025-01-01T00:00:00Z" } });
                // A centre that still waits for approval is found as well; its status appears in
                // the printed line.
                f.table("centers").insert(QJsonObject {
                    { "id", "a1" }, { "admin_user_id", id }, { "approval_status", "pending" } });
            },
            "", "a1", "✅ Found center as admin: a1 (status: pending)" },
        { "teacher", {},
            [](FakeBackend &f, const QString &id) {
                // The enrolment that ended comes first in the table, so a look-up that ignored
                // employment_status could give t9 instead of t1.
                f.table("teacher_enrollments")
                    .insert(QJsonObject {
                        { "teacher_user_id", id }, { "center_id", "t9" }, { "employment_status", "left" } });
                f.table("teacher_enrollments")
                    .insert(QJsonObject { { "teacher_user_id", id }, { "center_id", "t1" },
                        { "employment_status", "active" } });
            },
            "", "t1", "✅ Found center as teacher: t1" },
        { "student", {},
            [](FakeBackend &f, const QString &id) {
                // Two rows must be passed over for different reasons: s8 is rejected, and s9 is
                // accepted but deleted. Only a look-up that checks both status and deleted_at
                // arrives at s1.
                f.table("student_enrollments")
                    .insert(QJsonObject {
                        { "student_user_id", id }, { "center_id", "s8" }, { "status", "rejected" } });
                f.table("student_enrollments")
                    .insert(QJsonObject { { "student_user_id", id }, { "center_id", "s9" },
                        { "status", "accepted" }, { "deleted_at", "2025-01-01T00:00:00Z" } });
                f.table("student_enrollments")
                    .insert(QJsonObject {
                        { "student_user_id", id }, { "center_id", "s1" }, { "status", "accepted" } });
            },
            "", "s1", "✅ Found center as student: s1" },
        { "metadata", { { "default_center_id", "m1" } }, [](FakeBackend &, const QString &) {}, "saved", "m1",
            "✅ Found center from metadata: m1" },
        { "saved id", {}, [](FakeBackend &, const QString &) {}, "k1", "k1",
            "✅ Found center from local storage (Offline): k1" },
        { "nothing", {}, [](FakeBackend &, const QString &) {}, "", "", "❌ No center assigned to user" },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The tables are not emptied between cases, so each case gets its own user, whom the rows
        // of earlier cases cannot match.
        const QString email = QString("user%1@center.test").arg(++n);
        const QString id = fake.createUser(email, "secret1", c.metadata);
        c.rows(fake, id);
        // Without this the last case would find the k1 stored by the case before it and would not
        // end with no centre.
        KeyValueStore::instance().remove("selected_center_id");
        if (!c.savedId.isEmpty())
            KeyValueStore::instance().setString("selected_center_id", c.savedId);
        startSignedInAs(email);
        // Drops the lines of earlier cases, so that printed() below can be satisfied only by this
        // provider's run.
        console.clear();

        CenterProvider center;
        await(center.initialize());
        EXPECT_TRUE(center.isInitialized());
        EXPECT_FALSE(center.isLoading());
        // An absent id and an empty one both compare as "" here; the check on hasCenter() below
        // settles it for the case without a centre.
        EXPECT_EQ(center.centerId().value_or(""), c.centerId);
        EXPECT_EQ(center.lastUserId(), id);
        EXPECT_TRUE(printed("🔍 Looking for center for user: " + id));
        EXPECT_TRUE(printed(c.line)) << console.lines().join('\n').toStdString();
        if (c.centerId.isEmpty()) {
            EXPECT_EQ(center.error(), "No center assigned to user");
            EXPECT_FALSE(center.hasCenter());
        }
    }
}

TEST_F(CenterProviderTest, LoadsTheCentreRowRoleCountsAndUnreadNumber)
{
    setOnline(true);
    addAdministrator();
    startSignedInAs("owner@center.test");
    CenterProvider center;
    // Attached before initialize(), so that it counts the notifications of the load itself.
    QSignalSpy changed(&center, &ChangeNotifier::changed);
    await(center.initialize());

    EXPECT_EQ(center.centerId(), "c1");
    EXPECT_EQ(center.centerName(), centerName);
    EXPECT_EQ(center.billingConfig().billingType, BillingType::perSession);
    EXPECT_EQ(center.billingConfig().sessionsPerCycle, 12);
    EXPECT_EQ(center.role(), "owner");
    EXPECT_TRUE(center.isManager());
    EXPECT_EQ(center.permissions(), (QStringList { "students.view", "payments.view" }));
    // A single entry: the role was asked for once, and for the centre that had just been resolved.
    EXPECT_EQ(roleAskedFor, QStringList { "c1" });
    EXPECT_EQ(center.studentCount(), 2) << "every enrolment, whatever its status";
    EXPECT_EQ(center.teacherCount(), 1);
    EXPECT_EQ(center.courseCount(), 1);
    EXPECT_EQ(center.error(), std::nullopt);
    // The unread number may arrive after initialize() has finished, so it is waited for and not
    // read at once.
    ASSERT_TRUE(waitUntil([&] { return center.unreadNotificationsCount() == 3; }));
    // A lower bound, so that a further notification does not break the test.
    EXPECT_GE(changed.count(), 3);

    const QStringList expected { "✅ Billing config loaded: بالحصة", "🔐 Loaded User Role: owner",
        "🔐 Loaded 2 permissions", "✅ Live counts loaded: Students=2, Teachers=1",
        "✅ Center data loaded: " + centerName };
    for (const QString &line : expected)
        EXPECT_TRUE(printed(line)) << line.toStdString();

    const auto cached = LocalCacheService::instance().getCenterData();
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->value("name").toString(), centerName);
    EXPECT_FALSE(cached->contains("student_count")) << "the row is cached before the counts are added";

    // A second initialise of the same resolved centre asks nothing.
    fake.clearRequests();
    await(center.initialize());
    EXPECT_TRUE(fake.requests().isEmpty());
}

// A first online load resolves center_staff and leaves it in the cache. Each case then fails the
// role and permission calls while online, and afterwards starts another provider offline; both
// must arrive at the same role and permissions.
TEST_F(CenterProviderTest, AFailureNeverGrantsAHigherRole)
{
    setOnline(true);
    const QString ownerId = addAdministrator();
    startSignedInAs("owner@center.test");
    KeyValueStore::instance().setString("selected_center_id", "c1");
    role = "center_staff";
    permissions = QJsonArray { "students.view" };
    {
        // This provider ends with the block, so what it learned can reach the later ones only
        // through what was stored.
        CenterProvider center;
        await(center.initialize());
        ASSERT_EQ(center.role(), "center_staff");
    }

    const struct
    {
        const char *name;
        bool cacheKnown;
        QString role;
        QStringList permissions;
    } cases[] = {
        { "the last role resolved online for this user and centre", true, "center_staff",
            { "students.view" } },
        { "nothing resolved before: the least role", false, CenterProvider::leastRole, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the cached access with one for another centre, where the user is an owner with
        // all permissions. A provider that read the cache without comparing the centre would show
        // owner here instead of the least role.
        if (!c.cacheKnown)
            LocalCacheService::instance().saveCenterAccess(
                ownerId, "other-centre", { QString("owner"), QStringList { "all" } });
        // The path is a prefix, so this one rule fails both get_my_role and get_my_permissions.
        fake.failRoute(
            "POST", "/rest/v1/rpc/get_my_", 500, QJsonObject { { "code", "XX000" }, { "message", "down" } });
        console.clear();
        CenterProvider online;
        await(online.initialize());
        EXPECT_EQ(online.role(), c.role);
        EXPECT_EQ(online.permissions(), c.permissions);
        EXPECT_TRUE(printedStart("⚠️ Error loading role (fallback to last known role): "));
        EXPECT_TRUE(printedStart("⚠️ Error loading permissions: "));
        fake.clearRouteRules();

        setOnline(false);
        CenterProvider offline;
        await(offline.initialize());
        EXPECT_TRUE(printed("⚡ [CenterProvider] Loading from local cache (reason=offline)"));
        EXPECT_EQ(offline.role(), c.role);
        EXPECT_EQ(offline.permissions(), c.permissions);
        // "all" was stored only for the other centre; seeing it here would mean that access had
        // passed from one centre to another.
        EXPECT_NE(offline.permissions(), QStringList { "all" });
        setOnline(true);
    }
}

TEST_F(CenterProviderTest, FinishesOfflineFromTheCache)
{
    addAdministrator();
    startSignedInAs("owner@center.test");
    setOnline(false);

    {
        // With neither a saved id nor a cached row, initialisation still has to finish, so that
        // nothing waits for ever on isInitialized(). There is simply no centre.
        CenterProvider nothingKnown;
        await(nothingKnown.initialize());
        EXPECT_TRUE(nothingKnown.isInitialized());
        EXPECT_FALSE(nothingKnown.hasCenter());
        EXPECT_EQ(nothingKnown.centerData(), std::nullopt);
        EXPECT_EQ(nothingKnown.centerName(), "المعلم");
    }
    KeyValueStore::instance().setString("selected_center_id", "c1");
    {
        // A saved id without a cached row gives a placeholder: the name carries the offline suffix
        // and the status reads as approved, though no row says so.
        CenterProvider placeholder;
        await(placeholder.initialize());
        EXPECT_EQ(placeholder.centerName(), "المعلم (وضع الأوفلاين)");
        EXPECT_EQ(placeholder.approvalStatus(), "approved");
    }
    LocalCacheService::instance().saveCenterData(
        QJsonObject { { "id", "c1" }, { "name", centerName }, { "approval_status", "approved" },
            { "is_active", true }, { "billing_config", QJsonObject { { "billing_type", "mixed" } } } });
    // The cached row itself says approved and active, so the frozen status expected below can come
    // only from this separate flag.
    LocalCacheService::instance().setCenterFrozen(true);
    CenterProvider cached;
    await(cached.initialize());
    EXPECT_EQ(cached.centerName(), centerName);
    EXPECT_EQ(cached.billingConfig().billingType, BillingType::mixed);
    EXPECT_EQ(cached.approvalStatus(), "frozen") << "the cache's frozen flag holds offline";
    // The empty method stands for any verb. The list covers the whole test, so none of the three
    // providers sent a REST request while offline.
    EXPECT_TRUE(fake.requestsTo("", "/rest/v1").isEmpty());
}

TEST_F(CenterProviderTest, TheOnlineResolutionHasTimeLimitsOnTheClock)
{
    setOnline(true);
    addAdministrator();
    startSignedInAs("owner@center.test");
    fake.stallRoute("GET", "/rest/v1/centers");
    CenterProvider center;
    // Started without being awaited: the look-up is stalled, and await() would not return before
    // the clock is moved below.
    Async::start(center.initialize());
    // The look-up has to be under way before the clock moves, so that its time limit is already
    // running.
    ASSERT_TRUE(waitUntil([&] { return !fake.requestsTo("GET", "/rest/v1/centers").isEmpty(); }));
    // Timers on the test clock fire inside advance(); nothing else can answer a stalled request.
    clock->advance(CenterProvider::requestTimeLimitMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(center.isInitialized());

    // Together the two steps make exactly requestTimeLimitMs, which tests the limit from both
    // sides: nothing has given up one millisecond before it, and the provider finishes from the
    // cache once it is reached.
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return center.isInitialized(); }));
    EXPECT_TRUE(printedStart("⏱️ [CenterProvider] Online init timed out — using cache: "));
    EXPECT_TRUE(printed("⚡ [CenterProvider] Loading from local cache (reason=online_timeout)"));
    // The lookup itself gave up at the same moment, and the resolution went on with the next one;
    // a look-up that gave up leaves the centre unknown, never "no centre".
    ASSERT_TRUE(waitUntil([&] { return printedStart("⚠️ centers query failed: "); }));
    ASSERT_TRUE(waitUntil([&] { return !fake.requestsTo("GET", "/rest/v1/student_enrollments").isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(printed("❌ No center assigned to user"));
}

TEST_F(CenterProviderTest, ALateOnlineAnswerAfterTheFailSafeIsApplied)
{
    setOnline(true);
    const QString ownerId = addAdministrator();
    startSignedInAs("owner@center.test");
    KeyValueStore::instance().setString("selected_center_id", "c1");
    // An earlier session resolved the role here: the cache may stand in for the server's answer.
    LocalCacheService::instance().saveCenterAccess(
        ownerId, "c1", { QString("owner"), QStringList { "all" } });
    // Holds a single request, so the online load stops in the middle until release() is called,
    // and later requests pass.
    const std::shared_ptr<FakeGate> centre = fake.holdRoute("GET", "/rest/v1/centers", 1);
    CenterProvider center;
    QSignalSpy changed(&center, &ChangeNotifier::changed);
    Async::start(center.initialize());
    // Makes sure the online load is really stuck at the gate before the fail-safe runs beside it.
    ASSERT_TRUE(waitUntil([&] { return centre->waiting() == 1; }));

    // The loading screen's fail-safe.
    await(center.finishFromLocalCache("loading_failsafe"));
    EXPECT_TRUE(center.isInitialized());
    EXPECT_EQ(center.role(), "owner");
    // Only the access was cached, not the row, so the role is already known while the name is
    // still the placeholder.
    EXPECT_EQ(center.centerName(), "المعلم (وضع الأوفلاين)");
    // Read before release(), so the comparison at the end counts only what the late answer caused.
    const qsizetype notifiedAtFailSafe = changed.count();
    centre->release();

    // The online load was left running by the fail-safe; its own line tells that the answer has
    // been taken over.
    ASSERT_TRUE(waitUntil([&] { return printed("✅ Center data loaded: " + centerName); }));
    EXPECT_EQ(center.role(), "owner");
    EXPECT_EQ(center.centerName(), centerName);
    EXPECT_FALSE(center.isLoading());
    EXPECT_GT(changed.count(), notifiedAtFailSafe) << "listeners (the router's guard) hear the answer";
}

TEST_F(CenterProviderTest, AContextClearedBySignOutIsNotRefilledByALateLoad)
{
    setOnline(true);
    addAdministrator();
    startSignedInAs("owner@center.test");
    CenterProvider center;
    await(center.initialize());
    ASSERT_TRUE(center.hasCenter());

    // The gate is set after the first load, so the request it catches is the one refresh() sends.
    const std::shared_ptr<FakeGate> centre = fake.holdRoute("GET", "/rest/v1/centers", 1);
    // Kept in a variable instead of being awaited here, so that the sign-out can happen while the
    // refresh hangs at the gate, and its end can still be awaited afterwards.
    QCoro::Task<> refreshing = center.refresh();
    ASSERT_TRUE(waitUntil([&] { return centre->waiting() == 1; }));
    await(SupabaseClientManager::auth().signOut());
    EXPECT_TRUE(printed("🔴 [CenterProvider] Auth SignedOut - clearing data"));
    EXPECT_FALSE(center.hasCenter());
    // Read after the sign-out: handling the late answer must not change it, just as it must not
    // bring back the row or the loading state.
    const int generation = center.initGeneration();
    centre->release();

    await(std::move(refreshing)); // the late answer has been handled
    EXPECT_FALSE(center.hasCenter());
    EXPECT_EQ(center.centerData(), std::nullopt);
    EXPECT_FALSE(center.isInitialized());
    EXPECT_FALSE(center.isLoading());
    EXPECT_EQ(center.initGeneration(), generation);
}

TEST_F(CenterProviderTest, ANewUsersSignInResolvesAgain)
{
    setOnline(true);
    addAdministrator();
    startSignedInAs("owner@center.test");
    CenterProvider center;
    await(center.initialize());
    // Saved now because the next sign-in replaces it, and the printed line is expected to name the
    // previous user.
    const QString ownerId = *center.lastUserId();

    const QString teacherId = fake.createUser("teacher@center.test", "secret1");
    fake.table("teacher_enrollments")
        .insert(QJsonObject {
            { "teacher_user_id", teacherId }, { "center_id", "c1" }, { "employment_status", "active" } });
    // Set before the sign-in, because the sign-in itself starts the new resolution, which asks for
    // the role.
    role = "teacher";
    console.clear();
    await(SupabaseClientManager::auth().signInWithPassword("teacher@center.test", "secret1"));
    EXPECT_TRUE(printed("🟢 [CenterProvider] New user detected: " + teacherId + " (was: " + ownerId + ")"));
    // The role is part of the condition because isInitialized() was already true for the owner and
    // could end the wait too early.
    ASSERT_TRUE(waitUntil([&] { return center.isInitialized() && center.role() == "teacher"; }));
    EXPECT_EQ(center.lastUserId(), teacherId);
    EXPECT_FALSE(center.isManager());

    // The same user's sign-in again changes nothing.
    console.clear();
    await(SupabaseClientManager::auth().signInWithPassword("teacher@center.test", "secret1"));
    // Runs pending events first, so a line that was merely late would still be seen.
    QCoreApplication::processEvents();
    EXPECT_FALSE(printedStart("🟢"));
}

TEST_F(CenterProviderTest, LiftingAFreezeGivesBackTheStatusTheRowHolds)
{
    // All the rows are inactive, so the flag cannot tell what a lifted freeze goes back to;
    // approval_status does. A row without a status, which reads as rejected while inactive, comes
    // back as approved, as an active row would.
    const struct
    {
        const char *name;
        QJsonObject row;
        QString afterLift;
    } cases[] = {
        { "approved", { { "approval_status", "approved" }, { "is_active", false } }, "approved" },
        { "pending", { { "approval_status", "pending" }, { "is_active", false } }, "pending" },
        { "rejected", { { "approval_status", "rejected" }, { "is_active", false } }, "rejected" },
        { "terminated", { { "approval_status", "terminated" }, { "is_active", false } }, "terminated" },
        { "no status", { { "is_active", false } }, "approved" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeyValueStore::instance().setString("selected_center_id", "c1");
        LocalCacheService::instance().saveCenterData(c.row);
        CenterProvider center;
        await(center.finishFromLocalCache("offline"));
        console.clear();
        // The freeze hides the row's status without losing it: after pending, for example, the
        // status is frozen and then pending again.
        center.setFrozen(true);
        EXPECT_EQ(center.approvalStatus(), "frozen");
        center.setFrozen(false);
        EXPECT_EQ(center.approvalStatus(), c.afterLift);
        // Compares the whole output, so each call has to print its one line and nothing more.
        EXPECT_EQ(console.lines(),
            (QStringList { "❄️ [CenterProvider] Center frozen state updated: true",
                "❄️ [CenterProvider] Center frozen state updated: false" }));
    }
    // Freezing works before any row is loaded: setFrozen() then creates a row with is_active
    // false, so that centerData() has a value and the status reads as frozen.
    CenterProvider empty;
    empty.setFrozen(true);
    EXPECT_EQ(empty.centerData()->value("is_active"), false);
    EXPECT_EQ(empty.approvalStatus(), "frozen");
}

TEST_F(CenterProviderTest, FollowsTheEnginesFreezeBroadcast)
{
    setOnline(true);
    addAdministrator();
    startSignedInAs("owner@center.test");
    KeyValueStore::instance().setString("selected_center_id", "c1");
    AppDatabase db(TestEnvironment::tempPath() + "/kestrova.sqlite");
    auto engine = std::make_shared<SyncService>(db);
    // Registered before the provider is created, so the engine is already there to be found and
    // followed.
    ServiceLocator::instance().registerSingleton<SyncService>(engine);
    CenterProvider center;
    await(center.initialize());
    ASSERT_EQ(center.approvalStatus(), "approved");

    // Only the backend's row changes here. Nothing calls the provider, so the new status can reach
    // it only through the engine's run.
    fake.table("centers").update("id", "c1", QJsonObject { { "is_active", false } });
    await(engine->syncAll());
    // Lets anything the run has queued be delivered before the status is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(center.approvalStatus(), "frozen");

    fake.table("centers").update("id", "c1", QJsonObject { { "is_active", true } });
    await(engine->syncAll());
    QCoreApplication::processEvents();
    EXPECT_EQ(center.approvalStatus(), "approved");
    // The locator outlives the test. Left registered, the engine would stay reachable after the
    // database it was built on, a local of this test, is gone.
    ServiceLocator::instance().reset();
}

TEST_F(CenterProviderTest, ALoadFailureFallsBackOnTheCachedRow)
{
    setOnline(true);
    addAdministrator();
    startSignedInAs("owner@center.test");
    CenterProvider center;
    await(center.initialize());
    // The first load has already cached the row. From here on the centre request fails until the
    // rules are cleared.
    fake.failRoute(
        "GET", "/rest/v1/centers", 500, QJsonObject { { "code", "XX000" }, { "message", "down" } });
    console.clear();
    await(center.loadCenterData());
    EXPECT_TRUE(printedStart("❌ Error loading center data: "));
    EXPECT_EQ(center.error(), std::nullopt) << "the cached row stands in";
    EXPECT_EQ(center.centerName(), centerName);

    fake.clearRouteRules();
    // The second half is a different outcome: the backend answers, but has no such row, and the
    // cache is empty as well. That becomes an error for the user, whereas the failure above was
    // covered by the cached row.
    fake.table("centers").remove("id", "c1");
    LocalCacheService::instance().clearAll();
    console.clear();
    await(center.loadCenterData());
    EXPECT_TRUE(printed("⚠️ Center not found with id: c1"));
    EXPECT_EQ(center.error(), "Center not found");
}

namespace {

// The screens of the centre's roles that the sidebar and the router offer the role.
QStringList gatedScreensOffered(const QString &role)
{
    QStringList offered;
    for (const QString path : { "/notifications", "/reports", "/groups", "/teachers" }) {
        // A screen counts as offered only if both checks allow it: the path for the router, and
        // the menu key, which is the path without its slash, as "/reports" gives "reports".
        if (RoleAccess::mayOpen(role, path) && RoleAccess::mayUseMenuKey(role, path.mid(1)))
            offered << path;
    }
    return offered;
}

} // namespace

TEST_F(CenterProviderTest, NoFailureShowsARoleTheServerDidNotGive)
{
    setOnline(true);
    const QString ownerId = addAdministrator();
    const QString staffId = fake.createUser("staff@center.test", "secret1");
    fake.table("teacher_enrollments")
        .insert(QJsonObject {
            { "teacher_user_id", staffId }, { "center_id", "c1" }, { "employment_status", "active" } });
    const QJsonObject down { { "code", "XX000" }, { "message", "Internal Server Error" } };
    // Guards the list comparison in the loop: if the least role were offered one of these screens,
    // or an owner none, equal lists would tell the roles apart no longer.
    ASSERT_TRUE(gatedScreensOffered(CenterProvider::leastRole).isEmpty());
    ASSERT_FALSE(gatedScreensOffered("owner").isEmpty());

    const struct
    {
        const char *name;
        QString email;
        std::function<void(CenterProvider &)> run;
        QString role;
    } cases[] = {
        { "every REST call answered 500", "staff@center.test",
            [&](CenterProvider &center) {
                // An empty method with this prefix covers the whole REST interface, so the
                // look-ups fail along with the role and permission calls.
                fake.failRoute("", "/rest/v1/", 500, down);
                await(center.initialize());
            },
            CenterProvider::leastRole },
        { "every REST call timing out", "staff@center.test",
            [&](CenterProvider &center) {
                fake.stallRoute("", "/rest/v1/");
                Async::start(center.initialize());
                // The clock moves only once a request is out. One full time limit must then be
                // enough for initialisation to finish, although no REST call is ever answered.
                ASSERT_TRUE(waitUntil([&] { return !fake.requestsTo("GET", "/rest/v1/").isEmpty(); }));
                clock->advance(CenterProvider::requestTimeLimitMs);
                ASSERT_TRUE(waitUntil([&] { return center.isInitialized(); }));
            },
            CenterProvider::leastRole },
        { "offline, the role the server gave this user here before", "owner@center.test",
            [&](CenterProvider &center) {
                // Puts in the cache what an online session would have left there, so the owner
                // expected here is an earlier answer of the server and not a guess.
                LocalCacheService::instance().saveCenterAccess(
                    ownerId, "c1", { QString("owner"), QStringList { "all" } });
                setOnline(false);
                await(center.initialize());
            },
            "owner" },
        { "offline, nothing resolved before", "owner@center.test",
            [&](CenterProvider &center) {
                // The loop has just cleared the cache, so unlike the case before there is no
                // earlier answer to fall back on.
                setOnline(false);
                await(center.initialize());
            },
            CenterProvider::leastRole },
        { "signed out, then another user while the backend fails", "owner@center.test",
            [&](CenterProvider &center) {
                // The owner's role must really have been loaded first; otherwise nothing could be
                // carried over to the next user.
                await(center.initialize());
                ASSERT_EQ(center.role(), "owner");
                await(SupabaseClientManager::auth().signOut());
                EXPECT_EQ(center.role(), CenterProvider::leastRole) << "a sign-out forgets the role";
                // Broken only after the sign-out, so the second user's resolution meets the
                // failure while the first user's load did not.
                fake.failRoute("", "/rest/v1/", 500, down);
                await(SupabaseClientManager::auth().signInWithPassword("staff@center.test", "secret1"));
                ASSERT_TRUE(waitUntil([&] { return center.isInitialized(); }));
            },
            CenterProvider::leastRole },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases leave failing or stalled routes, cached access and an offline network
        // behind, so all of these are put back before the sign-in.
        fake.clearRouteRules();
        LocalCacheService::instance().clearAll();
        KeyValueStore::instance().setString("selected_center_id", "c1");
        setOnline(true);
        startSignedInAs(c.email);
        CenterProvider center;
        c.run(center);
        // An ASSERT that fails inside run() leaves only the lambda, so the end state is checked
        // again here for each case.
        EXPECT_TRUE(center.isInitialized());
        EXPECT_EQ(center.role(), c.role);
        // Of the roles expected in this table, only owner manages the centre.
        EXPECT_EQ(center.isManager(), c.role == "owner");
        EXPECT_EQ(gatedScreensOffered(center.role()), gatedScreensOffered(c.role));
        await(SupabaseClientManager::auth().signOut());
    }
}

TEST_F(CenterProviderTest, TheSameUserSigningInAgainResolvesTheCentreAfresh)
{
    setOnline(true);
    addAdministrator();
    // The provider is initialised while nobody is signed in, so the centre it shows afterwards can
    // only come from the sign-in that follows.
    CenterProvider center;
    await(center.initialize());
    await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));
    ASSERT_TRUE(waitUntil([&] { return center.isInitialized() && center.hasCenter(); }));
    ASSERT_EQ(center.approvalStatus(), "approved");

    // Awaiting the sign-out is enough for the provider to have let go of the user; the checks
    // below do not wait any further.
    await(SupabaseClientManager::auth().signOut());
    EXPECT_FALSE(center.isInitialized());
    EXPECT_EQ(center.lastUserId(), std::nullopt) << "a sign-out forgets the user";

    // Meanwhile the platform froze the centre: the next sign-in must see it.
    fake.table("centers").update(
        "id", "c1", QJsonObject { { "approval_status", "frozen" }, { "freeze_reason", "متأخرات" } });
    console.clear();
    await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));
    // The same user counts as new, because the sign-out forgot the last user id. Without that, the
    // sign-in would be skipped as a repeat and the freeze would be missed.
    EXPECT_TRUE(printedStart("🟢 [CenterProvider] New user detected: "));
    ASSERT_TRUE(waitUntil([&] { return center.isInitialized(); }));
    EXPECT_EQ(center.centerName(), centerName) << "the row itself, not the offline placeholder";
    EXPECT_EQ(center.approvalStatus(), "frozen");
    EXPECT_EQ(center.freezeReason(), "متأخرات");
}

TEST_F(CenterProviderTest, AFreezeFoundByTheActiveCheckHoldsUntilACheckFindsTheCentreActive)
{
    setOnline(true);
    addAdministrator();
    // Approved, but suspended by the platform.
    fake.table("centers").update("id", "c1", QJsonObject { { "is_active", false } });
    startSignedInAs("owner@center.test");
    KeyValueStore::instance().setString("selected_center_id", "c1");
    AppDatabase db(TestEnvironment::tempPath() + "/kestrova.sqlite");
    auto engine = std::make_shared<SyncService>(db);
    ServiceLocator::instance().registerSingleton<SyncService>(engine);

    // The restored session's run checks the centre before the context has loaded its row.
    await(engine->syncAll());
    // Confirms that the freeze came first. The provider created next must take it over, although
    // it was not there when the engine found it.
    ASSERT_TRUE(printed("🚫 [Kill Switch] Center is suspended! Freezing app..."));
    CenterProvider center;
    await(center.initialize());
    QCoreApplication::processEvents();
    EXPECT_EQ(center.approvalStatus(), "frozen") << "the freshly loaded row does not lift the freeze";
    // The row still says inactive, so a refresh must leave the freeze in place, even though
    // approval_status in that row is approved.
    await(center.refresh());
    EXPECT_EQ(center.approvalStatus(), "frozen");

    fake.table("centers").update("id", "c1", QJsonObject { { "is_active", true } });
    // A refresh that finds the centre active lifts the freeze by itself, without another run of
    // the engine, and clears the flag in the cache too, which would otherwise hold the freeze
    // offline.
    await(center.refresh());
    EXPECT_EQ(center.approvalStatus(), "approved");
    EXPECT_FALSE(LocalCacheService::instance().isCenterFrozen());
    ServiceLocator::instance().reset();
}

TEST_F(CenterProviderTest, ACentreTheBackendFailedToGiveIsUnresolvedNeverAWorkingPlaceholder)
{
    const QString ownerId = addAdministrator();
    // This user has no enrolment and administers nothing; only the metadata leads to c1. The key
    // here is center_id, whereas the test of the sources uses default_center_id.
    const QString staffId
        = fake.createUser("staff@center.test", "secret1", QJsonObject { { "center_id", "c1" } });
    const QJsonObject failure { { "code", "XX000" }, { "message", "upstream failed" } };
    // A value in unresolved is a part that the reason must contain, not its full text; nullopt
    // means that no reason may be given.
    const struct
    {
        const char *name;
        QString email;
        std::function<void(FakeBackend &)> breakBackend;
        bool cached;
        std::optional<QString> unresolved;
    } cases[] = {
        { "every look-up answers 500", "owner@center.test",
            [&](FakeBackend &f) { f.failRoute("GET", "/rest/v1/", 500, failure); }, false,
            "حدث خطأ في الخادم" },
        { "every look-up answers 200 with a page that is not JSON", "owner@center.test",
            [](FakeBackend &f) {
                // A success status does not make the answer usable. An unreadable page has to
                // count as a failed look-up, since taking it for an empty result would read as
                // having no centre.
                f.answerWithText("GET", "/rest/v1/", 200, "<html><body>Welcome</body></html>");
            },
            false, "تعذّرت قراءة رد الخادم" },
        { "the centre from the metadata, whose row answers 500", "staff@center.test",
            [&](FakeBackend &f) { f.failRoute("GET", "/rest/v1/centers", 500, failure); }, false,
            "حدث خطأ في الخادم" },
        { "the same with the row cached: the cache stands in", "staff@center.test",
            [&](FakeBackend &f) { f.failRoute("GET", "/rest/v1/centers", 500, failure); }, true,
            std::nullopt },
        { "a backend that cannot be reached: the offline banner tells it", "owner@center.test",
            [](FakeBackend &f) { f.failRoute("GET", "/rest/v1/", 0); }, false, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearRouteRules();
        setOnline(true);
        startSignedInAs(c.email);
        // Cleared for each case, so that a row is in the cache only where the case asks for it.
        LocalCacheService::instance().clearAll();
        if (c.cached)
            LocalCacheService::instance().saveCenterData(
                QJsonObject { { "id", "c1" }, { "name", centerName } });
        // Comes after the sign-in, so each case starts from a stored session and a broken backend.
        c.breakBackend(fake);
        console.clear();

        CenterProvider center;
        await(center.initialize());

        EXPECT_TRUE(center.isInitialized());
        // An ASSERT, because the block below reads the reason whenever one is expected.
        ASSERT_EQ(center.unresolvedReason().has_value(), c.unresolved.has_value())
            << console.lines().join('\n').toStdString();
        EXPECT_NE(center.error(), std::optional<QString>("No center assigned to user"))
            << "a look-up that failed never says there is no centre";
        if (c.unresolved) {
            EXPECT_TRUE(center.unresolvedReason()->contains(*c.unresolved))
                << center.unresolvedReason()->toStdString();
            EXPECT_FALSE(center.unresolvedReason()->contains(u"upstream failed")) << "the server's own words";
            // A server that answers badly is not a lost connection, so the monitor must stay
            // online; otherwise the trouble would pass for an offline state.
            EXPECT_TRUE(NetworkMonitor::instance().isOnline());
            EXPECT_TRUE(printedStart("❌ [CenterProvider] The centre could not be resolved: "));
        }
        if (c.cached)
            EXPECT_EQ(center.centerName(), centerName);
    }
    // Reads the state left by the final case of the table, whose status 0 stands for a backend out
    // of reach. A case added after it would change what is checked here.
    EXPECT_FALSE(NetworkMonitor::instance().isOnline()) << "the last case is told by the offline banner";

    // Once the backend answers again, trying again resolves the centre.
    fake.clearRouteRules();
    setOnline(true);
    startSignedInAs("owner@center.test");
    LocalCacheService::instance().clearAll();
    // The last argument limits the rule to one request. A single failed look-up already leaves the
    // centre unresolved, and reinitialize() then meets a backend that works again, with no rule to
    // clear.
    fake.failRoute("GET", "/rest/v1/", 500, failure, 1);
    CenterProvider center;
    await(center.initialize());
    ASSERT_TRUE(center.unresolvedReason().has_value());
    await(center.reinitialize());
    EXPECT_EQ(center.unresolvedReason(), std::nullopt);
    EXPECT_EQ(center.centerName(), centerName);
    EXPECT_EQ(center.centerId(), "c1");
    Q_UNUSED(ownerId);
    Q_UNUSED(staffId);
}

// A role read that fails on the way (no answer in time, a server that fails) leaves the role
// unknown, never the least role passing for the server's word, and is read again until it
// answers; a refusal is the server's last word and is not asked again.
TEST_F(CenterProviderTest, ARoleReadThatFailsOnTheWayIsReadAgainUntilItAnswers)
{
    setOnline(true);
    addAdministrator();
    const struct
    {
        const char *name;
        std::function<void()> failOnce;
        bool timesOut;
    } cases[] = {
        { "no answer in time",
            [&] { fake.stallRoute("POST", "/rest/v1/rpc/get_my_role", FakeBackend::Never, 1); }, true },
        { "the server fails",
            [&] {
                // The final 1 makes only the first read fail, so the next one reaches the
                // registered procedure and gets owner.
                fake.failRoute("POST", "/rest/v1/rpc/get_my_role", 503,
                    QJsonObject { { "code", "XX000" }, { "message", "down" } }, 1);
            },
            false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LocalCacheService::instance().clearAll();
        KeyValueStore::instance().setString("selected_center_id", "c1");
        startSignedInAs("owner@center.test");
        // Forgets the role requests of the case before, so that the wait below sees the one this
        // provider sends.
        fake.clearRequests();
        c.failOnce();
        CenterProvider center;
        Async::start(center.initialize());
        ASSERT_TRUE(
            waitUntil([&] { return !fake.requestsTo("POST", "/rest/v1/rpc/get_my_role").isEmpty(); }));
        // A stalled request ends only through its time limit, so the clock has to move; the 503
        // arrives without it.
        if (c.timesOut)
            clock->advance(CenterProvider::requestTimeLimitMs);
        ASSERT_TRUE(
            waitUntil([&] { return center.isInitialized() && printedStart("⚠️ Error loading role"); }));
        EXPECT_EQ(center.role(), CenterProvider::leastRole);
        EXPECT_FALSE(center.isRoleKnown()) << "the stand-in is not the server's word";

        int changes = 0;
        // Connected after the first load has ended, so changes counts only later notifications and
        // the wait below needs at least one of them.
        QObject::connect(&center, &CenterProvider::changed, [&changes] { ++changes; });
        // The first wait alone must bring the next read. Both halves of the condition below
        // matter: the role has to be known, and the listeners have to be told.
        clock->advance(CenterProvider::roleRetryFirstWaitMs);
        // The screens hear of the role.
        ASSERT_TRUE(waitUntil([&] { return center.isRoleKnown() && changes > 0; }));
        EXPECT_EQ(center.role(), "owner");
        fake.clearRouteRules();
        console.clear();
        await(SupabaseClientManager::auth().signOut());
    }

    // Refused: the least role is the server's word.
    startSignedInAs("owner@center.test");
    // A 404 is an answer, unlike the 503 above: the role counts as known although it is the least
    // one. No limit is given, so a second read would be refused as well.
    fake.failRoute("POST", "/rest/v1/rpc/get_my_role", 404,
        QJsonObject { { "code", "PGRST202" }, { "message", "Could not find the function" } });
    CenterProvider refused;
    await(refused.initialize());
    EXPECT_TRUE(refused.isRoleKnown());
    EXPECT_EQ(refused.role(), CenterProvider::leastRole);
    const int asked = fake.requestsTo("POST", "/rest/v1/rpc/get_my_role").size();
    // Four times the longest wait would bring up any retry that had been planned, so an unchanged
    // number of requests means there was none.
    clock->advance(CenterProvider::roleRetryLongestWaitMs * 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/rpc/get_my_role").size(), asked) << "not asked again";
}

// A provider that goes while it waits to read the role again takes that wait with it: nothing of
// it stays on the clock (the work waiting there held its memory for ever) and no read follows.
TEST_F(CenterProviderTest, ARoleReadWaitingToBeTriedAgainEndsWithTheProvider)
{
    setOnline(true);
    addAdministrator();
    KeyValueStore::instance().setString("selected_center_id", "c1");
    startSignedInAs("owner@center.test");
    // Given without a limit, so the role read keeps failing and the provider is still waiting for
    // its next try when it is destroyed.
    fake.failRoute(
        "POST", "/rest/v1/rpc/get_my_role", 503, QJsonObject { { "code", "XX000" }, { "message", "down" } });
    // Counted before the provider exists; a return to this number shows that it left no timer
    // behind.
    const int timersBefore = clock->pendingTimers();
    {
        CenterProvider center;
        await(center.initialize());
        // The provider must have reached its wait before the block ends and destroys it, or the
        // test would not cover the wait at all.
        ASSERT_TRUE(waitUntil([&] { return printedStart("🔁 [CenterProvider] The role is read again in "); }));
        EXPECT_GT(clock->pendingTimers(), timersBefore) << "it waits on the clock";
    }
    // Reads it started still answer meanwhile, each ending its own time limit.
    EXPECT_TRUE(waitUntil([&] { return clock->pendingTimers() == timersBefore; }))
        << clock->pendingTimers() << " timers against " << timersBefore;
    // Counted once the timers are gone. Moving the clock past the longest wait four times over
    // would then show a read that had outlived the provider.
    const qsizetype asked = fake.requestsTo("POST", "/rest/v1/rpc/get_my_role").size();
    clock->advance(CenterProvider::roleRetryLongestWaitMs * 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/rpc/get_my_role").size(), asked);
}
