#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "features/attendance/bloc/live_session_bloc.h"

class AttendanceRepository;
class QFrame;
class QLabel;
class QProgressBar;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class QrView;
class AppButton;

// A live attendance session for one group: the session's code to scan, the time until the door
// closes, and the figures and arrivals polled every 5 seconds, as its state holder has them. A page
// without a route, pushed over the groups screen; leaving it stops the holder's timers but leaves
// the session running on the backend.
class QRAttendanceScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QRAttendanceScreen)
public:
    static constexpr qint64 pollIntervalMs = LiveSessionBloc::pollIntervalMs;
    static constexpr qint64 countdownIntervalMs = LiveSessionBloc::countdownIntervalMs;

    // The two minute values are kept for the caller's sake: the backend is always asked for 90
    // and 15 minutes. The repository is the root's and outlives the page.
    QRAttendanceScreen(AttendanceRepository &attendance, QString groupId, QString groupName,
        int durationMinutes = 90, int onTimeMinutes = 15, QWidget *parent = nullptr);
    ~QRAttendanceScreen() override;

    const QString groupId;
    const QString groupName;
    const int durationMinutes;
    const int onTimeMinutes;

    bool isLoading() const { return m_live.state().isLoading(); }
    qint64 remainingSeconds() const { return m_live.state().remainingSeconds; }

private:
    // Asks before the holder ends the session.
    void _endSession();
    void openManualAttendance();

    void buildUi();
    QWidget *buildErrorView();
    QWidget *buildOfflineView();
    QWidget *buildRunningView();
    QWidget *buildQrPane();
    QWidget *buildStatusPane();
    void render();
    void renderSession();
    void renderCountdown();
    void renderStatus();

    LiveSessionBloc m_live;
    // The session and figures last drawn, so that the countdown's ticks redraw only the countdown.
    std::optional<LiveSession> m_drawnSession;
    std::optional<LiveSessionStatus> m_drawnStatus;

    QStackedLayout *m_body = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_errorView = nullptr;
    QWidget *m_offlineView = nullptr;
    QWidget *m_runningView = nullptr;
    AppButton *m_endButton = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_onTimePill = nullptr;
    QrView *m_qr = nullptr;
    QLabel *m_countdown = nullptr;
    QLabel *m_closesAt = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_present = nullptr;
    QLabel *m_late = nullptr;
    QLabel *m_absent = nullptr;
    QLabel *m_rate = nullptr;
    QProgressBar *m_rateBar = nullptr;
    QLabel *m_presentHeading = nullptr;
    QLabel *m_waiting = nullptr;
    QVBoxLayout *m_rows = nullptr;
};
