/*
 * Judges the health of the app from its log. A timer tick computes a report from the logged
 * entries, appends it to a capped history and writes the outcome back into the same log, where a
 * filter on type, level and text keeps later reports from counting it. The printed report runs the
 * same computation but neither logs nor adds to the history. The timer and the history live in
 * function-local statics shared by the start, the tick, the queries and the reset.
 */
#include "core/monitoring/system_health_monitor.h"

#include <QVariantMap>

#include <cmath>

#include "core/monitoring/app_logger.h"
#include "core/monitoring/error_classifier.h"
#include "core/monitoring/journey_tracker.h"
#include "core/monitoring/report_text.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

// The check logs this text, the printed report uses it as a heading and isOwnCheckEntry() matches
// it. All three must share one constant, or the check's own error entries would raise the next
// error rate.
const QString criticalIssuesMessage = QStringLiteral("🔴 مشاكل حرجة:");
const QString warningsMessage = QStringLiteral("⚠️ تحذيرات:");
const QString statusMessageInfix = QStringLiteral(" حالة النظام: ");

QList<HealthReport> &_healthHistory()
{
    static QList<HealthReport> history;
    return history;
}

// Lives until the process ends, never destroyed at exit: the clock it runs on may be gone by then.
ClockTimer *&_timer()
{
    // Handed out by reference to the pointer itself, so that startMonitoring() can fill it and
    // reset() can null it.
    static ClockTimer *timer = nullptr;
    return timer;
}

QString statusMark(SystemHealth status)
{
    switch (status) {
    case SystemHealth::critical:
        return QStringLiteral("🔴");
    case SystemHealth::warning:
        return QStringLiteral("⚠️");
    case SystemHealth::healthy:
        return QStringLiteral("✅");
    }
    // Reached only by a value outside the enum. With no default label, compilers can warn when a
    // new status lacks its case.
    return {};
}

QString statusName(SystemHealth status)
{
    switch (status) {
    case SystemHealth::healthy:
        return QStringLiteral("healthy");
    case SystemHealth::warning:
        return QStringLiteral("warning");
    case SystemHealth::critical:
        return QStringLiteral("critical");
    }
    return {};
}

QString statusLabel(SystemHealth status)
{
    switch (status) {
    case SystemHealth::critical:
        return QStringLiteral("حرج (Critical)");
    case SystemHealth::warning:
        return QStringLiteral("تحذير (Warning)");
    case SystemHealth::healthy:
        return QStringLiteral("صحي (Healthy)");
    }
    return {};
}

QString statusMessage(SystemHealth status)
{
    // For a warning this gives "⚠️ حالة النظام: WARNING". isOwnCheckEntry() rebuilds the same
    // text, so a change here carries over to the filter.
    return statusMark(status) + statusMessageInfix + statusName(status).toUpper();
}

QString percent(double rate)
{
    // The rate is already a percentage, not a fraction: 12.34 becomes "12.3%".
    return QString::number(rate, 'f', 1) + QLatin1Char('%');
}

// The entries a periodic check writes about itself.
bool isOwnCheckEntry(const LogEntry &entry)
{
    // An entry with an error source counts as a real event, even if its message matches one of the
    // check's texts.
    if (entry.errorSource)
        return false;
    if (entry.type == LogType::info && entry.level == LogLevel::info) {
        // The status in the message varies from check to check, so the text is compared with all
        // three possible forms.
        for (SystemHealth status : { SystemHealth::healthy, SystemHealth::warning, SystemHealth::critical }) {
            if (entry.message == statusMessage(status))
                return true;
        }
        return false;
    }
    // Type, level and text must all agree; the same text logged at another level still counts as
    // an ordinary entry.
    if (entry.type == LogType::error && entry.level == LogLevel::error)
        return entry.message == criticalIssuesMessage;
    if (entry.type == LogType::warning && entry.level == LogLevel::warning)
        return entry.message == warningsMessage;
    return false;
}

void runPeriodicCheck()
{
    const HealthReport report = SystemHealthMonitor::generateHealthReport();
    QList<HealthReport> &history = _healthHistory();
    history.append(report);
    // Each run adds one report, so removing one is enough to hold the limit: the 21st pushes out
    // the oldest.
    if (history.size() > SystemHealthMonitor::maxHistory)
        history.removeFirst();

    const QVariantMap data = {
        { QStringLiteral("total_errors"), report.totalErrors },
        { QStringLiteral("error_rate"), percent(report.errorRate) },
        { QStringLiteral("avg_operation_time"), QStringLiteral("%1ms").arg(report.avgOperationTime) },
    };
    // A run writes one to three entries: the status in every case, then the critical issues and
    // the warnings if there are some. An error rate of 35% fills both lists and so writes all
    // three.
    AppLogger::info(statusMessage(report.status), QVariant(data));
    if (!report.criticalIssues.isEmpty())
        AppLogger::error(criticalIssuesMessage, QVariant(report.criticalIssues.join(QStringLiteral(", "))));
    if (!report.warnings.isEmpty())
        AppLogger::warning(warningsMessage, QVariant(report.warnings.join(QStringLiteral(", "))));
}

} // namespace

QString toString(SystemHealth health)
{
    return QStringLiteral("SystemHealth.") + statusName(health);
}

void SystemHealthMonitor::startMonitoring()
{
    // The timer is created and connected once. A later call restarts the same timer, so a tick
    // does not run the check twice.
    if (!_timer()) {
        _timer() = new ClockTimer;
        QObject::connect(_timer(), &ClockTimer::timeout, _timer(), &runPeriodicCheck);
    }
    _timer()->start(checkIntervalMs, true);
    AppLogger::info(QStringLiteral("🏥 بدء مراقبة صحة النظام (كل 5 دقائق)"));
}

bool SystemHealthMonitor::isMonitoring()
{
    // The null test covers the time before the first start and after reset().
    return _timer() && _timer()->isActive();
}

HealthReport SystemHealthMonitor::generateHealthReport()
{
    HealthReport report;
    // Counts what is left after the filter; this is the denominator of the error rate.
    int entries = 0;
    qint64 timedSum = 0;
    int timedCount = 0;
    for (const LogEntry &entry : AppLogger::getAllLogs()) {
        if (isOwnCheckEntry(entry))
            continue;
        ++entries;
        // The level decides, not the type: an entry of type error at level info is not counted as
        // an error.
        if (entry.level == LogLevel::error || entry.level == LogLevel::critical) {
            ++report.totalErrors;
            // An empty optional equals none of these values, so an error without a source, or with
            // the unknown one, raises only the total. The three counts can therefore add up to
            // less than totalErrors.
            if (entry.errorSource == ErrorSource::backend)
                ++report.backendErrors;
            else if (entry.errorSource == ErrorSource::frontend)
                ++report.frontendErrors;
            else if (entry.errorSource == ErrorSource::network)
                ++report.networkErrors;
        }
        // A missing key gives an invalid QVariant, which is null and skipped. Entries of every
        // level are timed, and a value that does not convert to a number adds 0 but still counts
        // in the average.
        const QVariant duration = entry.data.value(QStringLiteral("duration_ms"));
        if (!duration.isNull()) {
            timedSum += duration.toLongLong();
            ++timedCount;
        }
    }
    // An empty log gives 0 instead of dividing by zero. The cast keeps the fraction: 3 errors in
    // 20 entries give 15.0.
    report.errorRate = entries == 0 ? 0.0 : double(report.totalErrors) / entries * 100;
    // Rounds to the nearest millisecond, halves upward for positive times: 1000 and 1001 average
    // 1000.5 and give 1001. With no timed entries the average stays 0 and cannot raise the
    // slowness warning.
    if (timedCount > 0)
        report.avgOperationTime = std::llround(double(timedSum) / timedCount);

    // The limits are strict, so exactly 10% adds nothing. The two rate tests are independent: 35%
    // adds a warning here and a critical issue below.
    if (report.errorRate > 10)
        report.warnings.append(QStringLiteral("معدل الأخطاء مرتفع: ") + percent(report.errorRate));
    if (report.errorRate > 30)
        report.criticalIssues.append(QStringLiteral("معدل الأخطاء حرج: ") + percent(report.errorRate));
    // Absolute counts work beside the rate: the sixth backend error is critical even in a long log
    // with a low rate, while the fourth network error only warns.
    if (report.backendErrors > 5)
        report.criticalIssues.append(QStringLiteral("أخطاء Backend متعددة: %1").arg(report.backendErrors));
    if (report.networkErrors > 3)
        report.warnings.append(QStringLiteral("مشاكل في الاتصال: %1 خطأ").arg(report.networkErrors));
    if (report.avgOperationTime > 5000)
        report.warnings.append(QStringLiteral("الأداء بطيء: متوسط %1ms").arg(report.avgOperationTime));

    // The status follows from the two lists, critical first, so a new rule only has to append to
    // one of them.
    if (!report.criticalIssues.isEmpty())
        report.status = SystemHealth::critical;
    else if (!report.warnings.isEmpty())
        report.status = SystemHealth::warning;
    return report;
}

void SystemHealthMonitor::printHealthReport()
{
    const HealthReport report = generateHealthReport();
    QStringList lines = {
        ReportText::doubleRule(),
        QStringLiteral("🏥 تقرير صحة النظام (System Health Report)"),
        ReportText::doubleRule(),
        QStringLiteral("الحالة العامة: ") + statusMark(report.status) + QLatin1Char(' ')
            + statusLabel(report.status),
        ReportText::singleRule(),
        QStringLiteral("📊 الإحصائيات:"),
        QStringLiteral("  • إجمالي الأخطاء: %1").arg(report.totalErrors),
        QStringLiteral("  • معدل الأخطاء: ") + percent(report.errorRate),
        QStringLiteral("  • متوسط وقت العمليات: %1ms").arg(report.avgOperationTime),
        ReportText::singleRule(),
        QStringLiteral("📍 الأخطاء حسب المصدر:"),
        QStringLiteral("  • Backend: %1").arg(report.backendErrors),
        QStringLiteral("  • Frontend: %1").arg(report.frontendErrors),
        QStringLiteral("  • Network: %1").arg(report.networkErrors),
        ReportText::singleRule(),
    };
    // An empty section is left out together with its closing rule, so two rules do not follow each
    // other.
    if (!report.criticalIssues.isEmpty()) {
        lines.append(criticalIssuesMessage);
        for (const QString &issue : report.criticalIssues)
            lines.append(QStringLiteral("  • ") + issue);
        lines.append(ReportText::singleRule());
    }
    if (!report.warnings.isEmpty()) {
        lines.append(warningsMessage);
        for (const QString &warning : report.warnings)
            lines.append(QStringLiteral("  • ") + warning);
        lines.append(ReportText::singleRule());
    }
    lines.append(QStringLiteral("الوقت: ") + ReportText::timeStamp());
    lines.append(ReportText::doubleRule());
    Console::print(ReportText::block(lines));
}

void SystemHealthMonitor::printComprehensiveReport()
{
    Console::print(QStringLiteral("\n\n"));
    Console::print(ReportText::doubleRule());
    Console::print(QStringLiteral("📊 التقرير الشامل لنظام Kestrova (Comprehensive Report)"));
    Console::print(ReportText::doubleRule() + QLatin1Char('\n'));
    // Computes its own report from the current log, so the combined output works without
    // monitoring having been started.
    printHealthReport();
    Console::print(QStringLiteral("\n"));
    AppLogger::printSummary();
    Console::print(QStringLiteral("\n"));
    JourneyTracker::printJourneySummary();
    Console::print(QStringLiteral("\n"));
    ErrorClassifier::printErrorReport();
    Console::print(QStringLiteral("\n"));
    Console::print(ReportText::doubleRule());
    Console::print(QStringLiteral("✅ انتهى التقرير الشامل"));
    Console::print(ReportText::doubleRule() + QStringLiteral("\n\n"));
}

QList<HealthReport> SystemHealthMonitor::healthHistory()
{
    // Returned by value: later checks do not change the caller's list.
    return _healthHistory();
}

void SystemHealthMonitor::reset()
{
    // Deleting a null pointer does nothing, so a reset before the first start is fine. Deleting
    // the timer also drops its connection, and the pointer must then be nulled because
    // isMonitoring() and startMonitoring() test it.
    delete _timer();
    _timer() = nullptr;
    _healthHistory().clear();
}
