#pragma once

class AuthBloc;
class CenterProvider;
class QWidget;

// The sign-in, sign-up and centre status screens, built for the router: each moves the window
// through the router it is shown in (also from inside the shell, which shows the status screens in
// place of its content).
namespace AuthScreens {

QWidget *login(AuthBloc &auth, CenterProvider &center);
QWidget *signup(AuthBloc &auth);
QWidget *pendingApproval(CenterProvider &center);
QWidget *centerFrozen(AuthBloc &auth, CenterProvider &center);
QWidget *centerRejected(AuthBloc &auth, CenterProvider &center);
QWidget *centerTerminated(AuthBloc &auth);

} // namespace AuthScreens
