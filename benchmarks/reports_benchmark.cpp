// The students report of a centre with 5,000 enrolments, against the in-process fake backend on
// this machine: how many requests one report sends (ids go in pieces of 100), the median time of
// the whole read, and the median time of the merge, search, grade filter and sort alone once the
// backend's answers are in, over 20 runs each. Every second student has a user account; the others
// are known by their students row only.
//
// Built with the test support (the fake backend, the test environment); run by hand:
//   ./build/benchmarks/reports_benchmark
//
// On the shared 8-core build machine, December 2026, under other builds: 76 requests for one
// report (1 of enrolments, 25 of users, 50 of students rows; the longest query 4,560 bytes); the
// merge, filter and sort alone 42.5 ms median with no filter, 33.5 ms with a search, 35.6 ms with
// one grade. The whole read over the in-process fake took 6.4 s, nearly all of it the fake
// answering its `in` lists, which a real backend does by index.

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/constants/educational_consts.h"
#include "core/supabase/backend_requests.h"
#include "features/reports/data/reports_repository.h"
#include "features/reports/data/students_report_merge.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"

namespace {

constexpr int kEnrolments = 5000;
constexpr int kRuns = 20;
const QString kCentre = QStringLiteral("c1");

double medianMs(const std::function<void()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return (times[kRuns / 2 - 1] + times[kRuns / 2]) / 2;
}

class ReportsBenchmark : public ::testing::Test
{
protected:
    ReportsBenchmark()
    {
        // The reports read the centre chosen on this machine.
        KeyValueStore::instance().setString(QStringLiteral("selected_center_id"), kCentre);
        const QStringList grades = EducationalStages::allGrades();
        const char *const statuses[] = { "accepted", "accepted", "accepted", "suspended", "rejected" };
        QJsonArray enrolments, students, users;
        for (int i = 0; i < kEnrolments; ++i) {
            const QString n = QString::number(i);
            const QString studentId
                = QStringLiteral("b7c1f2a0-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
            QJsonObject enrolment { { "center_id", kCentre }, { "student_id", studentId },
                { "status", statuses[i % 5] }, { "grade_level", grades.at(i % grades.size()) },
                { "enrolled_at", "2025-09-01T08:00:00Z" }, { "deleted_at", QJsonValue::Null } };
            students.append(QJsonObject { { "id", studentId }, { "center_id", kCentre },
                { "full_name", QStringLiteral("طالب رقم %1").arg(kEnrolments - i) },
                { "phone", QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0')) },
                { "address", "الجيزة" } });
            if (i % 2 == 0) {
                const QString userId
                    = QStringLiteral("a3d9e4b0-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
                enrolment.insert("student_user_id", userId);
                users.append(
                    QJsonObject { { "id", userId }, { "full_name", QStringLiteral("Student %1").arg(n) },
                        { "phone", QStringLiteral("011%1").arg(i, 8, 10, QLatin1Char('0')) },
                        { "email", QStringLiteral("s%1@example.test").arg(n) } });
            }
            enrolments.append(enrolment);
        }
        fake.table("student_enrollments").setRows(enrolments);
        fake.table("students").setRows(students);
        fake.table("users").setRows(users);
    }

    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend { fake };
    ConsoleCapture console;
};

} // namespace

TEST_F(ReportsBenchmark, StudentsReportOfFiveThousandEnrolments)
{
    ReportsRepository repository;
    fake.clearRequests();
    const QList<Student> all = await(repository.getStudentsReport({}), 120'000);
    ASSERT_EQ(all.size(), kEnrolments);
    const qsizetype requests = fake.requests().size();
    qsizetype longestQuery = 0;
    for (const FakeRequest &request : fake.requests())
        longestQuery = std::max(longestQuery, request.rawQuery.size());
    const double wholeMs = medianMs([&] { await(repository.getStudentsReport({}), 120'000); });

    // The answers as the repository receives them, read once.
    const QJsonArray enrolments
        = await(BackendRequests::from("student_enrollments")
                    .select("student_user_id, student_id, status, enrolled_at, grade_level")
                    .eq("center_id", kCentre)
                    .isNull("deleted_at")
                    .rows());
    const QJsonArray users = fake.table("users").rows();
    const QJsonArray students = fake.table("students").rows();
    const struct
    {
        const char *name;
        StudentsReportFilters filters;
    } cases[] = {
        { "no filter", {} },
        { "search by phone digits \"0123\"", { .searchText = QStringLiteral("0123") } },
        { "search by name \"student 4\"", { .searchText = QStringLiteral("student 4") } },
        { "one grade", { .gradeLevel = EducationalStages::allGrades().at(11) } },
    };

    std::printf("students report of %d enrolments (%lld users, %lld students rows)\n", kEnrolments,
        qlonglong(users.size()), qlonglong(students.size()));
    std::printf("requests for one report:               %8lld (longest query %lld bytes)\n",
        qlonglong(requests), qlonglong(longestQuery));
    std::printf("whole read over the fake, median of %d: %8.1f ms\n", kRuns, wholeMs);
    for (const auto &c : cases) {
        qsizetype listed = 0;
        const double ms = medianMs(
            [&] { listed = StudentsReportMerge::build(enrolments, users, students, c.filters).size(); });
        std::printf(
            "merge, filter and sort, %-32s median %7.2f ms (%lld listed)\n", c.name, ms, qlonglong(listed));
    }
}
