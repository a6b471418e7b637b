#pragma once

#include "support/real_time_limit.h"

class FakeBackend;

// Points the program's one backend client at a fake backend for a test: its address and key go
// into the environment (as a developer sets them), and the client is initialised unless the test
// leaves that to the program's own start-up. The environment is cleared again at the end.
class FakeBackendClient final
{
public:
    enum class Start {
        Initialized,
        EnvironmentOnly,
    };

    explicit FakeBackendClient(const FakeBackend &fake, Start start = Start::Initialized);
    ~FakeBackendClient();
    FakeBackendClient(const FakeBackendClient &) = delete;
    FakeBackendClient &operator=(const FakeBackendClient &) = delete;

    // Initialises the client (a second call does nothing).
    static void initialize();
    // Drops the client and makes a new one, as the next start of the program would: the stored
    // session is restored.
    static void restart();
    // Runs the event loop until the client has taken the answer of every request it sent and the
    // work those answers resumed has run, so that what they did can be checked without waiting a
    // fixed time. Fails (false) when a request is still unanswered after `deadlineMs` of real time:
    // never call it while the fake holds a request back.
    static bool waitForAnswers(int deadlineMs = RealTimeLimit::of(5'000));
};
