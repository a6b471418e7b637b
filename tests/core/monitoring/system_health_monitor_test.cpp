/*
 * Tests the health verdict drawn from the log, the timer that repeats it, and the printed reports,
 * along with the journey summary that forms part of the comprehensive one. generateHealthReport
 * reads AppLogger's entries and compares error rate, source counts and average duration with
 * thresholds. startMonitoring runs such a check at each interval, keeps the report in a history
 * and writes the outcome back to the same log. That feedback is why several tests count entries
 * closely. Log, history and journey are reached through static calls, so these tests need them
 * empty at the start.
 */
#include "core/monitoring/system_health_monitor.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/monitoring/app_logger.h"
#include "core/monitoring/journey_tracker.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

const QDateTime reportTime = QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 123));
// Both rules must match the reports' width of 63 characters, since the output is compared in full.
const QString doubleRule(63, QChar(0x2550));
const QString singleRule(63, QChar(0x2500));

// Adds entries that are not errors, which lowers the error rate.
void logInfos(int count)
{
    for (int i = 0; i < count; ++i)
        AppLogger::info("i");
}

// Without a source the errors still raise the total and the rate, but no per-source count.
void logErrors(int count, std::optional<ErrorSource> source = std::nullopt)
{
    for (int i = 0; i < count; ++i)
        AppLogger::error("e", QVariant(), std::nullopt, source);
}

// Writes one entry per duration. These entries count towards the total that the error rate is
// divided by, just like other entries.
void logDurations(std::initializer_list<qint64> durations)
{
    for (qint64 ms : durations)
        AppLogger::performance("timed", QVariantMap { { "duration_ms", ms } });
}

} // namespace

// With no entries there is nothing to divide by, so the rate and the average must come out as 0.
TEST(SystemHealthMonitor, FindsAnEmptyLogHealthy)
{
    const HealthReport report = SystemHealthMonitor::generateHealthReport();
    EXPECT_EQ(report.status, SystemHealth::healthy);
    EXPECT_EQ(report.totalErrors, 0);
    EXPECT_EQ(report.errorRate, 0.0);
    EXPECT_EQ(report.avgOperationTime, 0);
    EXPECT_TRUE(report.warnings.isEmpty());
    EXPECT_TRUE(report.criticalIssues.isEmpty());
}

// A limit has to be exceeded, not reached. A rate above 10% warns and above 30% is critical; more
// than 5 backend errors are critical, more than 3 network errors warn, and so does an average
// above 5000 ms. A critical rate also keeps its warning, so 50% appears in both lists.
TEST(SystemHealthMonitor, JudgesTheLogByStrictThresholds)
{
    const struct
    {
        const char *name;
        // Rows about source counts add nine infos per error, for example 54 to 6, which holds the
        // rate at exactly 10% and keeps it out of the findings.
        std::function<void()> fill;
        SystemHealth status;
        QStringList warnings;
        QStringList criticalIssues;
    } cases[] = {
        { "half the entries are errors", [] { logInfos(1), logErrors(1); }, SystemHealth::critical,
            { "معدل الأخطاء مرتفع: 50.0%" }, { "معدل الأخطاء حرج: 50.0%" } },
        { "a rate of exactly 10 percent", [] { logInfos(9), logErrors(1); }, SystemHealth::healthy, {}, {} },
        { "a rate of exactly 30 percent", [] { logInfos(7), logErrors(3); }, SystemHealth::warning,
            { "معدل الأخطاء مرتفع: 30.0%" }, {} },
        { "one error in three", [] { logInfos(2), logErrors(1); }, SystemHealth::critical,
            { "معدل الأخطاء مرتفع: 33.3%" }, { "معدل الأخطاء حرج: 33.3%" } },
        { "six backend errors at a low rate", [] { logInfos(54), logErrors(6, ErrorSource::backend); },
            SystemHealth::critical, {}, { "أخطاء Backend متعددة: 6" } },
        { "five backend errors", [] { logInfos(45), logErrors(5, ErrorSource::backend); },
            SystemHealth::healthy, {}, {} },
        { "four network errors", [] { logInfos(36), logErrors(4, ErrorSource::network); },
            SystemHealth::warning, { "مشاكل في الاتصال: 4 خطأ" }, {} },
        { "three network errors", [] { logInfos(27), logErrors(3, ErrorSource::network); },
            SystemHealth::healthy, {}, {} },
        { "slow operations",
            [] {
                // The mean is 5000.5, shown as 5001ms and just over the limit.
                logDurations({ 5000, 5001 });
            },
            SystemHealth::warning, { "الأداء بطيء: متوسط 5001ms" }, {} },
        { "operations of exactly 5000 ms", [] { logDurations({ 5000 }); }, SystemHealth::healthy, {}, {} },
        { "every finding at once",
            [] {
                // Ten errors and one timed entry make 10 of 11, or 90.9%. Six backend and four
                // network errors pass their limits too, so the row also fixes the order of the
                // findings.
                logErrors(6, ErrorSource::backend);
                logErrors(4, ErrorSource::network);
                logDurations({ 6000 });
            },
            SystemHealth::critical,
            { "معدل الأخطاء مرتفع: 90.9%", "مشاكل في الاتصال: 4 خطأ", "الأداء بطيء: متوسط 6000ms" },
            { "معدل الأخطاء حرج: 90.9%", "أخطاء Backend متعددة: 6" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppLogger::reset();
        c.fill();
        const HealthReport report = SystemHealthMonitor::generateHealthReport();
        EXPECT_EQ(report.status, c.status);
        EXPECT_EQ(report.warnings, c.warnings);
        EXPECT_EQ(report.criticalIssues, c.criticalIssues);
    }
}

// The 7 errors are the six from the helper and the critical one. The per-source counts reach just
// 5, because the unknown and the sourceless error belong to none of the three. The warning and the
// four other entries bring the log to 12, which gives the rate of 7 in 12.
TEST(SystemHealthMonitor, CountsErrorsBySourceAndAveragesReportedTimes)
{
    logErrors(2, ErrorSource::backend);
    logErrors(1, ErrorSource::frontend);
    logErrors(1, ErrorSource::network);
    logErrors(1, ErrorSource::unknown);
    logErrors(1);
    AppLogger::log("fatal", LogType::error, LogLevel::critical, QVariant(), ErrorSource::frontend);
    AppLogger::warning("a warning is no error", QVariant(), ErrorSource::backend);
    logDurations({ 1, 2 });
    AppLogger::info("untimed", QVariantMap { { "other", 9 } });
    // Must be skipped rather than read as 0: three values of 1, 2 and 0 would average 1, not the
    // expected 2.
    AppLogger::info("a null duration is no report", QVariantMap { { "duration_ms", QVariant() } });

    const HealthReport report = SystemHealthMonitor::generateHealthReport();
    EXPECT_EQ(report.totalErrors, 7);
    EXPECT_EQ(report.backendErrors, 2);
    EXPECT_EQ(report.frontendErrors, 2);
    EXPECT_EQ(report.networkErrors, 1);
    EXPECT_DOUBLE_EQ(report.errorRate, 7.0 / 12 * 100);
    EXPECT_EQ(report.avgOperationTime, 2) << "1.5 ms rounds half away from zero";
}

TEST(SystemHealthMonitor, ChecksEveryFiveMinutesAndLogsTheOutcome)
{
    ScopedTestClock clock(reportTime);
    SystemHealthMonitor::startMonitoring();
    // Starting logs a note but runs no check; the first one comes after a full interval, as the
    // step from 299,999 to 300,000 ms shows.
    ASSERT_EQ(AppLogger::getAllLogs().size(), 1);
    EXPECT_EQ(AppLogger::getAllLogs()[0].message, "🏥 بدء مراقبة صحة النظام (كل 5 دقائق)");

    clock->advance(299'999);
    EXPECT_TRUE(SystemHealthMonitor::healthHistory().isEmpty());
    clock->advance(1);
    ASSERT_EQ(SystemHealthMonitor::healthHistory().size(), 1);

    const QList<LogEntry> log = AppLogger::getAllLogs();
    // A healthy check adds a single status entry; the lists of findings are logged when they have
    // something in them.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1].message, "✅ حالة النظام: HEALTHY");
    EXPECT_EQ(log[1].level, LogLevel::info);
    EXPECT_EQ(log[1].data,
        (QVariantMap { { "total_errors", 0 }, { "error_rate", "0.0%" }, { "avg_operation_time", "0ms" } }));

    // Two intervals pass in one step, and both checks must run.
    clock->advance(600'000);
    EXPECT_EQ(SystemHealthMonitor::healthHistory().size(), 3);
}

// The info, the error and the start note are entries 0 to 2, so the rate is 1 in 3, or 33.3%. The
// check then appends its status, the critical issues and the warnings, in that order, as entries 3
// to 5.
TEST(SystemHealthMonitor, LogsTheFindingsOfABadCheck)
{
    ScopedTestClock clock(reportTime);
    logInfos(1);
    logErrors(1, ErrorSource::backend);
    SystemHealthMonitor::startMonitoring();
    clock->advance(SystemHealthMonitor::checkIntervalMs);

    const QList<LogEntry> log = AppLogger::getAllLogs();
    ASSERT_EQ(log.size(), 6);
    EXPECT_EQ(log[3].message, "🔴 حالة النظام: CRITICAL");
    EXPECT_EQ(log[3].data.value("error_rate"), "33.3%");
    EXPECT_EQ(log[4].message, "🔴 مشاكل حرجة:");
    EXPECT_EQ(log[4].level, LogLevel::error);
    // The monitor's own error entry names no source, so it cannot be mistaken for a backend,
    // frontend or network failure.
    EXPECT_FALSE(log[4].errorSource.has_value());
    EXPECT_EQ(log[4].data, (QVariantMap { { "value", "معدل الأخطاء حرج: 33.3%" } }));
    EXPECT_EQ(log[5].message, "⚠️ تحذيرات:");
    EXPECT_EQ(log[5].level, LogLevel::warning);
    EXPECT_EQ(log[5].data, (QVariantMap { { "value", "معدل الأخطاء مرتفع: 33.3%" } }));
}

// Each bad check writes an error entry of its own, which later checks must leave out, or the
// monitor would feed on its own output.
TEST(SystemHealthMonitor, ACriticalCheckDoesNotWorsenTheNextOne)
{
    ScopedTestClock clock(reportTime);
    logInfos(1);
    logErrors(1);
    SystemHealthMonitor::startMonitoring();
    clock->advance(3 * SystemHealthMonitor::checkIntervalMs);

    const QList<HealthReport> history = SystemHealthMonitor::healthHistory();
    ASSERT_EQ(history.size(), 3);
    for (const HealthReport &report : history) {
        // The percentage alone would not catch a slip: by the second check the log has 2 errors in
        // 6 entries, again 33.3%. A total of 1 at that rate means the entries written by checks
        // are left out of the errors and of the overall count alike.
        EXPECT_EQ(report.totalErrors, 1);
        EXPECT_EQ(report.criticalIssues, QStringList { "معدل الأخطاء حرج: 33.3%" });
    }
    // A new error from elsewhere still counts.
    logErrors(1);
    EXPECT_EQ(SystemHealthMonitor::generateHealthReport().totalErrors, 2);
}

// Check n sees n errors, because the entries the checks write themselves do not count. Of the 21
// reports the first is dropped, leaving totals 2 to 21.
TEST(SystemHealthMonitor, KeepsTheLastTwentyReports)
{
    ScopedTestClock clock(reportTime);
    SystemHealthMonitor::startMonitoring();
    for (int check = 1; check <= 21; ++check) {
        logErrors(1);
        clock->advance(SystemHealthMonitor::checkIntervalMs);
    }
    const QList<HealthReport> history = SystemHealthMonitor::healthHistory();
    ASSERT_EQ(history.size(), 20);
    EXPECT_EQ(history.first().totalErrors, 2);
    EXPECT_EQ(history.last().totalErrors, 21);
}

// The restart comes at 200 s. At 400 s the first timer would already have fired, at 300 s, so the
// empty history shows it was replaced. The first check falls at 500 s and the next at 800 s; a
// leftover timer would have added one more at 600 s.
TEST(SystemHealthMonitor, RestartingRunsOneTimerFromTheRestart)
{
    ScopedTestClock clock(reportTime);
    SystemHealthMonitor::startMonitoring();
    clock->advance(200'000);
    SystemHealthMonitor::startMonitoring();
    clock->advance(200'000);
    EXPECT_TRUE(SystemHealthMonitor::healthHistory().isEmpty());
    clock->advance(100'000);
    EXPECT_EQ(SystemHealthMonitor::healthHistory().size(), 1);
    clock->advance(300'000);
    EXPECT_EQ(SystemHealthMonitor::healthHistory().size(), 2);
    EXPECT_TRUE(SystemHealthMonitor::isMonitoring());
}

// The first print has no findings, so the sections for critical issues and warnings are missing
// altogether. The second adds three entries, one of them an error: 33.3% shows up as critical and
// as a warning, while a single network error stays below its own limit.
TEST(SystemHealthMonitor, PrintsTheHealthReport)
{
    ScopedTestClock clock(reportTime);
    ConsoleCapture console;
    SystemHealthMonitor::printHealthReport();
    logInfos(1);
    logErrors(1, ErrorSource::network);
    logDurations({ 40 });
    SystemHealthMonitor::printHealthReport();

    ASSERT_EQ(console.lines().size(), 2);
    const QString head = doubleRule + "\n🏥 تقرير صحة النظام (System Health Report)\n" + doubleRule + "\n";
    const QString time = "الوقت: 2025-03-01 14:05:09.123\n" + doubleRule + "\n";
    EXPECT_EQ(console.lines()[0],
        head + "الحالة العامة: ✅ صحي (Healthy)\n" + singleRule
            + "\n📊 الإحصائيات:\n  • إجمالي الأخطاء: 0\n  • معدل الأخطاء: 0.0%\n"
              "  • متوسط وقت العمليات: 0ms\n"
            + singleRule
            + "\n📍 الأخطاء حسب المصدر:\n  • Backend: 0\n  • Frontend: 0\n"
              "  • Network: 0\n"
            + singleRule + "\n" + time);
    EXPECT_EQ(console.lines()[1],
        head + "الحالة العامة: 🔴 حرج (Critical)\n" + singleRule
            + "\n📊 الإحصائيات:\n  • إجمالي الأخطاء: 1\n  • معدل الأخطاء: 33.3%\n"
              "  • متوسط وقت العمليات: 40ms\n"
            + singleRule
            + "\n📍 الأخطاء حسب المصدر:\n  • Backend: 0\n  • Frontend: 0\n"
              "  • Network: 1\n"
            + singleRule + "\n🔴 مشاكل حرجة:\n  • معدل الأخطاء حرج: 33.3%\n" + singleRule
            + "\n⚠️ تحذيرات:\n  • معدل الأخطاء مرتفع: 33.3%\n" + singleRule
            + "\n" + time);
}

// Each of the four reports is one console item, at 4, 6, 8 and 10, with a blank item after it;
// items 0 to 3 open the output and 12 to 14 close it. The count of 15 relies on an empty journey,
// as failed steps would print further lines after item 8 and shift the rest.
TEST(SystemHealthMonitor, PrintsTheComprehensiveReportPartByPart)
{
    ScopedTestClock clock(reportTime);
    ConsoleCapture console;
    SystemHealthMonitor::printComprehensiveReport();

    const QStringList &lines = console.lines();
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[0], "\n\n");
    EXPECT_EQ(lines[1], doubleRule);
    EXPECT_EQ(lines[2], "📊 التقرير الشامل لنظام Kestrova (Comprehensive Report)");
    EXPECT_EQ(lines[3], doubleRule + "\n");
    EXPECT_TRUE(lines[4].contains("🏥 تقرير صحة النظام (System Health Report)"));
    EXPECT_TRUE(lines[6].contains("📊 ملخص السجلات (Logs Summary)"));
    EXPECT_TRUE(lines[8].contains("🚶 ملخص رحلة المستخدم (User Journey Summary)"));
    EXPECT_TRUE(lines[10].contains("🔍 تقرير تصنيف الأخطاء (Error Classification Report)"));
    for (int separator : { 5, 7, 9, 11 })
        EXPECT_EQ(lines[separator], "\n");
    EXPECT_EQ(lines[12], doubleRule);
    EXPECT_EQ(lines[13], "✅ انتهى التقرير الشامل");
    EXPECT_EQ(lines[14], doubleRule + "\n\n");
}

// One console item is expected: without failed steps even their heading is left out.
TEST(JourneyTracker, SummarisesAnEmptyJourneyWithZeros)
{
    ScopedTestClock clock(reportTime);
    ConsoleCapture console;
    JourneyTracker::printJourneySummary();
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_EQ(console.lines()[0],
        doubleRule + "\n🚶 ملخص رحلة المستخدم (User Journey Summary)\n" + doubleRule
            + "\nإجمالي الخطوات: 0\nالخطوات الناجحة: 0\nالخطوات الفاشلة: 0\n" + singleRule
            + "\n📍 مصادر الأخطاء في الرحلة:\n  • Backend Errors: 0\n"
              "  • Frontend Errors: 0\n  • Network Errors: 0\n"
            + singleRule + "\nالوقت: 2025-03-01 14:05:09.123\n" + doubleRule + "\n");
    EXPECT_TRUE(JourneyTracker::getFailedSteps().isEmpty());
}

TEST(JourneyTracker, ListsTheFailedStepsAfterTheSummary)
{
    // The fields are the step's name, whether it succeeded, and the source of its error, which a
    // successful step leaves empty.
    JourneyTracker::track({ "open students", true, std::nullopt });
    JourneyTracker::track({ "load students", false, ErrorSource::backend });
    JourneyTracker::track({ "save student", false, ErrorSource::network });
    ConsoleCapture console;
    JourneyTracker::printJourneySummary();

    const QList<JourneyEvent> failed = JourneyTracker::getFailedSteps();
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[0].step, "load students");
    // The summary is followed by the heading and one line for each of the two failed steps, in the
    // order they were tracked.
    ASSERT_EQ(console.lines().size(), 4);
    EXPECT_TRUE(console.lines()[0].contains("إجمالي الخطوات: 3\nالخطوات الناجحة: 1\nالخطوات الفاشلة: 2\n"));
    EXPECT_TRUE(console.lines()[0].contains(
        "  • Backend Errors: 1\n  • Frontend Errors: 0\n  • Network Errors: 1\n"));
    EXPECT_EQ(console.lines()[1], "\n❌ الخطوات الفاشلة:");
    EXPECT_EQ(console.lines()[2], "  • load students [backend]");
    EXPECT_EQ(console.lines()[3], "  • save student [network]");
}

// The type name and a dot come before the value, as with the log enums; the reports and log
// messages use other wordings, such as CRITICAL.
TEST(SystemHealth, HasItsTextForm)
{
    EXPECT_EQ(toString(SystemHealth::critical), "SystemHealth.critical");
}
