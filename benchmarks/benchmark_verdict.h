#pragma once

#include <QString>
#include <QStringList>

// How a measurement's run ends. Each figure it holds against a budget, and each of its results it
// holds against the plain reference beside it, is judged here; the run exits 1 once any of them
// missed, so neither a figure over its budget nor a fast but wrong answer passes as a measurement.
class BenchmarkVerdict final
{
public:
    // Whether `figure` is at most `budget`; a figure over it is missed as `what`.
    bool withinBudget(const QString &what, double figure, double budget);
    // Whether `held` (the program's result is its reference's, a file was left alone); one that
    // did not hold is missed as `what`.
    bool holds(const QString &what, bool held);

    const QStringList &missed() const { return m_missed; }
    // Prints "ok", or "FAILED: " and what was missed, and gives the exit code: 0, or 1 once
    // anything was missed.
    int finish() const;

    // The word of a printed figure: "ok" within its budget, "OVER" past it.
    static const char *word(bool within) { return within ? "ok" : "OVER"; }

private:
    QStringList m_missed;
};
