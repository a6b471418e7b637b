#pragma once

class AppRouter;
class AppScope;

// Puts the root's screens into a router and makes its guard follow the sign-in and the centre
// context: the program's window does this once, and screen tests do it with a frame of their own
// in place of the shell.
namespace AppRouting {

// Registers every screen of AppScreens, gives the guard the sign-in state holder and the centre
// context to read, and runs it again whenever either changes.
void connect(AppRouter &router, AppScope &scope);

} // namespace AppRouting
