#pragma once

#include <QCoroTask>

#include "features/auth/presentation/widgets/status_page.h"

class AppButton;
class CenterProvider;
class ClockTimer;

// "/pending-approval": the centre was registered and awaits the platform's approval. Asks the
// centre context again every 30 seconds and on request, and moves on to "/" as soon as the
// centre is approved.
class PendingApprovalScreen final : public StatusPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PendingApprovalScreen)
public:
    PendingApprovalScreen(CenterProvider &center, QWidget *parent = nullptr);

    static constexpr qint64 recheckMs = 30'000;

    bool isChecking() const { return m_isChecking; }

private:
    // One re-check at a time: a tick that comes while one runs does nothing.
    QCoro::Task<> checkStatus();
    QCoro::Task<> handleLogout();
    void setChecking(bool checking);

    CenterProvider &m_center;
    ClockTimer *m_statusTimer;
    AppButton *m_checkButton;
    bool m_isChecking = false;
};
