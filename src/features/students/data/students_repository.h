#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/students_table.h"
#include "core/sync/local_records.h"
#include "features/students/data/roster_counts.h"
#include "features/students/data/students_local_source.h"
#include "features/students/data/students_remote_source.h"
#include "shared/models/models.h"

class AppDatabase;
class NetworkMonitor;

// The one gateway through which screens read and change students. Writes land in the cache and
// the local table first (unsynced), then go to the backend when online; offline, or after a
// failure on the way, the change is queued for the sync engine. A change the backend refuses is
// undone locally and its failure reaches the caller. The local database and the sync engine come
// from the service locator at each use; steps that need an absent one are skipped.
class StudentsRepository final
{
public:
    explicit StudentsRepository(NetworkMonitor &network,
        std::shared_ptr<StudentsRemoteSource> remote = std::make_shared<StudentsRemoteSource>());

    // Online, a search, a page or a filter asks the backend; a whole-roster read takes the cache
    // while it is younger than 300 seconds. Offline, and when the backend fails, the cached and
    // local students.
    QCoro::Task<QList<Student>> getStudents(StudentsQuery query = {});
    // Online the backend's student; offline, or when the backend cannot be reached, the copy kept
    // here (the cached roster's, else the local row).
    QCoro::Task<Student> getStudent(QString id);
    // Online: the id and the codes the backend gave; otherwise the id alone, marked offline.
    QCoro::Task<AddedStudent> addStudent(Student student);
    QCoro::Task<> updateStudent(Student student);
    QCoro::Task<> deleteStudent(QString id);
    // The placement report, or [] when the backend was not asked or failed on the way.
    QCoro::Task<PlacementReport> updateStudentSubjects(QString id, QStringList subjectIds);
    QCoro::Task<QStringList> getStudentSubjectIds(QString id);
    // Offline, or when the backend cannot be reached: none (the courses' names and fees are not
    // kept locally).
    QCoro::Task<StudentCourses> getStudentSubjectsWithTeachers(QString id);
    // Offline: no codes.
    QCoro::Task<InvitationCodes> getInvitationCodes(QString id);
    QCoro::Task<std::optional<Student>> getStudentByBarcode(QString code);

    // The figures of the centre's whole roster as this machine keeps it (the last whole read and the
    // students written here since), whatever page or search a screen shows; none when it keeps no
    // roster yet. Parsed on a worker thread.
    QCoro::Task<std::optional<RosterCounts>> getRosterCounts();

    // The cached roster with the local students it lacks (every local student when nothing is
    // cached); stored back when it gained any.
    QList<Student> getOfflineStudents();
    // The same as cached entries: a list converts only the page it shows (_pageOf).
    QList<QJsonObject> _offlineEntries();
    // The same with the cached text parsed on a worker thread. The text and the local students are
    // taken when asked, so the answer is the roster as it was then; it is stored back only when
    // nothing wrote the roster meanwhile.
    QCoro::Task<QList<QJsonObject>> _offlineEntriesOffThread();
    // The query's page of `entries` as students (the whole list when it asks for no page).
    QList<Student> _pageOf(const QList<QJsonObject> &entries, const StudentsQuery &query) const;
    // The same, with a whole roster converted on a worker thread: thousands of students would hold
    // the UI thread.
    QCoro::Task<QList<Student>> _pageOfOffThread(QList<QJsonObject> entries, StudentsQuery query) const;
    // The first cached student whose entry is wanted, only that one converted.
    std::optional<Student> _cachedStudent(const std::function<bool(const QJsonObject &)> &isWanted) const;
    // The unsynced local students missing from `students`, put in front.
    QList<Student> _mergeUnsyncedStudents(QList<Student> students);
    // Writes the students' local rows (and their subject rows, when they have subjects) in one
    // transaction; a failure is only logged.
    void _saveToLocalDatabase(const QList<Student> &students, bool synced);
    void _deleteFromLocalDatabase(const QString &id);
    static Student _studentFromRow(const StudentData &row, const QStringList &subjectIds);

private:
    // The database registered in the service locator, or none.
    static std::shared_ptr<AppDatabase> _localDatabase();
    // The student as its local row has it; none without a row.
    std::optional<Student> _localStudent(const QString &id) const;
    // The student as this machine keeps it: the cached roster's entry, else its local row.
    std::optional<Student> _keptStudent(const QString &id) const;
    // A queued update's record: the student, and what this edit changed since the student was kept
    // here, cached or in its local row (joined to an edit still waiting), so the sync sends only
    // that and weighs it against changes made elsewhere. Without a kept student, or after a
    // waiting add, the student goes whole.
    QJsonObject _queuedUpdateOf(const Student &student) const;
    // Sends a new student, marks its row synced and refreshes the cached roster.
    QCoro::Task<AddedStudent> _addRemotely(Student student);
    QList<Student> _studentsFromRows(const QList<StudentData> &rows, bool allSubjects) const;
    // The local students an offline read lays over the cached roster: all of them when nothing
    // usable is cached, else the unsynced ones.
    QList<Student> _localStudents(AppDatabase &db, bool all) const;
    // Appends those of `local` that `entries` lacks; whether it appended any.
    static bool _appendMissing(QList<QJsonObject> &entries, const QList<Student> &local);

    NetworkMonitor &m_network;
    std::shared_ptr<StudentsRemoteSource> m_remote;
    StudentsLocalSource m_local;
    LocalRecords<Student, StudentsTable> m_records;
};
