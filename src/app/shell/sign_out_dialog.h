#pragma once

#include <QDialog>

#include <functional>

// What the user chose in the sign-out dialog.
enum class SignOutChoice {
    cancel,
    signOut,
    // Send the unsynced changes first and stay signed in.
    syncFirst,
};

// Asks before signing out. Signing out empties this device's data, so changes that have not
// reached the server yet would be lost: the dialog says how many there are and offers to send them
// first.
class SignOutDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignOutDialog)
public:
    using Done = std::function<void(SignOutChoice)>;

    SignOutDialog(int unsyncedChanges, QWidget *parent = nullptr);

    // Opens the dialog over `parent`'s window; `done` hears the choice (closing the window counts
    // as cancel) and the dialog deletes itself. Nothing waits for it.
    static SignOutDialog *ask(QWidget *parent, int unsyncedChanges, Done done);

    // "لديك 3 تغييرات ..." for a count above 0.
    static QString unsyncedWarning(int unsyncedChanges);

private:
    SignOutChoice m_choice = SignOutChoice::cancel;
};
