#pragma once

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
};
