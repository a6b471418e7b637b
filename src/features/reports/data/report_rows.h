#pragma once

#include <QJsonObject>

#include "features/reports/domain/audit_log_entry.h"
#include "features/reports/domain/student_profitability.h"

// Readers of the report rows the backend sends. They take what a row holds and never fail on a
// field of an unexpected kind: the backend writes these rows, and a field that cannot be read is
// left none (or empty).
namespace ReportRows {

// An audit_logs row read with its linked user embedded as "users" {"full_name"}.
AuditLogEntry auditLogEntry(const QJsonObject &row);
// A row of the student profitability procedure.
StudentProfitability studentProfitability(const QJsonObject &row);

} // namespace ReportRows
