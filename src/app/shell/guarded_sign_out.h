#pragma once

class AppRouter;
class AppScope;
class QWidget;

// The one way a user signs out: the sign-out dialog over `parent`'s window says how many changes
// of this device the server has not taken yet and offers to send them first; only a confirmed
// sign-out wipes them, signs out and goes to the sign-in page.
namespace GuardedSignOut {

// Nothing waits for the answer. The scope and the router outlive the dialog.
void ask(QWidget *parent, AppScope &scope, AppRouter &router);

} // namespace GuardedSignOut
