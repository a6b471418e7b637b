/*
 * Checks what CenterProvider derives from its centre row and what it writes back. The grade cases
 * start from a cached row, and the count case from a teacher whose centre has no row. The update
 * cases share a fixture that signs in an administrator, loads c1 and then empties the request log
 * and console, so what they assert comes from the update alone. A typical update is refused or
 * sent, then the stored row is read back, so assertions on the provider after a save also cover
 * the reload.
 */
#include "core/providers/center_provider.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/constants/educational_consts.h"
#include "core/offline/local_cache_service.h"
#include "core/providers/center_provider_fixture.h"
#include "core/utils/wire_formats.h"
#include "platform/key_value_store.h"
#include "support/await.h"

namespace {

// A context resolved for the administrator of c1, online.
class CenterUpdatesTest : public CenterProviderTest
{
protected:
    // The order matters: the account must exist before sign-in, and sign-in must come before
    // initialize(), which resolves the centre. Requests and console lines are cleared last, so the
    // counts in the tests start from zero. If the centre is not c1, the fatal assertion keeps the
    // test body from running.
    void SetUp() override
    {
        setOnline(true);
        addAdministrator();
        startSignedInAs("owner@center.test");
        await(center.initialize());
        ASSERT_EQ(center.centerId(), "c1");
        fake.clearRequests();
        console.clear();
    }

    // Only PATCH requests are returned, so the reads that reload the row after a save do not
    // disturb the counts.
    QList<FakeRequest> centerUpdates() const { return fake.requestsTo("PATCH", "/rest/v1/centers"); }

    CenterProvider center;
};

} // namespace

// Runs without the signed-in fixture: the row goes straight into the local cache and the provider
// is finished from there, so no backend takes part.
TEST(CenterStages, AvailableGradesFollowTheEnabledStages)
{
    const QStringList &primary = EducationalStages::primaryGrades();
    const QStringList &preparatory = EducationalStages::preparatoryGrades();
    const QStringList &secondary = EducationalStages::secondaryGrades();
    // A stage flag that is missing counts as enabled: with only prep_stage_enabled false, the
    // primary and secondary grades remain. A flag in the row itself is preferred to the same flag
    // in the settings map. Switching all three off gives every grade, not an empty list, so that a
    // row like that never leaves the user without a choice of grades.
    const struct
    {
        const char *name;
        QJsonObject row;
        QStringList grades;
    } cases[] = {
        { "no stage keys", {}, EducationalStages::allGrades() },
        { "only secondary", { { "primary_stage_enabled", false }, { "prep_stage_enabled", false } },
            secondary },
        { "from the settings map",
            { { "settings",
                QJsonObject { { "prep_stage_enabled", false }, { "secondary_stage_enabled", false } } } },
            primary },
        { "the row's own key wins over the settings map",
            { { "prep_stage_enabled", true },
                { "settings", QJsonObject { { "prep_stage_enabled", false } } } },
            primary + preparatory + secondary },
        { "all three off",
            { { "primary_stage_enabled", false }, { "prep_stage_enabled", false },
                { "secondary_stage_enabled", false } },
            EducationalStages::allGrades() },
        { "primary and secondary", { { "prep_stage_enabled", false } }, primary + secondary },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeyValueStore::instance().setString("selected_center_id", "c1");
        LocalCacheService::instance().saveCenterData(c.row);
        // A new provider for each case, so that no row from the case before can supply the grades.
        CenterProvider center;
        await(center.finishFromLocalCache("offline"));
        EXPECT_EQ(center.availableGrades(), c.grades);
    }
    // A provider that has loaded nothing behaves like a row without stage keys.
    EXPECT_EQ(CenterProvider().availableGrades().size(), 12) << "no row: every stage";
}

TEST_F(CenterProviderTest, RefreshedCountsCreateARowWhenThereIsNone)
{
    setOnline(true);
    // The teacher's centre has no row the context can read.
    const QString teacherId = fake.createUser("teacher@center.test", "secret1");
    fake.table("teacher_enrollments")
        .insert(QJsonObject {
            { "teacher_user_id", teacherId }, { "center_id", "c7" }, { "employment_status", "active" } });
    // The rejected enrolment still counts as a student: the expected student_count is 1.
    fake.table("student_enrollments").insert(QJsonObject { { "center_id", "c7" }, { "status", "rejected" } });
    // The c1 course must stay out of the total, which shows that the count is limited to the
    // provider's own centre.
    fake.table("courses").insert(
        QJsonArray { QJsonObject { { "center_id", "c7" } }, QJsonObject { { "center_id", "c1" } } });
    // Of the two groups of c7 only the active one is counted, so the expected group_count is 1 and
    // not 2.
    fake.table("groups").insert(QJsonArray { QJsonObject { { "center_id", "c7" }, { "is_active", true } },
        QJsonObject { { "center_id", "c7" }, { "is_active", false } } });
    startSignedInAs("teacher@center.test");
    CenterProvider center;
    await(center.initialize());
    ASSERT_EQ(center.centerId(), "c7");
    // The centre id comes from the enrolment, so it is known although no row was read. The refresh
    // then has nothing to merge into and must create the object itself.
    ASSERT_EQ(center.centerData(), std::nullopt);
    // The spy starts after initialize(), so it leaves out the signals of the startup.
    QSignalSpy changed(&center, &ChangeNotifier::changed);
    console.clear();

    await(center.refreshCounts());
    EXPECT_EQ(center.centerData(),
        (QJsonObject {
            { "student_count", 1 }, { "teacher_count", 1 }, { "course_count", 1 }, { "group_count", 1 } }));
    EXPECT_EQ(console.lines(), QStringList { "✅ [CenterProvider] Counts refreshed: S=1, T=1, C=1, G=1" });
    EXPECT_EQ(changed.count(), 1);

    // Counts are asked for with HEAD requests. Only the groups count fails here, and that is
    // enough to fail the whole refresh: one line is logged and listeners are not called.
    fake.failRoute(
        "HEAD", "/rest/v1/groups", 500, QJsonObject { { "code", "XX000" }, { "message", "down" } });
    console.clear();
    await(center.refreshCounts());
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines().first().startsWith("⚠️ [CenterProvider] Failed to refresh counts: "));
    EXPECT_EQ(changed.count(), 1) << "a failed refresh tells nobody";
}

TEST_F(CenterUpdatesTest, CentreInfoIsSavedOnlineWithAZonedTime)
{
    setOnline(false);
    // The address is the first argument, the licence number the third and the name the fourth. All
    // are strings, so swapped arguments would compile. Offline, the update is refused before a
    // request is sent, and the loading flag must be down again afterwards.
    EXPECT_FALSE(await(center.updateCenterInfo("العنوان", "a@b.test", "L-1", "اسم جديد", "0100")));
    EXPECT_EQ(center.error(), "يجب توفر اتصال بالإنترنت لتعديل البيانات");
    EXPECT_FALSE(center.isLoading());
    EXPECT_TRUE(centerUpdates().isEmpty());

    setOnline(true);
    EXPECT_TRUE(await(center.updateCenterInfo("العنوان", "a@b.test", "L-1", "اسم جديد", "0100")));
    ASSERT_EQ(centerUpdates().size(), 1);
    const QJsonObject sent = centerUpdates().first().json().toObject();
    EXPECT_EQ(sent.value("name"), "اسم جديد");
    EXPECT_EQ(sent.value("license_number"), "L-1");
    // The time must carry its zone, otherwise a reader could take it for another zone's time.
    // Either it ends in Z, or the sixth character from the end is a sign, as in +02:00, which is
    // six characters long.
    const QString updatedAt = sent.value("updated_at").toString();
    EXPECT_TRUE(updatedAt.endsWith('Z') || updatedAt.at(updatedAt.size() - 6) == '+'
        || updatedAt.at(updatedAt.size() - 6) == '-')
        << updatedAt.toStdString();
    // Parsed back, it must be the very instant of the test clock, which catches a zone that was
    // appended without converting the time.
    EXPECT_EQ(WireFormats::parseIsoDateTime(updatedAt), clock->now());
    EXPECT_EQ(center.centerName(), "اسم جديد") << "read back from the backend";
    EXPECT_EQ(center.centerAddress(), "العنوان");
    EXPECT_TRUE(printed("✅ Center info updated successfully"));

    // This provider was never initialized, so it has no centre id. The network is on at this
    // point, so the refusal can only come from the missing id.
    CenterProvider noCentre;
    EXPECT_FALSE(await(noCentre.updateCenterInfo("", "", "", "", "")));
    EXPECT_EQ(noCentre.error(), "No center ID");
}

TEST_F(CenterUpdatesTest, BillingGoesThroughTheProcedureElseADirectUpdate)
{
    BillingConfig config;
    config.billingType = BillingType::disabled;
    config.monthlyPaymentMode = MonthlyPaymentMode::sessionCount;
    config.sessionsPerCycle = 10;
    config.graceSessions = 1;
    config.maxDebtSessions = 3;

    // The backend has no such procedure yet, so the call fails and the provider falls back to a
    // PATCH of the centre. The fallback counts as success and leaves only a warning.
    EXPECT_TRUE(await(center.updateBillingConfig(config))) << "no procedure: the direct update saves it";
    EXPECT_TRUE(printedStart("⚠️ RPC failed, using direct update: "));
    ASSERT_EQ(centerUpdates().size(), 1);
    const QJsonObject sent = centerUpdates().first().json().toObject();
    // The test sets five fields, yet seven keys are sent.
    EXPECT_EQ(sent.value("billing_config").toObject().keys().size(), 7);
    EXPECT_EQ(center.billingConfig().billingType, BillingType::disabled) << "the stored row's config";
    EXPECT_EQ(center.billingConfig().sessionsPerCycle, 10);
    EXPECT_TRUE(printed("✅ Billing config updated: معطّل"));

    QJsonObject params;
    // From here on the procedure exists. A null reply is enough for success, and the parameters
    // are kept for the comparison below.
    fake.registerProcedure("update_center_billing_config", [&](const FakeCall &call) -> FakeReply {
        params = call.params;
        return QJsonValue(QJsonValue::Null);
    });
    fake.clearRequests();
    config.billingType = BillingType::perSession;
    EXPECT_TRUE(await(center.updateBillingConfig(config)));
    EXPECT_EQ(params,
        (QJsonObject { { "p_center_id", "c1" }, { "p_billing_type", "per_session" },
            { "p_monthly_payment_mode", "session_count" }, { "p_sessions_per_cycle", 10 },
            { "p_grace_sessions", 1 }, { "p_max_debt_sessions", 3 } }));
    // Once the procedure has succeeded, the direct update must not run as well.
    EXPECT_TRUE(centerUpdates().isEmpty());

    // Now both ways have to fail, since either one alone would make the update return true, as the
    // two steps above show.
    fake.failRoute("", "/rest/v1/", 500, QJsonObject { { "code", "XX000" }, { "message", "down" } });
    console.clear();
    EXPECT_FALSE(await(center.updateBillingConfig(config)));
    EXPECT_TRUE(printedStart("❌ Error updating billing config: "));
    EXPECT_TRUE(center.error().has_value());
    EXPECT_FALSE(center.isLoading());
}

TEST_F(CenterUpdatesTest, StagesNeedOneStageAndTheNetwork)
{
    QSignalSpy changed(&center, &ChangeNotifier::changed);
    setOnline(false);
    console.clear();
    // All stages off is checked before the network: although the provider is offline, the message
    // is about the stages and listeners hear nothing.
    EXPECT_FALSE(await(center.updateEnabledStages(false, false, false)));
    EXPECT_EQ(console.lines(),
        QStringList { "⚠️ [CenterProvider] Cannot disable all stages — at least one required." });
    EXPECT_EQ(changed.count(), 0);
    // The same refusal holds for a provider that has no centre.
    EXPECT_FALSE(await(CenterProvider().updateEnabledStages(false, false, false)));

    // The arguments are primary, preparatory and secondary, in that order. This choice is valid,
    // so now the missing network is what stops it.
    EXPECT_FALSE(await(center.updateEnabledStages(true, false, true)));
    EXPECT_EQ(center.error(), "يجب توفر اتصال بالإنترنت لتعديل المراحل التعليمية");
    EXPECT_TRUE(centerUpdates().isEmpty());

    setOnline(true);
    console.clear();
    EXPECT_TRUE(await(center.updateEnabledStages(true, false, true)));
    ASSERT_EQ(centerUpdates().size(), 1);
    EXPECT_EQ(centerUpdates().first().json().toObject().value("prep_stage_enabled"), false);
    EXPECT_EQ(
        center.availableGrades(), EducationalStages::primaryGrades() + EducationalStages::secondaryGrades());
    // The cache must follow the save, otherwise the next offline start would bring back the old
    // stages.
    EXPECT_EQ(LocalCacheService::instance().getCenterData()->value("prep_stage_enabled"), false)
        << "the reloaded row is what the cache keeps";
    EXPECT_TRUE(printed("✅ Center data loaded: " + centerName));
    EXPECT_EQ(
        console.lines().last(), "✅ [CenterProvider] Stages updated — primary:true, prep:false, sec:true");
}

TEST_F(CenterUpdatesTest, TheUnreadCountIsSetByTheNotificationsScreen)
{
    QSignalSpy changed(&center, &ChangeNotifier::changed);
    // Sets the given number, and listeners are told once.
    center.updateUnreadCount(5);
    EXPECT_EQ(center.unreadNotificationsCount(), 5);
    EXPECT_EQ(changed.count(), 1);
}
