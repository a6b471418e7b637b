#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

#include "features/attendance/bloc/universal_qr_cubit.h"

class AttendanceRepository;
class ClockTimer;
class QLabel;
class QStackedLayout;
class QToolButton;
class QrPulseCard;
class CountdownRing;

// The centre's one QR code, for a display at the entrance: students scan it with their own phones.
// A fresh code is fetched every 15 seconds from the moment the page opened (online from the backend,
// offline built from the centre's cached key), with a ring counting down to the next fetch. A failed
// fetch shows an error with a retry; the next successful fetch shows the code again on its own.
// Pushed over the groups screen without a route; its back arrow pops it.
class UniversalQrScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UniversalQrScreen)
public:
    static constexpr int refreshSeconds = 15;
    static constexpr int pulseMs = 800;
    static constexpr qreal qrDesignSize = 280;
    static inline const QString failureMessage = UniversalQrCubit::failureMessage;
    static inline const QColor violet = QColor(0x7C3AED);

    // The repository is the root's (AppScope) and outlives the page.
    explicit UniversalQrScreen(AttendanceRepository &attendance, QWidget *parent = nullptr);
    ~UniversalQrScreen() override;

    // Green from 9 seconds up, orange from 5 to 8, red below 5.
    static QColor _countdownColor(int secondsLeft);

    std::optional<QString> qrText() const { return m_cubit->state().qrText; }
    int secondsLeft() const { return m_secondsLeft; }
    // The card's scale in the pulse, 0.95 to 1.0.
    qreal pulseScale() const;

private:
    void _startCountdown();
    void retry();
    void render();

    UniversalQrCubit *m_cubit;
    ClockTimer *m_refreshTimer;
    ClockTimer *m_countdownTimer;
    ClockTimer *m_pulseTimer;
    QStackedLayout *m_body;
    QrPulseCard *m_card;
    QWidget *m_countdown;
    CountdownRing *m_ring;
    QLabel *m_seconds;
    QLabel *m_unit;
    int m_secondsLeft = refreshSeconds;
    qint64 m_pulseStartMs = 0;
};
