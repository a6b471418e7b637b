#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <string>

#include "support/real_time_limit.h"

class FakeBackend;

// The program run in a child process (tests/app/exit_probe_main.cpp) against a fake backend, in a
// folder of its own, driven one command at a time; a crash while the process ends, after main()
// has returned, shows in its exit code.
class ProgramRun final
{
public:
    // Long enough for a command on a loaded machine; a program that never answers fails.
    static constexpr int commandTimeLimitMs = RealTimeLimit::of(30'000);

    // Starts `probe` against `fake` in `root`, with `storedSession` in its secure store (none:
    // nobody signed in before) and `environment` added to its own; a library in its LD_PRELOAD
    // is loaded after those this process was started with (a leak detector's).
    ProgramRun(const QString &probe, const FakeBackend &fake, const QString &root,
        const QString &storedSession = {}, const QProcessEnvironment &environment = {});
    ~ProgramRun();

    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    // Sends one command and waits for its answer; this process's event loop keeps serving the fake
    // backend meanwhile.
    bool command(const QString &line);

    // The program's exit code once it has ended; -1 when it crashed, -2 when it did not end.
    int exitCode();

    // Everything the program wrote, for the failure message.
    std::string output();

private:
    bool answered(const QString &name);
    void collect();

    QProcess m_process;
    QString m_output = QStringLiteral("\n");
};
