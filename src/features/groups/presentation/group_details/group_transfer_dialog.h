#pragma once

#include <QDialog>
#include <QList>

#include "shared/models/group_models.h"

class QPushButton;

// Asks which group of the same subject a student moves to: one entry per group, no buttons
// (dismissing it cancels). The owner transfers on `targetChosen`, keeps the entries disabled while
// it runs, and closes the dialog once the transfer went through.
class GroupTransferDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupTransferDialog)
public:
    GroupTransferDialog(const QString &studentName, const QList<Group> &targets, QWidget *parent = nullptr);

    void setBusy(bool busy);

signals:
    void targetChosen(const Group &target);

private:
    QList<QPushButton *> m_entries;
};
