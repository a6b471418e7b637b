#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The system's console lines ("✅ [Tag] message"). Every line goes through here so that a test can
// capture what was printed; by default the lines go to standard output.
class Console final
{
public:
    using Sink = std::function<void(const QString &line)>;

    static void print(const QString &line);

    // Replaces the sink (nullptr restores standard output).
    static void setSink(Sink sink);
};

// Collects console lines while alive (tests).
class ConsoleCapture final
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    bool contains(const QString &fragment) const;
    QStringList linesStartingWith(const QString &prefix) const;
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
};
