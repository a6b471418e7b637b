#include "features/attendance/data/attendance_repository.h"

#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/backend_requests.h"
#include "core/sync/record_changes.h"
#include "core/sync/sync_operation.h"
#include "core/utils/records_by_id.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"
#include "platform/key_value_store.h"

using BackendRequests::currentError;

namespace {

const QString entity = QStringLiteral("attendance");

QList<QJsonObject> mapsOf(const QList<AttendanceRecord> &records)
{
    QList<QJsonObject> maps;
    maps.reserve(records.size());
    for (const AttendanceRecord &record : records)
        maps.append(AttendanceLocalSource::toMap(record));
    return maps;
}

void queueCreations(const QList<AttendanceRecord> &records, const QList<QJsonObject> &maps)
{
    QList<QPair<QString, std::optional<QJsonObject>>> changes;
    changes.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        changes.append({records[i].id, maps[i]});
    RecordChanges::queueAll(SyncOperationType::Create, entity, changes, QStringLiteral("AttendanceRepo"));
}

} // namespace

void AttendanceRepository::_queueSyncOperation(SyncOperationType type, const AttendanceRecord &record)
{
    const std::optional<QJsonObject> map =
        type == SyncOperationType::Delete ? std::nullopt : std::optional(AttendanceLocalSource::toMap(record));
    RecordChanges::queue(type, entity, record.id, map, QStringLiteral("AttendanceRepo"));
}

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
        const QString centerId = _getCenterId();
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

AttendanceRepository::LocalCopy AttendanceRepository::_takeLocalCopy(const QList<AttendanceRecord> &records,
                                                                      const QStringList &ids) const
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
    return copy;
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

void AttendanceRepository::_settleFailure(std::exception_ptr failure, const LocalCopy &before, const QString &line)
{
    RecordChanges::settleFailure(failure, [&] { _restoreLocalCopy(before); }, line);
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
    if (!m_network.isOnline()) {
        // Nothing to undo offline; the day list and the queued changes reach the disk in one write.
        KeyValueStore::Batch oneWrite;
        _mergeIntoDayLists(records, maps);
        _saveLocalRows(records, false);
        queueCreations(records, maps);
        co_return;
    }
    const LocalCopy before = _takeLocalCopy(records, ids);
    _mergeIntoDayLists(records, maps);
    _saveLocalRows(records, false);
    std::exception_ptr failure;
    try {
        co_await m_remote->addBulkAttendance(records);
        _saveLocalRows(records, true);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    _settleFailure(failure, before, QStringLiteral("⚠️ [AttendanceRepo] Online bulk attendance failed, queued offline: "));
    queueCreations(records, maps);
}

QCoro::Task<> AttendanceRepository::updateAttendance(AttendanceRecord record)
{
    const QList<AttendanceRecord> changed(1, record);
    const LocalCopy before = _takeLocalCopy(changed, QStringList(1, record.id));
    _mergeIntoDayLists(changed, mapsOf(changed));
    _saveLocalRows(changed, false);
    if (m_network.isOnline()) {
        std::exception_ptr failure;
        try {
            if (co_await m_remote->updateAttendance(record)) {
                _saveLocalRows(changed, true);
                co_return;
            }
            // Not on the backend yet (its create is still queued): the queued change sends it.
            Console::print(QStringLiteral("⚠️ [AttendanceRepo] The backend has no record ") + record.id
                           + QStringLiteral(", queueing"));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            _settleFailure(failure, before, QStringLiteral("⚠️ [AttendanceRepo] Online update failed, queued: "));
    }
    _queueSyncOperation(SyncOperationType::Update, record);
}

QCoro::Task<> AttendanceRepository::deleteAttendance(QString recordId)
{
    const LocalCopy before = _takeLocalCopy(QList<AttendanceRecord>(), QStringList(1, recordId));
    _removeFromDayLists(recordId);
    _deleteLocalRow(recordId);
    AttendanceRecord deleted;
    deleted.id = recordId;
    if (m_network.isOnline()) {
        std::exception_ptr failure;
        try {
            co_await m_remote->deleteAttendance(recordId);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        _settleFailure(failure, before, QStringLiteral("⚠️ [AttendanceRepo] Online delete failed, queued: "));
    }
    _queueSyncOperation(SyncOperationType::Delete, deleted);
}
