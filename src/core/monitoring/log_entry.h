#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

// The kind of a log entry; the order is the order of the system-log screen's filter chips.
enum class LogType {
    auth,
    database,
    navigation,
    ui,
    error,
    success,
    info,
    warning,
    network,
    performance,
};

enum class LogLevel {
    debug,
    info,
    warning,
    error,
    critical,
};

// Where an error came from.
enum class ErrorSource {
    backend,
    frontend,
    network,
    unknown,
};

inline constexpr std::array<LogType, 10> allLogTypes = {
    LogType::auth,
    LogType::database,
    LogType::navigation,
    LogType::ui,
    LogType::error,
    LogType::success,
    LogType::info,
    LogType::warning,
    LogType::network,
    LogType::performance,
};

// The bare value names ("auth", "critical", "backend"), as JSON and the export write them.
QString logTypeName(LogType type);
QString logLevelName(LogLevel level);
QString errorSourceName(ErrorSource source);
// The full text forms ("LogType.auth", "LogLevel.critical", "ErrorSource.backend").
QString toString(LogType type);
QString toString(LogLevel level);
QString toString(ErrorSource source);
// "🔐", "💾", ... as the export and the filter chips show the type.
QString logTypeEmoji(LogType type);
// "[DEBUG]", "[INFO]", "[WARN]", "[ERROR]", "[CRITICAL]".
QString logLevelTag(LogLevel level);

// A local moment to the microsecond; QDateTime alone stops at the millisecond.
struct LogTime
{
    QDateTime dateTime; // local time, to the millisecond
    int microsecond = 0; // microseconds past dateTime's millisecond, 0 to 999

    static LogTime now();
    // "2025-03-01 14:05:09.123", or "2025-03-01 14:05:09.123456" when there are microseconds.
    QString toText() const;
    // The same with "T" between the date and the time, and no zone.
    QString toIsoText() const;
};

// One logged event. Entries are values: a copy never changes when the log does.
struct LogEntry
{
    LogTime timestamp;
    LogType type = LogType::info;
    LogLevel level = LogLevel::info;
    std::optional<ErrorSource> errorSource;
    QString message;
    QVariantMap data;
    std::optional<QString> stackTrace;
    // The logging function's name; the logger never fills it.
    std::optional<QString> function;

    // "<time> <emoji> <level tag> [<source>]: <message>"; without a source the tag is followed
    // by " : ".
    QString exportLine() const;
    // Compact JSON with the keys timestamp, type, level, errorSource, message, data, stackTrace,
    // function in that order.
    QByteArray toJson() const;
};
