// How long the dashboard's local overlay takes on a centre's database of a real size: 20,000
// students, 100,000 payments and 200,000 attendance marks, split between two centres. The figure is
// the median of 20 reads of the summary offline without a cache (the overlay of an empty summary),
// beside the same four figures read the plainest way in the same run (three prepared COUNT(*) and
// one prepared SUM over the day), so a slow machine shows as a slow baseline too. For comparison,
// a third line reads every payment row of the centre, as summing a whole history would. The run
// fails (exit status 1) when the overlay is over its budget, or ("MISMATCH") when its figures are not
// the plain read's: a timing of a read that found nothing measures nothing.

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "benchmark_verdict.h"
#include "core/database/app_database.h"
#include "core/offline/network_monitor.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "platform/console.h"
#include "platform/key_value_store.h"

namespace {

constexpr int kStudents = 20'000;
constexpr int kPayments = 100'000;
constexpr int kAttendance = 200'000;
constexpr int kRuns = 20;
constexpr double kBudgetMs = 50;

QString centreOf(int i)
{
    return i % 2 == 0 ? QStringLiteral("c1") : QStringLiteral("c2");
}

// The rows through the typed layer in one transaction; payments fall on the last 400 days, a few
// hundred of them today.
void fill(AppDatabase &db, const QDateTime &now)
{
    db.transaction([&] {
        for (int i = 0; i < kStudents; ++i) {
            StudentData row;
            row.id = QStringLiteral("student-%1").arg(i);
            row.centerId = centreOf(i);
            row.name = QStringLiteral("طالب رقم %1").arg(i);
            row.status = QStringLiteral("active");
            row.createdAt = now;
            row.updatedAt = now;
            db.students().insert(row);
        }
        for (int i = 0; i < kPayments; ++i) {
            PaymentData row;
            row.id = QStringLiteral("payment-%1").arg(i);
            row.centerId = centreOf(i);
            row.studentId = QStringLiteral("student-%1").arg(i % kStudents);
            row.amount = 50 + i % 400;
            row.type = QStringLiteral("cash");
            row.date = now.addSecs(-qint64(i % 400) * 86'400 - (i % 97) * 60);
            row.updatedAt = now;
            db.payments().insert(row);
        }
        for (int i = 0; i < kAttendance; ++i) {
            AttendanceData row;
            row.id = QStringLiteral("mark-%1").arg(i);
            row.centerId = centreOf(i);
            row.studentId = QStringLiteral("student-%1").arg(i % kStudents);
            row.date = now.addDays(-(i % 300));
            row.status = i % 5 == 0 ? QStringLiteral("absent") : QStringLiteral("present");
            row.updatedAt = now;
            db.attendance().insert(row);
        }
        for (int i = 0; i < 40; ++i) {
            SubjectData subject;
            subject.id = QStringLiteral("subject-%1").arg(i);
            subject.centerId = centreOf(i);
            subject.name = QStringLiteral("مادة %1").arg(i);
            subject.updatedAt = now;
            db.subjects().insert(subject);
        }
    });
}

double medianMs(const std::function<void()> &work)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The four figures through prepared statements, each value bound.
class PlainFigures final
{
public:
    explicit PlainFigures(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_handle, SQLITE_OPEN_READONLY, nullptr);
        for (const char *table : { "students", "subjects", "groups" }) {
            const QByteArray sql = QByteArray("SELECT COUNT(*) FROM ") + table + " WHERE center_id = ?";
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v2(m_handle, sql.constData(), -1, &statement, nullptr);
            m_counts.push_back(statement);
        }
        sqlite3_prepare_v2(m_handle,
            "SELECT SUM(amount) FROM payments WHERE center_id = ? AND date >= ? AND date < ?", -1, &m_revenue,
            nullptr);
    }
    ~PlainFigures()
    {
        for (sqlite3_stmt *statement : m_counts)
            sqlite3_finalize(statement);
        sqlite3_finalize(m_revenue);
        sqlite3_close(m_handle);
    }

    // The students, subjects and groups of the centre, and its revenue of the day.
    struct Figures
    {
        qint64 counts[3] = {};
        double revenue = 0;
    };

    Figures read(const char *centre, qint64 dayStart, qint64 dayEnd)
    {
        Figures figures;
        for (std::size_t i = 0; i < m_counts.size(); ++i) {
            sqlite3_bind_text(m_counts[i], 1, centre, -1, SQLITE_STATIC);
            sqlite3_step(m_counts[i]);
            figures.counts[i] = sqlite3_column_int64(m_counts[i], 0);
            sqlite3_reset(m_counts[i]);
        }
        sqlite3_bind_text(m_revenue, 1, centre, -1, SQLITE_STATIC);
        sqlite3_bind_int64(m_revenue, 2, dayStart);
        sqlite3_bind_int64(m_revenue, 3, dayEnd);
        sqlite3_step(m_revenue);
        figures.revenue = sqlite3_column_double(m_revenue, 0);
        sqlite3_reset(m_revenue);
        return figures;
    }

private:
    sqlite3 *m_handle = nullptr;
    std::vector<sqlite3_stmt *> m_counts;
    sqlite3_stmt *m_revenue = nullptr;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    KeyValueStore::setInstance(std::make_shared<MemoryKeyValueStore>());
    // The repository reads the centre chosen on this machine, as the program's does.
    KeyValueStore::instance().setString(QStringLiteral("selected_center_id"), QStringLiteral("c1"));
    Console::setSink([](const QString &) {});
    const QString path = folder.filePath(QStringLiteral("kestrova.sqlite"));
    auto database = std::make_shared<AppDatabase>(path);
    const QDateTime now = QDateTime::currentDateTime();
    QElapsedTimer filling;
    filling.start();
    fill(*database, now);
    std::printf("%d students, %d payments, %d attendance marks in two centres, filled in %.1f s\n", kStudents,
        kPayments, kAttendance, double(filling.elapsed()) / 1000);

    DashboardRepository repository(NetworkMonitor::instance(), database); // offline: no probe has run
    DashboardSummary summary;
    const double overlayMs = medianMs([&] { summary = QCoro::waitFor(repository.getDashboardSummary()); });

    PlainFigures plain(path);
    const qint64 dayStart = now.date().startOfDay().toSecsSinceEpoch();
    const qint64 dayEnd = now.date().addDays(1).startOfDay().toSecsSinceEpoch();
    PlainFigures::Figures figures;
    const double plainMs = medianMs([&] { figures = plain.read("c1", dayStart, dayEnd); });

    double wholeHistory = 0;
    const double historyMs = medianMs([&] {
        wholeHistory = 0;
        for (const PaymentData &row :
            database->payments().select(Payments::centerId.equals(QStringLiteral("c1")))) {
            if (row.date.date() == now.date())
                wholeHistory += row.amount;
        }
    });

    std::printf("students and today's revenue: overlay %lld, %.1f; plain %lld, %.1f; whole history %.1f\n",
        summary.stats.studentCount, summary.stats.todayRevenue, figures.counts[0], figures.revenue,
        wholeHistory);
    const bool sameFigures = summary.stats.studentCount == figures.counts[0]
        && qFuzzyCompare(1 + summary.stats.todayRevenue, 1 + figures.revenue) && figures.counts[0] > 0
        && figures.revenue > 0;
    BenchmarkVerdict verdict;
    if (!verdict.holds(QStringLiteral("the overlay's figures are the plain read's"), sameFigures)) {
        std::printf(
            "MISMATCH: the overlay's figures differ from the plain read's, or the plain read found none\n");
        return verdict.finish();
    }
    std::printf("%d runs each\n", kRuns);
    const bool within = verdict.withinBudget(QStringLiteral("overlay"), overlayMs, kBudgetMs);
    std::printf("%-52s median %8.2f ms  (baseline %7.2f ms, ratio %6.2f)  budget %4.0f ms  %s\n",
        "overlay: three counts and the day's payments", overlayMs, plainMs, overlayMs / plainMs, kBudgetMs,
        BenchmarkVerdict::word(within));
    std::printf("%-52s median %8.2f ms  (baseline %7.2f ms, ratio %6.2f)\n",
        "for comparison: every payment of the centre read", historyMs, plainMs, historyMs / plainMs);
    return verdict.finish();
}
