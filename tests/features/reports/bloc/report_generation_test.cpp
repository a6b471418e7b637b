/*
 * Checks that a report request turns stored students, subjects, payments and marks into the right
 * map of figures and rows. A test seeds the fixture's caches or backend tables first, then calls
 * generate, which sends one event and returns the state once it is success or failure. The figures
 * are read back as ReportFields, whose key order is compared along with the values. The last two
 * tests turn to overlap and failure: a newer request beats a slower one, and a failed read leaves
 * the earlier report and figures standing.
 */
#include "features/reports/bloc/reports_bloc.h"

#include "features/reports/bloc/reports_bloc_fixture.h"
#include "support/real_time_limit.h"

namespace {

using enum ReportsStatus;

// Keeps the order of the rows, so comparing its result checks both which rows a report holds and
// how they are sorted. A value that holds no list gives an empty result.
QStringList idsIn(const QVariant &rows, const QString &key = "id")
{
    QStringList ids;
    for (const QVariant &row : rows.toList())
        ids << row.value<ReportFields>().value(key).toString();
    return ids;
}

class ReportGenerationTest : public ReportsBlocTest
{
};

} // namespace

// A kind without contents of its own, such as "weekly", is no error: it succeeds with the plain
// title and an empty map.
TEST_F(ReportGenerationTest, EachKindHasItsTitleAndItsKeysInOrder)
{
    setStudents({ student("s1") });
    setSubjects({ subject("math", "Math") });
    setPayments({ payment("p1", 100, on(2026, 1, 15)) });
    const struct
    {
        const char *kind;
        const char *title;
        // Compared as a list, so order matters: "total" before "byStatus" is not alphabetical, and
        // a map that sorts its keys would fail here.
        QStringList keys;
    } cases[] = {
        { "general", "تقرير عام", { "summary", "period" } },
        { "students", "تقرير الطلاب", { "total", "byStatus", "byStage", "students" } },
        { "payments", "تقرير المالية", { "totalPayments", "totalAmount", "byMethod", "byType", "payments" } },
        { "attendance", "تقرير الحضور",
            { "total", "present", "absent", "late", "excused", "rate", "records" } },
        { "teachers", "تقرير المعلمين", { "total", "totalSalaries", "bySalaryType", "teachers" } },
        { "subjects", "تقرير المواد", { "total", "totalMonthlyFees", "subjects" } },
        { "weekly", "تقرير", {} },
    };
    for (const auto &c : cases) {
        const ReportsState state = generate(c.kind);
        ASSERT_EQ(state.status, success) << c.kind << ": " << state.errorMessage.value_or("").toStdString();
        ASSERT_TRUE(state.currentReport);
        EXPECT_EQ(state.currentReport->type, c.kind);
        EXPECT_EQ(state.currentReport->title, c.title);
        EXPECT_EQ(state.currentReport->generatedAt, clock->now());
        EXPECT_EQ(state.currentReport->data.keys(), c.keys) << c.kind;
    }
    const ReportFields general = generate("general").currentReport->data;
    EXPECT_EQ(general.fields("summary").keys(),
        (QStringList { "totalStudents", "activeStudents", "totalTeachers", "totalSubjects", "totalRooms",
            "totalRevenue", "attendanceRate" }));
    // The text carries the local offset, +02:00 for Cairo in January; the start is generate's
    // default, midnight of 15 January.
    EXPECT_EQ(general.fields("period").value("start"), "2026-01-15T00:00:00.000+02:00");
    EXPECT_EQ(generate("subjects").currentReport->data.value("totalMonthlyFees").toDouble(), 100);
}

// With 3 present, 1 late and 4 absent the rate is (3 + 1) / 8 = 50%, while "present" itself stays
// 3 and does not absorb the late one.
TEST_F(ReportGenerationTest, TheAttendanceRateCountsLateArrivalsAsPresent)
{
    for (int i = 0; i < 3; ++i)
        addMark(QString("p%1").arg(i), "2026-01-15", "present");
    addMark("l0", "2026-01-15", "late");
    for (int i = 0; i < 4; ++i)
        addMark(QString("a%1").arg(i), "2026-01-15", "absent");
    // Lies one day past generate's default period; counting it would make the total 9.
    addMark("other-day", "2026-01-16", "present");

    const ReportFields day = generate("attendance").currentReport->data;
    EXPECT_EQ(day.value("total").toInt(), 8);
    EXPECT_EQ(day.value("present").toInt(), 3);
    EXPECT_EQ(day.value("late").toInt(), 1);
    EXPECT_EQ(day.value("absent").toInt(), 4);
    EXPECT_EQ(day.value("excused").toInt(), 0);
    EXPECT_EQ(day.value("rate").toDouble(), 50.0);

    // A day without marks must give a rate of 0 rather than a division by zero.
    const ReportFields none
        = generate("attendance", on(2026, 1, 17, 0), on(2026, 1, 17, 23, 59, 59)).currentReport->data;
    EXPECT_EQ(none.value("total").toInt(), 0);
    EXPECT_EQ(none.value("rate").toDouble(), 0.0);
}

// The end's time of day does not cut the period short. Both ends below keep 10 + 50 + 60 + 30 =
// 150 and leave out the 20 of the next day and the 40 of the evening before; cash is 10 + 50 = 60.
TEST_F(ReportGenerationTest, APeriodRunsToTheEndOfItsLastCalendarDay)
{
    clock->setNow(on(2026, 6, 10));
    // Has no paid date, so only its due date can place it inside the period.
    Payment dueOnly = payment("due", 30, std::nullopt, PaymentMethod::vodafoneCash);
    dueOnly.dueDate = on(2026, 6, 1, 12);
    setPayments({
        payment("midnight", 10, on(2026, 6, 1, 0)),
        payment("next-day", 20, on(2026, 6, 2, 10)),
        payment("day-before", 40, on(2026, 5, 31, 23)),
        payment("last-second", 50, on(2026, 6, 1, 23, 59, 59)),
        payment("evening", 60, on(2026, 6, 1, 18), PaymentMethod::instaPay),
        dueOnly,
    });
    const struct
    {
        const char *what;
        QDateTime end;
    } cases[] = {
        { "a day ending 23:59:59", on(2026, 6, 1, 23, 59, 59) },
        { "a custom range ending 00:00 of its last day", on(2026, 6, 1, 0) },
    };
    for (const auto &c : cases) {
        const ReportFields report = generate("payments", on(2026, 6, 1, 0), c.end).currentReport->data;
        EXPECT_EQ(
            idsIn(report.value("payments")), (QStringList { "midnight", "last-second", "evening", "due" }))
            << c.what;
        EXPECT_EQ(report.value("totalPayments").toInt(), 4);
        EXPECT_EQ(report.value("totalAmount").toDouble(), 150);
        EXPECT_EQ(report.fields("byMethod").keys(), (QStringList { "cash", "instaPay", "vodafoneCash" }));
        EXPECT_EQ(report.fields("byMethod").value("cash").toDouble(), 60);
    }
    const QVariantList rows = generate("payments", on(2026, 6, 1, 0), on(2026, 6, 1, 0))
                                  .currentReport->data.value("payments")
                                  .toList();
    // Rows keep the order in which the payments were stored, which puts the one without a paid
    // date last.
    const ReportFields due = rows.last().value<ReportFields>();
    EXPECT_FALSE(due.value("date").isValid()) << "a payment without a paid date has no date";
    EXPECT_EQ(due.value("amount").toDouble(), 30);
    EXPECT_EQ(rows.first().value<ReportFields>().value("date"), "2026-06-01T00:00:00.000+03:00");
}

TEST_F(ReportGenerationTest, TheStudentsReportCountsByStatusAndStage)
{
    const QString first = QStringLiteral("الصف الأول الثانوي");
    setStudents({ student("s1", first), student("s2", "", StudentStatus::suspended), student("s3", first) });

    const ReportFields report = generate("students").currentReport->data;
    EXPECT_EQ(report.value("total").toInt(), 3);
    // Stages appear in the order first met, since sorting would put the empty one first. A student
    // without a stage is counted under the empty key, not skipped.
    EXPECT_EQ(report.fields("byStage").keys(), (QStringList { first, "" }));
    EXPECT_EQ(report.fields("byStage").value(first).toInt(), 2);
    EXPECT_EQ(report.fields("byStage").value("").toInt(), 1);
    EXPECT_EQ(report.fields("byStatus").keys(), (QStringList { "active", "suspended" }));
    EXPECT_EQ(idsIn(report.value("students")), (QStringList { "s1", "s2", "s3" }));
    EXPECT_EQ(report.value("students").toList()[1].value<ReportFields>().keys(),
        (QStringList { "id", "name", "phone", "stage", "status" }));
}

TEST_F(ReportGenerationTest, ALaterRequestWinsOverASlowerEarlierOne)
{
    setStudents({ student("s1") });
    // No payments are cached in this test, so the payments report has to ask the backend, where
    // the gate holds its answer back.
    const std::shared_ptr<FakeGate> gate = fake.holdRoute("GET", "/rest/v1/invoice_payments");
    send(GenerateReport { "payments", on(2026, 1, 1, 0), on(2026, 1, 31, 23, 59, 59) });
    // The first request must already be held before the second is sent, or the two would not
    // overlap as intended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting() == 1; }, RealTimeLimit::of(5'000)));

    ASSERT_EQ(generate("students").currentReport->type, "students");
    gate->release();
    // The dropped answer changes nothing, so there is nothing to wait for but its arrival.
    QTest::qWait(300);
    EXPECT_EQ(gate->waiting(), 0);

    EXPECT_EQ(bloc.state().status, success);
    EXPECT_EQ(bloc.state().currentReport->type, "students") << "the slower payments report is dropped";
}

TEST_F(ReportGenerationTest, AFailingReadIsAFailureThatKeepsTheReportAndTheFigures)
{
    setStudents({ student("s1"), student("s2") });
    setSubjects({ subject("math", "Math") });
    ASSERT_EQ(load().status, success);
    ASSERT_EQ(generate("students").status, success);

    // Offline, the rooms have to come from the local database, so dropping their table makes the
    // general report fail. The load and the students report come first, as they supply the figures
    // and the report that must survive.
    TestEnvironment::setOnline(false);
    database->execute("DROP TABLE rooms");
    const ReportsState failed = generate("general");

    EXPECT_EQ(failed.status, failure);
    ASSERT_TRUE(failed.errorMessage);
    // SQLite's own words stay in the log.
    EXPECT_TRUE(failed.errorMessage->contains(u"تعذّر حفظ البيانات أو قراءتها على هذا الجهاز"))
        << failed.errorMessage->toStdString();
    EXPECT_FALSE(failed.errorMessage->contains("rooms")) << failed.errorMessage->toStdString();
    EXPECT_EQ(failed.currentReport->type, "students");
    EXPECT_EQ(failed.totalStudents, 2);
    EXPECT_EQ(failed.totalSubjects, 1);
}
