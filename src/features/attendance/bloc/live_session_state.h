#pragma once

#include <QString>

#include <optional>
#include <variant>

#include "features/attendance/domain/live_session.h"

// Events and state of a live QR attendance session.

// Starts the session: a new one for the group, or (a session given) its code and polls. Sent again
// after a failed start, it starts over with new timers.
struct StartLiveSession
{
};

// Fetches the code and the figures now; the timers keep their rhythm.
struct RefreshLiveSession
{
};

// Ends the session on the backend (the user has confirmed).
struct EndLiveSession
{
};

using LiveSessionEvent = std::variant<StartLiveSession, RefreshLiveSession, EndLiveSession>;

// Where a live session is.
enum class LiveSessionStep {
    // Starting, or waiting for the first figures of a given session.
    loading,
    // The code is shown and the figures polled.
    running,
    // No session could be started: the stand-in, without a code or polls.
    standIn,
    // The start failed; `error` says why.
    failed,
    // The session ended on the backend: the page gives way.
    ended,
};

struct LiveSessionState
{
    LiveSessionStep step = LiveSessionStep::loading;
    // The started session; none for a session given by its id.
    std::optional<LiveSession> session;
    // The text of the code on screen; none until one is known.
    std::optional<QString> code;
    // The figures of the last poll that succeeded.
    std::optional<LiveSessionStatus> status;
    qint64 remainingSeconds = 0;
    QString error;
    bool ending = false;

    bool isLoading() const { return step == LiveSessionStep::loading; }
    bool operator==(const LiveSessionState &) const = default;
};
