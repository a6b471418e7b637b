/*
 * Runs programs through QProcess, either awaited with their output collected or detached and known
 * only by process id. The detached side keeps no record: isRunning and kill work from the id
 * alone. instance() prefers the replacement, when set, over the built-in launcher.
 */
#include "platform/process_launcher.h"

#include <QCoroProcess>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cerrno>

#ifndef Q_OS_WIN
#include <signal.h>
#endif

namespace {

class SystemProcessLauncher final : public ProcessLauncher
{
public:
    // Takes its arguments by value, since the coroutine can outlive the caller's own strings.
    QCoro::Task<ProcessOutcome> run(QString program, QStringList arguments) override
    {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        auto running = qCoro(process);
        ProcessOutcome outcome;
        // A failed start returns the defaults: not exited normally, exit code -1.
        if (!co_await running.start())
            co_return outcome;
        // -1 means no time limit; a program that hangs keeps the task waiting.
        co_await running.waitForFinished(-1);
        outcome.exitedNormally = process.exitStatus() == QProcess::NormalExit;
        outcome.exitCode = process.exitCode();
        outcome.standardOutput = process.readAllStandardOutput();
        outcome.standardError = process.readAllStandardError();
        co_return outcome;
    }

    std::optional<qint64> startDetached(const QString &program, const QStringList &arguments,
        const QMap<QString, QString> &environment) override
    {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        // setProcessEnvironment replaces the whole environment, so the additions go on top of a
        // copy of this process's own; an equal name takes the new value.
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (auto it = environment.begin(); it != environment.end(); ++it)
            variables.insert(it.key(), it.value());
        process.setProcessEnvironment(variables);
        qint64 pid = 0;
        if (!process.startDetached(&pid))
            return std::nullopt;
        return pid;
    }

#ifdef Q_OS_WIN
    // The Windows build starts its installers and never watches them.
    bool isRunning(qint64) override
    {
        return false;
    }
    void kill(qint64) override
    {
    }
#else
    // A detached process is not this process's child: whoever adopted it reaps it, and until then
    // it lingers as a zombie, which has ended all the same.
    bool isRunning(qint64 pid) override
    {
        // Signal 0 sends nothing and only tests whether the process exists. EPERM means that it
        // does, but belongs to another user.
        if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
            return false;
        QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
        // Without a readable /proc entry the answer of the signal test stands.
        if (!status.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = status.readAll();
        // The state letter stands two places after the name's closing bracket. The last bracket is
        // taken because a name may contain one: in "12 (a) b) Z 1" it is at index 8 and the Z at
        // 10. A line too short to tell counts as running.
        const qsizetype nameEnd = line.lastIndexOf(')');
        return nameEnd < 0 || nameEnd + 2 >= line.size() || line.at(nameEnd + 2) != 'Z';
    }
    void kill(qint64 pid) override
    {
        ::kill(pid_t(pid), SIGKILL);
    }
#endif
};

// Not owned: it must be reset before the launcher it points to is destroyed.
ProcessLauncher *replacement = nullptr;

} // namespace

ProcessLauncher &ProcessLauncher::instance()
{
    static SystemProcessLauncher system;
    return replacement ? *replacement : system;
}

void ProcessLauncher::setInstance(ProcessLauncher *launcher)
{
    replacement = launcher;
}
