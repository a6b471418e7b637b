#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/sync/sync_service.h"

class RecordPush;

// The second stage of a run: sends every local row still marked unsynced in students, subjects,
// timetable slots, groups, payments and attendance, in that order, and marks each synced once sent. A row that
// fails stays unsynced for the next run and the others go on; a row this machine refused to mark
// (a read-only file, a full disk) fails the stage. A queued copy of the same record
// still waiting lends its fields, so the table push and the queue send a record alike.
class SyncTablePush final : public SyncStage
{
public:
    QCoro::Task<> run(SyncService &engine) override;

    QCoro::Task<> _pushChanges(SyncService &engine);
    QCoro::Task<> _pushStudents(SyncService &engine);
    QCoro::Task<> _pushSubjects(SyncService &engine);
    QCoro::Task<> _pushSessions(SyncService &engine);
    QCoro::Task<> _pushGroups(SyncService &engine);
    QCoro::Task<> _pushPayments(SyncService &engine);
    QCoro::Task<> _pushAttendance(SyncService &engine);

private:
    // What the console calls one table's rows and their failures.
    struct TableTexts
    {
        QString tableName;       // the entity name the repositories queue under
        QString countLabel;      // " students..."
        QString rowFailure;      // "Error pushing student "
        QString tableFailure;    // "Error in _pushStudents: "
        bool failsThePush;       // whether a table that cannot be read fails the whole push
    };
    using Send = QCoro::Task<> (RecordPush::*)(QString, std::optional<QJsonObject>);

    QCoro::Task<> pushTable(SyncService &engine, TableTexts texts, std::function<QStringList()> readIds, Send send);
    QCoro::Task<> pushRows(SyncService &engine, TableTexts texts, QStringList ids, Send send);
};
