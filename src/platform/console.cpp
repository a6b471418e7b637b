/*
 * Sends each line to one process-wide sink or, while that is empty, to standard output as UTF-8.
 * ConsoleCapture takes the sink over for its lifetime and searches the lines it gathered.
 */
#include "platform/console.h"

#include <cstdio>

namespace {

Console::Sink &currentSink()
{
    static Console::Sink sink;
    return sink;
}

} // namespace

void Console::print(const QString &line)
{
    if (currentSink()) {
        currentSink()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line, so that a piped or redirected output shows it at once.
    std::fflush(stdout);
}

void Console::setSink(Sink sink)
{
    currentSink() = std::move(sink);
}

ConsoleCapture::ConsoleCapture()
{
    Console::setSink([this](const QString &line) { m_lines.append(line); });
}

ConsoleCapture::~ConsoleCapture()
{
    // Goes back to standard output, not to an earlier sink, so captures do not nest.
    Console::setSink(nullptr);
}

QStringList ConsoleCapture::linesStartingWith(const QString &prefix) const
{
    QStringList found;
    for (const QString &line : m_lines) {
        if (line.startsWith(prefix))
            found.append(line);
    }
    return found;
}

bool ConsoleCapture::contains(const QString &fragment) const
{
    for (const QString &line : m_lines) {
        if (line.contains(fragment))
            return true;
    }
    return false;
}
