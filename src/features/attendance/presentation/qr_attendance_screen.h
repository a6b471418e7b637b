#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AttendanceRepository;
class ClockTimer;
class QFrame;
class QLabel;
class QProgressBar;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class QrView;
class AppButton;

// A live attendance session for one group: the session's code to scan, the time until the door
// closes, and the figures and arrivals polled every 5 seconds. A page without a route, pushed over
// the groups screen; leaving it stops its timers but leaves the session running on the backend.
class QRAttendanceScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QRAttendanceScreen)
public:
    static constexpr qint64 pollIntervalMs = 5000;
    static constexpr qint64 countdownIntervalMs = 1000;

    // The two minute values are kept for the caller's sake: the backend is always asked for 90
    // and 15 minutes. The repository is the root's and outlives the page.
    QRAttendanceScreen(AttendanceRepository &attendance, QString groupId, QString groupName, int durationMinutes = 90,
                       int onTimeMinutes = 15, QWidget *parent = nullptr);
    ~QRAttendanceScreen() override;

    const QString groupId;
    const QString groupName;
    const int durationMinutes;
    const int onTimeMinutes;

    bool isLoading() const { return m_loading; }
    qint64 remainingSeconds() const { return m_remainingSeconds; }

private:
    QCoro::Task<> _startSession();
    QCoro::Task<> _refreshStatus();
    void _updateRemainingTime();
    void _endSession();
    QCoro::Task<> endConfirmed();
    void openManualAttendance();
    std::optional<QString> sessionId() const;
    // The backend could not start a session: the answer is the stand-in without a session id.
    bool isOfflinePlaceholder() const;

    void buildUi();
    QWidget *buildErrorView();
    QWidget *buildOfflineView();
    QWidget *buildRunningView();
    QWidget *buildQrPane();
    QWidget *buildStatusPane();
    void render();
    void renderCountdown();
    void renderStatus();

    AttendanceRepository &m_attendance;
    std::optional<QJsonObject> m_session;
    std::optional<QJsonObject> m_status;
    bool m_loading = true;
    std::optional<QString> m_error;
    qint64 m_remainingSeconds = 0;
    bool m_ending = false;
    QPointer<ClockTimer> m_countdownTimer;
    QPointer<ClockTimer> m_pollTimer;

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
