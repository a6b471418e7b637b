// How long the inventory's load takes on a large centre's database: 2,000 materials, 50,000 sales
// and 4,000 students, split between two centres. The figure is the median of 20 loads of one
// centre through the state holder (three reads of the repository into the loaded state), beside the
// same rows read the plainest way in the same run (three prepared selects stepping every column),
// so a slow machine shows as a slow baseline too. The first load, whose rows take memory the process
// never touched before, is shown apart. Exits 1 when the load fails or holds other rows than the
// plain selects read.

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
#include "features/inventory/bloc/inventory_cubit.h"
#include "features/inventory/data/inventory_repository_impl.h"
#include "features/payments/data/payment_repository.h"
#include "platform/console.h"
#include "platform/key_value_store.h"

namespace {

constexpr int kMaterials = 2'000;
constexpr int kSales = 50'000;
constexpr int kStudents = 4'000;
constexpr int kRuns = 20;

QString centreOf(int i)
{
    return i % 2 == 0 ? QStringLiteral("c1") : QStringLiteral("c2");
}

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
        for (int i = 0; i < kMaterials; ++i) {
            MaterialsCompanion row = MaterialsCompanion::insert(QStringLiteral("material-%1").arg(i),
                centreOf(i), QStringLiteral("مذكرة رقم %1").arg(i), 20 + i % 80);
            row.quantityInStock = i % 40;
            db.materials().insert(row);
        }
        for (int i = 0; i < kSales; ++i) {
            MaterialSalesCompanion row = MaterialSalesCompanion::insert(QStringLiteral("sale-%1").arg(i),
                centreOf(i), QStringLiteral("material-%1").arg(i % kMaterials),
                QStringLiteral("student-%1").arg(i % kStudents), 1 + i % 3, 40.0 * (1 + i % 3));
            row.date = now.addSecs(-qint64(i) * 600);
            db.materialSales().insert(row);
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

// The three selects prepared once, every column of every row stepped and read.
class PlainRows final
{
public:
    explicit PlainRows(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_handle, SQLITE_OPEN_READONLY, nullptr);
        for (const char *sql : { "SELECT * FROM materials WHERE center_id = ?",
                 "SELECT * FROM material_sales WHERE center_id = ?",
                 "SELECT id, name FROM students WHERE center_id = ?" }) {
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v2(m_handle, sql, -1, &statement, nullptr);
            m_statements.push_back(statement);
        }
    }
    ~PlainRows()
    {
        for (sqlite3_stmt *statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_handle);
    }

    qint64 read(const char *centre)
    {
        qint64 rows = 0;
        for (sqlite3_stmt *statement : m_statements) {
            sqlite3_bind_text(statement, 1, centre, -1, SQLITE_STATIC);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                for (int column = 0; column < sqlite3_column_count(statement); ++column)
                    sqlite3_column_text(statement, column);
                ++rows;
            }
            sqlite3_reset(statement);
        }
        return rows;
    }

private:
    sqlite3 *m_handle = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    KeyValueStore::setInstance(std::make_shared<MemoryKeyValueStore>());
    Console::setSink([](const QString &) {});
    const QString path = folder.filePath(QStringLiteral("kestrova.sqlite"));
    auto database = std::make_shared<AppDatabase>(path);
    const QDateTime now = QDateTime::currentDateTime();
    QElapsedTimer filling;
    filling.start();
    fill(*database, now);
    std::printf("%d materials, %d sales, %d students in two centres, filled in %.1f s\n", kMaterials, kSales,
        kStudents, double(filling.elapsed()) / 1000);

    PaymentRepository payments(NetworkMonitor::instance());
    // The data layer reads the centre chosen on this machine.
    KeyValueStore::instance().setString(QStringLiteral("selected_center_id"), QStringLiteral("c1"));
    InventoryCubit cubit(std::make_shared<InventoryRepositoryImpl>(database), payments);
    // The first load's rows take fresh memory (page faults); later loads reuse what the earlier
    // ones freed. Both are shown.
    QElapsedTimer firstLoad;
    firstLoad.start();
    QCoro::waitFor(cubit.loadInventory());
    const double firstMs = double(firstLoad.nsecsElapsed()) / 1e6;
    const double loadMs = medianMs([&] { QCoro::waitFor(cubit.loadInventory()); });
    const auto *loaded = std::get_if<InventoryLoaded>(&cubit.state());
    if (!loaded) {
        std::printf("the load failed\n");
        return 1;
    }

    PlainRows plain(path);
    qint64 plainRows = 0;
    const double plainMs = medianMs([&] { plainRows = plain.read("c1"); });

    const qint64 loadedRows
        = qint64(loaded->materials.size() + loaded->sales.size() + qsizetype(loaded->students.size()));
    std::printf("rows of c1: load %lld, plain %lld\n", loadedRows, plainRows);
    BenchmarkVerdict verdict;
    verdict.holds(QStringLiteral("the load holds the rows the plain selects read"),
        loadedRows == plainRows && plainRows > 0);
    std::printf("%d runs each\n", kRuns);
    std::printf("%-44s median %8.2f ms  (plain prepared selects %7.2f ms, ratio %6.2f)\n",
        "loadInventory: materials, sales, students", loadMs, plainMs, loadMs / plainMs);
    std::printf("%-44s        %8.2f ms  (ratio %6.2f)\n", "the first load, in memory never used before",
        firstMs, firstMs / plainMs);
    return verdict.finish();
}
