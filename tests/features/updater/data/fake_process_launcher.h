#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <set>

#include "platform/process_launcher.h"

// Records the programs the updater runs and starts instead of starting them. A started program
// "runs" until the test ends it; `onStart` lets a test act as the started program.
class FakeProcessLauncher final : public ProcessLauncher
{
public:
    struct Start
    {
        QString program;
        QStringList arguments;
        QMap<QString, QString> environment;
    };

    QCoro::Task<ProcessOutcome> run(QString program, QStringList arguments) override
    {
        runs.append({ program, arguments, {} });
        co_return runOutcome;
    }

    std::optional<qint64> startDetached(const QString &program, const QStringList &arguments,
        const QMap<QString, QString> &environment) override
    {
        starts.append({ program, arguments, environment });
        if (!canStart)
            return std::nullopt;
        const qint64 pid = 1000 + starts.size();
        running.insert(pid);
        if (onStart)
            onStart(pid);
        return pid;
    }

    bool isRunning(qint64 pid) override { return running.count(pid) > 0; }
    void kill(qint64 pid) override
    {
        killed.append(pid);
        running.erase(pid);
    }
    void end(qint64 pid) { running.erase(pid); }

    QList<Start> runs;
    QList<Start> starts;
    QList<qint64> killed;
    std::set<qint64> running;
    ProcessOutcome runOutcome { true, 0, {}, {} };
    bool canStart = true;
    std::function<void(qint64)> onStart;
};
