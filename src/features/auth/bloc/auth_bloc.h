#pragma once

#include "features/auth/bloc/auth_event.h"
#include "features/auth/bloc/auth_state.h"
#include "platform/bloc.h"

// The application's view of whether a user is signed in, and the way the screens sign users in,
// up and out and ask for password resets. Every backend sign-in or sign-out event triggers a check;
// a check never overrides a sign-in or sign-up that is still deciding.
class AuthBloc final : public Bloc<AuthEvent, AuthState>
{
public:
    explicit AuthBloc(QObject *parent = nullptr);

    // A sign-in or sign-up is still deciding: its session may be open while this machine still
    // holds another account's data, which it wipes on the way. Its end changes the state.
    bool isAccountSettingUp() const { return m_deciding > 0; }

private:
    QCoro::Task<> onCheckRequested(AuthCheckRequested event);
    QCoro::Task<> onLoginRequested(AuthLoginRequested event);
    QCoro::Task<> onLogoutRequested(AuthLogoutRequested event);
    QCoro::Task<> onPasswordResetRequested(AuthPasswordResetRequested event);
    QCoro::Task<> onSignupRequested(AuthSignupRequested event);

    // Sign-ins and sign-ups still deciding; while any is, checks stand aside.
    int m_deciding = 0;
    // Bumped when a check, sign-in, sign-up or sign-out begins, so a check that started earlier
    // drops its late answer.
    quint64 m_generation = 0;
    // The server ended the session: the signed-out state says so until someone signs in again.
    bool m_isSessionRefused = false;
};
