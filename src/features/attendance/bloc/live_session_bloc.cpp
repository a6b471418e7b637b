/*
 * Drives a live attendance session, either one started here for a group or one given by its id.
 * Timers repeat the status poll and, depending on the kind, the countdown or the renewal of the
 * code. Each request is awaited with a guard for a destroyed or closed bloc, and its answer is put
 * into the state as it stands then, because other handlers may have emitted meanwhile. Failed
 * polls and code renewals are only logged; a failed start or end is reported to the screen.
 */
#include "features/attendance/bloc/live_session_bloc.h"

#include <stdexcept>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/offline/network_monitor.h"
#include "features/attendance/data/attendance_repository.h"
#include "platform/clock.h"
#include "platform/console.h"

LiveSessionBloc::LiveSessionBloc(AttendanceRepository &attendance, ForGroup group, QObject *parent)
    : LiveSessionBloc(attendance, std::move(group.groupId), QString(), parent)
{
}

LiveSessionBloc::LiveSessionBloc(AttendanceRepository &attendance, ForSession session, QObject *parent)
    : LiveSessionBloc(attendance, QString(), std::move(session.sessionId), parent)
{
}

LiveSessionBloc::LiveSessionBloc(
    AttendanceRepository &attendance, QString groupId, QString sessionId, QObject *parent)
    : Bloc(LiveSessionState {}, parent)
    , m_attendance(attendance)
    , m_groupId(std::move(groupId))
    , m_sessionId(std::move(sessionId))
{
    on<StartLiveSession>([this](StartLiveSession) { return _onStart(); });
    on<RefreshLiveSession>([this](RefreshLiveSession) -> QCoro::Task<> {
        // Started on its own and not awaited, so a slow or failed code does not hold back the
        // figures.
        if (!startsItsOwn())
            Async::start(_renewCode());
        return _poll();
    });
    on<EndLiveSession>([this](EndLiveSession) { return _onEnd(); });
}

LiveSessionBloc::~LiveSessionBloc() = default;

void LiveSessionBloc::close()
{
    _stopTimers();
    Bloc::close();
}

// A given session has its id from the start; a group's session has one only after the start has
// put it into the state.
std::optional<QString> LiveSessionBloc::_sessionId() const
{
    if (!startsItsOwn())
        return m_sessionId;
    if (!state().session)
        return std::nullopt;
    return state().session->sessionId;
}

QCoro::Task<> LiveSessionBloc::_onStart()
{
    if (startsItsOwn())
        return _startForGroup();
    _startForSession();
    return _poll();
}

QCoro::Task<> LiveSessionBloc::_startForGroup()
{
    LiveSessionState loading = state();
    loading.step = LiveSessionStep::loading;
    loading.error.clear();
    emitState(loading);
    QPointer<LiveSessionBloc> alive(this);
    // Numbers the starts so that only the latest may change the state: if a second start raises
    // this to 2, the answer or failure of the first, holding 1, is dropped.
    const quint64 generation = ++m_startGeneration;
    try {
        QCoro::Task<LiveSession> start = m_attendance.startAttendanceSession(m_groupId);
        LiveSession session = co_await std::move(start);
        // A later start has the last word.
        if (!alive || isClosed() || generation != m_startGeneration)
            co_return;
        LiveSessionState started = state();
        started.session = session;
        started.code = session.token;
        started.remainingSeconds = _remainingSeconds(started);
        // Ends the timers of an earlier start, so that a restart does not leave two sets ticking.
        _stopTimers();
        // Without a session on the backend there is nothing to count down to or to poll.
        if (session.standIn) {
            started.step = LiveSessionStep::standIn;
            emitState(started);
            co_return;
        }
        started.step = LiveSessionStep::running;
        m_countdownTimer = _repeat(countdownIntervalMs, &LiveSessionBloc::_tickCountdown);
        m_pollTimer = _repeat(pollIntervalMs, &LiveSessionBloc::_tickPoll);
        // Must come before the poll, which reads the session from the emitted state and returns at
        // once without one.
        emitState(started);
        // Brings the first figures without waiting for a timer interval. _poll handles its own
        // failures, so they do not turn a successful start into a failed one.
        co_await _poll();
    } catch (...) {
        if (!alive || isClosed() || generation != m_startGeneration)
            co_return;
        LiveSessionState failed = state();
        failed.step = LiveSessionStep::failed;
        failed.error = UserFacingError::current();
        emitState(failed);
    }
}

void LiveSessionBloc::_startForSession()
{
    // The first code is fetched at once; the timer below brings the later ones.
    Async::start(_renewCode());
    _stopTimers();
    m_codeTimer = _repeat(codeIntervalMs, &LiveSessionBloc::_tickCode);
    m_pollTimer = _repeat(pollIntervalMs, &LiveSessionBloc::_tickPoll);
}

QCoro::Task<> LiveSessionBloc::_poll()
{
    if (startsItsOwn() && !state().session)
        co_return;
    QPointer<LiveSessionBloc> alive(this);
    try {
        const std::optional<QString> id = _sessionId();
        if (!id)
            throw std::runtime_error("The session has no id");
        QCoro::Task<LiveSessionStatus> read = m_attendance.getAttendanceSessionStatus(*id);
        LiveSessionStatus status = co_await std::move(read);
        if (!alive || isClosed())
            co_return;
        // Taken after the wait: a copy made before it would overwrite a countdown tick or a new
        // code that arrived meanwhile.
        LiveSessionState polled = state();
        polled.status = std::move(status);
        // A given session shows nothing until its first figures.
        if (polled.step == LiveSessionStep::loading && !startsItsOwn())
            polled.step = LiveSessionStep::running;
        emitState(polled);
    } catch (...) {
        if (!alive || isClosed())
            co_return;
        const QString prefix = startsItsOwn() ? QStringLiteral("Error refreshing status: ")
                                              : QStringLiteral("Error fetching status: ");
        Console::print(prefix + errorText(std::current_exception()));
    }
}

QCoro::Task<> LiveSessionBloc::_renewCode()
{
    QPointer<LiveSessionBloc> alive(this);
    try {
        QCoro::Task<QString> read = m_attendance.getSessionQr(m_sessionId);
        QString code = co_await std::move(read);
        if (!alive || isClosed())
            co_return;
        LiveSessionState renewed = state();
        renewed.code = std::move(code);
        emitState(renewed);
    } catch (...) {
        // The state keeps its last code, and the next tick tries again.
        if (!alive || isClosed())
            co_return;
        Console::print(QStringLiteral("Error refreshing QR: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<> LiveSessionBloc::_onEnd()
{
    // A second request while the first runs is ignored, as is ending a group's session that has
    // not started.
    if (state().ending || (startsItsOwn() && !state().session))
        co_return;
    LiveSessionState ending = state();
    ending.ending = true;
    emitState(ending);
    QPointer<LiveSessionBloc> alive(this);
    std::optional<QString> failure;
    try {
        const std::optional<QString> id = _sessionId();
        // Offline the repository refuses before it needs an id; online there must be one.
        if (!id && NetworkMonitor::instance().isOnline())
            throw std::runtime_error("لا توجد جلسة نشطة");
        QCoro::Task<> end = m_attendance.endAttendanceSession(id.value_or(QString()));
        co_await std::move(end);
    } catch (...) {
        Console::print(QStringLiteral("Error ending the session: ") + errorText(std::current_exception()));
        failure = UserFacingError::current();
    }
    if (!alive || isClosed())
        co_return;
    LiveSessionState after = state();
    after.ending = false;
    if (failure) {
        // Emitted before the signal, so `ending` is already false when endFailed arrives. The
        // timers were not stopped, so the session goes on as before and can be ended again.
        emitState(after);
        emit endFailed(QStringLiteral("فشل: ") + *failure);
        co_return;
    }
    _stopTimers();
    after.step = LiveSessionStep::ended;
    emitState(after);
}

// Takes the state as a parameter because a start calls it before emitting. A closing time that was
// sent wins: 90500 ms ahead gives 90, and a time already past gives 0. If it was sent but is
// empty, the old value stays. Otherwise the last poll's figure is used, or the old value when
// there is none.
qint64 LiveSessionBloc::_remainingSeconds(const LiveSessionState &state) const
{
    if (!state.session)
        return state.remainingSeconds;
    if (state.session->closingTimeSent) {
        if (!state.session->closesAt)
            return state.remainingSeconds;
        return qMax<qint64>(0, Clock::instance().now().msecsTo(*state.session->closesAt) / 1000);
    }
    if (state.status && state.status->timeRemainingSeconds)
        return *state.status->timeRemainingSeconds;
    return state.remainingSeconds;
}

ClockTimer *LiveSessionBloc::_repeat(qint64 intervalMs, void (LiveSessionBloc::*tick)())
{
    auto *timer = new ClockTimer(this);
    connect(timer, &ClockTimer::timeout, this, tick);
    timer->start(intervalMs, true);
    return timer;
}

void LiveSessionBloc::_stopTimers()
{
    delete m_countdownTimer;
    delete m_pollTimer;
    delete m_codeTimer;
}

// Works the value out afresh instead of subtracting one, so late ticks add no drift when the
// closing time is known. Without it, the figure changes only when a poll brings a new one.
void LiveSessionBloc::_tickCountdown()
{
    LiveSessionState counted = state();
    counted.remainingSeconds = _remainingSeconds(counted);
    emitState(counted);
}

void LiveSessionBloc::_tickPoll()
{
    Async::start(_poll());
}

void LiveSessionBloc::_tickCode()
{
    Async::start(_renewCode());
}
