#pragma once

class AppRouter;
class AuthBloc;
class CenterProvider;

// Gives the router the sign-in, sign-up and four centre status screens. Each screen moves on
// through router.go; the holder and the context must outlive the router.
void registerAuthScreens(AppRouter &router, AuthBloc &auth, CenterProvider &center);
