/*
 * Passes database problems to the application log, mapping Critical to critical and anything else
 * to warning.
 */
#include "core/database/database_log.h"

#include "core/monitoring/app_logger.h"

void logDatabaseProblem(DatabaseLogLevel level, const QString &message)
{
    AppLogger::log(message, LogType::database,
        level == DatabaseLogLevel::Critical ? LogLevel::critical : LogLevel::warning);
}
