#pragma once

#include <QList>

#include <optional>

#include "core/monitoring/log_entry.h"

// What the system log screen shows: a copy of the in-memory log taken at one moment, newest
// first, and the type it is narrowed to.
struct SystemLogState
{
    QList<LogEntry> entries;
    // None shows every type.
    std::optional<LogType> typeFilter;

    // The entries of the filter's type (all of them without a filter), newest first.
    QList<LogEntry> shownEntries() const;
};
