#include "core/database/database_log.h"

#include "platform/console.h"

void logDatabaseProblem(DatabaseLogLevel level, const QString &message)
{
    // Until the structured log exists, its entries are printed with their level.
    const QString tag
        = level == DatabaseLogLevel::Critical ? QStringLiteral("critical") : QStringLiteral("warning");
    Console::print(QStringLiteral("[log %1] %2").arg(tag, message));
}
