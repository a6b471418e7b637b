#pragma once

#include <QFrame>

#include "features/reports/domain/audit_log_entry.h"

class QLabel;

// One entry of the audit trail as a sentence: the action's dot, "<who> قام بـ <action> في
// <table>", how long ago, and an arrow to its details.
class AuditLogRow final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuditLogRow)
public:
    explicit AuditLogRow(AuditLogEntry entry, QWidget *parent = nullptr);

    const AuditLogEntry &entry() const { return m_entry; }

signals:
    void clicked(const AuditLogEntry &entry);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyTheme();

    AuditLogEntry m_entry;
    QLabel *m_sentence;
    QWidget *m_arrow;
};
