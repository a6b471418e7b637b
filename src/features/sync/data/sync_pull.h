#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "core/sync/sync_service.h"
#include "shared/models/group_models.h"
#include "shared/models/models.h"

class AppDatabase;

// The last stage of a run: reads the centre's students, subjects, timetable slots (with their
// groups), groups, the groups' active memberships, payments and newest attendance marks from the
// backend and writes them into the local tables, marked synced, so that any session can be marked
// offline. Each kind is written in one transaction; a kind that fails writes its line and the next
// kind pulls, and the stage then fails, naming the kinds that did not come whole. A write the
// machine refused (a read-only file, a full disk) fails the stage at once. A local row still
// unsynced keeps its change, a record whose delete is still queued is not brought back, and nothing
// is deleted. Without a centre nothing is written and the stage fails.
class SyncPull final : public SyncStage
{
public:
    QCoro::Task<> run(SyncService &engine) override;

    QCoro::Task<> _pullChanges(SyncService &engine);
    // Each gives false when its kind did not come whole (the backend's list could not be read, or a
    // record could not be written), after writing why; a write the machine refused is thrown on.
    QCoro::Task<bool> _pullStudents(SyncService &engine, QString centerId);
    QCoro::Task<bool> _pullSubjects(SyncService &engine, QString centerId);
    QCoro::Task<bool> _pullSessions(SyncService &engine, QString centerId);
    QCoro::Task<bool> _pullGroups(SyncService &engine, QString centerId);
    QCoro::Task<bool> _pullEnrollments(SyncService &engine);
    QCoro::Task<bool> _pullPayments(SyncService &engine, QString centerId);
    QCoro::Task<bool> _pullAttendance(SyncService &engine, QString centerId);
    // Writes the roster read by _pullStudents in one transaction; false when a student could not be
    // written.
    static bool _writeStudents(SyncService &engine, const QString &centerId, const QList<Student> &students);
    // Writes the memberships read by _pullEnrollments in one transaction. A synced membership
    // still active here that the backend no longer lists active, and that was not written since
    // `readFrom`, ends too (as withdrawn).
    static void _writeEnrollments(AppDatabase &db, const QList<StudentGroupEnrollment> &enrollments,
                                  const QDateTime &readFrom);
};
