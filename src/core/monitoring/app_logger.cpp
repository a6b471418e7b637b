/*
 * Collects log entries in one process-wide list that the writing and reading methods share. The
 * shortcuts such as error() and warning() choose a type and a level and pass on to log(), which
 * builds the entry, appends it and trims the list. Reading goes straight to that list, either as a
 * copy, as export text or as counts printed to the console.
 */
#include "core/monitoring/app_logger.h"

#include <QStringList>

#include "core/error/app_exceptions.h"
#include "core/monitoring/report_text.h"
#include "platform/console.h"
#include "platform/stack_trace.h"

namespace {

QList<LogEntry> &entries()
{
    static QList<LogEntry> log;
    return log;
}

// Gives an entry's data one shape, a map keyed by text. A hash is copied key by key, so its
// entries come out sorted by key; a plain value such as 42 becomes {"value": 42}.
QVariantMap normaliseData(const QVariant &data)
{
    if (data.typeId() == QMetaType::QVariantMap)
        return data.toMap();
    if (data.typeId() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = data.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return { { QStringLiteral("value"), data } };
}

} // namespace

void AppLogger::log(const QString &message, LogType type, LogLevel level, const QVariant &data,
    std::optional<ErrorSource> errorSource, std::optional<QString> stackTrace)
{
    LogEntry entry;
    entry.timestamp = LogTime::now();
    entry.type = type;
    entry.level = level;
    entry.errorSource = errorSource;
    entry.message = message;
    entry.data = normaliseData(data);
    // An error or worse keeps the stack it was logged from when the caller brought none.
    if (!stackTrace && (level == LogLevel::error || level == LogLevel::critical))
        stackTrace = StackTrace::current();
    entry.stackTrace = std::move(stackTrace);

    QList<LogEntry> &log = entries();
    log.append(std::move(entry));
    // Entries are appended at the end, so the oldest sit at the front: with 1001 entries,
    // remove(0, 1) drops just the first.
    if (log.size() > maxEntries)
        log.remove(0, log.size() - maxEntries);
}

void AppLogger::error(const QString &message, const QVariant &error, std::optional<QString> stackTrace,
    std::optional<ErrorSource> source)
{
    // Without a stack trace the empty optional reaches log(), which then captures one because the
    // level is error.
    log(message, LogType::error, LogLevel::error, error, source, std::move(stackTrace));
}

void AppLogger::error(const QString &message, const std::exception &error, std::optional<QString> stackTrace,
    std::optional<ErrorSource> source)
{
    // Wrapping the text in a QVariant selects the QVariant overload; the text is read as UTF-8 and
    // ends up under "value".
    AppLogger::error(message, QVariant(QString::fromUtf8(error.what())), std::move(stackTrace), source);
}

void AppLogger::error(const QString &message, const std::exception_ptr &error,
    std::optional<QString> stackTrace, std::optional<ErrorSource> source)
{
    AppLogger::error(message, QVariant(errorText(error)), std::move(stackTrace), source);
}

void AppLogger::warning(const QString &message, const QVariant &data, std::optional<ErrorSource> source)
{
    log(message, LogType::warning, LogLevel::warning, data, source);
}

void AppLogger::info(const QString &message, const QVariant &data)
{
    log(message, LogType::info, LogLevel::info, data);
}

void AppLogger::success(const QString &message, const QVariant &data)
{
    // Success is a type, not a level: these entries count as info wherever entries are chosen by
    // level.
    log(message, LogType::success, LogLevel::info, data);
}

void AppLogger::database(const QString &message, const QVariant &data)
{
    log(message, LogType::database, LogLevel::info, data);
}

void AppLogger::auth(const QString &message)
{
    log(message, LogType::auth, LogLevel::info);
}

void AppLogger::ui(const QString &message)
{
    log(message, LogType::ui, LogLevel::info);
}

void AppLogger::performance(const QString &message, const QVariant &data)
{
    log(message, LogType::performance, LogLevel::info, data);
}

QList<LogEntry> AppLogger::getAllLogs()
{
    // QList shares its data until one side changes, so the copy is cheap and the next append
    // detaches the log from it.
    return entries();
}

void AppLogger::clearLogs()
{
    entries().clear();
    // This has to follow the clearing, or the record would be wiped with the rest; the log
    // therefore holds one entry afterwards.
    info(QStringLiteral("تم مسح جميع السجلات"));
}

QString AppLogger::exportLogsAsText()
{
    QStringList lines;
    lines.reserve(entries().size());
    for (const LogEntry &entry : entries())
        lines.append(entry.exportLine());
    return lines.join(QLatin1Char('\n'));
}

// Errors and warnings are counted by level, sources separately and at whatever level. A warning
// whose source is network thus adds to both counts, while an entry with an unknown source or none
// shows up only in the total or its level. Comparing an empty optional with a source gives false,
// so no check is needed first.
void AppLogger::printSummary()
{
    int errors = 0;
    int warnings = 0;
    int backend = 0;
    int frontend = 0;
    int network = 0;
    for (const LogEntry &entry : entries()) {
        if (entry.level == LogLevel::error || entry.level == LogLevel::critical)
            ++errors;
        if (entry.level == LogLevel::warning)
            ++warnings;
        if (entry.errorSource == ErrorSource::backend)
            ++backend;
        if (entry.errorSource == ErrorSource::frontend)
            ++frontend;
        if (entry.errorSource == ErrorSource::network)
            ++network;
    }
    const QStringList lines = {
        ReportText::doubleRule(),
        QStringLiteral("📊 ملخص السجلات (Logs Summary)"),
        ReportText::doubleRule(),
        QStringLiteral("إجمالي السجلات: %1").arg(entries().size()),
        QStringLiteral("الأخطاء: %1").arg(errors),
        QStringLiteral("التحذيرات: %1").arg(warnings),
        ReportText::singleRule(),
        QStringLiteral("📍 مصادر الأخطاء:"),
        QStringLiteral("  • Backend (Supabase): %1").arg(backend),
        QStringLiteral("  • Frontend (%1): %2").arg(ReportText::uiToolkitName).arg(frontend),
        QStringLiteral("  • Network: %1").arg(network),
        ReportText::singleRule(),
        QStringLiteral("الوقت: ") + ReportText::timeStamp(),
        ReportText::doubleRule(),
    };
    Console::print(ReportText::block(lines));
}

void AppLogger::reset()
{
    entries().clear();
}
