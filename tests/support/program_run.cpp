/*
 * Starts the program with an environment that points it at the fake backend, then talks to it in
 * lines: a command goes to its standard input, and "ok" or "failed" with the command's name comes
 * back on its standard output. collect() gathers that output in m_output, which answered() and
 * command() search. The waits run the event loop, as the fake backend lives in this process.
 */
#include "support/program_run.h"

#include <QProcessEnvironment>
#include <QTest>

#include "support/fake_backend.h"

ProgramRun::ProgramRun(const QString &probe, const FakeBackend &fake, const QString &root,
    const QString &storedSession, const QProcessEnvironment &added)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KESTROVA_SUPABASE_URL"), fake.url());
    environment.insert(QStringLiteral("KESTROVA_SUPABASE_ANON_KEY"), fake.anonKey());
    environment.insert(QStringLiteral("KESTROVA_CONNECTIVITY_PROBE_HOST"), QStringLiteral("localhost"));
    environment.insert(QStringLiteral("KESTROVA_PROBE_ROOT"), root);
    if (!storedSession.isEmpty())
        environment.insert(QStringLiteral("KESTROVA_PROBE_SESSION"), storedSession);
    // Read before the added variables go in, since one of them may replace it.
    const QString preloaded = environment.value(QStringLiteral("LD_PRELOAD"));
    for (const QString &name : added.keys())
        environment.insert(name, added.value(name));
    // With "a.so" inherited and "b.so" added, the program gets "a.so:b.so".
    if (!preloaded.isEmpty() && added.contains(QStringLiteral("LD_PRELOAD")))
        environment.insert(
            QStringLiteral("LD_PRELOAD"), preloaded + u':' + added.value(QStringLiteral("LD_PRELOAD")));
#if defined(__SANITIZE_ADDRESS__)
    // A program built with the address sanitizer refuses to start when a preloaded library comes
    // before its runtime, which only the runtime's own check minds.
    if (added.contains(QStringLiteral("LD_PRELOAD"))) {
        const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
            (options.isEmpty() ? QString() : options + u':') + QStringLiteral("verify_asan_link_order=0"));
    }
#endif
    m_process.setProcessEnvironment(environment);
    m_process.setProgram(probe);
    m_process.start();
}

ProgramRun::~ProgramRun()
{
    // A program that is still running, as after an exitCode() of -2, must not outlive the test.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool ProgramRun::command(const QString &line)
{
    // The answer repeats only the first word of the line, without its arguments.
    const QString name = line.section(u' ', 0, 0);
    m_process.write((line + QLatin1Char('\n')).toUtf8());
    // Also stops when the program ends, so a crash does not cost the whole time limit.
    const bool ended = QTest::qWaitFor(
        [&] { return answered(name) || m_process.state() == QProcess::NotRunning; }, commandTimeLimitMs);
    return ended && m_output.contains(QStringLiteral("\nok ") + name + QLatin1Char('\n'));
}

int ProgramRun::exitCode()
{
    if (!QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, commandTimeLimitMs))
        return -2;
    collect();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

// Standard error is not kept: it follows the standard output here, and a second call gives only
// what was written since.
std::string ProgramRun::output()
{
    collect();
    return (m_output + QString::fromUtf8(m_process.readAllStandardError())).toStdString();
}

bool ProgramRun::answered(const QString &name)
{
    collect();
    // The line breaks on both sides make the name match as a whole line. m_output starts with one
    // so that the very first line can match too.
    return m_output.contains(QStringLiteral("\nok ") + name + QLatin1Char('\n'))
        || m_output.contains(QStringLiteral("\nfailed ") + name + QLatin1Char('\n'));
}

void ProgramRun::collect()
{
    m_output += QString::fromUtf8(m_process.readAllStandardOutput());
}
