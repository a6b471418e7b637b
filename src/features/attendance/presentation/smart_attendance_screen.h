#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AttendanceRepository;
class ClockTimer;
class QLabel;
class QProgressBar;
class QStackedLayout;
class QVBoxLayout;
class QrView;

// A scheduled smart session that already exists: its code, renewed every 15 seconds, the time
// left and the arrivals, polled every 5 seconds. A page without a route, pushed over the group's
// details; leaving it stops its timers but leaves the session open on the backend.
class SmartAttendanceScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmartAttendanceScreen)
public:
    static constexpr qint64 qrIntervalMs = 15000;
    static constexpr qint64 statusIntervalMs = 5000;

    // The repository is the root's and outlives the page.
    SmartAttendanceScreen(AttendanceRepository &attendance, QString groupName, QString sessionId,
                          QWidget *parent = nullptr);
    ~SmartAttendanceScreen() override;

    const QString groupName;
    const QString sessionId;

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &qrText() const { return m_qrText; }

private:
    QCoro::Task<> _refreshQr();
    QCoro::Task<> _fetchStatus();
    void _startTimers();
    void refreshNow();
    void _endSession();
    QCoro::Task<> endConfirmed();

    void buildUi();
    QWidget *buildSessionPane();
    QWidget *buildLivePane();
    void renderQr();
    void renderStatus();

    AttendanceRepository &m_attendance;
    std::optional<QString> m_qrText;
    std::optional<QJsonObject> m_status;
    bool m_loading = true;
    bool m_ending = false;
    QPointer<ClockTimer> m_qrTimer;
    QPointer<ClockTimer> m_statusTimer;

    QStackedLayout *m_body = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_panes = nullptr;
    QStackedLayout *m_qrStack = nullptr;
    QWidget *m_qrSpinner = nullptr;
    QrView *m_qr = nullptr;
    QLabel *m_timeLeft = nullptr;
    QLabel *m_offlineNotice = nullptr;
    QLabel *m_present = nullptr;
    QLabel *m_absent = nullptr;
    QLabel *m_total = nullptr;
    QProgressBar *m_presentBar = nullptr;
    QLabel *m_rate = nullptr;
    QVBoxLayout *m_rows = nullptr;
};
