// How long the program takes to end once its window is closed with work in flight: signed in
// against the in-process fake backend, 1,000 letters typed into the roster's search whose reads
// all hang, then the window closed as a window manager closes it. Runs the program five times
// in a child process (tests/app/exit_probe_main.cpp) and prints the median and the longest time
// from the close to the end of the process; fails when the program does not end cleanly or its
// median passes two seconds (the close itself ends what waits, and takes well under one).
//
// On the shared 8-core build machine, December 2026, under other builds: median 31 ms, longest
// 41 ms.
//
// Built with the test support (the fake backend, the test environment); run by hand:
//   ./build/benchmarks/exit_benchmark

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/approved_centre_backend.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/program_run.h"
#include "support/test_environment.h"

namespace {

constexpr int kRuns = 5;
constexpr qint64 kMedianBoundMs = 2'000;

bool isSearch(const FakeRequest &request)
{
    return request.path.endsWith(QStringLiteral("/get_students_roster"))
        && !request.json().toObject().value(QStringLiteral("p_search_query")).toString().isEmpty();
}

// The milliseconds from the close to the end of one run, or -1 when it did not get there.
qint64 closeAfterTyping(int run)
{
    FakeBackend fake;
    seedApprovedCentre(fake);
    FakeBackendClient backend { fake, FakeBackendClient::Start::EnvironmentOnly };
    fake.registerProcedure("get_students_roster", [](const FakeCall &) { return FakeReply(QJsonArray {}); });
    fake.stallWhere(isSearch);
    const QString root = TestEnvironment::tempPath() + QStringLiteral("/program-") + QString::number(run);
    ProgramRun program(QStringLiteral(KESTROVA_EXIT_PROBE), fake, root);
    const bool ready
        = program.command(QStringLiteral("sign-in ") + approvedCentreEmail + u' ' + approvedCentrePassword)
        && program.command(QStringLiteral("search-roster 1000"))
        && QTest::qWaitFor(
            [&] {
                const QList<FakeRequest> requests = fake.requests();
                return std::any_of(requests.begin(), requests.end(), isSearch);
            },
            ProgramRun::commandTimeLimitMs);
    if (!ready) {
        ADD_FAILURE() << "run " << run << " did not reach the close:\n" << program.output();
        return -1;
    }
    QElapsedTimer closing;
    closing.start();
    if (!program.command(QStringLiteral("close")) || program.exitCode() != 0) {
        ADD_FAILURE() << "run " << run << " did not end cleanly:\n" << program.output();
        return -1;
    }
    return closing.elapsed();
}

} // namespace

TEST(ExitBenchmark, ClosedAfterLongTypingInTheRosterSearchWithReadsInFlight)
{
    std::vector<qint64> times;
    for (int run = 0; run < kRuns; ++run) {
        const qint64 ms = closeAfterTyping(run);
        ASSERT_GE(ms, 0);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    const qint64 median = times[times.size() / 2];
    std::printf("close to end of process over %d runs: median %lld ms, longest %lld ms (bound %lld ms)\n",
        kRuns, median, times.back(), kMedianBoundMs);
    EXPECT_LE(median, kMedianBoundMs);
}
