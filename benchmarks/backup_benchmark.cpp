// Export and restore of a large centre's cloud tables against the in-process fake backend: 10,000
// students and 50,000 attendance rows. It prints, for each, the requests sent, the median seconds
// of five runs and, at the end, the peak resident memory of the process.
//
// Built with the test support (the fake backend, the test environment); run by hand:
//   ./build/benchmarks/backup_benchmark

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/services/backup_service.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/test_environment.h"

namespace {

constexpr int kStudents = 10'000;
constexpr int kAttendance = 50'000;
// KESTROVA_BENCHMARK_RUNS asks for fewer runs.
int runs()
{
    const int asked = qEnvironmentVariableIntValue("KESTROVA_BENCHMARK_RUNS");
    return asked > 0 && asked < 5 ? asked : 5;
}

QJsonArray rowsOf(const QString &prefix, int count, const std::function<QJsonObject(int)> &fill)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        QJsonObject row = fill(i);
        row.insert("id", QStringLiteral("%1-%2").arg(prefix).arg(i, 6, 10, QLatin1Char('0')));
        row.insert("center_id", "C1");
        rows.append(row);
    }
    return rows;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

class BackupBenchmark : public ::testing::Test
{
protected:
    BackupBenchmark()
    {
        KeyValueStore::instance().setString(QStringLiteral("selected_center_id"), QStringLiteral("C1"));
        fake.table("students").setRows(rowsOf("s", kStudents, [](int i) {
            return QJsonObject { { "full_name", QStringLiteral("طالب %1").arg(i) }, { "phone", "0100000000" },
                { "grade", "الصف الأول الثانوي" }, { "balance", 250.5 }, { "notes", QJsonValue::Null } };
        }));
        // The students' read asks for the centre's enrolments too (none here: every row names the centre).
        fake.table("student_enrollments").setRows({});
        fake.table("attendance").setRows(rowsOf("a", kAttendance, [](int i) {
            return QJsonObject { { "student_id",
                                     QStringLiteral("s-%1").arg(i % kStudents, 6, 10, QLatin1Char('0')) },
                { "session_date", "2026-01-15" }, { "status", i % 7 == 0 ? "absent" : "present" } };
        }));
    }

    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend { fake };
    ConsoleCapture console;
};

} // namespace

TEST_F(BackupBenchmark, ExportAndRestoreOfALargeCentre)
{
    std::vector<double> exportSeconds;
    std::vector<double> restoreSeconds;
    qsizetype exportRequests = 0;
    qsizetype restoreRequests = 0;
    const int runCount = runs();
    for (int run = 0; run < runCount; ++run) {
        fake.clearRequests();
        QElapsedTimer timer;
        timer.start();
        const BackupExportResult exported = await(BackupService::instance().exportData(), 3'600'000);
        exportSeconds.push_back(timer.elapsed() / 1000.0);
        exportRequests = fake.requests().size();
        std::printf("run %d: export %lld requests, %.2f s\n", run + 1, static_cast<long long>(exportRequests),
            exportSeconds.back());
        std::fflush(stdout);
        // Only the students (with their empty enrolments) and the attendance exist on the fake; every
        // other table is told unread.
        ASSERT_FALSE(exported.unreadTables.contains(QStringLiteral("students"))
            || exported.unreadTables.contains(QStringLiteral("attendance")))
            << exported.unreadTables.join(QStringLiteral(", ")).toStdString();

        fake.clearRequests();
        timer.restart();
        const BackupRestoreResult restored
            = await(BackupService::instance().restoreData(exported.path), 3'600'000);
        restoreSeconds.push_back(timer.elapsed() / 1000.0);
        restoreRequests = fake.requests().size();
        std::printf("run %d: restore %lld requests, %.2f s\n", run + 1,
            static_cast<long long>(restoreRequests), restoreSeconds.back());
        std::fflush(stdout);
        ASSERT_TRUE(restored.failedTables.isEmpty());
        console.clear();
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("export:  %lld requests, median %.2f s of %d runs\n", static_cast<long long>(exportRequests),
        median(exportSeconds), runCount);
    std::printf("restore: %lld requests, median %.2f s of %d runs\n", static_cast<long long>(restoreRequests),
        median(restoreSeconds), runCount);
    std::printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
}
