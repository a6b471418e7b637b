#pragma once

#include <QPointer>
#include <QString>

#include "features/attendance/bloc/live_session_state.h"
#include "platform/bloc.h"

class AttendanceRepository;
class ClockTimer;

// A live QR attendance session while its page is open: the code students scan, the time left, the
// figures and arrivals polled every 5 seconds, and the end. Either a session it starts for a group
// (its code is the session's token, counted down each second to the closing time) or one that
// exists already (its code renewed every 15 seconds, its time left as polled). Closing the holder
// stops its timers; the session stays open on the backend until it is ended.
class LiveSessionBloc final : public Bloc<LiveSessionEvent, LiveSessionState>
{
    Q_OBJECT
public:
    static constexpr qint64 pollIntervalMs = 5000;
    static constexpr qint64 countdownIntervalMs = 1000;
    static constexpr qint64 codeIntervalMs = 15000;

    // A session to start for the group.
    struct ForGroup
    {
        QString groupId;
    };
    // A session that exists.
    struct ForSession
    {
        QString sessionId;
    };

    // `attendance` must outlive the holder.
    LiveSessionBloc(AttendanceRepository &attendance, ForGroup group, QObject *parent = nullptr);
    LiveSessionBloc(AttendanceRepository &attendance, ForSession session, QObject *parent = nullptr);
    ~LiveSessionBloc() override;

    void close() override;

signals:
    // The end failed: "فشل: " and why; the session stays open.
    void endFailed(const QString &message);

private:
    LiveSessionBloc(AttendanceRepository &attendance, QString groupId, QString sessionId, QObject *parent);

    bool startsItsOwn() const { return !m_groupId.isEmpty(); }
    QCoro::Task<> _onStart();
    QCoro::Task<> _startForGroup();
    void _startForSession();
    QCoro::Task<> _poll();
    QCoro::Task<> _renewCode();
    QCoro::Task<> _onEnd();
    // The id polls and the end use: the given one, or the started session's.
    std::optional<QString> _sessionId() const;
    // The seconds to the closing time; without one, the last poll's time left; else unchanged.
    qint64 _remainingSeconds(const LiveSessionState &state) const;
    ClockTimer *_repeat(qint64 intervalMs, void (LiveSessionBloc::*tick)());
    void _stopTimers();
    void _tickCountdown();
    void _tickPoll();
    void _tickCode();

    AttendanceRepository &m_attendance;
    const QString m_groupId;
    const QString m_sessionId;
    // Counts the starts, so that only the latest one's answer is taken.
    quint64 m_startGeneration = 0;
    QPointer<ClockTimer> m_countdownTimer;
    QPointer<ClockTimer> m_pollTimer;
    QPointer<ClockTimer> m_codeTimer;
};
