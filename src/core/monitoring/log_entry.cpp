/*
 * Turns log entries into text, as a one-entry export line or as a JSON object, and supplies the
 * names, emoji and level tags used for that. LogTime holds a QDateTime, which is exact to the
 * millisecond, and the leftover microseconds beside it. Both output forms go through formatTime()
 * and differ there only in the separator between date and time.
 */
#include "core/monitoring/log_entry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <chrono>

#include "platform/clock.h"

namespace {

// The text "a" is written as ["a"], and dropping the first and last byte leaves "a" with its
// quotes and escapes. The compact form matters: indented output would leave line breaks and spaces
// around the value.
QByteArray jsonText(const QJsonValue &value)
{
    // QJsonDocument only writes arrays and objects: write a one-element array and unwrap it.
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Keeps missing and empty apart: no text becomes null, an empty text becomes "".
QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QString formatTime(const LogTime &time, QChar separator)
{
    const QDateTime local = time.dateTime.toLocalTime();
    QString text = local.toString(QStringLiteral("yyyy-MM-dd")) + separator
        + local.toString(QStringLiteral("HH:mm:ss.zzz"));
    // The extra digits follow the milliseconds directly and are padded to three: .123 with 45
    // microseconds reads .123045. With 0 the text stops at .123, so the length of a time varies.
    if (time.microsecond != 0)
        text += QStringLiteral("%1").arg(time.microsecond, 3, 10, QLatin1Char('0'));
    return text;
}

} // namespace

QString logTypeName(LogType type)
{
    switch (type) {
    case LogType::auth:
        return QStringLiteral("auth");
    case LogType::database:
        return QStringLiteral("database");
    case LogType::navigation:
        return QStringLiteral("navigation");
    case LogType::ui:
        return QStringLiteral("ui");
    case LogType::error:
        return QStringLiteral("error");
    case LogType::success:
        return QStringLiteral("success");
    case LogType::info:
        return QStringLiteral("info");
    case LogType::warning:
        return QStringLiteral("warning");
    case LogType::network:
        return QStringLiteral("network");
    case LogType::performance:
        return QStringLiteral("performance");
    }
    // Reached only by a value that no case names. Leaving out a default lets the compiler warn
    // when an enumerator has no case; the other switches here work the same way.
    return {};
}

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return QStringLiteral("debug");
    case LogLevel::info:
        return QStringLiteral("info");
    case LogLevel::warning:
        return QStringLiteral("warning");
    case LogLevel::error:
        return QStringLiteral("error");
    case LogLevel::critical:
        return QStringLiteral("critical");
    }
    return {};
}

QString errorSourceName(ErrorSource source)
{
    switch (source) {
    case ErrorSource::backend:
        return QStringLiteral("backend");
    case ErrorSource::frontend:
        return QStringLiteral("frontend");
    case ErrorSource::network:
        return QStringLiteral("network");
    case ErrorSource::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

// Puts the enum's name in front, giving "LogType.auth", where logTypeName() gives just "auth".
QString toString(LogType type)
{
    return QStringLiteral("LogType.") + logTypeName(type);
}

QString toString(LogLevel level)
{
    return QStringLiteral("LogLevel.") + logLevelName(level);
}

QString toString(ErrorSource source)
{
    return QStringLiteral("ErrorSource.") + errorSourceName(source);
}

QString logTypeEmoji(LogType type)
{
    switch (type) {
    case LogType::auth:
        return QStringLiteral("🔐");
    case LogType::database:
        return QStringLiteral("💾");
    case LogType::navigation:
        return QStringLiteral("🧭");
    case LogType::ui:
        return QStringLiteral("🎨");
    case LogType::error:
        return QStringLiteral("❌");
    case LogType::success:
        return QStringLiteral("✅");
    case LogType::info:
        // The trailing U+FE0F asks for the colour emoji form of a character that may otherwise be
        // drawn as plain text.
        return QStringLiteral("\u2139\uFE0F");
    case LogType::warning:
        return QStringLiteral("\u26A0\uFE0F");
    case LogType::network:
        return QStringLiteral("🌐");
    case LogType::performance:
        return QStringLiteral("⚡");
    }
    return {};
}

QString logLevelTag(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return QStringLiteral("[DEBUG]");
    case LogLevel::info:
        return QStringLiteral("[INFO]");
    case LogLevel::warning:
        return QStringLiteral("[WARN]");
    case LogLevel::error:
        return QStringLiteral("[ERROR]");
    case LogLevel::critical:
        return QStringLiteral("[CRITICAL]");
    }
    return {};
}

LogTime LogTime::now()
{
    // The system clock can give microseconds; a test clock moves in milliseconds.
    if (dynamic_cast<const SystemClock *>(&Clock::instance())) {
        const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch())
                                    .count();
        // Splits the count without losing digits: 1700000000123456 microseconds give 1700000000123
        // milliseconds and a remainder of 456.
        return { QDateTime::fromMSecsSinceEpoch(sinceEpoch / 1000), int(sinceEpoch % 1000) };
    }
    // Going through Clock keeps entries on the test's time; reading the system clock here would
    // ignore it.
    return { Clock::instance().now().toLocalTime(), 0 };
}

QString LogTime::toText() const
{
    return formatTime(*this, QLatin1Char(' '));
}

QString LogTime::toIsoText() const
{
    return formatTime(*this, QLatin1Char('T'));
}

// Carries the time, type, level, source and message; the data, stack trace and function appear
// only in toJson(). With a source the line ends "[ERROR] [backend]: message", and without one
// "[ERROR] : message".
QString LogEntry::exportLine() const
{
    const QString source
        = errorSource ? QStringLiteral("[%1]").arg(errorSourceName(*errorSource)) : QString();
    return timestamp.toText() + QLatin1Char(' ') + logTypeEmoji(type) + QLatin1Char(' ') + logLevelTag(level)
        + QLatin1Char(' ') + source + QStringLiteral(": ") + message;
}

// Builds the object by hand so that the fields keep the order listed here, since QJsonObject sorts
// its keys. The nested data is a QJsonObject and does come out sorted.
QByteArray LogEntry::toJson() const
{
    const std::pair<const char *, QJsonValue> fields[] = {
        { "timestamp", timestamp.toIsoText() },
        { "type", logTypeName(type) },
        { "level", logLevelName(level) },
        { "errorSource",
            errorSource ? QJsonValue(errorSourceName(*errorSource)) : QJsonValue(QJsonValue::Null) },
        { "message", message },
        { "data", QJsonObject::fromVariantMap(data) },
        { "stackTrace", optionalText(stackTrace) },
        { "function", optionalText(function) },
    };
    QByteArray json = "{";
    for (const auto &[key, value] : fields) {
        // A size above 1 means that a field already follows the opening brace, so each field but
        // the first gets a comma before it.
        if (json.size() > 1)
            json += ',';
        json += jsonText(QString::fromLatin1(key)) + ':' + jsonText(value);
    }
    return json + '}';
}
