#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "features/attendance/bloc/live_session_bloc.h"

class AttendanceRepository;
class QLabel;
class QProgressBar;
class QStackedLayout;
class QVBoxLayout;
class QrView;

// A scheduled smart session that already exists: its code, renewed every 15 seconds, the time
// left and the arrivals, polled every 5 seconds, as its state holder has them. A page without a
// route, pushed over the group's details; leaving it stops the holder's timers but leaves the
// session open on the backend.
class SmartAttendanceScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmartAttendanceScreen)
public:
    static constexpr qint64 qrIntervalMs = LiveSessionBloc::codeIntervalMs;
    static constexpr qint64 statusIntervalMs = LiveSessionBloc::pollIntervalMs;

    // The repository is the root's and outlives the page.
    SmartAttendanceScreen(
        AttendanceRepository &attendance, QString groupName, QString sessionId, QWidget *parent = nullptr);
    ~SmartAttendanceScreen() override;

    const QString groupName;
    const QString sessionId;

    bool isLoading() const { return m_live.state().isLoading(); }
    const std::optional<QString> &qrText() const { return m_live.state().code; }

private:
    // Asks before the holder ends the session.
    void _endSession();

    void buildUi();
    QWidget *buildSessionPane();
    QWidget *buildLivePane();
    void render();
    void renderQr();
    void renderStatus();

    LiveSessionBloc m_live;
    // The figures last drawn, so that a new code does not rebuild the arrivals.
    std::optional<LiveSessionStatus> m_drawnStatus;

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
