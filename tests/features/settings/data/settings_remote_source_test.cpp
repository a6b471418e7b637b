/*
 * Runs the settings' remote source against the fake backend: reading, saving and deactivating
 * prices, simulating a price change, and listing or creating staff accounts. Each test seeds
 * tables or registers a procedure, awaits the call, then checks the rows, the requests sent, the
 * console lines and the exception raised. A failure rule stays in force for the rest of its test,
 * so successful calls come before the rules that would break them.
 */
#include "features/settings/data/settings_remote_source.h"

#include <QJsonArray>
#include <QRegularExpression>

#include "core/monitoring/app_logger.h"
#include "core/supabase/supabase_exceptions.h"
#include "features/settings/data/settings_data_fixture.h"

namespace {

class SettingsRemoteSourceTest : public SettingsDataTest
{
protected:
    // Saves a price for "Math" with the fixture's centre and the given grade.
    QString save(std::optional<QString> grade, double sessionPrice = 60, std::optional<double> monthly = 450)
    {
        // The 9 sessions differ from the 8 that addPrice stores by default, so a 9 found in a row
        // must have come from this save.
        return await(
            settings.upsertCoursePrice(centerId, "Math", sessionPrice, std::move(grade), monthly, 9));
    }

    SettingsRemoteSource settings;
};

} // namespace

TEST_F(SettingsRemoteSourceTest, ReadsTheCentresActivePricesFromTheViewThenTheTableThenNothing)
{
    // The inactive row and the row of c2 are to be left out, while the one without a subject name
    // is kept. The expected order is that of the inserts: Math stays ahead of Arabic.
    addPrice("p-math", "Math");
    addPrice("p-arabic", "Arabic");
    addPrice("p-none", QJsonValue::Null);
    addPrice("p-old", "Old", centerId, false);
    addPrice("p-other", "Zoology", "c2");
    const QStringList expected { "p-math", "p-arabic", "p-none" };

    EXPECT_EQ(idsOf(await(settings.getCoursePrices(centerId))), expected);
    for (const FakeRequest &request : fake.requests())
        EXPECT_NE(request.path, "/rest/v1/course_prices") << "the table is asked only when the view fails";
    EXPECT_TRUE(linesStartingWith("❌").isEmpty());

    // addPrice wrote the same rows to the table, so the fallback must return the same ids as the
    // view did.
    fake.failRoute("GET", "/rest/v1/course_prices_view", 404,
        QJsonObject { { "code", "42P01" }, { "message", "no view" } });
    EXPECT_EQ(idsOf(await(settings.getCoursePrices(centerId))), expected);
    EXPECT_EQ(linesStartingWith("❌ [getCoursePrices] Error: ").size(), 1);

    // The rule on the view still holds, so both reads now fail. The caller gets an empty list
    // instead of an exception, and the console lines are what tells this from a centre without
    // prices.
    fake.failRoute("GET", "/rest/v1/course_prices", 500);
    EXPECT_TRUE(await(settings.getCoursePrices(centerId)).isEmpty());
    EXPECT_EQ(linesStartingWith("❌ [getCoursePrices] Fallback Error: ").size(), 1);
}

TEST_F(SettingsRemoteSourceTest, ANewPriceIsInsertedWithTheWholeRow)
{
    const QString id = save("الصف الأول الثانوي", 37.5, std::nullopt);

    const std::optional<QJsonObject> row = fake.table("course_prices").find("id", id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("center_id").toString(), centerId);
    EXPECT_EQ(row->value("subject_name").toString(), "Math");
    EXPECT_EQ(row->value("grade_level").toString(), "الصف الأول الثانوي");
    EXPECT_EQ(row->value("session_price").toDouble(), 37.5);
    EXPECT_TRUE(row->value("monthly_price").isNull());
    EXPECT_EQ(row->value("sessions_per_month").toInt(), 9);
    EXPECT_TRUE(row->contains("notes") && row->value("notes").isNull());
    // The explicit null matters to later saves, whose lookup filters on teacher_id IS NULL.
    EXPECT_TRUE(row->contains("teacher_id") && row->value("teacher_id").isNull());
    EXPECT_TRUE(row->value("is_active").toBool());
    // The test clock supplies the time. Comparing the start alone leaves the fraction of a second
    // and the zone suffix open.
    EXPECT_TRUE(row->value("updated_at").toString().startsWith("2026-01-15T10:00:00"));
    EXPECT_TRUE(console.contains(
        "🔍 [upsertCoursePrice] Filter: teacher_id IS NULL, grade_level = الصف الأول الثانوي"));
    EXPECT_TRUE(console.contains("🔍 [upsertCoursePrice] Checked existence: null"));
    EXPECT_TRUE(console.contains("🆕 [upsertCoursePrice] INSERT new price"));
    // last() needs the request entry to be the newest log once the save has ended, so an AppLogger
    // call added later in the save would break this check.
    const LogEntry request = AppLogger::getAllLogs().last();
    EXPECT_EQ(request.message, "💰 [upsertCoursePrice] Request");
    EXPECT_EQ(request.data.value("subjectName").toString(), "Math");
}

TEST_F(SettingsRemoteSourceTest, ASavedPriceUpdatesTheRowOfItsSubjectAndGradeKeepingItsNotes)
{
    // A deactivated price of the same subject and grade, one of another grade, one of a teacher's
    // own and one of another centre: only the first is the price being saved.
    addPrice(
        "p-old", "Math", centerId, false, { { "grade_level", "الصف الأول الثانوي" }, { "notes", "للإخوة" } });
    addPrice("p-grade2", "Math", centerId, true, { { "grade_level", "الصف الثاني الثانوي" } });
    // Inserted by hand because addPrice overwrites teacher_id with null, and this row must belong
    // to a teacher.
    fake.table("course_prices")
        .insert(QJsonObject { { "id", "p-teacher" }, { "center_id", centerId }, { "subject_name", "Math" },
            { "grade_level", "الصف الأول الثانوي" }, { "teacher_id", "t1" } });
    addPrice("p-c2", "Math", "c2", true, { { "grade_level", "الصف الأول الثانوي" } });

    // The returned id is that of the existing row. The lookup must not filter on is_active, or the
    // deactivated price would be missed and a duplicate inserted.
    EXPECT_EQ(save("الصف الأول الثانوي"), "p-old");

    const QJsonObject row = *fake.table("course_prices").find("id", "p-old");
    EXPECT_TRUE(row.value("is_active").toBool()) << "saving a deactivated price brings it back";
    EXPECT_EQ(row.value("session_price").toDouble(), 60);
    EXPECT_EQ(row.value("monthly_price").toDouble(), 450);
    // The save is given no notes, so the update has to leave that column out rather than write
    // null over it.
    EXPECT_EQ(row.value("notes").toString(), "للإخوة");
    // Four rows were seeded and four remain, so the save updated one and inserted none.
    EXPECT_EQ(fake.table("course_prices").count(), 4);
    EXPECT_EQ(fake.table("course_prices").find("id", "p-grade2")->value("session_price").toDouble(), 50);
    EXPECT_TRUE(console.contains("🔄 [upsertCoursePrice] UPDATE existing id: p-old"));
}

TEST_F(SettingsRemoteSourceTest, APriceForEveryGradeMatchesOnlyTheRowWithoutAGrade)
{
    addPrice("p-grade", "Math", centerId, true, { { "grade_level", "الصف الأول الثانوي" } });

    // Without a grade the filter becomes grade_level IS NULL. The graded row does not match, so
    // the first save inserts a row, and the second save below finds that row and returns the same
    // id.
    const QString inserted = save(std::nullopt);
    EXPECT_NE(inserted, "p-grade");
    EXPECT_TRUE(console.contains("🔍 [upsertCoursePrice] Filter: teacher_id IS NULL, grade_level IS NULL"));
    EXPECT_EQ(save(std::nullopt, 70), inserted);
    EXPECT_EQ(fake.table("course_prices").count(), 2);
    EXPECT_EQ(fake.table("course_prices").find("id", "p-grade")->value("session_price").toDouble(), 50);
}

TEST_F(SettingsRemoteSourceTest, AFailedSaveSaysSoWithTheCause)
{
    // The cases run in order on one fixture and are not undone. Resetting the client has to come
    // last, because no later case could reach the backend. The two matching rows share a subject
    // and have no grade, so the save cannot tell which one to update.
    const struct
    {
        const char *name;
        std::function<void()> arrange;
    } cases[] = {
        { "the insert is refused",
            [this] {
                fake.failRoute("POST", "/rest/v1/course_prices", 403,
                    QJsonObject { { "code", "42501" }, { "message", "denied" } });
            } },
        { "two rows match", [this] { addPrice("a", "Math"), addPrice("b", "Math"); } },
        { "no backend client", [] { SupabaseClientManager::reset(); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        console.clear();
        c.arrange();
        const std::optional<QString> refusal
            = refusalOf(settings.upsertCoursePrice(centerId, "Math", 50, {}, {}, 8));
        // refusalOf() gives a text for a MessageException and nothing for other exceptions, so
        // this also shows that the different causes are turned into that one type.
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(refusal->startsWith("فشل في حفظ السعر: ")) << refusal->toStdString();
        EXPECT_EQ(linesStartingWith("❌ [upsertCoursePrice] Error: ").size(), 1);
    }
}

TEST_F(SettingsRemoteSourceTest, DeactivatesAPriceOfTheCurrentCentreOnly)
{
    addPrice("p1", "Math");
    fake.table("course_prices")
        .insert(QJsonObject { { "id", "p2" }, { "center_id", "c2" }, { "is_active", true } });

    await(settings.deleteCoursePrice("p1"));
    // The row belongs to c2 while the current centre is c1. The call still completes without an
    // exception; the unchanged is_active below is the sign that nothing matched.
    await(settings.deleteCoursePrice("p2"));

    EXPECT_FALSE(fake.table("course_prices").find("id", "p1")->value("is_active").toBool());
    EXPECT_TRUE(fake.table("course_prices").find("id", "p2")->value("is_active").toBool());
    // Deactivating clears is_active and keeps the row, so both rows are still there.
    EXPECT_EQ(fake.table("course_prices").count(), 2);

    fake.failRoute(
        "PATCH", "/rest/v1/course_prices", 403, QJsonObject { { "code", "42501" }, { "message", "denied" } });
    // Written out instead of EXPECT_THROW so that the message can be checked too. Unlike a failed
    // save, a refused deactivation reaches the caller as the backend's own exception, after a
    // console line.
    try {
        await(settings.deleteCoursePrice("p1"));
        ADD_FAILURE() << "a refused deactivation reported success";
    } catch (const PostgrestException &refusal) {
        EXPECT_EQ(refusal.message(), "denied");
    }
    EXPECT_EQ(linesStartingWith("❌ [deleteCoursePrice] Error: ").size(), 1);
}

TEST_F(SettingsRemoteSourceTest, TheSimulationReadsTheAnswerOrGivesNoImpact)
{
    const QJsonObject none { { "impacted_invoices", 0 }, { "revenue_difference", 0.0 },
        { "sample_students", QJsonArray() } };
    // Missing keys are filled in one by one: an answer with just 2 impacted invoices keeps the 2
    // and gains 0.0 and an empty list. A value of the wrong kind discards the whole answer
    // instead, so the students "Ali" and 7 give no impact at all, not a list holding "Ali".
    const struct
    {
        const char *name;
        FakeReply reply;
        QJsonObject result;
    } cases[] = {
        { "an answer",
            QJsonObject { { "impacted_invoices", 3 }, { "revenue_difference", -120.5 },
                { "sample_students", QJsonArray { "Ali", "Mona" } } },
            QJsonObject { { "impacted_invoices", 3 }, { "revenue_difference", -120.5 },
                { "sample_students", QJsonArray { "Ali", "Mona" } } } },
        { "missing keys", QJsonObject { { "impacted_invoices", 2 } },
            QJsonObject { { "impacted_invoices", 2 }, { "revenue_difference", 0.0 },
                { "sample_students", QJsonArray() } } },
        { "no answer", FakeReply(QJsonValue::Null), none },
        { "not an object", QJsonArray { 1, 2 }, none },
        { "a value of another kind", QJsonObject { { "impacted_invoices", "many" } }, none },
        { "a student that is not text", QJsonObject { { "sample_students", QJsonArray { "Ali", 7 } } },
            none },
        { "a failure", FakeReply::error(500, "XX000", "boom"), none },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Registering under the same name again replaces the answer of the previous case.
        fake.registerProcedure(
            "simulate_price_impact", [reply = c.reply](const FakeCall &) { return reply; });
        EXPECT_EQ(await(settings.simulatePriceImpact(centerId, "Math", std::nullopt, 450)), c.result);
    }

    // The teacher and the grade that were not given are sent as explicit nulls, so the procedure
    // receives the same five parameters either way.
    const FakeRequest call = fake.requestsTo("POST", "/rest/v1/rpc/simulate_price_impact").last();
    EXPECT_EQ(call.json().toObject(),
        (QJsonObject { { "p_center_id", centerId }, { "p_subject_name", "Math" },
            { "p_teacher_id", QJsonValue::Null }, { "p_grade_level", QJsonValue::Null },
            { "p_new_price", 450 } }));
    // The console is not cleared between cases, so this is the total for the table. Five cases
    // give no impact but there are four warnings, so at least one of the five ends quietly. A new
    // case may change the number.
    EXPECT_EQ(linesStartingWith("⚠️ [simulatePriceImpact] Error: ").size(), 4);
}

TEST_F(SettingsRemoteSourceTest, TheStaffListHoldsTheCentresAccountsButItsTeachersAndStudents)
{
    // The accounts are listed from oldest to newest, the reverse of the expected result, so the
    // test fails if the source stops putting the newest first.
    const struct
    {
        const char *id, *role, *center, *createdAt;
    } users[] = {
        { "u-old", "accountant", "c1", "2025-01-01T00:00:00Z" },
        { "u-teacher", "teacher", "c1", "2025-02-01T00:00:00Z" },
        { "u-student", "student", "c1", "2025-03-01T00:00:00Z" },
        { "u-new", "manager", "c1", "2025-04-01T00:00:00Z" },
        { "u-other", "manager", "c2", "2025-05-01T00:00:00Z" },
    };
    for (const auto &u : users) {
        fake.table("users").insert(QJsonObject { { "id", u.id }, { "full_name", u.id }, { "role", u.role },
            { "default_center_id", u.center }, { "created_at", u.createdAt }, { "phone", "0100" },
            { "avatar_url", "https://x.test/a.png" } });
    }

    const QList<CenterUser> staff = await(settings.getCenterUsers());
    EXPECT_EQ(idsOf(staff), (QStringList { "u-new", "u-old" }));
    // The row has an avatar_url, yet the record has none: the column is not carried into the staff
    // list.
    EXPECT_FALSE(staff.first().avatarUrl);

    fake.failRoute("GET", "/rest/v1/users", 500, QJsonObject { { "code", "XX000" }, { "message", "down" } });
    // A failed staff read is thrown to the caller, whereas a failed price read ends as an empty
    // list.
    EXPECT_THROW(await(settings.getCenterUsers()), PostgrestException);
    EXPECT_EQ(linesStartingWith("❌ [getCenterUsers] Error: ").size(), 1);
}

TEST_F(SettingsRemoteSourceTest, ANewStaffAccountGetsASecretSixCharacterPassword)
{
    QJsonObject params;
    // Each call overwrites params, so the comparison below has to come before the next
    // addCenterUser.
    fake.registerProcedure("create_staff_user", [&params](const FakeCall &call) {
        params = call.params;
        return FakeReply(QJsonObject { { "id", "u9" } });
    });

    // Spaces around the name and the phone are trimmed and inner ones kept: " 0100 200 " is sent
    // as "0100 200".
    const QString password = await(settings.addCenterUser("  منى علي ", " 0100 200 ", "accountant"));

    EXPECT_EQ(password.size(), 6);
    // The digits start at 2, so a password never holds 0 or 1. The anchored pattern makes the
    // whole text match, not just a part of it.
    EXPECT_TRUE(
        QRegularExpression(QRegularExpression::anchoredPattern("[A-Za-z2-9]{6}")).match(password).hasMatch());
    // Compares the returned password with the one sent: the caller must be told the password that
    // the account was created with.
    EXPECT_EQ(params,
        (QJsonObject { { "p_phone", "0100 200" }, { "p_password", password }, { "p_full_name", "منى علي" },
            { "p_center_id", centerId }, { "p_role", "accountant" } }));
    EXPECT_NE(await(settings.addCenterUser("B", "0101", "reception")), password)
        << "each account gets its own";
    for (const QString &line : console.lines())
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
    // Searches the whole entry as JSON, so a password placed in the data of a log entry is found
    // as well as one in its message.
    for (const LogEntry &entry : AppLogger::getAllLogs())
        EXPECT_FALSE(QString::fromUtf8(entry.toJson()).contains(password)) << entry.toJson().toStdString();

    fake.failRoute("POST", "/rest/v1/rpc/create_staff_user", 409,
        QJsonObject { { "code", "23505" }, { "message", "taken" } });
    EXPECT_THROW(await(settings.addCenterUser("C", "0102", "reception")), PostgrestException);
    EXPECT_EQ(linesStartingWith("❌ [addCenterUser] Error: ").size(), 1);
}

TEST_F(SettingsRemoteSourceTest, WithoutACentreTheStaffAndTheDeactivationAskNothing)
{
    forgetCenter();
    // Drops what was recorded so far, so that the check at the end covers just the three refused
    // calls.
    fake.clearRequests();

    EXPECT_EQ(refusalOf(settings.getCenterUsers()), "السنتر غير معرف");
    EXPECT_EQ(refusalOf(settings.addCenterUser("A", "0100", "accountant")), "السنتر غير معرف");
    EXPECT_EQ(refusalOf(settings.deleteCoursePrice("p1")), "السنتر غير معرف");
    // Procedure calls lie under /rest/v1 too, so this covers creating the account as well as the
    // table requests.
    EXPECT_TRUE(fake.requestsTo("", "/rest/v1").isEmpty());
}
