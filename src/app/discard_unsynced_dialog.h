#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QString>

struct UnsyncedChanges;

// Asks before this device's changes that never reached the server are deleted because another
// account, or an account whose owner of those changes cannot be told, signs in. Keeping them is
// the default: the sign-in then stops and the data stays.
class DiscardUnsyncedDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiscardUnsyncedDialog)
public:
    explicit DiscardUnsyncedDialog(const UnsyncedChanges &changes, QWidget *parent = nullptr);

    // Opens the dialog over `parent`'s window and gives whether the user agreed to the deletion;
    // closing the window keeps the data. Nothing else waits for it.
    static QCoro::Task<bool> ask(QWidget *parent, UnsyncedChanges changes);

    static QString question(const UnsyncedChanges &changes);

private:
    bool m_agreed = false;
};
