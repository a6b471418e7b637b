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
// kind pulls. A local row still unsynced keeps its change, a record whose delete is still queued is
// not brought back, and nothing is deleted. Without a centre nothing is written.
class SyncPull final : public SyncStage
{
public:
    QCoro::Task<> run(SyncService &engine) override;

    QCoro::Task<> _pullChanges(SyncService &engine);
    QCoro::Task<> _pullStudents(SyncService &engine, QString centerId);
    QCoro::Task<> _pullSubjects(SyncService &engine, QString centerId);
    QCoro::Task<> _pullSessions(SyncService &engine, QString centerId);
    QCoro::Task<> _pullGroups(SyncService &engine, QString centerId);
    QCoro::Task<> _pullEnrollments(SyncService &engine);
    QCoro::Task<> _pullPayments(SyncService &engine, QString centerId);
    QCoro::Task<> _pullAttendance(SyncService &engine, QString centerId);
    // Writes the roster read by _pullStudents in one transaction.
    static void _writeStudents(SyncService &engine, const QString &centerId, const QList<Student> &students);
    // Writes the memberships read by _pullEnrollments in one transaction. A synced membership
    // still active here that the backend no longer lists active, and that was not written since
    // `readFrom`, ends too (as withdrawn).
    static void _writeEnrollments(AppDatabase &db, const QList<StudentGroupEnrollment> &enrollments,
                                  const QDateTime &readFrom);
};
