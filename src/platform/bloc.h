#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <concepts>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <variant>

#include "platform/async.h"

// The signal side of every state holder; templates cannot carry Qt signals themselves.
class StateHolderBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The state changed; read it with state().
    void stateChanged();
};

// A state holder whose methods emit immutable states. An equal state is not emitted again, and a
// closed holder ignores everything that arrives late.
template<typename State> class Cubit : public StateHolderBase
{
public:
    explicit Cubit(State initial, QObject *parent = nullptr)
        : StateHolderBase(parent)
        , m_state(std::move(initial))
    {
    }

    const State &state() const { return m_state; }
    bool isClosed() const { return m_closed; }
    virtual void close() { m_closed = true; }

protected:
    void emitState(State next)
    {
        if (m_closed)
            return;
        if constexpr (std::equality_comparable<State>) {
            if (m_emitted && next == m_state)
                return;
        }
        m_state = std::move(next);
        m_emitted = true;
        emit stateChanged();
    }

    // Emits a copy of the state as `apply` changes it.
    template<typename Apply> void emitChanged(Apply &&apply)
    {
        State next = m_state;
        apply(next);
        emitState(std::move(next));
    }

private:
    State m_state;
    bool m_closed = false;
    bool m_emitted = false;
};

namespace detail {

template<typename T, typename... Ts> constexpr std::size_t variantIndexOf(const std::variant<Ts...> *)
{
    constexpr bool matches[] = { std::is_same_v<T, Ts>... };
    for (std::size_t i = 0; i < sizeof...(Ts); ++i) {
        if (matches[i])
            return i;
    }
    return sizeof...(Ts);
}

} // namespace detail

// How a Bloc runs the events of one type that arrive while an earlier one is still running.
enum class EventPolicy {
    Concurrent, // each event starts at once
    Sequential, // one at a time, in arrival order
    // One at a time together with every other Serial event of the holder, whatever its type, in
    // arrival order: a change never overlaps a load or another change.
    Serial,
};

// A state holder driven by typed events: Event is a std::variant of event types, each with one
// handler registered with on<E>().
template<typename Event, typename State> class Bloc : public Cubit<State>
{
public:
    explicit Bloc(State initial, QObject *parent = nullptr)
        : Cubit<State>(std::move(initial), parent)
    {
    }

    void add(Event event)
    {
        if (this->isClosed())
            return;
        const std::size_t index = event.index();
        auto it = m_handlers.find(index);
        if (it == m_handlers.end())
            return;
        Handler &handler = it->second;
        if (handler.policy == EventPolicy::Concurrent) {
            Async::start(handler.run(std::move(event)));
            return;
        }
        // Serial events of every type share one queue, kept under an index past the event types.
        const std::size_t queueIndex = handler.policy == EventPolicy::Serial ? serialQueue : index;
        Handler &queue = m_handlers[queueIndex];
        queue.queue.push_back(std::move(event));
        if (!queue.running)
            Async::start(drain(queueIndex));
    }

protected:
    template<typename E>
    void on(std::function<QCoro::Task<>(E)> handler, EventPolicy policy = EventPolicy::Concurrent)
    {
        Handler entry;
        entry.policy = policy;
        entry.run = [handler](Event event) { return handler(std::get<E>(std::move(event))); };
        constexpr std::size_t index = detail::variantIndexOf<E>(static_cast<const Event *>(nullptr));
        static_assert(index < std::variant_size_v<Event>, "E is not one of the bloc's events");
        m_handlers[index] = std::move(entry);
    }

private:
    // Past every event index: the queue of the Serial events.
    static constexpr std::size_t serialQueue = std::variant_size_v<Event>;

    struct Handler
    {
        EventPolicy policy = EventPolicy::Concurrent;
        std::function<QCoro::Task<>(Event)> run;
        std::deque<Event> queue;
        bool running = false;
    };

    QCoro::Task<> drain(std::size_t index)
    {
        QPointer<StateHolderBase> alive(this);
        m_handlers[index].running = true;
        while (!m_handlers[index].queue.empty() && !this->isClosed()) {
            Event next = std::move(m_handlers[index].queue.front());
            m_handlers[index].queue.pop_front();
            const std::size_t type = next.index();
            try {
                co_await m_handlers[type].run(std::move(next));
            } catch (...) {
                Async::reportError(std::current_exception());
            }
            if (!alive)
                co_return;
        }
        m_handlers[index].queue.clear();
        m_handlers[index].running = false;
    }

    std::map<std::size_t, Handler> m_handlers;
};
