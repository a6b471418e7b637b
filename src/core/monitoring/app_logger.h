#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <exception>
#include <optional>

#include "core/monitoring/log_entry.h"

// The process-wide structured log: the newest 1000 entries, in memory only. It writes nothing to
// the console or to a file; the system-log screen, the error classifier and the health monitor
// read it.
class AppLogger final
{
public:
    AppLogger() = delete;

    static constexpr int maxEntries = 1000;

    // `data` is kept as it is when it is a map keyed by text; any other value, or none, is kept
    // as {"value": data}. An entry of level error or critical logged without a stack trace keeps
    // the stack of the call that logged it.
    static void log(const QString &message, LogType type, LogLevel level, const QVariant &data = {},
        std::optional<ErrorSource> errorSource = std::nullopt,
        std::optional<QString> stackTrace = std::nullopt);

    // `error` becomes the entry's data.
    static void error(const QString &message, const QVariant &error = {},
        std::optional<QString> stackTrace = std::nullopt, std::optional<ErrorSource> source = std::nullopt);
    // The same with a caught exception, kept as its text.
    static void error(const QString &message, const std::exception &error,
        std::optional<QString> stackTrace = std::nullopt, std::optional<ErrorSource> source = std::nullopt);
    static void error(const QString &message, const std::exception_ptr &error,
        std::optional<QString> stackTrace = std::nullopt, std::optional<ErrorSource> source = std::nullopt);
    static void warning(
        const QString &message, const QVariant &data = {}, std::optional<ErrorSource> source = std::nullopt);
    static void info(const QString &message, const QVariant &data = {});
    static void success(const QString &message, const QVariant &data = {});
    static void database(const QString &message, const QVariant &data = {});
    static void auth(const QString &message);
    static void ui(const QString &message);
    static void performance(const QString &message, const QVariant &data = {});

    // A snapshot, oldest first; later logging does not change it.
    static QList<LogEntry> getAllLogs();
    // Empties the log, then records that it was cleared.
    static void clearLogs();
    // One export line per entry, oldest first, joined by "\n"; empty for an empty log.
    static QString exportLogsAsText();
    // Writes the counts of the log to the console.
    static void printSummary();

    // Empties the log without a trace (tests).
    static void reset();
};
