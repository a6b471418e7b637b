#pragma once

#include "features/auth/presentation/base_status_screen.h"

// "/center-terminated": the account was closed for good. Both buttons sign out.
class TerminatedCenterScreen final : public BaseStatusScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminatedCenterScreen)
public:
    TerminatedCenterScreen(AuthBloc &auth, QWidget *parent = nullptr);
};
