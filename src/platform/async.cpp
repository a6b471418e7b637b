/*
 * Implements the error hook for unawaited work and the two clock-driven delays. An escaped
 * exception goes to the installed hook or, without one, to the console.
 */
#include "platform/async.h"

#include <QPointer>

#include "platform/console.h"

namespace {

Async::ErrorHook &errorHook()
{
    static Async::ErrorHook hook;
    return hook;
}

} // namespace

void Async::setErrorHook(ErrorHook hook)
{
    errorHook() = std::move(hook);
}

void Async::reportError(std::exception_ptr error)
{
    if (errorHook()) {
        errorHook()(error);
        return;
    }
    // Rethrowing is the only way to read what an exception_ptr holds.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        Console::print(QStringLiteral("❌ [Async] Unhandled error: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        Console::print(QStringLiteral("❌ [Async] Unhandled error"));
    }
}

QCoro::Task<> Async::delay(qint64 ms)
{
    ClockTimer timer;
    timer.start(ms, false);
    co_await qCoro(&timer, &ClockTimer::timeout);
}

QCoro::Task<bool> Async::delay(qint64 ms, QObject *owner)
{
    if (!owner)
        co_return false;
    // The owner's child: the owner takes it along when it goes, which ends the wait.
    QPointer<ClockTimer> timer = new ClockTimer(owner);
    timer->start(ms, false);
    const bool elapsed = co_await untilSignal(timer.data(), &ClockTimer::timeout);
    // If the owner has already taken the timer along, the QPointer is null and this does nothing.
    delete timer.data();
    co_return elapsed;
}
