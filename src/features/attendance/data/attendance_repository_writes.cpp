#include "features/attendance/data/attendance_repository.h"

#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/sync/record_changes.h"
#include "core/sync/sync_operation.h"
#include "core/sync/write_through.h"
#include "core/utils/records_by_id.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"
#include "platform/key_value_store.h"

using BackendRequests::currentError;
using RecordChanges::writeThrough;

namespace {

const QString entity = QStringLiteral("attendance");
const QString tag = QStringLiteral("AttendanceRepo");

QList<QJsonObject> mapsOf(const QList<AttendanceRecord> &records)
{
    QList<QJsonObject> maps;
    maps.reserve(records.size());
    for (const AttendanceRecord &record : records)
        maps.append(AttendanceLocalSource::toMap(record));
    return maps;
}


} // namespace

std::optional<AttendanceData> AttendanceRepository::_localRow(const QString &id) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return std::nullopt;
    try {
        return db->attendance().selectOneOrNone(Attendance::id.equals(id));
    } catch (...) {
        return std::nullopt;
    }
}

void AttendanceRepository::_saveLocalRows(const QList<AttendanceRecord> &records, bool synced)
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db || records.isEmpty())
        return;
    try {
        // In UTC, so the rows' one shared time is not looked up in the local zone once per row.
        const QDateTime now = Clock::instance().now().toUTC();
        const QString centerId = CenterScope::currentOrEmpty();
        QList<AttendanceData> rows;
        rows.reserve(records.size());
        for (const AttendanceRecord &record : records) {
            AttendanceData row;
            row.id = record.id;
            row.centerId = centerId;
            row.studentId = record.studentId;
            row.sessionId = record.sessionId.value_or(QString());
            row.date = record.date;
            row.status = enumName(record.status);
            row.notes = record.notes.value_or(QString());
            row.checkInTime = record.checkInTime;
            row.checkOutTime = record.checkOutTime;
            row.isSynced = synced;
            row.updatedAt = now;
            rows.append(row);
        }
        db->batch([&](Batch &batch) { batch.insertAll(db->attendance(), rows, InsertMode::InsertOrUpdate); });
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [AttendanceRepo] Error saving to local database: ") + currentError());
    }
}

void AttendanceRepository::_deleteLocalRow(const QString &id)
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return;
    try {
        db->attendance().deleteWhere(Attendance::id.equals(id));
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [AttendanceRepo] Error deleting from local database: ") + currentError());
    }
}

void AttendanceRepository::_mergeIntoDayLists(const QList<AttendanceRecord> &records, const QList<QJsonObject> &maps)
{
    struct DayList
    {
        QDateTime day;
        QList<QJsonObject> entries;
        QHash<QString, qsizetype> indexById;
    };
    QList<DayList> lists;
    QHash<QString, qsizetype> listByDay;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString key = AttendanceRemoteSource::dayText(records[i].date);
        auto found = listByDay.constFind(key);
        if (found == listByDay.cend()) {
            DayList list{records[i].date, m_local.dayListEntries(records[i].date), {}};
            for (qsizetype at = list.entries.size() - 1; at >= 0; --at)
                list.indexById.insert(list.entries[at].value(QStringLiteral("id")).toString(), at);
            lists.append(std::move(list));
            found = listByDay.insert(key, lists.size() - 1);
        }
        DayList &list = lists[*found];
        // The first entry with the id is replaced; a new id is appended.
        const auto existing = list.indexById.constFind(records[i].id);
        if (existing != list.indexById.cend()) {
            list.entries[*existing] = maps[i];
        } else {
            list.indexById.insert(records[i].id, list.entries.size());
            list.entries.append(maps[i]);
        }
    }
    for (const DayList &list : std::as_const(lists))
        m_local.saveDayListEntries(list.day, list.entries);
}

void AttendanceRepository::_removeFromDayLists(const QString &id)
{
    const std::optional<AttendanceData> row = _localRow(id);
    if (!row)
        return;
    const QDateTime day = row->date.toLocalTime();
    QList<AttendanceRecord> records = m_local.getAttendanceByDate(day);
    if (records.removeIf([&](const AttendanceRecord &record) { return record.id == id; }) > 0)
        m_local.saveAttendance(day, records);
}

RecordChanges::UndoLocal AttendanceRepository::_undoFor(const QList<AttendanceRecord> &records, const QStringList &ids)
{
    LocalCopy copy;
    QHash<QString, AttendanceData> rows;
    if (const std::shared_ptr<AppDatabase> db = _localDatabase()) {
        try {
            for (const AttendanceData &row : db->attendance().select(Attendance::id.isIn(ids)))
                rows.insert(row.id, row);
        } catch (...) {
            Console::print(QStringLiteral("⚠️ [AttendanceRepo] Error reading the local rows: ") + currentError());
        }
    }
    QList<QDateTime> days;
    for (const AttendanceRecord &record : records)
        days.append(record.date);
    for (const QString &id : ids) {
        const auto row = rows.constFind(id);
        copy.rows.append({id, row == rows.cend() ? std::nullopt : std::optional(*row)});
        if (row != rows.cend())
            days.append(row->date.toLocalTime());
    }
    QSet<QString> keys;
    for (const QDateTime &day : std::as_const(days)) {
        const QString key = AttendanceRemoteSource::dayText(day);
        if (!keys.contains(key)) {
            keys.insert(key);
            copy.dayLists.append({day, m_local.getAttendanceByDate(day)});
        }
    }
    return [this, copy] { _restoreLocalCopy(copy); };
}

void AttendanceRepository::_restoreLocalCopy(const LocalCopy &copy)
{
    try {
        // Only the records of this write go back: other writes may have changed the lists since.
        for (const auto &[day, before] : copy.dayLists) {
            QList<AttendanceRecord> records = m_local.getAttendanceByDate(day);
            for (const auto &[id, row] : copy.rows) {
                const qsizetype index = RecordsById::indexOf(before, id);
                RecordsById::restore(records, id, index >= 0 ? std::optional(before[index]) : std::nullopt, index);
            }
            m_local.saveAttendance(day, records);
        }
        const std::shared_ptr<AppDatabase> db = _localDatabase();
        if (!db)
            return;
        db->transaction([&] {
            for (const auto &[id, row] : copy.rows) {
                db->attendance().deleteWhere(Attendance::id.equals(id));
                if (row)
                    db->attendance().insert(*row);
            }
        });
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [AttendanceRepo] Error restoring the local copy: ") + currentError());
    }
}

QCoro::Task<> AttendanceRepository::addBulkAttendance(QList<AttendanceRecord> records)
{
    if (records.isEmpty())
        co_return;
    QStringList ids;
    for (AttendanceRecord &record : records) {
        if (record.id.isEmpty())
            record.id = Ids::newUuid();
        ids.append(record.id);
    }
    // One map per record serves the day list and the queued change alike.
    const QList<QJsonObject> maps = mapsOf(records);
    QList<QPair<QString, std::optional<QJsonObject>>> queued;
    queued.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        queued.append({records[i].id, maps[i]});
    if (!m_network.isOnline()) {
        // Nothing to undo offline. The day list is written once; the rows and their queued
        // changes are one commit.
        KeyValueStore::Batch oneWrite;
        _mergeIntoDayLists(records, maps);
        RecordChanges::inOneCommit([&] {
            _saveLocalRows(records, false);
            RecordChanges::queueAll(SyncOperationType::Create, entity, queued, tag);
        });
        co_return;
    }
    RecordChanges::Write<void> write{
        .local = [&] {
            RecordChanges::UndoLocal undo = _undoFor(records, ids);
            _mergeIntoDayLists(records, maps);
            _saveLocalRows(records, false);
            return undo;
        },
        .remote = [&] { return m_remote->addBulkAttendance(records); },
        .stored = [&] { _saveLocalRows(records, true); },
        .queued = {SyncOperationType::Create, entity, queued, tag},
        .failureLine = QStringLiteral("⚠️ [AttendanceRepo] Online bulk attendance failed, queued offline: "),
    };
    co_await writeThrough(m_network, std::move(write));
}

QCoro::Task<> AttendanceRepository::updateAttendance(AttendanceRecord record)
{
    const QList<AttendanceRecord> changed(1, record);
    // Not on the backend yet (its create is still queued): the queued change sends it.
    const QString notFoundLine =
        QStringLiteral("⚠️ [AttendanceRepo] The backend has no record ") + record.id + QStringLiteral(", queueing");
    RecordChanges::Write<bool> write{
        .local = [&] {
            RecordChanges::UndoLocal undo = _undoFor(changed, QStringList(1, record.id));
            _mergeIntoDayLists(changed, mapsOf(changed));
            _saveLocalRows(changed, false);
            return undo;
        },
        .remote = [&] { return m_remote->updateAttendance(record); },
        .stored = [&](bool) { _saveLocalRows(changed, true); },
        .queued = {SyncOperationType::Update, entity, record.id, AttendanceLocalSource::toMap(record), tag},
        .failureLine = QStringLiteral("⚠️ [AttendanceRepo] Online update failed, queued: "),
        .notOnBackendLine = notFoundLine,
    };
    co_await writeThrough(m_network, std::move(write));
}

QCoro::Task<> AttendanceRepository::deleteAttendance(QString recordId)
{
    RecordChanges::Write<void> write{
        .local = [&] {
            RecordChanges::UndoLocal undo = _undoFor(QList<AttendanceRecord>(), QStringList(1, recordId));
            _removeFromDayLists(recordId);
            _deleteLocalRow(recordId);
            return undo;
        },
        .remote = [&] { return m_remote->deleteAttendance(recordId); },
        .queued = {SyncOperationType::Delete, entity, recordId, std::nullopt, tag},
        .failureLine = QStringLiteral("⚠️ [AttendanceRepo] Online delete failed, queued: "),
    };
    co_await writeThrough(m_network, std::move(write));
}
