#pragma once

#include <QDialog>

#include "features/reports/domain/audit_log_entry.h"

// "تفاصيل التغيير": an audit entry's row before and after the change, each part shown only when
// the entry carries it. It has no buttons; Escape or the window's close button closes it.
class AuditLogDetailsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuditLogDetailsDialog)
public:
    explicit AuditLogDetailsDialog(const AuditLogEntry &entry, QWidget *parent = nullptr);
};
