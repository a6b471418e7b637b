#pragma once

// How long a test waits in real time for what it expects before it fails. The sanitizers make
// every step several times slower, so their build waits as many times longer, as its tests' own
// time limit does; the program's own time limits are the same in both builds.
namespace RealTimeLimit {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr int slowdown = 4;
#else
inline constexpr int slowdown = 1;
#endif

// `ms` of real time, as long as this build needs for it.
constexpr int of(int ms)
{
    return ms * slowdown;
}

} // namespace RealTimeLimit
