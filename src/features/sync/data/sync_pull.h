#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "core/sync/sync_service.h"
#include "shared/models/models.h"

class AppDatabase;

// The last stage of a run: reads the centre's students, subjects, timetable slots, groups, payments
// and newest attendance marks from the backend and writes them into the local tables, marked synced. Each kind is
// written in one transaction; a kind that fails writes its line and the next kind pulls. A local
// row still unsynced keeps its change, a record whose delete is still queued is not brought back,
// and nothing is deleted. Without a centre nothing is written.
class SyncPull final : public SyncStage
{
public:
    QCoro::Task<> run(SyncService &engine) override;

    QCoro::Task<> _pullChanges(SyncService &engine);
    QCoro::Task<> _pullStudents(SyncService &engine, QString centerId);
    QCoro::Task<> _pullSubjects(SyncService &engine, QString centerId);
    QCoro::Task<> _pullSessions(SyncService &engine, QString centerId);
    QCoro::Task<> _pullGroups(SyncService &engine, QString centerId);
    QCoro::Task<> _pullPayments(SyncService &engine, QString centerId);
    QCoro::Task<> _pullAttendance(SyncService &engine, QString centerId);
    // Writes the roster read by _pullStudents in one transaction.
    static void _writeStudents(SyncService &engine, const QString &centerId, const QList<Student> &students);
};
