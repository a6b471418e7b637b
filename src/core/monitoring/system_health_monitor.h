#pragma once

#include <QList>
#include <QString>
#include <QStringList>

enum class SystemHealth {
    healthy,
    warning,
    critical,
};

// "SystemHealth.healthy", ...
QString toString(SystemHealth health);

// One snapshot of the log's health.
struct HealthReport
{
    SystemHealth status = SystemHealth::healthy;
    int totalErrors = 0;
    int backendErrors = 0;
    int frontendErrors = 0;
    int networkErrors = 0;
    double errorRate = 0; // percent of all entries
    qint64 avgOperationTime = 0; // whole milliseconds
    QStringList warnings;
    QStringList criticalIssues;
};

// Checks the log's health every five minutes, keeps the last 20 reports and logs each outcome;
// prints the combined diagnostic report at start-up.
class SystemHealthMonitor final
{
public:
    SystemHealthMonitor() = delete;

    static constexpr qint64 checkIntervalMs = 300'000;
    static constexpr int maxHistory = 20;

    // (Re)starts the periodic check; the first comes one period after the call.
    static void startMonitoring();
    static bool isMonitoring();
    // A report over the log as it is now. The entries of the monitor's own periodic checks are
    // left out, so that one bad report does not make the next one worse.
    static HealthReport generateHealthReport();
    static void printHealthReport();
    static void printComprehensiveReport();
    // The reports of the periodic checks, oldest first.
    static QList<HealthReport> healthHistory();

    // Stops the check and forgets the history (tests).
    static void reset();
};
