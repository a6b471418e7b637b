/*
 * Answers reads of the roster and of single students from the backend when the network is up, and
 * from what this machine keeps otherwise. Two stores are kept: the cached roster text behind
 * m_local and the tables of the local database, whose unsynced rows are students the backend may
 * not have yet. Backend replies get those rows put in front before an unpaged one is saved as the
 * new cache; cached entries get them appended. Filtering and slicing work on raw entries, and only
 * the remainder becomes Student objects. Database rows are read on the calling thread, while large
 * parses and conversions go to a worker.
 */
#include "features/students/data/students_repository.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/error/app_exceptions.h"
#include "core/error/record_not_found_exception.h"
#include "core/l10n/app_strings.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/transient_failure.h"
#include "features/students/data/kept_roster_counts.h"
#include "features/students/data/students_roster_filter.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/service_locator.h"

using BackendRequests::currentError;

namespace {

// The age must be below this: a cache of 299,999 ms still answers, one of 300,000 ms does not.
constexpr qint64 cacheLifetimeMs = 300'000;
// Bounds only the last fetch in getStudents(); the search and the paged read before it are awaited
// without a limit from here.
constexpr qint64 wholeRosterTimeLimitMs = 30'000;
// Above this many students a subject lookup reads the whole link table instead of an IN list.
constexpr qsizetype subjectLookupListLimit = 500;

// A query without a page counts as the first page, so a whole-roster read gets the unsynced
// students too.
bool isFirstPage(const StudentsQuery &query)
{
    return query.page.value_or(1) == 1;
}

// The student's subject rows, to be put back with its row: removed, and written again when the
// student had a row.
LocalRecords<Student, StudentsTable>::LinkedRestore subjectLinksOf(AppDatabase &db, const QString &id)
{
    // Read now and captured by value: the returned function runs later, when the table may already
    // hold other links.
    QStringList subjectIds;
    for (const StudentSubject &link : db.studentSubjects().select(StudentSubjects::studentId.equals(id)))
        subjectIds.append(link.subjectId);
    return [id, subjectIds](AppDatabase &db, Batch &batch, bool hadRow) {
        // Removed first in either case, so links written since then neither remain nor double the
        // restored ones.
        batch.deleteWhere(db.studentSubjects(), StudentSubjects::studentId.equals(id));
        if (!hadRow)
            return;
        for (const QString &subjectId : subjectIds)
            batch.insert(db.studentSubjects(), StudentSubject { id, subjectId });
    };
}

// Runs before any slicing, so page 2 of a search means the second page of matches, not the matches
// on page 2 of the roster. The order of the entries is kept.
QList<QJsonObject> matchingEntries(const QList<QJsonObject> &entries, const StudentsQuery &query)
{
    QList<QJsonObject> kept;
    for (const QJsonObject &entry : entries) {
        if (StudentsRosterFilter::matches(StudentsLocalSource::_searchedOf(entry), query))
            kept.append(entry);
    }
    return kept;
}

// Holds its own copy of the id, so the predicate may outlive the argument.
std::function<bool(const QJsonObject &)> hasId(const QString &id)
{
    return [id](const QJsonObject &entry) { return StudentsLocalSource::_idOf(entry) == id; };
}

} // namespace

// The cache hooks capture `this`, so the repository must stay at its address as long as m_records
// can call them. The database is handed over as a lookup function, not as a pointer, and is
// therefore found anew at each use.
StudentsRepository::StudentsRepository(NetworkMonitor &network, std::shared_ptr<StudentsRemoteSource> remote)
    : m_network(network)
    , m_remote(std::move(remote))
    , m_records({
          .readCache = [this] { return m_local.getStudents(); },
          .writeCache = [this](const QList<Student> &students) { m_local.saveStudents(students); },
          .database = &StudentsRepository::_localDatabase,
          .table = &AppDatabase::students,
          .whereId = [](const QString &id) { return Students::id.equals(id); },
          .restoreFailureLine = QStringLiteral("⚠️ [StudentsRepo] Error saving to local database: "),
          .linked = &subjectLinksOf,
      })
{
}

// May give null when no database is registered; callers check this and then work with the cached
// roster alone.
std::shared_ptr<AppDatabase> StudentsRepository::_localDatabase()
{
    return ServiceLocator::instance().find<AppDatabase>();
}

// Sliced first, converted after: a page of 20 from a roster of 3,000 builds 20 students.
QList<Student> StudentsRepository::_pageOf(
    const QList<QJsonObject> &entries, const StudentsQuery &query) const
{
    return m_local.toStudents(StudentsRosterFilter::slice(entries, query.page, query.limit));
}

QCoro::Task<QList<Student>> StudentsRepository::_pageOfOffThread(
    QList<QJsonObject> entries, StudentsQuery query) const
{
    // A page is small enough to convert here; only the whole roster is worth a worker. A page
    // number or a limit alone already counts as paged.
    if (query.isPaged())
        co_return _pageOf(entries, query);
    QCoro::Task<QList<Student>> converting = m_local.toStudentsOffThread(std::move(entries));
    co_return co_await converting;
}

// Tries its sources in order: a search goes to the backend, then to the cached entries, and ends
// there. A paged or filtered read goes to the backend first; if that fails, it joins the plain
// read, which takes a fresh cache, then the backend under a time limit, then the local data.
// Backend failures are logged and lead to the next source, so callers cannot tell from the result
// which one answered.
QCoro::Task<QList<Student>> StudentsRepository::getStudents(StudentsQuery query)
{
    // An empty search text is no search and takes the ordinary path.
    if (query.searchQuery && !query.searchQuery->isEmpty()) {
        if (m_network.isOnline()) {
            try {
                co_return co_await m_remote->getStudents(query);
            } catch (...) {
                Console::print(QStringLiteral("❌ [StudentsRepo] Remote search failed: ") + currentError());
            }
        }
        const QList<QJsonObject> entries = co_await m_local.getEntriesOffThread();
        co_return _pageOf(matchingEntries(entries, query), query);
    }

    if ((query.isPaged() || query.status || query.gradeLevel) && m_network.isOnline()) {
        try {
            const QList<Student> page = co_await m_remote->getStudents(query);
            // Students not yet on the backend lead the first page only, or every later page would
            // repeat them.
            co_return isFirstPage(query) ? _mergeUnsyncedStudents(page) : page;
        } catch (...) {
            Console::print(QStringLiteral("❌ [StudentsRepo] Remote paged fetch failed: ") + currentError());
        }
    }

    // Also reached by a paged read whose request just failed, so a fresh cache spares it a second
    // one.
    const std::optional<QDateTime> cachedAt = m_local.getLastCacheTime();
    if (cachedAt && cachedAt->msecsTo(Clock::instance().now()) < cacheLifetimeMs) {
        const QList<QJsonObject> cached = co_await m_local.getEntriesOffThread();
        // A fresh but empty cache is not taken as an answer: the read goes on to the backend or
        // the local tables.
        if (!cached.isEmpty()) {
            Console::print(QStringLiteral("⚡ [StudentsRepo] Returning cached data (%1)").arg(cached.size()));
            QCoro::Task<QList<Student>> converting = _pageOfOffThread(cached, query);
            co_return co_await converting;
        }
    }

    if (m_network.isOnline()) {
        try {
            // Status and grade are left out because an unpaged reply is saved below as the whole
            // roster; a filtered one would push the other students out of the cache.
            StudentsQuery pageOnly;
            pageOnly.page = query.page;
            pageOnly.limit = query.limit;
            // Running out of time ends in the same handler as a failed request, so a slow backend
            // also leads to the local data.
            const QList<Student> fetched
                = co_await Async::withTimeout(m_remote->getStudents(pageOnly), wholeRosterTimeLimitMs);
            const QList<Student> merged = isFirstPage(query) ? _mergeUnsyncedStudents(fetched) : fetched;
            // A page must not be saved: it would replace the whole roster with its few students.
            // What is saved includes the unsynced ones, so the next cached read shows them too.
            if (!query.isPaged())
                m_local.saveStudents(merged);
            co_return merged;
        } catch (...) {
            Console::print(
                QStringLiteral("❌ [StudentsRepo] Remote fetch failed or timed out: ") + currentError());
        }
        // Awaited outside the handler: a coroutine cannot suspend inside one.
        QList<QJsonObject> entries = co_await _offlineEntriesOffThread();
        QCoro::Task<QList<Student>> converting = _pageOfOffThread(std::move(entries), query);
        co_return co_await converting;
    }

    Console::print(QStringLiteral("📴 [StudentsRepo] Offline: Returning local data"));
    QList<QJsonObject> entries = co_await _offlineEntriesOffThread();
    QCoro::Task<QList<Student>> converting = _pageOfOffThread(std::move(entries), query);
    co_return co_await converting;
}

QCoro::Task<std::optional<RosterCounts>> StudentsRepository::getRosterCounts()
{
    // Every change of the roster rewrites its text: while the text is the one counted, so are the
    // figures, and a page read or a search does not go through the whole roster again.
    const QString key = StudentsLocalSource::_composeKey();
    // Kept for the whole call: the figures are filed under this text, and stillHolds() later
    // compares the roster with it.
    const std::optional<QString> text = m_local.getText();
    const bool kept = text && !text->isEmpty();
    if (kept) {
        if (const std::optional<RosterCounts> counted = KeptRosterCounts::find(key, *text))
            co_return counted;
    }
    // Read through the offline path so that students known only to the local database are counted
    // as well.
    const QList<QJsonObject> entries = co_await _offlineEntriesOffThread();
    if (entries.isEmpty())
        co_return std::nullopt;
    // If the read above added local students, it saved a new text: these figures are returned but
    // not kept. The next call finds nothing to add, counts that new text and keeps the result.
    const RosterCounts counts = KeptRosterCounts::count(entries);
    // Only while the roster is still the text read: nothing wrote it meanwhile, and no local
    // student was added to it on the way (which writes it).
    if (kept && m_local.stillHolds(text))
        KeptRosterCounts::keep(key, *text, counts);
    co_return counts;
}

// The synchronous way to the offline roster: parsing and conversion both run on the calling
// thread.
QList<Student> StudentsRepository::getOfflineStudents()
{
    return m_local.toStudents(_offlineEntries());
}

// With a cached roster, only unsynced rows are looked for, as the synced ones are expected in it;
// with none, all rows are taken. The roster is written back only when something was added, since a
// rewrite makes the kept counts stale.
QList<QJsonObject> StudentsRepository::_offlineEntries()
{
    QList<QJsonObject> entries = m_local.getEntries();
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (db && _appendMissing(entries, _localStudents(*db, entries.isEmpty())))
        m_local.saveEntries(entries);
    return entries;
}

QCoro::Task<QList<QJsonObject>> StudentsRepository::_offlineEntriesOffThread()
{
    // Everything but the parsing is read now, on this thread: the local tables are not read from
    // a worker.
    const std::optional<QString> text = m_local.getText();
    // Decides before parsing which rows to read: all of them without a text, otherwise only the
    // unsynced ones.
    const bool nothingCached = !text || text->isEmpty();
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    QList<Student> local;
    if (db)
        local = _localStudents(*db, nothingCached);
    QCoro::Task<QList<QJsonObject>> parsing = m_local.getEntriesOffThread(text);
    QList<QJsonObject> entries = co_await parsing;
    if (!db)
        co_return entries;
    // A text without a usable entry (an empty list, or one that does not parse) takes every local
    // student, as _offlineEntries() does; only then are the rows read after the parsing.
    if (entries.isEmpty() && !nothingCached)
        local = _localStudents(*db, true);
    // The order of the two tests matters: appending must happen even when the text has changed,
    // because the entries are returned either way. Only the saving depends on stillHolds(): during
    // the parsing another write may have replaced the roster, and saving these entries would undo
    // it.
    if (_appendMissing(entries, local) && m_local.stillHolds(text))
        m_local.saveEntries(entries);
    co_return entries;
}

// `all` also governs the subject links: when every student is read, the whole link table is read
// with them.
QList<Student> StudentsRepository::_localStudents(AppDatabase &db, bool all) const
{
    const QList<StudentData> rows
        = all ? db.students().select() : db.students().select(Students::isSynced.equals(false));
    return rows.isEmpty() ? QList<Student>() : _studentsFromRows(rows, all);
}

// Entries already listed win over local rows with the same id. Entries A, B with local B, C become
// A, B, C, and the result is true; it tells the caller whether there is anything to save.
bool StudentsRepository::_appendMissing(QList<QJsonObject> &entries, const QList<Student> &local)
{
    QSet<QString> listed;
    for (const QJsonObject &entry : std::as_const(entries))
        listed.insert(StudentsLocalSource::_idOf(entry));
    bool appended = false;
    for (const Student &student : local) {
        if (listed.contains(student.id))
            continue;
        entries.append(StudentsLocalSource::_studentToMap(student).toObject());
        appended = true;
    }
    return appended;
}

// Never fails: without a database, or when reading it throws, the list comes back without the
// local students. For a reply [A] and missing rows X, Y, the result is [Y, X, A]. A student the
// reply already has keeps the backend's values.
QList<Student> StudentsRepository::_mergeUnsyncedStudents(QList<Student> students)
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return students;
    try {
        QSet<QString> listed;
        for (const Student &student : std::as_const(students))
            listed.insert(student.id);
        // Collected first so that the subjects of all missing students are looked up together.
        QList<StudentData> missing;
        for (const StudentData &row : db->students().select(Students::isSynced.equals(false))) {
            if (!listed.contains(row.id))
                missing.append(row);
        }
        // The last row read ends up first.
        for (const Student &student : _studentsFromRows(missing, false))
            students.prepend(student);
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [StudentsRepo] Error merging unsynced students: ") + currentError());
    }
    return students;
}

// Fetches the links of all rows with one query and groups them by student, instead of asking once
// per student. At 500 rows the ids still go into an IN list; from 501 on the whole table is read,
// and links of other students are simply not picked up.
QList<Student> StudentsRepository::_studentsFromRows(const QList<StudentData> &rows, bool allSubjects) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    QHash<QString, QStringList> subjects;
    if (db && !rows.isEmpty()) {
        QList<StudentSubject> links;
        if (allSubjects || rows.size() > subjectLookupListLimit) {
            links = db->studentSubjects().select();
        } else {
            QList<QString> ids;
            for (const StudentData &row : rows)
                ids.append(row.id);
            links = db->studentSubjects().select(StudentSubjects::studentId.isIn(ids));
        }
        for (const StudentSubject &link : std::as_const(links))
            subjects[link.studentId].append(link.subjectId);
    }
    QList<Student> students;
    students.reserve(rows.size());
    // value() gives an empty list for a student without links and adds nothing to the hash, unlike
    // operator[].
    for (const StudentData &row : rows)
        students.append(_studentFromRow(row, subjects.value(row.id)));
    return students;
}

// Converts only the entry that matches. One that matches but yields no student is passed over, and
// the search goes on.
std::optional<Student> StudentsRepository::_cachedStudent(
    const std::function<bool(const QJsonObject &)> &isWanted) const
{
    for (const QJsonObject &entry : m_local.getEntries()) {
        if (!isWanted(entry))
            continue;
        const QList<Student> found = m_local.toStudents({ entry });
        if (!found.isEmpty())
            return found.first();
    }
    return std::nullopt;
}

// Fields not set here, the student code among them, keep the defaults of Student, so a student
// read from the table carries less than one from the backend.
Student StudentsRepository::_studentFromRow(const StudentData &row, const QStringList &subjectIds)
{
    Student s;
    s.id = row.id;
    s.name = row.name;
    s.phone = row.phone;
    s.email = row.email;
    s.imageUrl = row.imageUrl;
    s.address = row.address;
    s.stage = row.stage;
    s.parentPhone = row.parentPhone;
    s.subjectIds = subjectIds;
    // A status text that names no StudentStatus counts as active rather than failing the whole
    // read.
    s.status = enumFromName<StudentStatus>(row.status).value_or(StudentStatus::active);
    s.createdAt = row.createdAt;
    s.lastAttendance = row.lastAttendance;
    return s;
}

// `synced` decides how the rows are treated later: those saved with false are the ones
// getStudents() and the offline reads add to the roster. A failure is only logged, so the caller
// cannot rely on the rows being there.
void StudentsRepository::_saveToLocalDatabase(const QList<Student> &students, bool synced)
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db || students.isEmpty())
        return;
    try {
        const QString centerId = CenterScope::currentOrEmpty();
        const QDateTime now = Clock::instance().now();
        db->batch([&](Batch &batch) {
            for (const Student &student : students) {
                StudentData row;
                row.id = student.id;
                row.centerId = centerId;
                row.name = student.name;
                row.phone = student.phone;
                // Without a parent phone the parentId is stored in its place, and _studentFromRow
                // reads it back as the parent phone.
                row.parentPhone = student.parentPhone ? student.parentPhone : student.parentId;
                row.email = student.email;
                row.imageUrl = student.imageUrl;
                row.address = student.address;
                row.stage = student.stage;
                row.status = enumName(student.status);
                row.createdAt = student.createdAt;
                row.lastAttendance = student.lastAttendance;
                row.isSynced = synced;
                row.updatedAt = now;
                // A row with the same id is overwritten, its isSynced mark included.
                batch.insert(db->students(), row, InsertMode::InsertOrUpdate);
                // A student without subjects keeps the subject rows it has.
                if (student.subjectIds.isEmpty())
                    continue;
                // Replaces the whole set: links A, B and a student with B, C leave B, C. Without
                // the delete, A would stay.
                batch.deleteWhere(db->studentSubjects(), StudentSubjects::studentId.equals(student.id));
                for (const QString &subjectId : student.subjectIds)
                    batch.insert(db->studentSubjects(), StudentSubject { student.id, subjectId });
            }
        });
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [StudentsRepo] Error saving to local database: ") + currentError());
    }
}

void StudentsRepository::_deleteFromLocalDatabase(const QString &id)
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return;
    try {
        db->batch([&](Batch &batch) {
            // The links must go with the row: left behind, they would be picked up by a student
            // saved later under the same id.
            batch.deleteWhere(db->studentSubjects(), StudentSubjects::studentId.equals(id));
            batch.deleteWhere(db->students(), Students::id.equals(id));
        });
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [StudentsRepo] Error deleting from local database: ") + currentError());
    }
}

// The cached roster comes first, the table second. Failures turn into none, so that getStudent()
// can still report the backend's own failure instead of one from the local read.
std::optional<Student> StudentsRepository::_keptStudent(const QString &id) const
{
    try {
        if (std::optional<Student> cached = _cachedStudent(hasId(id)))
            return cached;
        return _localStudent(id);
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [StudentsRepo] Error reading the kept student: ") + currentError());
        return std::nullopt;
    }
}

// The kept copy stands in only when the backend could not answer. A definite answer, such as no
// such student, is passed on even if a copy exists here, so a removed student does not reappear
// from the cache.
QCoro::Task<Student> StudentsRepository::getStudent(QString id)
{
    if (m_network.isOnline()) {
        std::exception_ptr failure;
        try {
            co_return co_await m_remote->getStudent(id);
        } catch (...) {
            failure = std::current_exception();
        }
        // A backend that cannot be reached (or fails on the way) leaves the copy kept here.
        if (!isTransientFailure(failure))
            std::rethrow_exception(failure);
        Console::print(QStringLiteral("⚠️ [StudentsRepo] The student could not be read online, using the "
                                      "copy on this machine: ")
            + errorText(failure));
        if (const std::optional<Student> kept = _keptStudent(id))
            co_return *kept;
        // The first failure is thrown, not a not-found: without an answer from the backend, nobody
        // knows whether the student exists.
        std::rethrow_exception(failure);
    }
    if (const std::optional<Student> kept = _keptStudent(id))
        co_return *kept;
    throw RecordNotFoundException(
        AppStrings::of().pick(u"الطالب غير موجود على هذا الجهاز، ويظهر بعد أول مزامنة مع الخادم",
            u"The student is not kept on this machine; it shows after the next sync with the server"));
}

// Online, a failure reaches the caller and the cache is not tried. Offline, an empty list means
// either a student without subjects or one the cached roster does not list.
QCoro::Task<QStringList> StudentsRepository::getStudentSubjectIds(QString id)
{
    if (m_network.isOnline())
        co_return co_await m_remote->getStudentSubjectIds(id);
    if (const std::optional<Student> found = _cachedStudent(hasId(id)))
        co_return found->subjectIds;
    co_return QStringList {};
}

QCoro::Task<StudentCourses> StudentsRepository::getStudentSubjectsWithTeachers(QString id)
{
    if (!m_network.isOnline())
        co_return StudentCourses {};
    std::exception_ptr failure;
    try {
        co_return co_await m_remote->getStudentSubjectsWithTeachers(id);
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a transient failure is shown as no courses; any other kind goes on to the caller.
    if (!isTransientFailure(failure))
        std::rethrow_exception(failure);
    Console::print(QStringLiteral("⚠️ [StudentsRepo] The student's courses could not be read online: ")
        + errorText(failure));
    co_return StudentCourses {};
}

QCoro::Task<InvitationCodes> StudentsRepository::getInvitationCodes(QString id)
{
    // Offline there is no kept copy to read, so the codes come back empty and nothing is thrown.
    if (!m_network.isOnline())
        co_return InvitationCodes {};
    co_return co_await m_remote->getInvitationCodes(id);
}

QCoro::Task<std::optional<Student>> StudentsRepository::getStudentByBarcode(QString code)
{
    // Spaces or a line end around the code would make the exact comparisons below miss.
    const QString scanned = code.trimmed();
    if (m_network.isOnline()) {
        // No result may mean an unknown code or a failed request, so in both cases the cached
        // roster is searched next.
        if (std::optional<Student> found = co_await m_remote->getStudentByBarcode(scanned))
            co_return found;
    }
    // Captures by reference, which holds because _cachedStudent runs the predicate before it
    // returns. The inner `code` is the entry's number and hides the parameter; it is compared only
    // when stored as text.
    co_return _cachedStudent([&](const QJsonObject &entry) {
        const QJsonValue code = entry.value(QStringLiteral("studentNumber"));
        return StudentsLocalSource::_idOf(entry) == scanned
            || (code.isString() && code.toString() == scanned);
    });
}
