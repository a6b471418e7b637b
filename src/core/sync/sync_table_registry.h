#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/sync/sync_operation.h"

class AppDatabase;
class SyncService;

// One queued create or update as the runner hands it to executors that send several at once: the
// operation and the newest queued "record" of the same record.
struct QueuedPush
{
    SyncOperation operation;
    std::optional<QJsonObject> record;
};

// How the queue runner sends the queued operations of one kind of record. The area that owns the
// records provides it.
struct QueuedRecordExecutors
{
    // The names the repositories queue these records under (a table and its older aliases).
    QStringList tableNames = {};
    // Sends a create or an update, given the newest queued "record" of the same record. Unset: the
    // runner refuses such operations as unsupported.
    std::function<QCoro::Task<>(
        SyncService &engine, SyncOperation operation, std::optional<QJsonObject> record)>
        push = {};
    // Only creations are sent; an update is refused as unsupported.
    bool pushesCreationsOnly = false;
    // Deletes the record on the backend. Unset: the runner refuses a delete as unsupported.
    std::function<QCoro::Task<>(SyncService &engine, QString recordId)> remove = {};
    // Creates and updates queued one after another under the same non-empty key (the marks of one
    // session) go in one request through pushTogether; when it fails, each is sent alone. Unset:
    // each operation goes alone.
    std::function<QString(const std::optional<QJsonObject> &record)> togetherKey = {};
    std::function<QCoro::Task<>(SyncService &engine, QList<QueuedPush> pushes)> pushTogether = {};
};

// How the push of unsynced rows sends one local table: the rows still marked unsynced, one by one.
struct UnsyncedRowsPush
{
    QString tableName; // the entity name the repositories queue under
    QString countLabel; // " students...", after "Pushing <count>"
    QString rowFailure; // "Error pushing student ", before the row's id
    QString tableFailure; // "Error in _pushStudents: ", when the table cannot be read
    bool failsThePush = true; // whether a table that cannot be read fails the whole push
    std::function<QStringList(AppDatabase &database)> unsyncedIds = {};
    // Sends one row (a queued copy of the same record still waiting lends its fields) and marks it synced.
    std::function<QCoro::Task<>(SyncService &engine, QString id, std::optional<QJsonObject> record)> send
        = {};
};

// One kind of record the pull reads from the backend and writes into the local tables.
struct PulledKind
{
    QString kind; // how the pull names it when it did not come whole ("group enrollments")
    // Gives false when the kind did not come whole, after writing why; a write the machine refused
    // is thrown on.
    std::function<QCoro::Task<bool>(SyncService &engine, QString centerId)> pull = {};
};

// What the synchronisation engine knows of the tables it keeps in step: each area registers its
// own at start-up. The pushes of unsynced rows and the pulls run in the order they were registered.
class SyncTableRegistry final
{
public:
    void addQueuedRecords(QueuedRecordExecutors executors);
    void addUnsyncedRowsPush(UnsyncedRowsPush push);
    void addPull(PulledKind pulled);

    // The executors of the table an operation was queued under; none when no area registered it.
    const QueuedRecordExecutors *queuedRecordsOf(const QString &tableName) const;
    const QList<UnsyncedRowsPush> &unsyncedRowsPushes() const { return m_unsyncedRowsPushes; }
    const QList<PulledKind> &pulls() const { return m_pulls; }

private:
    QList<QueuedRecordExecutors> m_queuedRecords;
    QList<UnsyncedRowsPush> m_unsyncedRowsPushes;
    QList<PulledKind> m_pulls;
};
