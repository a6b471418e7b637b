#pragma once

#include <QDateTime>

#include "features/auth/presentation/base_status_screen.h"

class CenterProvider;
class ClockTimer;
class QVariantAnimation;

// "/center-frozen": the platform's administration has frozen the centre. Shows why and since
// when, pulses its icon, and asks the centre context again every 60 seconds while shown and
// whenever "تحديث الحالة" is pressed; the router and the shell leave the screen once the centre
// is active again.
class FrozenCenterScreen final : public BaseStatusScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrozenCenterScreen)
public:
    FrozenCenterScreen(AuthBloc &auth, CenterProvider &center, QWidget *parent = nullptr);

    static constexpr qint64 autoRefreshMs = 60'000;
    static constexpr qint64 supportSnackBarMs = 4000;
    static constexpr int pulseMs = 2000;

    // The reason box's text: the freeze reason and "تاريخ التجميد: " with the date, one a line.
    static QString reasonText(const QString &freezeReason, const QString &frozenAt);
    // "d/M/yyyy" of the local date of an ISO-8601 time; text that is not one comes back unchanged.
    static QString formatDate(const QString &isoText);

private:
    void renderReason();
    void scheduleAutoRefresh();
    void onSupportClicked();

    CenterProvider &m_center;
    ClockTimer *m_autoRefresh;
    QVariantAnimation *m_pulse;
};
