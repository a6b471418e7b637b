#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// One entry of a centre's audit trail, written by the backend whenever a row of a sensitive table
// is added, changed or deleted.
struct AuditLogEntry
{
    QString id;
    // "INSERT", "UPDATE", "DELETE", or another word the backend used.
    QString actionType;
    QString tableName;
    // The full name of the user who made the change; none when no user is linked or it has no name.
    std::optional<QString> userFullName;
    // None when the backend sent no ISO-8601 time.
    std::optional<QDateTime> createdAt;
    // The row before and after the change as sent (a map, as a rule); none when absent.
    std::optional<QVariant> oldData;
    std::optional<QVariant> newData;

    bool operator==(const AuditLogEntry &) const = default;
};
