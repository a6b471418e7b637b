#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <utility>

// Waiting for a signal that may never come. A coroutine suspended on qCoro(object, signal) stays
// suspended, holding its frame and everything on it, when the object goes without emitting or when
// the program ends before the signal: its resumption is queued, and no event loop runs any more.
// Async::untilSignal ends such a wait at once instead, so that the work runs to its end and frees
// what it holds.
namespace Async {

// Ends every wait of untilSignal(), now and from here on (the program is ending): each resumes at
// once, inside this call, and answers false.
void endWaits();
// Whether endWaits() was called.
bool waitsEnded();
// Lets waits last again (tests, which end a program's waits in a process that goes on).
void resetWaits();

namespace detail {

// Announces endWaits().
class WaitsEnd final : public QObject
{
    Q_OBJECT
public:
    static WaitsEnd &instance();
    bool ended = false;

signals:
    void ending();
};

// Shared by a wait and the connections that end it: whichever comes first ends it, once.
struct SignalWaitState
{
    std::coroutine_handle<> waiting;
    bool done = false;
    bool emitted = false;
    QMetaObject::Connection signalled;
    QMetaObject::Connection destroyed;
    QMetaObject::Connection ending;

    void disconnectAll()
    {
        QObject::disconnect(signalled);
        QObject::disconnect(destroyed);
        QObject::disconnect(ending);
    }

    void finish(bool wasEmitted)
    {
        if (done)
            return;
        done = true;
        emitted = wasEmitted;
        disconnectAll();
        if (waiting)
            std::exchange(waiting, {}).resume();
    }
};

template<typename T, typename Signal> class SignalWait
{
public:
    SignalWait(T *object, Signal signal)
        : m_object(object)
        , m_signal(signal)
        , m_state(std::make_shared<SignalWaitState>())
    {
    }
    SignalWait(SignalWait &&) noexcept = default;
    SignalWait &operator=(SignalWait &&) noexcept = default;
    ~SignalWait()
    {
        if (m_state)
            m_state->disconnectAll();
    }

    bool await_ready() const noexcept { return !m_object || WaitsEnd::instance().ended; }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        m_state->waiting = awaiting;
        const std::shared_ptr<SignalWaitState> state = m_state;
        // Queued as qCoro() resumes: the work goes on after the emitter is done with its signal.
        state->signalled = QObject::connect(
            m_object.data(), m_signal, m_object.data(), [state] { state->finish(true); },
            Qt::QueuedConnection);
        state->destroyed
            = QObject::connect(m_object.data(), &QObject::destroyed, [state] { state->finish(false); });
        state->ending
            = QObject::connect(&WaitsEnd::instance(), &WaitsEnd::ending, [state] { state->finish(false); });
    }

    bool await_resume() const noexcept { return m_state->emitted; }

private:
    QPointer<T> m_object;
    Signal m_signal;
    std::shared_ptr<SignalWaitState> m_state;
};

} // namespace detail

// Waits until `object` emits `signal` (a signal without arguments, or whose arguments are not
// needed) and answers true, resumed from the event loop as qCoro() is; answers false at once
// instead when the object is destroyed or gone, or when endWaits() is called.
template<typename T, typename Signal> QCoro::Task<bool> untilSignal(T *object, Signal signal)
{
    co_return co_await detail::SignalWait<T, Signal>(object, signal);
}

} // namespace Async
