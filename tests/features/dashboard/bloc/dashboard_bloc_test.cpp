/*
 * Feeds summaries to the dashboard bloc through a real repository and a fake backend, and checks
 * the states, figures and log entries that result. An event goes to the bloc, the repository
 * answers from its cache or from the backend, and the bloc emits loading followed by success or
 * failure. The fixture appends each emitted state to one list that grows for the whole test, so
 * indexes and awaited counts are cumulative. Tests set summaries before adding the event that
 * should read them.
 */
#include "features/dashboard/bloc/dashboard_bloc.h"

#include <QJsonArray>
#include <QTest>
#include <QTimeZone>

#include "core/monitoring/app_logger.h"
#include "features/dashboard/dashboard_data_fixture.h"
#include "support/real_time_limit.h"

// googletest finds this through argument-dependent lookup, so it stands outside the unnamed
// namespace below. Failed comparisons then print status names.
inline void PrintTo(DashboardStatus status, std::ostream *out)
{
    *out << toString(status).toStdString();
}

namespace {

// The monitor's verdict is read at each call; the repository reads no database unless given one.
class DashboardBlocTest : public DashboardDataTest
{
protected:
    // Network and centre are set before a test can add an event. The state the bloc starts in is
    // not recorded, so states[0] is the first one emitted.
    DashboardBlocTest()
    {
        setOnline(true);
        chooseCentre(centerA);
        QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] { states.append(bloc.state()); });
    }

    // The count is a total since the start of the test: one load is awaited with 2, a following
    // refresh with 4. It may return with more states than asked for, and returns false when the
    // time limit passes.
    bool reachStates(qsizetype count)
    {
        return QTest::qWaitFor([&] { return states.size() >= count; }, RealTimeLimit::of(5000));
    }

    QList<DashboardStatus> statuses() const
    {
        QList<DashboardStatus> list;
        for (const DashboardState &state : states)
            list.append(state.status);
        return list;
    }

    // Oldest first, so the messages line up with the indexes into getAllLogs().
    static QStringList logged()
    {
        QStringList messages;
        for (const LogEntry &entry : AppLogger::getAllLogs())
            messages.append(entry.message);
        return messages;
    }

    // Declared before the bloc because members are built in declaration order and the bloc's
    // initialiser uses it.
    DashboardRepository repository { NetworkMonitor::instance(), nullptr };
    DashboardBloc bloc { repository };
    QList<DashboardState> states;
};

using enum DashboardStatus;

// A summary with every section filled in. Other tests copy it and spoil single keys, so a change
// here also reaches the failure tests.
const QJsonObject fullSummary {
    { "student_count", 42 },
    { "course_count", 4 },
    { "teacher_count", 3 },
    { "today_revenue", 1250.5 },
    { "monthly_revenue_total", 18000 },
    { "today_sessions_count", 6 },
    { "completed_sessions", 2 },
    { "attendance_rate", 87.5 },
    { "group_count", 9 },
    { "full_groups", 1 },
    { "next_session_time", "16:00" },
    { "next_session_name", "فيزياء" },
    { "today_sessions_list",
        QJsonArray { QJsonObject { { "id", "x1" }, { "subjectName", "فيزياء" }, { "roomName", "القاعة 1" },
            { "startTime", "16:00" }, { "endTime", "18:00" }, { "groupName", "مجموعة أ" },
            { "status", "completed" } } } },
    { "overdue_invoices_list",
        QJsonArray { QJsonObject { { "id", "i1" }, { "studentId", "s1" }, { "studentName", "مريم" },
            { "amount", 300 }, { "dueDate", "2026-01-01" } } } },
    { "weekly_attendance_chart",
        QJsonArray { QJsonObject { { "date", "2026-01-12" }, { "present", 5 }, { "absent", 1 } } } },
    { "monthly_revenue_chart", QJsonArray { QJsonObject { { "month", "يناير" }, { "revenue", 18000 } } } },
    { "student_distribution",
        QJsonArray { QJsonObject { { "stage", "ثانوي" }, { "count", 3 } },
            QJsonObject { { "stage", "إعدادي" }, { "count", 1 } } } },
    { "recent_notifications",
        QJsonArray { QJsonObject { { "id", "n1" }, { "title", "دفعة" }, { "body", "تم الدفع" },
            { "created_at", "2026-01-14T09:00:00Z" } } } },
    { "center_pulse", QJsonObject { { "score", 72 }, { "status", "healthy" } } },
    { "financial_forecast", QJsonObject { { "has_data", true }, { "projected_revenue", 25000 } } },
};

} // namespace

TEST_F(DashboardBlocTest, ALoadAndARefreshTurnTheSummaryIntoTheDashboardsState)
{
    summaries = { { centerA, fullSummary } };
    bloc.add(LoadDashboard {});
    ASSERT_TRUE(reachStates(2));
    EXPECT_EQ(statuses(), (QList<DashboardStatus> { loading, success }));

    // Used after the load and again after the refresh, so it reads the bloc's current state at
    // each call. A failed ASSERT inside leaves only the lambda.
    const auto expectSummaryShown = [this] {
        const DashboardState &s = bloc.state();
        ASSERT_TRUE(s.stats);
        EXPECT_EQ(s.stats->studentCount, 42);
        EXPECT_EQ(s.stats->courseCount, 4);
        EXPECT_EQ(s.stats->todayRevenue, 1250.5);
        EXPECT_EQ(s.stats->monthlyRevenue, 18000);
        EXPECT_EQ(s.stats->todaySessionsCount, 6);
        EXPECT_EQ(s.stats->completedSessions, 2);
        EXPECT_EQ(s.stats->attendanceRate, 87.5);
        EXPECT_EQ(s.stats->groupCount, 9);
        EXPECT_EQ(s.stats->fullGroups, 1);
        EXPECT_EQ(s.stats->nextSessionTime, "16:00");
        EXPECT_EQ(s.stats->nextSessionName, "فيزياء");
        ASSERT_EQ(s.todaySessions.size(), 1);
        EXPECT_EQ(s.todaySessions[0].subjectName, "فيزياء");
        EXPECT_EQ(s.todaySessions[0].status, SessionStatus::completed);
        // The row carries no weekday, so it comes from the clock. Thursday as 5 fits a week
        // counted from Sunday as 1, whereas QDate::dayOfWeek() would give 4.
        EXPECT_EQ(s.todaySessions[0].dayOfWeek, 5) << "the test clock's Thursday";
        ASSERT_EQ(s.overduePayments.size(), 1);
        EXPECT_EQ(s.overduePayments[0].amount, 300);
        EXPECT_EQ(s.overduePayments[0].status, PaymentStatus::overdue);
        // The month is derived from the due date, without a leading zero: 2026-01-01 gives "1".
        EXPECT_EQ(s.overduePayments[0].month, "1");
        // A date without a time becomes local midnight, unlike the notification's timestamp below,
        // whose Z makes it UTC.
        EXPECT_EQ(s.overduePayments[0].dueDate, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        // The chart's date is turned into a weekday name: 2026-01-12 is a Monday.
        EXPECT_EQ(s.weeklyAttendance,
            (QList<QVariantMap> {
                { { "day", "الإثنين" }, { "present", qint64(5) }, { "absent", qint64(1) } } }));
        EXPECT_EQ(s.monthlyRevenue, (QList<QVariantMap> { { { "month", "يناير" }, { "revenue", 18000 } } }));
        ASSERT_EQ(s.studentDistribution.size(), 2);
        // Percentages are shares of the summed counts: 3 of 4 is 75 and 1 of 4 is 25.
        EXPECT_EQ(s.studentDistribution[0].value("percentage"), 75.0);
        EXPECT_EQ(s.studentDistribution[1].value("percentage"), 25.0);
        EXPECT_EQ(s.studentDistribution[1].value("stage"), "إعدادي");
        ASSERT_EQ(s.recentNotifications.size(), 1);
        EXPECT_EQ(s.recentNotifications[0].createdAt, QDateTime(QDate(2026, 1, 14), QTime(9, 0), Qt::UTC));
        EXPECT_EQ(s.centerPulse.score, 72);
        EXPECT_EQ(s.financialForecast.projectedRevenue, 25000);
        EXPECT_EQ(s.errorMessage, std::nullopt);
    };
    expectSummaryShown();

    bloc.add(RefreshDashboard {});
    // Two states from the load plus two from the refresh. The clock has not moved in between, so a
    // second plain load could have been answered from the cache.
    ASSERT_TRUE(reachStates(4));
    EXPECT_EQ(statuses(), (QList<DashboardStatus> { loading, success, loading, success }));
    EXPECT_EQ(states[2].stats, states[1].stats) << "the figures stay on screen while refreshing";
    expectSummaryShown();
    EXPECT_EQ(summaryCalls().size(), 2) << "a refresh goes past the fresh cache";

    EXPECT_EQ(logged(),
        (QStringList {
            "🚀 [DashboardBloc] Loading Dashboard with Monolithic RPC...",
            "📦 [DashboardBloc] RPC Response received",
            "✅ [DashboardBloc] Dashboard Loaded Successfully",
            "🚀 [DashboardBloc] Force Refreshing Dashboard...",
            "✅ [DashboardBloc] Refresh Loaded Successfully",
        }));
    const QList<LogEntry> entries = AppLogger::getAllLogs();
    EXPECT_EQ(entries[0].type, LogType::performance);
    EXPECT_EQ(entries[1].data.keys(), QStringList { "duration_ms" });
    EXPECT_EQ(entries[2].type, LogType::success);
    // total_ms can be compared exactly because the test clock stands still during the load.
    EXPECT_EQ(entries[2].data,
        (QVariantMap {
            { "total_ms", 0 }, { "sessions_count", 1 }, { "overdue_count", 1 }, { "pulse_score", 72 } }));
    // QVariantMap keeps its keys sorted, so the expected list is alphabetical, whatever order they
    // were added in.
    EXPECT_EQ(entries[4].data.keys(), (QStringList { "overdue_count", "sessions_count", "total_ms" }));
}

TEST_F(DashboardBlocTest, RowsWithMissingOrOddValuesStillShowWithTheirDefaults)
{
    clock->setNow(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    // Most lists pair a row that lacks keys with one whose values have the wrong type, and the
    // last entries replace whole sections with the wrong kind of value. None of this may fail the
    // load.
    summaries = { { centerA,
        QJsonObject {
            { "today_sessions_list",
                QJsonArray { QJsonObject { { "subjectName", "كيمياء" }, { "status", "ongoing" } },
                    QJsonObject { { "id", 7 }, { "roomName", QJsonValue::Null } }, "not a row" } },
            { "overdue_invoices_list",
                QJsonArray { QJsonObject { { "studentName", "عمر" }, { "amount", "300" } },
                    QJsonObject { { "amount", 120 }, { "dueDate", "someday" } } } },
            { "weekly_attendance_chart",
                QJsonArray { QJsonObject { { "present", 3 } }, QJsonObject { { "date", "2026-01-16" } },
                    QJsonObject { { "date", "soon" }, { "absent", "2" } } } },
            { "student_distribution",
                QJsonArray { QJsonObject { { "stage", "ابتدائي" } }, QJsonObject { { "count", 0 } } } },
            { "recent_notifications",
                QJsonArray { QJsonObject { { "title", "تنبيه" }, { "created_at", "yesterday" } },
                    QJsonObject { { "body", 5 } } } },
            { "monthly_revenue_chart", "not a list" },
            { "center_pulse", QJsonArray { 1, 2 } },
            { "financial_forecast", "none" },
            { "next_session_time", 16 },
        } } };
    bloc.add(LoadDashboard {});
    ASSERT_TRUE(reachStates(2));
    const DashboardState &s = bloc.state();
    ASSERT_EQ(s.status, success);

    ASSERT_EQ(s.todaySessions.size(), 2) << "an element that is no row is left out";
    // A status of "ongoing" falls back to scheduled, as does the missing status of the second row.
    EXPECT_EQ(s.todaySessions[0].status, SessionStatus::scheduled);
    EXPECT_EQ(s.todaySessions[0].roomName, "غير محدد");
    EXPECT_EQ(s.todaySessions[0].teacherId, "");
    EXPECT_EQ(s.todaySessions[0].groupName, std::nullopt);
    EXPECT_EQ(s.todaySessions[1].id, "") << "an id of another kind counts as absent";
    // An explicit JSON null gets the same placeholder as a key that is absent.
    EXPECT_EQ(s.todaySessions[1].roomName, "غير محدد");
    EXPECT_EQ(s.todaySessions[1].status, SessionStatus::scheduled);

    ASSERT_EQ(s.overduePayments.size(), 2);
    EXPECT_EQ(s.overduePayments[0].amount, 0) << "an amount given as text counts as absent";
    EXPECT_EQ(s.overduePayments[0].dueDate, std::nullopt);
    EXPECT_EQ(s.overduePayments[1].amount, 120);
    // An unreadable due date leaves the field empty but keeps the row and its amount.
    EXPECT_EQ(s.overduePayments[1].dueDate, std::nullopt);

    // A missing date and an unreadable one both show as "---", while 2026-01-16 is a Friday. The
    // absent count given as the text "2" becomes 0.
    EXPECT_EQ(s.weeklyAttendance,
        (QList<QVariantMap> {
            { { "day", "---" }, { "present", qint64(3) }, { "absent", qint64(0) } },
            { { "day", "الجمعة" }, { "present", qint64(0) }, { "absent", qint64(0) } },
            { { "day", "---" }, { "present", qint64(0) }, { "absent", qint64(0) } },
        }));
    ASSERT_EQ(s.studentDistribution.size(), 2);
    // The counts add up to zero here, one missing and one 0, so the share must come out as 0
    // instead of 0 divided by 0.
    EXPECT_EQ(s.studentDistribution[0].value("percentage"), 0.0);
    EXPECT_EQ(s.studentDistribution[1].value("percentage"), 0.0);

    ASSERT_EQ(s.recentNotifications.size(), 2);
    EXPECT_EQ(s.recentNotifications[0].createdAt, clock->now()) << "a date that does not read is now";
    EXPECT_EQ(s.recentNotifications[1].body, "");

    // A section of the wrong kind counts as absent: the list stays empty, and the pulse and
    // forecast equal their default-constructed values.
    EXPECT_TRUE(s.monthlyRevenue.isEmpty());
    EXPECT_EQ(s.centerPulse, CenterPulse {});
    EXPECT_EQ(s.financialForecast, FinancialForecast {});
    EXPECT_EQ(s.stats->nextSessionTime, std::nullopt);
}

TEST_F(DashboardBlocTest, AnEmptySummaryIsASuccessWithZeroFigures)
{
    // No summary is set for the centre, so the answer holds no figures at all.
    bloc.add(LoadDashboard {});
    ASSERT_TRUE(reachStates(2));
    const DashboardState &s = bloc.state();
    EXPECT_EQ(s.status, success);
    ASSERT_TRUE(s.stats);
    EXPECT_EQ(s.stats->studentCount, 0);
    EXPECT_EQ(s.stats->todayRevenue, 0);
    EXPECT_EQ(s.stats->nextSessionName, std::nullopt);
    EXPECT_TRUE(s.todaySessions.isEmpty());
    EXPECT_TRUE(s.weeklyAttendance.isEmpty());
    EXPECT_EQ(s.centerPulse, CenterPulse {});
    EXPECT_EQ(s.financialForecast, FinancialForecast {});
    // The empty answer leaves a warning in the log even though the state is a success.
    EXPECT_TRUE(logged().contains("⚠️ [DashboardBloc] Empty response from RPC or not Supabase Repo"));
    EXPECT_EQ(AppLogger::getAllLogs().last().data.value("pulse_score"), 0);
}

TEST_F(DashboardBlocTest, AFigureGivenAsTextFailsWithTheEventsPrefixAndKeepsTheLastFigures)
{
    summaries = { { centerA, fullSummary } };
    bloc.add(LoadDashboard {});
    ASSERT_TRUE(reachStates(2));

    QJsonObject broken = fullSummary;
    // Unlike the row values in the test above, a top-level figure given as text is not replaced by
    // a default: it fails the whole load.
    broken.insert("student_count", "10");
    summaries = { { centerA, broken } };
    // Lets the cached summary expire. Without this the second load could be answered with the
    // earlier good figures and never meet the broken ones.
    clock->advance(DashboardRepository::cacheLifetimeMs);
    bloc.add(LoadDashboard {});
    ASSERT_TRUE(reachStates(4));
    EXPECT_EQ(states[3].status, failure);
    EXPECT_EQ(states[3].errorMessage, "خطأ في تحميل البيانات: \"student_count\" must be a number, not text");
    // The failure state still carries the figures and lists of states[1], so an error does not
    // blank the dashboard.
    EXPECT_EQ(states[3].stats->studentCount, 42);
    EXPECT_EQ(states[3].todaySessions.size(), 1);
    const LogEntry failed = AppLogger::getAllLogs().last();
    EXPECT_EQ(failed.message, "❌ [DashboardBloc] Dashboard Load Failed");
    EXPECT_EQ(failed.level, LogLevel::error);
    EXPECT_EQ(failed.errorSource, ErrorSource::backend);

    // A list that is text is only absent; a rate that is text fails the refresh.
    broken = fullSummary;
    broken.insert("today_sessions_list", "none");
    broken.insert("attendance_rate", "87");
    summaries = { { centerA, broken } };
    // No clock advance is needed this time, because a refresh does not stop at the cache.
    bloc.add(RefreshDashboard {});
    ASSERT_TRUE(reachStates(6));
    EXPECT_EQ(states[5].status, failure);
    // The error names attendance_rate, not the malformed list, and its prefix differs from the one
    // a failed load uses.
    EXPECT_EQ(
        states[5].errorMessage, "خطأ في تحديث البيانات: \"attendance_rate\" must be a number, not text");
    EXPECT_EQ(AppLogger::getAllLogs().last().message, "❌ [DashboardBloc] Refresh Failed");
}

TEST_F(DashboardBlocTest, ASlowLoadOvertakenByARefreshEndsWithTheRefreshsFigures)
{
    summaries = { { centerA, QJsonObject { { "student_count", 10 } } } };
    // Set before the load so that its request is the one held back, giving the refresh time to
    // overtake it.
    fake.stallRoute("POST", "/rest/v1/rpc/get_dashboard_summary", 400, 1);
    bloc.add(LoadDashboard {});
    // The load's request must have reached the backend before the refresh is added; otherwise the
    // refresh could be the one that stalls.
    ASSERT_TRUE(QTest::qWaitFor([&] { return summaryCalls().size() == 1; }, RealTimeLimit::of(5000)));

    // The load's request waits at the backend; the refresh is answered at once.
    summaries = { { centerA, QJsonObject { { "student_count", 20 } } } };
    bloc.add(RefreshDashboard {});
    // Two events give only two states here: the refresh starts while loading is already showing,
    // and no second loading is recorded.
    ASSERT_TRUE(reachStates(2));
    EXPECT_EQ(bloc.state().stats->studentCount, 20);

    // The load's answer, with the older figures, arrives last and is dropped.
    summaries = { { centerA, QJsonObject { { "student_count", 10 } } } };
    // The repository logs this line once per answer, so the second one shows that the load's late
    // answer has come in.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return console.linesStartingWith("✅ [DashboardRepo] Remote dashboard loaded & cached").size()
                == 2;
        },
        RealTimeLimit::of(5000)));
    // A state that should not appear cannot be waited for, so the bloc gets a short real-time
    // pause in which a wrongly accepted answer would show up.
    QTest::qWait(50);
    EXPECT_EQ(statuses(), (QList<DashboardStatus> { loading, success }));
    EXPECT_EQ(bloc.state().stats->studentCount, 20);
}
