#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "features/reports/domain/audit_log_entry.h"

// What the audit log screen shows: the spinner, the entries (an empty list is the reassuring
// "nothing sensitive changed"), or why the read failed.
struct AuditLogState
{
    bool isLoading = true;
    QList<AuditLogEntry> entries;
    // The failure of the last read; cleared when the next read starts.
    std::optional<QString> errorText;
    // The signed-in user is not a manager of the centre: nothing was read and the page closes.
    bool isRefused = false;

    bool operator==(const AuditLogState &) const = default;
};
