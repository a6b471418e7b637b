#pragma once

#include <QDialog>
#include <QString>

// What the user chose in the reset's warning.
enum class AppResetChoice {
    cancel,
    reset,
    // Send the unsynced changes first and keep everything.
    syncFirst,
};

// The warning before this machine is reset: what the reset does and, when changes that never
// reached the server would be lost, how many (`unsyncedWarning`, empty when none) with an offer to
// send them first. Only "نعم، امسح كل شيء" goes on; closing the window counts as cancel.
class AppResetDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppResetDialog)
public:
    explicit AppResetDialog(const QString &unsyncedWarning, QWidget *parent = nullptr);

    AppResetChoice choice() const { return m_choice; }

    static QString question();

private:
    void choose(AppResetChoice choice);

    AppResetChoice m_choice = AppResetChoice::cancel;
};
