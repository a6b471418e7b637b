/*
 * Alternates short slices of the real event loop with jumps of the test clock until a condition
 * holds.
 */
#include "support/virtual_time.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/real_time_limit.h"

// `done` is tested before the first slice, so a condition that already holds returns true without
// moving the clock.
bool driveVirtualTime(TestClock &clock, const std::function<bool()> &done)
{
    QElapsedTimer real;
    real.start();
    while (!done()) {
        if (real.elapsed() > RealTimeLimit::of(10'000)) {
            ADD_FAILURE() << "the condition did not come true in time";
            return false;
        }
        QEventLoop slice;
        QTimer::singleShot(5, &slice, &QEventLoop::quit);
        slice.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock.advance(20);
    }
    return true;
}
