#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// How a program that was run and awaited ended.
struct ProcessOutcome
{
    // False when the program could not be started or crashed.
    bool exitedNormally = false;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Starting other programs. One instance serves the whole program; tests put a fake in its place.
class ProcessLauncher
{
public:
    virtual ~ProcessLauncher() = default;

    // Runs `program` and waits for it without blocking the event loop.
    virtual QCoro::Task<ProcessOutcome> run(QString program, QStringList arguments) = 0;
    // Starts `program` detached from this process with `environment` added to this process's own;
    // its process id, or none when it could not be started.
    virtual std::optional<qint64> startDetached(
        const QString &program, const QStringList &arguments, const QMap<QString, QString> &environment = {})
        = 0;
    // Whether the process `pid` (started by startDetached) still runs.
    virtual bool isRunning(qint64 pid) = 0;
    // Ends the process `pid` at once.
    virtual void kill(qint64 pid) = 0;

    // The system's launcher unless a test has set another.
    static ProcessLauncher &instance();
    // Puts `launcher` in place of the system's (nullptr restores it); the caller keeps it alive.
    static void setInstance(ProcessLauncher *launcher);
};
