/*
 * Both checks append their misses to one list in call order, so finish() reports only what was
 * judged before it.
 */
#include "benchmark_verdict.h"

#include <cstdio>

bool BenchmarkVerdict::withinBudget(const QString &what, double figure, double budget)
{
    // A NaN figure compares false here, so it is missed, not passed.
    const bool within = figure <= budget;
    if (!within)
        m_missed.append(
            QStringLiteral("%1 %2 over its budget of %3").arg(what).arg(figure, 0, 'f', 2).arg(budget));
    return within;
}

bool BenchmarkVerdict::holds(const QString &what, bool held)
{
    if (!held)
        m_missed.append(what);
    return held;
}

int BenchmarkVerdict::finish() const
{
    if (m_missed.isEmpty()) {
        std::puts("ok");
        return 0;
    }
    std::printf("FAILED: %s\n", qPrintable(m_missed.join(QStringLiteral("; "))));
    return 1;
}
