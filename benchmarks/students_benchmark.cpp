// How fast the students repository answers on this machine with a centre's roster: 5,000 students
// cached and 50 local students not yet synced. Each figure is the median of 20 runs, beside the same
// work done the plainest way in the same run (the cache text parsed as JSON, a prepared statement
// stepped in one transaction), so a slow machine shows as a slow baseline too. Exits 1 when a
// figure is over its budget, or when an answer is not the plain one: the page or the searches not
// what a plain walk of the roster finds, the header's figures not the roster's size, or the local
// rows not those the prepared statement wrote.

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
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
#include "features/students/data/students_local_source.h"
#include "features/students/data/students_repository.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "platform/service_locator.h"
#include "sqlite_rows.h"

namespace {

constexpr int kStudents = 5'000;
constexpr int kUnsynced = 50;
constexpr int kRuns = 20;

// The fields depend on the number alone, so a search's matches can be worked out beforehand. The
// number is padded to eight digits in the phones: student 4999 has 01000004999.
Student studentNumber(int i)
{
    Student s;
    s.id = QStringLiteral("student-%1").arg(i);
    s.name = QStringLiteral("طالب رقم %1").arg(i);
    s.phone = QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0'));
    // The sum needs 64 bits; student 7 gets STD1700000000007.
    s.studentCode = QStringLiteral("STD%1").arg(1'700'000'000'000LL + i);
    s.stage = QStringLiteral("الصف الأول الثانوي");
    s.subjectIds = { QStringLiteral("math"), QStringLiteral("physics") };
    s.parentPhone = QStringLiteral("011%1").arg(i, 8, 10, QLatin1Char('0'));
    s.createdAt = QDateTime(QDate(2025, 9, 1), QTime(9, 0));
    s.discountType = QStringLiteral("percentage");
    s.discountValue = 10;
    return s;
}

// Runs the work kRuns times and takes the element at index 10 of the 20 sorted times, the upper of
// the two middle ones. Whatever the work assigns by reference keeps the last run's value, which is
// how the answers checked later are collected.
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

// Only the budget is judged. The baseline and the ratio are printed for the reader and cannot fail
// the benchmark.
void report(BenchmarkVerdict &verdict, const char *what, double ms, double baselineMs, double budgetMs)
{
    const bool within = verdict.withinBudget(QString::fromUtf8(what), ms, budgetMs);
    std::printf("%-44s median %7.2f ms  (baseline %7.2f ms, ratio %5.2f)  budget %5.0f ms  %s\n", what, ms,
        baselineMs, ms / baselineMs, budgetMs, BenchmarkVerdict::word(within));
}

// Sorting makes the comparison independent of the order in which an answer lists its students.
// Duplicates stay in, so an answer that gives one student twice does not equal the plain walk.
QStringList idsOf(const QList<Student> &students)
{
    QStringList ids;
    for (const Student &student : students)
        ids.append(student.id);
    ids.sort();
    return ids;
}

// The students whose name or phone holds the text, found by walking the list.
QStringList plainSearch(const QList<Student> &students, const QString &text)
{
    QList<Student> found;
    for (const Student &student : students) {
        // A student who matches by both name and phone is still added once.
        if (student.name.contains(text) || student.phone.contains(text))
            found.append(student);
    }
    return idsOf(found);
}

// The columns the prepared statement writes, of the synced rows, in the order of their ids.
constexpr const char *writtenRows
    = "SELECT id, center_id, name, phone, parent_phone, stage, status, is_synced FROM students "
      "WHERE is_synced = 1 ORDER BY id";

// Blocks until the task is done, running the event loop meanwhile, so a timed call covers the
// whole answer and not just the start of the coroutine.
QList<Student> run(QCoro::Task<QList<Student>> task)
{
    return QCoro::waitFor(std::move(task));
}

// The whole roster's local rows through one prepared statement stepped in one transaction.
void plainRowLoop(const QString &path, const QList<Student> &students)
{
    sqlite3 *handle = nullptr;
    // Opened without the create flag, so the file and its students table must exist before this is
    // called.
    sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    // The ids repeat from run to run: the first run on an empty table inserts the rows, and later
    // runs take the conflict branch and update them.
    const char *sql
        = "INSERT INTO students (id, center_id, name, phone, parent_phone, address, stage, status, "
          "created_at, is_synced, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) "
          "DO UPDATE SET name = excluded.name, phone = excluded.phone, is_synced = excluded.is_synced, "
          "updated_at = excluded.updated_at";
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr);
    // Without an open transaction SQLite would commit after each row, and the baseline would
    // measure 5,000 commits instead of one.
    sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const Student &s : students) {
        // SQLITE_STATIC tells SQLite not to copy the text, so these byte arrays must live until
        // the step below has run. The parent phone is read without a check; studentNumber always
        // sets it.
        const QByteArray id = s.id.toUtf8(), name = s.name.toUtf8(), phone = s.phone.toUtf8(),
                         parent = s.parentPhone->toUtf8(), stage = s.stage.toUtf8();
        sqlite3_bind_text(statement, 1, id.constData(), int(id.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, "c1", -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 3, name.constData(), int(name.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 4, phone.constData(), int(phone.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 5, parent.constData(), int(parent.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 6, "", -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 7, stage.constData(), int(stage.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 8, "active", -1, SQLITE_STATIC);
        sqlite3_bind_int64(statement, 9, now);
        sqlite3_bind_int64(statement, 10, 1);
        sqlite3_bind_int64(statement, 11, now);
        sqlite3_step(statement);
        // A stepped statement must be reset before new values can be bound to it for the next
        // student.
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
    // Preferences and databases live in the temporary folder, so a run starts empty and leaves the
    // user's own settings alone.
    KeyValueStore::setInstance(std::make_shared<SettingsKeyValueStore>(folder.filePath("prefs.ini")));
    // This must be the centre that plainRowLoop binds, because center_id is among the columns
    // compared at the end.
    KeyValueStore::instance().setString(QStringLiteral("selected_center_id"), QStringLiteral("c1"));
    Console::setSink([](const QString &) {});
    const QString dbPath = folder.filePath("kestrova.sqlite");
    auto database = std::make_shared<AppDatabase>(dbPath);
    // Registered before the source and the repository are built, as neither is handed the
    // database.
    ServiceLocator::instance().registerSingleton<AppDatabase>(database);

    QList<Student> roster;
    for (int i = 0; i < kStudents; ++i)
        roster.append(studentNumber(i));
    QList<Student> unsynced;
    // Numbering goes on from 5000 to 5049, so no id is shared with the cached roster and the two
    // lists add up to 5,050 students.
    for (int i = kStudents; i < kStudents + kUnsynced; ++i)
        unsynced.append(studentNumber(i));

    StudentsLocalSource local;
    StudentsRepository repository(NetworkMonitor::instance()); // offline until a probe says otherwise
    // The roster goes to both the cache and the local rows, the unsynced students to the local
    // rows alone. An answer covering all 5,050 therefore has to join the two sources.
    local.saveStudents(roster);
    repository._saveToLocalDatabase(roster, true);
    repository._saveToLocalDatabase(unsynced, false);
    const QString key = StudentsLocalSource::_composeKey();

    // The baseline for the four read figures: fetch the cached text and parse it, without building
    // any Student. The key must already hold the roster, since the value is dereferenced
    // unchecked. The volatile size keeps the parsed result in use.
    const auto plainRead = [&] {
        const QByteArray text = KeyValueStore::instance().getString(key)->toUtf8();
        volatile qsizetype size = QJsonDocument::fromJson(text).array().size();
        (void)size;
    };
    const double plainReadMs = medianMs(plainRead);

    BenchmarkVerdict verdict;
    std::printf("%d students cached, %d unsynced, %d runs each\n", kStudents, kUnsynced, kRuns);
    QList<Student> page;
    report(verdict, "offline list, first page of 20",
        medianMs([&] { page = run(repository.getStudents({ .page = 1, .limit = 20 })); }), plainReadMs, 30);
    // What the header asks after each first-page read.
    std::optional<RosterCounts> counts;
    report(verdict, "header figures, roster unchanged",
        medianMs([&] { counts = QCoro::waitFor(repository.getRosterCounts()); }), plainReadMs, 30);
    // Matches one student, number 4999.
    const QString name = QStringLiteral("رقم 4999");
    QList<Student> byName;
    report(verdict, "name search",
        medianMs([&] { byName = run(repository.getStudents({ .searchQuery = name })); }), plainReadMs, 30);
    // One digit short of a full phone, so it matches the ten students 4990 to 4999.
    const QString phone = QStringLiteral("0100000499");
    QList<Student> byPhone;
    report(verdict, "phone search",
        medianMs([&] { byPhone = run(repository.getStudents({ .searchQuery = phone })); }), plainReadMs, 30);
    // The expected answers are drawn from both lists, so a search or a count that misses the
    // unsynced students can be noticed.
    const QList<Student> everyone = roster + unsynced;
    std::printf(
        "answers: page %lld, roster %d of %lld, name search %lld of %lld, phone search %lld of %lld\n",
        qlonglong(page.size()), counts ? counts->total : -1, qlonglong(everyone.size()),
        qlonglong(byName.size()), qlonglong(plainSearch(everyone, name).size()), qlonglong(byPhone.size()),
        qlonglong(plainSearch(everyone, phone).size()));
    // The answers are checked after the timing, so the plain walks add nothing to the figures. For
    // the page only its length is checked, not which students it holds.
    verdict.holds(QStringLiteral("the first page holds 20 students"), page.size() == 20);
    verdict.holds(
        QStringLiteral("the header counts the whole roster"), counts && counts->total == everyone.size());
    verdict.holds(QStringLiteral("the name search finds what a walk of the roster finds"),
        idsOf(byName) == plainSearch(everyone, name));
    verdict.holds(QStringLiteral("the phone search finds what a walk of the roster finds"),
        idsOf(byPhone) == plainSearch(everyone, phone));

    const QString plainPath = folder.filePath("plain.sqlite");
    // The temporary database object is destroyed at the end of this statement, before plainRowLoop
    // opens its own connection to the file.
    AppDatabase(plainPath).students().count(); // the same schema, made by the program
    // Does both halves of the save, a JSON text into the preferences and the rows into SQLite. The
    // text goes under its own key so that it does not replace the cached roster, and holds three
    // fields per student.
    const double plainWriteMs = medianMs([&] {
        QJsonArray array;
        for (const Student &s : roster)
            array.append(QJsonObject { { "id", s.id }, { "name", s.name }, { "phone", s.phone } });
        KeyValueStore::instance().setString(
            QStringLiteral("plain"), QString::fromUtf8(QJsonDocument(array).toJson()));
        plainRowLoop(plainPath, roster);
    });
    // The roster was already saved during the setup, so each of these runs writes over existing
    // rows.
    report(verdict, "whole roster to cache and local rows", medianMs([&] {
        local.saveStudents(roster);
        repository._saveToLocalDatabase(roster, true);
    }),
        plainWriteMs, 150);
    // Read through a separate connection, which sees only what has been committed. The unsynced
    // rows are left out by the query, so 5,000 are expected from each file.
    const SqliteRows written = SqliteRows::read(dbPath, writtenRows);
    const SqliteRows plainWritten = SqliteRows::read(plainPath, writtenRows);
    std::printf("synced local rows: %lld, by the prepared statement %lld, %s\n", written.count,
        plainWritten.count, written == plainWritten ? "the same" : "NOT the same");
    // Equality alone would not do: two failed reads both give -1 with an empty digest and so
    // compare equal. The count rules that out.
    verdict.holds(QStringLiteral("the local rows are those the prepared statement wrote"),
        written.count == kStudents && written == plainWritten);
    return verdict.finish();
}
