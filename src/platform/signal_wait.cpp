#include "platform/signal_wait.h"

Async::detail::WaitsEnd &Async::detail::WaitsEnd::instance()
{
    // Never destroyed: a wait may still look at it while the process's statics go.
    static auto *ends = new WaitsEnd;
    return *ends;
}

void Async::endWaits()
{
    detail::WaitsEnd &ends = detail::WaitsEnd::instance();
    ends.ended = true;
    emit ends.ending();
}

bool Async::waitsEnded()
{
    return detail::WaitsEnd::instance().ended;
}

void Async::resetWaits()
{
    detail::WaitsEnd::instance().ended = false;
}
