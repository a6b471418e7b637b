// How long saving one session's attendance for 500 students takes on this machine while offline:
// the day's list and the local rows (one transaction) and one queued change per record. The figure
// is the median of 20 runs, beside the same rows written the plainest way in the same run (one
// prepared statement stepped in one transaction), so a slow machine shows as a slow baseline too.
// It also says whether the saves left the preferences file as it was: a save never rewrites it.
// Exits 1 when the save is over its budget, the preferences file was written, or the local rows are
// not those the prepared statement wrote.

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
#include "core/sync/sync_service.h"
#include "features/attendance/data/attendance_repository.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "platform/service_locator.h"
#include "sqlite_rows.h"

namespace {

constexpr int kStudents = 500;
constexpr int kRuns = 20;
constexpr double kBudgetMs = 50;

QList<AttendanceRecord> sessionMarks()
{
    const QDateTime date(QDate(2026, 1, 15), QTime(16, 0));
    QList<AttendanceRecord> records;
    for (int i = 0; i < kStudents; ++i) {
        AttendanceRecord r;
        r.id = QStringLiteral("mark-%1").arg(i);
        r.studentId = QStringLiteral("student-%1").arg(i);
        r.studentName = QStringLiteral("طالب رقم %1").arg(i);
        r.sessionId = QStringLiteral("slot-1");
        r.date = date;
        r.status = i % 5 == 0 ? AttendanceStatus::absent : AttendanceStatus::present;
        if (r.status == AttendanceStatus::present)
            r.checkInTime = date;
        records.append(r);
    }
    return records;
}

double medianMs(const std::function<void()> &prepare, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The file's bytes and its modification and change times: a rewrite with the same bytes (renamed
// into place, as QSettings writes) still changes the times.
QString fileState(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QFileInfo info(path);
    return QString::fromUtf8(file.readAll())
        + info.fileTime(QFileDevice::FileModificationTime).toString(Qt::ISODateWithMs)
        + info.fileTime(QFileDevice::FileMetadataChangeTime).toString(Qt::ISODateWithMs);
}

// The same rows through one prepared statement stepped in one transaction.
void plainRowLoop(const QString &path, const QList<AttendanceRecord> &records)
{
    sqlite3 *handle = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    const char *sql
        = "INSERT INTO attendance (id, center_id, student_id, session_id, date, status, notes, "
          "check_in_time, check_out_time, is_synced, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
          "ON CONFLICT (id) DO UPDATE SET status = excluded.status, is_synced = excluded.is_synced, "
          "updated_at = excluded.updated_at";
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr);
    sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const AttendanceRecord &r : records) {
        const QByteArray id = r.id.toUtf8(), student = r.studentId.toUtf8(), session = r.sessionId->toUtf8();
        sqlite3_bind_text(statement, 1, id.constData(), int(id.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, "c1", -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 3, student.constData(), int(student.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 4, session.constData(), int(session.size()), SQLITE_STATIC);
        sqlite3_bind_int64(statement, 5, r.date.toSecsSinceEpoch());
        sqlite3_bind_text(
            statement, 6, r.status == AttendanceStatus::absent ? "absent" : "present", -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 7, "", -1, SQLITE_STATIC);
        sqlite3_bind_int64(statement, 8, now);
        sqlite3_bind_null(statement, 9);
        sqlite3_bind_int64(statement, 10, 0);
        sqlite3_bind_int64(statement, 11, now);
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }
    sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(statement);
    sqlite3_close(handle);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString preferencesPath = folder.filePath("prefs.ini");
    KeyValueStore::setInstance(std::make_shared<SettingsKeyValueStore>(preferencesPath));
    KeyValueStore::instance().setString(QStringLiteral("selected_center_id"), QStringLiteral("c1"));
    Console::setSink([](const QString &) {});
    const QString databasePath = folder.filePath("kestrova.sqlite");
    auto database = std::make_shared<AppDatabase>(databasePath);
    ServiceLocator::instance().registerSingleton<AppDatabase>(database);
    auto sync = std::make_shared<SyncService>(*database);
    ServiceLocator::instance().registerSingleton<SyncService>(sync);

    AttendanceRepository repository(NetworkMonitor::instance()); // offline until a probe says otherwise
    const QList<AttendanceRecord> records = sessionMarks();

    const QString plainPath = folder.filePath("plain.sqlite");
    AppDatabase(plainPath).attendance().count(); // the same schema, made by the program
    const double plainMs = medianMs([] {}, [&] { plainRowLoop(plainPath, records); });

    // Each run starts from an empty queue and no day list, as the first save of a session does.
    const QString preferencesBefore = fileState(preferencesPath);
    const double saveMs = medianMs(
        [&] {
            sync->discardQueuedOperations();
            database->attendanceDayLists().deleteAll();
        },
        [&] { QCoro::waitFor(repository.addBulkAttendance(records)); });
    const bool preferencesUntouched = fileState(preferencesPath) == preferencesBefore;

    // The columns both write alike: the check-in time is the record's in one, the clock's in the other.
    const char *written
        = "SELECT id, center_id, student_id, session_id, date, status, is_synced FROM attendance "
          "ORDER BY id";
    const SqliteRows rows = SqliteRows::read(databasePath, written);
    const SqliteRows plainRows = SqliteRows::read(plainPath, written);

    BenchmarkVerdict verdict;
    std::printf("%d marks of one session, %d runs each\n", kStudents, kRuns);
    const bool within = verdict.withinBudget(QStringLiteral("offline save"), saveMs, kBudgetMs);
    std::printf("%-44s median %7.2f ms  (baseline %7.2f ms, ratio %5.2f)  budget %5.0f ms  %s\n",
        "offline save: day list, rows, queued changes", saveMs, plainMs, saveMs / plainMs, kBudgetMs,
        BenchmarkVerdict::word(within));
    std::printf(
        "%-44s %s\n", "preferences file during the saves", preferencesUntouched ? "untouched" : "WRITTEN");
    verdict.holds(QStringLiteral("the saves left the preferences file untouched"), preferencesUntouched);
    std::printf("%-44s %lld, by the prepared statement %lld, %s\n", "local rows", rows.count, plainRows.count,
        rows == plainRows ? "the same" : "NOT the same");
    verdict.holds(QStringLiteral("the local rows are those the prepared statement wrote"),
        rows.count == kStudents && rows == plainRows);
    return verdict.finish();
}
