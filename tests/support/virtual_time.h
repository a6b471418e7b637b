#pragma once

#include <functional>

class TestClock;

// Runs the event loop until `done` (ten seconds of real time at most, which fails the test),
// moving `clock` on by 20 ms of virtual time for every 5 ms of real time, so that timers and
// animations on the clock run while real replies (the fake backend's) arrive.
bool driveVirtualTime(TestClock &clock, const std::function<bool()> &done);
