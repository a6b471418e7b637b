// How fast the local database takes a whole roster: an insert-or-update batch of 10,000 students
// through the typed layer, beside a plain prepared statement stepped in one transaction (the
// most SQLite itself gives on this machine). Both are timed in the CPU time of the thread, so that
// the disk's flush at commit and other programs on a busy machine leave the ratio alone. Dates cost
// differently by zone (with TZ unset the C library looks at the machine's zone file), so the runs repeat
// under the machine's zone, UTC and Africa/Cairo, and each prints the typed/plain ratio for new and existing
// rows. Exits 1 when the typed layer's rows are not the plain statement's (its dates included, under
// every zone): a fast write of wrong rows measures nothing.

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "benchmark_verdict.h"
#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "sqlite_rows.h"

namespace {

constexpr int kStudents = 10'000;
constexpr int kRounds = 7;

// Every column the plain statement writes, in the order of the ids.
constexpr const char *writtenRows = "SELECT id, center_id, name, phone, parent_phone, stage, status, "
                                    "is_synced, updated_at FROM students ORDER BY id";

QList<StudentsCompanion> roster(int round, const QDateTime &now)
{
    QList<StudentsCompanion> students;
    students.reserve(kStudents);
    for (int i = 0; i < kStudents; ++i) {
        StudentsCompanion student;
        student.id = QStringLiteral("student-%1").arg(i);
        student.centerId = QStringLiteral("center-1");
        student.name = QStringLiteral("طالب رقم %1 (%2)").arg(i).arg(round);
        student.phone = QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0'));
        student.parentPhone = QStringLiteral("011%1").arg(i, 8, 10, QLatin1Char('0'));
        student.stage = QStringLiteral("grade 3");
        student.status = QStringLiteral("active");
        student.isSynced = true;
        student.updatedAt = now;
        students.append(student);
    }
    return students;
}

// The CPU time this thread has used, in nanoseconds.
class CpuTimer
{
public:
    CpuTimer() { m_start = now(); }
    qint64 nsecsElapsed() const { return now() - m_start; }

private:
    static qint64 now()
    {
        timespec time {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    }
    qint64 m_start;
};

double rowsPerSecond(qint64 nanoseconds)
{
    return double(kStudents) / (double(nanoseconds) / 1e9);
}

// The batch as a repository runs it: partial rows checked, statement text built, values bound.
double typedBatch(AppDatabase &db, int round, const QDateTime &now)
{
    const QList<StudentsCompanion> students = roster(round, now);
    const CpuTimer timer;
    db.batch([&](Batch &batch) { batch.insertAll(db.students(), students, InsertMode::InsertOrUpdate); });
    return rowsPerSecond(timer.nsecsElapsed());
}

// The same rows through one prepared statement, bound and stepped by hand in one transaction.
double plainLoop(const QString &path, int round, const QDateTime &updatedAt)
{
    sqlite3 *handle = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    const char *sql
        = "INSERT INTO students (id, center_id, name, phone, parent_phone, stage, status, is_synced, "
          "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET center_id = "
          "excluded.center_id, name = excluded.name, phone = excluded.phone, parent_phone = "
          "excluded.parent_phone, stage = excluded.stage, status = excluded.status, is_synced = "
          "excluded.is_synced, updated_at = excluded.updated_at";
    std::vector<QByteArray> ids, names, phones, parentPhones;
    for (int i = 0; i < kStudents; ++i) {
        ids.push_back(QStringLiteral("student-%1").arg(i).toUtf8());
        names.push_back(QStringLiteral("طالب رقم %1 (%2)").arg(i).arg(round).toUtf8());
        phones.push_back(QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0')).toUtf8());
        parentPhones.push_back(QStringLiteral("011%1").arg(i, 8, 10, QLatin1Char('0')).toUtf8());
    }
    const qint64 now = updatedAt.toSecsSinceEpoch();

    const CpuTimer timer;
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr);
    sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kStudents; ++i) {
        sqlite3_bind_text(statement, 1, ids[i].constData(), int(ids[i].size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, "center-1", -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 3, names[i].constData(), int(names[i].size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 4, phones[i].constData(), int(phones[i].size()), SQLITE_STATIC);
        sqlite3_bind_text(
            statement, 5, parentPhones[i].constData(), int(parentPhones[i].size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 6, "grade 3", -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 7, "active", -1, SQLITE_STATIC);
        sqlite3_bind_int64(statement, 8, 1);
        sqlite3_bind_int64(statement, 9, now);
        if (sqlite3_step(statement) != SQLITE_DONE)
            std::fprintf(stderr, "step failed: %s\n", sqlite3_errmsg(handle));
        sqlite3_reset(statement);
    }
    sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(statement);
    const qint64 elapsed = timer.nsecsElapsed();
    sqlite3_close(handle);
    return rowsPerSecond(elapsed);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char *what, const std::vector<double> &values)
{
    std::printf("  %-46s median %9.0f rows/s   best %9.0f rows/s\n", what, median(values),
        *std::max_element(values.begin(), values.end()));
}

struct Zone
{
    const char *label;
    const char *tz; // null: TZ unset, the machine's own zone
};

struct Ratios
{
    double newRows;
    double existingRows;
    // Whether every round's typed rows were the plain statement's.
    bool sameRows;
};

void useZone(const Zone &zone)
{
    if (zone.tz)
        qputenv("TZ", zone.tz);
    else
        qunsetenv("TZ");
    tzset();
}

Ratios measure(const QTemporaryDir &folder, const Zone &zone, int zoneIndex)
{
    std::vector<double> batchInsert, batchUpdate, loopInsert, loopUpdate;
    bool sameRows = true;
    // One instant for both writers, taken in the zone measured.
    const QDateTime now = QDateTime::currentDateTime();
    for (int round = 0; round < kRounds; ++round) {
        const QString name = QStringLiteral("%1-%2.sqlite").arg(zoneIndex).arg(round);
        const QString typedPath = folder.filePath(QStringLiteral("typed-") + name);
        const QString plainPath = folder.filePath(QStringLiteral("plain-") + name);
        {
            AppDatabase db(typedPath);
            db.students().count(); // opened and migrated before the clock starts, as for the plain loop
            batchInsert.push_back(typedBatch(db, round, now)); // new rows: every one an insert
            batchUpdate.push_back(typedBatch(db, round + 1, now)); // same keys: every one an update
        }
        {
            AppDatabase(plainPath).students().count(); // the same schema, created by the program
            loopInsert.push_back(plainLoop(plainPath, round, now));
            loopUpdate.push_back(plainLoop(plainPath, round + 1, now));
        }
        const SqliteRows typed = SqliteRows::read(typedPath, writtenRows);
        if (typed.count != kStudents || typed != SqliteRows::read(plainPath, writtenRows)) {
            std::printf(
                "  round %d: the typed rows (%lld) are NOT the plain statement's\n", round, typed.count);
            sameRows = false;
        }
    }
    std::printf("%s\n", zone.label);
    report("typed insert-or-update batch, new rows", batchInsert);
    report("typed insert-or-update batch, existing rows", batchUpdate);
    report("plain prepared statement loop, new rows", loopInsert);
    report("plain prepared statement loop, existing rows", loopUpdate);
    return { median(batchInsert) / median(loopInsert), median(batchUpdate) / median(loopUpdate), sameRows };
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QByteArray machineZone = qgetenv("TZ");
    const bool hasCairo = QFileInfo::exists(QStringLiteral("/usr/share/zoneinfo/Africa/Cairo"));

    const Zone zones[] = {
        { "machine's zone (TZ unset)", nullptr },
        { "UTC (TZ=UTC)", "UTC" },
        { hasCairo ? "Africa/Cairo (TZ=Africa/Cairo)" : "Africa/Cairo (no zone data here: read as UTC)",
            "Africa/Cairo" },
    };
    std::printf("%d students, %d rounds, SQLite %s\n", kStudents, kRounds, sqlite3_libversion());
    std::vector<Ratios> ratios;
    for (int i = 0; i < int(std::size(zones)); ++i) {
        useZone(zones[i]);
        ratios.push_back(measure(folder, zones[i], i));
    }
    if (machineZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", machineZone);

    BenchmarkVerdict verdict;
    std::printf("\ntyped/plain (medians)                 new rows   existing rows   rows\n");
    for (int i = 0; i < int(std::size(zones)); ++i) {
        std::printf("  %-34s %8.2f %15.2f   %s\n", zones[i].label, ratios[i].newRows, ratios[i].existingRows,
            ratios[i].sameRows ? "the same" : "DIFFERENT");
        verdict.holds(QStringLiteral("under %1 the typed rows are the plain statement's")
                          .arg(QString::fromUtf8(zones[i].label)),
            ratios[i].sameRows);
    }
    return verdict.finish();
}
