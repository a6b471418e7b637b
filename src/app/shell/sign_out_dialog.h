#pragma once

#include <QDialog>

#include <functional>
#include <optional>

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

    // `unsyncedChanges` none: they could not be counted, so some may be lost.
    SignOutDialog(std::optional<int> unsyncedChanges, QWidget *parent = nullptr);

    // Opens the dialog over `parent`'s window; `done` hears the choice (closing the window counts
    // as cancel) and the dialog deletes itself. Nothing waits for it.
    static SignOutDialog *ask(QWidget *parent, std::optional<int> unsyncedChanges, Done done);

    // "لديك 3 تغييرات ..." for a count above 0; a warning that changes may be lost for none.
    static QString unsyncedWarning(std::optional<int> unsyncedChanges);

private:
    SignOutChoice m_choice = SignOutChoice::cancel;
};
