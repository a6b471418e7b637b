/*
 * Narrows the copied entries to the chosen type in their existing order, or returns them whole
 * without a filter.
 */
#include "features/reports/bloc/system_log_state.h"

QList<LogEntry> SystemLogState::shownEntries() const
{
    if (!typeFilter)
        return entries;
    QList<LogEntry> shown;
    for (const LogEntry &entry : entries) {
        if (entry.type == *typeFilter)
            shown.append(entry);
    }
    return shown;
}
