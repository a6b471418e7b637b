/*
 * Checks the analytics load of the reports bloc, how the bloc behaves on large data, and the pure
 * calculations beneath it. The load tests share one small centre whose figures can be worked out
 * by hand, and vary the connection, the backend's reply or the timing. The large-data tests run a
 * zero-interval timer beside a request and count its ticks, which shows whether the event loop
 * kept turning. The analytics tests at the end call the calculations directly, without a database
 * or backend, and borrow only the fixture's static builders.
 */
#include "features/reports/bloc/reports_bloc.h"

#include <QTimer>

#include "core/utils/json_read.h"
#include "features/reports/bloc/report_analytics.h"
#include "features/reports/bloc/reports_bloc_fixture.h"
#include "shared/models/month_names.h"
#include "support/real_time_limit.h"

namespace {

using enum ReportsStatus;

// The name expected for a teacher whose id is not among the listed teachers.
const QString unknown = QStringLiteral("غير معروف");
const QString firstSecondary = QStringLiteral("الصف الأول الثانوي");

// Expected entries are compared as whole maps, so a missing or extra key fails as well as a wrong
// value. The colour is the same for each course.
QVariantMap course(const QString &id, const QString &name, double revenue, qint64 students)
{
    return { { "id", id }, { "name", name }, { "revenue", revenue }, { "studentsCount", students },
        { "color", "#667EEA" } };
}

QVariantMap teacher(const QString &id, double revenue, qint64 students)
{
    return { { "id", id }, { "name", unknown }, { "revenue", revenue }, { "studentsCount", students } };
}

// Takes JSON values instead of typed ones so that a test can put the wrong type in a single field,
// such as "3" for a count.
QJsonObject revenueRow(const QJsonValue &courseName, const QJsonValue &revenue, const QJsonValue &students)
{
    return { { "course_name", courseName }, { "expected_revenue", revenue }, { "student_count", students } };
}

// The small centre of the load: three students, two subjects, five groups, four payments, four
// marks (three present) and January's revenue report.
class ReportsLoadTest : public ReportsBlocTest
{
protected:
    ReportsLoadTest()
    {
        setStudents({ student("s1", firstSecondary), student("s2", firstSecondary), student("s3") });
        setSubjects({ subject("math", "Math"), subject("phys", "Physics") });
        setGroups({
            group("g1", "t1", 3, 100), // t1: 300
            group("g2", "t2", 1, 500), // t2: 500
            group("g3", "t1", 2, std::nullopt), // t1: +0, two more students
            group("g4", std::nullopt, 10, 100), // nobody's
            group("g5", "", 10, 100), // nobody's
        });
        // The dates sit on the edges of the six-month trend that ends in January 2026: p2 falls on
        // the first instant of August, p3 on the last day of July and so outside, and p4 has no
        // paid date to count under.
        setPayments({
            payment("p1", 100, on(2026, 1, 10)),
            payment("p2", 200, on(2025, 8, 1, 0)),
            payment("p3", 50, on(2025, 7, 31)),
            payment("p4", 70, std::nullopt),
        });
        // Three present out of four gives the expected rate of 75%.
        addMark("a1", "2026-01-14", "present");
        addMark("a2", "2026-01-14", "present");
        addMark("a3", "2026-01-15", "present");
        addMark("a4", "2026-01-15", "absent");
        // The rows are deliberately out of order: Math appears twice, as 300 and 200, with an
        // unmatched course and Physics between, so the ranking needs both merging and sorting.
        revenueReply = QJsonObject {
            { "expected_revenue", 1000 },
            { "actual_revenue", 600.5 },
            { "collection_rate", 62.25 },
            { "overdue_amount", 399.5 },
            { "groups",
                QJsonArray { revenueRow("Math", 300, 3), revenueRow("Nope", 900, 9),
                    revenueRow("Physics", 100, 1), revenueRow("Math", 200, 2) } },
        };
    }
};

} // namespace

// Follows one online load from the caches and the backend to the final state; the expected numbers
// come from the lists in the constructor.
TEST_F(ReportsLoadTest, ComputesTheCentresAnalyticsFromEveryArea)
{
    const ReportsState state = load();

    ASSERT_EQ(state.status, success) << state.errorMessage.value_or("").toStdString();
    // Exactly two states: the figures arrive together in the success, with no half-filled state in
    // between.
    EXPECT_EQ(statuses(), (QList<ReportsStatus> { loading, success }));
    EXPECT_EQ(state.totalStudents, 3);
    EXPECT_EQ(state.totalTeachers, 0);
    EXPECT_EQ(state.totalSubjects, 2);
    EXPECT_DOUBLE_EQ(state.attendanceRate, 75.0);
    // One load makes one revenue request, and its month and year come from the test clock.
    ASSERT_EQ(revenueCalls.size(), 1);
    EXPECT_EQ(revenueCalls[0].value("p_month").toInt(), 1);
    EXPECT_EQ(revenueCalls[0].value("p_year").toInt(), 2026);
    EXPECT_DOUBLE_EQ(state.expectedRevenue, 1000);
    EXPECT_DOUBLE_EQ(state.actualRevenue, 600.5);
    // The total repeats the money collected, 600.5, and not the 1000 expected.
    EXPECT_DOUBLE_EQ(state.totalRevenue, 600.5);
    EXPECT_DOUBLE_EQ(state.collectionRate, 62.25);
    EXPECT_DOUBLE_EQ(state.overdueAmount, 399.5);
    // The two Math rows merge; "Nope" names no subject.
    EXPECT_EQ(state.topCoursesByRevenue,
        (QList<QVariantMap> { course("math", "Math", 500, 5), course("phys", "Physics", 100, 1) }));
    // With no teachers listed every name is unknown; groups without a teacher add to nobody.
    EXPECT_EQ(
        state.topTeachersByRevenue, (QList<QVariantMap> { teacher("t2", 500, 1), teacher("t1", 300, 5) }));
    // In January the trend runs from August of the year before.
    QStringList months;
    QList<double> revenue;
    // The trend has an entry for each of its six months, oldest first, and a month without
    // payments stays in as 0 so that a chart has no gaps. The 50 of July and the undated 70 appear
    // nowhere.
    for (const QVariantMap &month : state.monthlyRevenueTrend) {
        months << month.value("month").toString();
        revenue << month.value("revenue").toDouble();
    }
    EXPECT_EQ(months, (QStringList { "8/2025", "9/2025", "10/2025", "11/2025", "12/2025", "1/2026" }));
    EXPECT_EQ(revenue, (QList<double> { 200, 0, 0, 0, 0, 100 }));
    EXPECT_EQ(state.monthlyRevenueTrend.first().value("monthName"), "أغسطس");
    EXPECT_EQ(state.monthlyRevenueTrend.last().value("monthName"), "يناير");
    EXPECT_TRUE(console.contains(QString(63, QChar(0x2550))));
    EXPECT_TRUE(console.contains("💰 [ReportsBloc] بدء تحميل البيانات المالية..."));
    // 62.25 is exact in binary and therefore a true tie: rounding half up gives 62.3, where half
    // to even would print 62.2.
    EXPECT_TRUE(console.contains("62.3%")) << "the collection rate with one decimal";
}

// Being offline is not a failure. Attendance and the revenue report fall back to zero, while
// counts, the teachers' ranking and the trend still come from the caches.
TEST_F(ReportsLoadTest, OfflineTheBackendFiguresAreZeroAndTheRestComesFromLocalData)
{
    TestEnvironment::setOnline(false);
    const ReportsState state = load();

    ASSERT_EQ(state.status, success);
    EXPECT_EQ(state.attendanceRate, 0);
    EXPECT_EQ(state.expectedRevenue, 0);
    EXPECT_EQ(state.actualRevenue, 0);
    EXPECT_EQ(state.collectionRate, 0);
    EXPECT_EQ(state.overdueAmount, 0);
    EXPECT_TRUE(state.topCoursesByRevenue.isEmpty());
    EXPECT_EQ(state.totalStudents, 3);
    EXPECT_EQ(state.totalSubjects, 2);
    EXPECT_EQ(state.topTeachersByRevenue.size(), 2);
    EXPECT_EQ(state.monthlyRevenueTrend.last().value("revenue").toDouble(), 100);
    // Offline, the bloc's load reaches no revenue procedure at all, so the zeros above do not come
    // from a reply.
    EXPECT_TRUE(revenueCalls.isEmpty());
}

TEST_F(ReportsLoadTest, TheConsoleShowsTheAttendanceFiguresReadOrNoneOffline)
{
    ASSERT_EQ(load().status, success);
    // The object is printed as compact JSON with sorted keys, and the whole rate appears as 75
    // without decimals.
    EXPECT_TRUE(console.contains(R"(📅 [ReportsBloc] الحضور: {"present":3,"rate":75,"total":4})"))
        << console.lines().join('\n').toStdString();

    TestEnvironment::setOnline(false);
    // Leaves only the second load's lines to search.
    console.clear();
    ASSERT_EQ(load().status, success);
    EXPECT_TRUE(console.contains("📅 [ReportsBloc] الحضور: {}"));
}

TEST_F(ReportsLoadTest, AFailedLoadKeepsTheFiguresAndReportsTheWrongValue)
{
    ASSERT_EQ(load().status, success);
    const ReportsState loaded = bloc.state();

    // The count is text instead of a number. One wrong field fails the whole load, and the error
    // text names that field.
    revenueReply["groups"] = QJsonArray { revenueRow("Math", 300, "3") };
    const ReportsState failed = load();

    EXPECT_EQ(failed.status, failure);
    ASSERT_TRUE(failed.errorMessage);
    EXPECT_TRUE(failed.errorMessage->contains("student_count")) << failed.errorMessage->toStdString();
    // The status is set back to success first, so that the comparison is about the figures and not
    // about the failure itself.
    EXPECT_EQ(failed.copyWith(success), loaded) << "every figure of the success stays";

    // A success after it keeps the old text, as nothing clears it.
    revenueReply["groups"] = QJsonArray {};
    const ReportsState again = load();
    EXPECT_EQ(again.status, success);
    EXPECT_EQ(again.errorMessage, failed.errorMessage);
}

TEST_F(ReportsLoadTest, ALoadOvertakenByANewerOneIsDropped)
{
    // The last argument limits the gate to one request: the second load calls the same route and
    // finishes while the first is still held.
    const std::shared_ptr<FakeGate> gate
        = fake.holdRoute("POST", "/rest/v1/rpc/get_center_revenue_report", 1);
    send(LoadReportData {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting() == 1; }, RealTimeLimit::of(5'000)))
        << "the first load read its three students";

    // The roster changes between the two loads, so 3 or 5 students tells which load a state came
    // from.
    setStudents({ student("s1"), student("s2"), student("s3"), student("s4"), student("s5") });
    ASSERT_EQ(load().status, success);
    ASSERT_EQ(bloc.state().totalStudents, 5);

    // Released after the newer load has finished, so the older answer is certain to arrive last.
    gate->release();
    // The older load says it was dropped once its answer is in.
    const QString dropped = QStringLiteral("⏭️ [ReportsBloc]");
    // Without waiting for this line the checks below could run before the older answer came in,
    // and would then pass without proving anything.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return console.linesStartingWith(dropped).size() == 1; }, RealTimeLimit::of(5'000)));

    EXPECT_EQ(bloc.state().status, success);
    EXPECT_EQ(bloc.state().totalStudents, 5) << "the older load's three students do not come back";
}

// A large centre's payments, offline: everything is read from this machine at once.
class ReportsOfLargeCentreTest : public ReportsBlocTest
{
protected:
    ReportsOfLargeCentreTest()
    {
        setStudents({ student("s1") });
        QList<Payment> many;
        // Spreads the payments over 1 to 14 January: i = 13 gives day 14 and i = 14 starts again
        // at day 1. All of them fall inside the period of the reports below, so no row is filtered
        // out early.
        for (int i = 0; i < 20'000; ++i)
            many.append(payment(QStringLiteral("p%1").arg(i), 10, on(2026, 1, 1 + i % 14)));
        setPayments(many);
        // Comes after the lists are stored; from here on no network wait can give the timer its
        // ticks, so they must come from pauses in the work itself.
        TestEnvironment::setOnline(false);
    }
};

TEST_F(ReportsOfLargeCentreTest, TheWindowHandlesOtherEventsWhileTheRowsAreWalked)
{
    const struct
    {
        const char *what;
        ReportsEvent event;
        // The status the bloc holds while busy; ticks count only while it lasts.
        ReportsStatus working;
    } cases[] = {
        { "the analytics' load", LoadReportData {}, loading },
        { "the payments report",
            GenerateReport { "payments", on(2026, 1, 1, 0), on(2026, 1, 31, 23, 59, 59) }, generating },
        { "the general report", GenerateReport { "general", on(2026, 1, 1, 0), on(2026, 1, 31, 23, 59, 59) },
            generating },
    };
    for (const auto &c : cases) {
        int handledMeanwhile = 0;
        QTimer other;
        // An interval of 0 fires on each pass of the event loop, so the timer stands in for the
        // window's other events.
        other.setInterval(0);
        QObject::connect(&other, &QTimer::timeout, [&] {
            if (bloc.state().status == c.working)
                ++handledMeanwhile;
        });
        other.start();
        // Taken before sending, since the bloc still rests in the success of the previous case and
        // the wait would otherwise end at once.
        const qsizetype from = states.size();
        send(c.event);
        ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() > from && bloc.state().status == success; },
            RealTimeLimit::of(20'000)))
            << c.what;
        other.stop();
        EXPECT_GT(handledMeanwhile, 0) << c.what << ": the UI thread was held until the answer";
    }
    // The state builds up over the cases: the last report is the general one, and the count of
    // students from the first case's load is still there.
    ASSERT_TRUE(bloc.state().currentReport);
    EXPECT_EQ(bloc.state().currentReport->type, "general");
    EXPECT_EQ(bloc.state().totalStudents, 1);
}

// A large roster, offline: the students' conversion is the long step of every read that takes them.
class ReportsOfLargeRosterTest : public ReportsBlocTest
{
protected:
    // The console lines in the next test spell this number out as 5000, so the two must change
    // together.
    static constexpr int size = 5000;

    ReportsOfLargeRosterTest()
    {
        QList<Student> roster;
        for (int i = 0; i < size; ++i)
            roster.append(student(QStringLiteral("s%1").arg(i), firstSecondary));
        setStudents(roster);
        setPayments({ payment("p1", 100, on(2026, 1, 10)) });
        TestEnvironment::setOnline(false);
    }
};

// Narrows the check to the students' conversion: ticks count only between the line that opens it
// and the line that closes it, so pauses elsewhere in the request cannot hide a blocked thread.
TEST_F(ReportsOfLargeRosterTest, TheWindowHandlesOtherEventsWhileTheStudentsAreRead)
{
    const QString readStarts = QStringLiteral("⚡ [StudentsRepo] Returning cached data (5000)");
    const QString readEnds = QStringLiteral("💾 [StudentsLocal] Loaded 5000 students");
    const struct
    {
        const char *what;
        ReportsEvent event;
    } cases[] = {
        { "the analytics' load", LoadReportData {} },
        { "the general report",
            GenerateReport { "general", on(2026, 1, 1, 0), on(2026, 1, 31, 23, 59, 59) } },
        { "the students report",
            GenerateReport { "students", on(2026, 1, 1, 0), on(2026, 1, 31, 23, 59, 59) } },
    };
    for (const auto &c : cases) {
        // Each case looks for exactly one start line and one end line, so those of the previous
        // case have to go.
        console.clear();
        // Ticks between the read's first line and its last: none when the conversion holds the thread.
        int handledMeanwhile = 0;
        QTimer other;
        other.setInterval(0);
        QObject::connect(&other, &QTimer::timeout, [&] {
            if (console.linesStartingWith(readStarts).size() == 1
                && console.linesStartingWith(readEnds).isEmpty())
                ++handledMeanwhile;
        });
        other.start();
        const qsizetype from = states.size();
        send(c.event);
        // Asks for at least two new states, the busy one and the result, so neither the success
        // left by the previous case nor the first change alone ends the wait.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return states.size() > from + 1 && bloc.state().status == success; },
                RealTimeLimit::of(20'000)))
            << c.what;
        other.stop();
        // One request converts the roster once, even when several of its figures need the
        // students.
        EXPECT_EQ(console.linesStartingWith(readEnds).size(), 1) << c.what;
        EXPECT_GT(handledMeanwhile, 0) << c.what << ": the UI thread was held while the students were read";
    }
    // The count comes from the load in the first case; the two reports after it leave it in place.
    EXPECT_EQ(bloc.state().totalStudents, size);
    ASSERT_TRUE(bloc.state().currentReport);
    EXPECT_EQ(bloc.state().currentReport->type, "students");
}

// A roster read for the first time is parsed on a worker thread: the window handles its events
// until the students are in. A load or a report overtaken meanwhile by a newer one is dropped: only
// the newer one, with the roster stored when it was asked for, reaches the screen.
TEST_F(ReportsOfLargeRosterTest, ARequestOvertakenWhileItsRosterIsParsedIsDropped)
{
    const struct
    {
        const char *what;
        ReportsEvent event;
        bool isLoad;
    } cases[] = {
        { "the analytics' load", LoadReportData {}, true },
        { "the students report",
            GenerateReport { "students", on(2026, 1, 1, 0), on(2026, 1, 31, 23, 59, 59) }, false },
    };
    // Parsing ends with the first of these lines and conversion with the second. Ticks before the
    // first show that the thread was free while the text was parsed.
    const QString parsed = QStringLiteral("⚡ [StudentsRepo] Returning cached data (%1)").arg(size);
    const QString converted = QStringLiteral("💾 [StudentsLocal] Loaded %1 students").arg(size);
    const QString dropped = QStringLiteral("⏭️ [ReportsBloc]");
    int round = 0;
    for (const auto &c : cases) {
        ++round;
        // A roster of this round only, so that no earlier read parsed the same text.
        QList<Student> roster;
        // Ids run from "r1-0" in the first round and from "r2-0" in the second, so the stored text
        // differs between the rounds.
        for (int i = 0; i < size; ++i)
            roster.append(student(QStringLiteral("r%1-%2").arg(round).arg(i), firstSecondary));
        setStudents(roster);
        console.clear();
        int handledMeanwhile = 0;
        QTimer other;
        other.setInterval(0);
        QObject::connect(&other, &QTimer::timeout, [&] {
            if (console.linesStartingWith(parsed).isEmpty())
                ++handledMeanwhile;
        });
        other.start();
        const qsizetype from = states.size();
        // The order is the point of the test: the first request is made with 5000 students stored,
        // the roster is then swapped for two, and the same request is made again. Swapping earlier
        // would give both requests the same roster and leave nothing to tell them apart.
        send(c.event);
        setStudents({ student("n1"), student("n2") });
        send(c.event);
        // The overtaken request ends once its students are in; a dropped report says nothing, so
        // there is nothing to wait for but its arrival.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Needs both signs: success comes from the newer request, and the line with 5000
                // from the older one, since the newer reads two students. Either alone could end
                // the wait while the other request is still running.
                return bloc.state().status == success && console.linesStartingWith(converted).size() == 1;
            },
            RealTimeLimit::of(20'000)))
            << c.what;
        // An overtaken load logs a line that can be waited for; an overtaken report logs none, so
        // a fixed pause has to do.
        if (c.isLoad)
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return console.linesStartingWith(dropped).size() == 1; }, RealTimeLimit::of(5'000)));
        else
            QTest::qWait(300);
        other.stop();

        EXPECT_GT(handledMeanwhile, 0) << c.what << ": the roster's text was parsed on the UI thread";
        EXPECT_EQ(bloc.state().status, success) << c.what;
        // Looks through each state since the first request and not just the last, so old figures
        // that showed briefly and were then replaced fail too.
        for (qsizetype i = from; i < states.size(); ++i) {
            EXPECT_NE(states[i].totalStudents, size) << c.what << ": the overtaken load's figures came back";
            if (states[i].currentReport) {
                EXPECT_NE(states[i].currentReport->data.value("total").toInt(), size)
                    << c.what << ": the overtaken report came back";
            }
        }
        if (c.isLoad) {
            EXPECT_EQ(bloc.state().totalStudents, 2);
        } else {
            ASSERT_TRUE(bloc.state().currentReport);
            EXPECT_EQ(bloc.state().currentReport->data.value("total").toInt(), 2);
        }
    }
}

// Each report has a single wrong value, and the error has to name its place, with the index for a
// list entry as in "groups[0]".
TEST(ReportAnalyticsTest, TheRevenueReportIsReadTypeChecked)
{
    const QList<Subject> subjects { ReportsBlocTest::subject("math", "Math") };
    const struct
    {
        const char *what;
        QJsonObject report;
        const char *named;
    } cases[] = {
        { "a figure as text", { { "actual_revenue", "600" } }, "actual_revenue" },
        { "groups not a list", { { "groups", QJsonObject {} } }, "groups" },
        { "a row not a map", { { "groups", QJsonArray { 1 } } }, "groups[0]" },
        { "a course name not text", { { "groups", QJsonArray { revenueRow(5, 1, 1) } } }, "course_name" },
        { "a student count not whole", { { "groups", QJsonArray { revenueRow("Math", 1, 2.5) } } },
            "student_count" },
    };
    for (const auto &c : cases) {
        try {
            RevenueReport::fromJson(c.report);
            // Reached only when the value was accepted; an exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << c.what << " was read";
        } catch (const JsonReadError &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(c.named)) << c.what << ": " << error.what();
        }
    }
    // Missing keys count as zero or as an empty list; only a value of the wrong type is an error.
    EXPECT_EQ(ReportAnalytics::monthRevenue(RevenueReport::fromJson({}), subjects).expectedRevenue, 0)
        << "an empty report is all zeros";
}

TEST(ReportAnalyticsTest, RankingsKeepTheFiveBestAndNameKnownTeachers)
{
    QList<Subject> subjects;
    QJsonArray rows;
    for (int i = 1; i <= 6; ++i) {
        subjects.append(ReportsBlocTest::subject(QString("c%1").arg(i), QString("Course %1").arg(i)));
        // Rows refer to subjects by name, not by id. Revenue rises from 10 to 60 in the input, so
        // the expected order needs sorting, and the course with 10 is the one cut off.
        rows.append(revenueRow(QString("Course %1").arg(i), i * 10, 1));
    }
    QStringList names;
    const RevenueReport report = RevenueReport::fromJson({ { "groups", rows } });
    for (const QVariantMap &entry : ReportAnalytics::monthRevenue(report, subjects).topCourses)
        names << entry.value("name").toString();
    EXPECT_EQ(names, (QStringList { "Course 6", "Course 5", "Course 4", "Course 3", "Course 2" }));

    Teacher known;
    known.id = "t1";
    known.name = "أ. سامي";
    // Revenue is students times fee: t9 earns 1 × 300 = 300 and leads t1 with 2 × 50 = 100. Only
    // t1 is listed, so the leader keeps its place under the unknown name.
    const QList<QVariantMap> ranked = ReportAnalytics::topTeachers(
        { ReportsBlocTest::group("g1", "t1", 2, 50), ReportsBlocTest::group("g2", "t9", 1, 300) }, { known });
    ASSERT_EQ(ranked.size(), 2);
    EXPECT_EQ(ranked[0].value("name"), unknown);
    EXPECT_EQ(ranked[1].value("name"), "أ. سامي");
}

TEST(ReportAnalyticsTest, EachPaymentCountsForTheLocalMonthOfItsPaidDate)
{
    // These tests do not use the fixture, so the zone must be set here. It decides the month:
    // midnight on 1 February in Cairo is still 22:00 on 31 January in UTC, and counting by UTC
    // would put that payment in January.
    ScopedTimeZone zone("Africa/Cairo");
    // Makes the trend run from October 2025 to March 2026, so the last second of September and the
    // first instant of April fall just outside it.
    const QDateTime now = ReportsBlocTest::on(2026, 3, 20);
    const struct
    {
        std::optional<QDateTime> paid;
        const char *month; // none: no month of the trend
    } cases[] = {
        { ReportsBlocTest::on(2026, 1, 31, 10), "1/2026" },
        { ReportsBlocTest::on(2026, 2, 1, 0), "2/2026" },
        { ReportsBlocTest::on(2026, 2, 28, 23, 59, 59), "2/2026" },
        { ReportsBlocTest::on(2025, 10, 1, 0), "10/2025" },
        { ReportsBlocTest::on(2025, 9, 30, 23, 59, 59), nullptr },
        { ReportsBlocTest::on(2026, 4, 1, 0), nullptr },
        { std::nullopt, nullptr },
    };
    for (const auto &c : cases) {
        QStringList counted;
        for (const QVariantMap &month :
            ReportAnalytics::monthlyTrend({ ReportsBlocTest::payment("p", 40, c.paid) }, now)) {
            // The single payment of 40 is the only source of revenue, so the collected months show
            // where it was counted, and a payment counted twice would show up as two months.
            if (month.value("revenue").toDouble() > 0)
                counted << month.value("month").toString();
        }
        // A case without a month expects an empty list: the payment must be left out, not moved to
        // the nearest month.
        EXPECT_EQ(counted, c.month ? QStringList { c.month } : QStringList {})
            << (c.paid ? c.paid->toString(Qt::ISODate).toStdString() : "no date");
    }
}
