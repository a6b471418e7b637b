#pragma once

#include <QString>

#include "features/reports/domain/audit_log_entry.h"

// How the audit log screen words an entry: "<who> قام بـ <action> في <table>".
namespace AuditLogText {

// "🟢" added, "🟠" changed, "🔴" deleted, "⚪" anything else.
QString actionEmoji(const QString &actionType);
// "حذف" for a deletion, "تعديل" for a change, "إضافة" for anything else.
QString actionWord(const QString &actionType);
bool isDeletion(const QString &actionType);
// The user's name, or "غير معروف" when no user is linked.
QString actorName(const AuditLogEntry &entry);
// The Arabic name of the centre's tables; a table the program does not know by its own name.
QString tableLabel(const QString &tableName);

} // namespace AuditLogText
