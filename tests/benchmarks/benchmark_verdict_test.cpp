/*
 * Runs small scripts of judgements against a BenchmarkVerdict and compares both the list of misses
 * and the exit code it ends with. Each case gets a new verdict, so no miss carries over to the
 * next.
 */
#include "benchmark_verdict.h"

#include <gtest/gtest.h>

#include <functional>

// A benchmark's exit code comes from its verdict: 1 as soon as one figure is over its budget or one
// result is not its reference's, however many others were fine.
TEST(BenchmarkVerdict, ExitsOneOnceAFigureIsOverItsBudgetOrAResultDiffersFromItsReference)
{
    const struct
    {
        const char *name;
        std::function<void(BenchmarkVerdict &)> judge;
        int exitCode;
        QStringList missed;
    } cases[] = {
        { "nothing judged", [](BenchmarkVerdict &) {}, 0, {} },
        { "within the budgets and like the reference",
            [](BenchmarkVerdict &v) {
                v.withinBudget("first page", 12.5, 30);
                v.holds("rows like the plain statement's", true);
            },
            0, {} },
        { "exactly at the budget", [](BenchmarkVerdict &v) { v.withinBudget("whole roster", 150, 150); }, 0,
            {} },
        { "one figure over its budget among others within",
            [](BenchmarkVerdict &v) {
                v.withinBudget("first page", 12.5, 30);
                // The miss stands between two figures that pass, so a later good one must not
                // clear it.
                v.withinBudget("whole roster", 342.25, 150);
                v.withinBudget("search", 3, 30);
            },
            1, { "whole roster 342.25 over its budget of 150" } },
        { "a result unlike its reference, however fast",
            [](BenchmarkVerdict &v) {
                v.withinBudget("save", 1, 50);
                v.holds("rows like the plain statement's", false);
            },
            1, { "rows like the plain statement's" } },
        { "both",
            [](BenchmarkVerdict &v) {
                // Misses are listed in the order they were judged, whichever kind they are. A
                // failed result gives its bare name, while a figure is written with two decimals:
                // 51 over 50 reads "51.00 over its budget of 50".
                v.holds("preferences file left alone", false);
                v.withinBudget("save", 51, 50);
            },
            1, { "preferences file left alone", "save 51.00 over its budget of 50" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BenchmarkVerdict verdict;
        c.judge(verdict);
        EXPECT_EQ(verdict.missed(), c.missed);
        EXPECT_EQ(verdict.finish(), c.exitCode);
    }
}
