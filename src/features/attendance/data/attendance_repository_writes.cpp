/*
 * Saves, updates and deletes attendance marks offline-first, keeping two local copies in step: the
 * database rows and the day lists held by the local source. Each public operation builds a write
 * with a local change, a backend request and a queued change, and hands it to writeThrough. The
 * local change runs through _changeLocally, which returns the undo used when neither the backend
 * nor the queue takes the write. Marks are matched by id and, where they have one, by a key of
 * student, session and day, so one mark ends up in one row. Rows are saved unsynced first and
 * marked synced once the backend has them.
 */
#include "features/attendance/data/attendance_repository.h"

#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/error/app_exceptions.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/transient_failure.h"
#include "core/sync/record_changes.h"
#include "core/sync/sync_operation.h"
#include "core/sync/write_through.h"
#include "core/utils/records_by_id.h"
#include "features/attendance/data/marks_kept_locally_exception.h"
#include "features/attendance/domain/attendance_mark.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"

using BackendRequests::currentError;
using RecordChanges::writeThrough;

namespace {

const QString entity = QStringLiteral("attendance");
const QString tag = QStringLiteral("AttendanceRepo");

// Keeps the order of the records: maps[i] belongs to records[i], which _mergeIntoDayLists relies
// on.
QList<QJsonObject> mapsOf(const QList<AttendanceRecord> &records)
{
    QList<QJsonObject> maps;
    maps.reserve(records.size());
    for (const AttendanceRecord &record : records)
        maps.append(AttendanceLocalSource::toMap(record));
    return maps;
}

} // namespace

// No database, no such row and a failed read all give nullopt, so a caller cannot tell them apart
// and has to treat each as an unknown mark.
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

// Reads the current centre's rows on the calendar days of the given dates. A read error is not
// caught here; both callers catch it and log it.
QList<AttendanceData> AttendanceRepository::_localRowsOn(const QList<QDateTime> &dates) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return {};
    QSet<QDate> days;
    QList<AttendanceData> rows;
    for (const QDateTime &date : dates) {
        const QDate day = date.date();
        // Each day is queried once, so no row is returned twice. Dates of 09:00 and 17:00 on 5
        // March give one query, from 5 March 00:00 up to but not including 6 March 00:00.
        if (days.contains(day))
            continue;
        days.insert(day);
        rows.append(db->attendance().select(Attendance::centerId.equals(CenterScope::currentOrEmpty())
            && Attendance::date.isGreaterOrEqual(QDateTime(day, QTime(0, 0)))
            && Attendance::date.isLessThan(QDateTime(day.addDays(1), QTime(0, 0)))));
    }
    return rows;
}

// Gives, by mark key, the id under which this machine already holds a mark. A failed read is
// logged and not passed on; addBulkAttendance then gives new ids to the marks it finds no id for.
QHash<QString, QString> AttendanceRepository::_localIdsByMark(const QList<AttendanceRecord> &records) const
{
    QList<QDateTime> dates;
    for (const AttendanceRecord &record : records)
        dates.append(record.date);
    QHash<QString, QString> ids;
    QHash<QString, QDateTime> markedAt;
    try {
        for (const AttendanceData &row : _localRowsOn(dates)) {
            // The day in the key is the local one: a row at 22:30 UTC on 4 March belongs to 5
            // March on a machine two hours ahead of UTC.
            const QString key
                = AttendanceMark::keyOf(row.studentId, row.sessionId, row.date.toLocalTime().date());
            // Rows without a key cannot be matched and are skipped. Of several rows of one mark
            // the last updated wins, whatever the read order: with rows of 10:00 and 10:05, the
            // 10:05 id either replaces the earlier one or stays when the other comes after it. On
            // equal times the first one read stays.
            if (key.isEmpty() || (ids.contains(key) && markedAt.value(key) >= row.updatedAt))
                continue;
            ids.insert(key, row.id);
            markedAt.insert(key, row.updatedAt);
        }
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [AttendanceRepo] Error reading the local rows: ") + currentError());
    }
    return ids;
}

// Inserts or overwrites one row per record, all with the same update time. Errors are logged
// rather than thrown, so a failing row store does not stop the backend request or the queueing.
void AttendanceRepository::_saveLocalRows(const QList<AttendanceRecord> &records, bool synced)
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db || records.isEmpty())
        return;
    try {
        // One row per student, session and day: a row of the same mark under another id (pulled
        // from another desk, or saved before this machine knew of it) gives way to this one.
        QHash<QString, QString> idOfMark;
        QList<QDateTime> dates;
        for (const AttendanceRecord &record : records) {
            // A record without a key is still saved, by its id, but pushes out no other row.
            if (const QString key = AttendanceMark::keyOf(record); !key.isEmpty()) {
                idOfMark.insert(key, record.id);
                dates.append(record.date);
            }
        }
        QStringList replaced;
        for (const AttendanceData &row : _localRowsOn(dates)) {
            const QString key
                = AttendanceMark::keyOf(row.studentId, row.sessionId, row.date.toLocalTime().date());
            // A row with the same id is left out because the insert below overwrites it. If the
            // row of a mark has id A and the mark is now saved under B, A is listed for deletion.
            if (idOfMark.contains(key) && idOfMark.value(key) != row.id)
                replaced.append(row.id);
        }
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
            // No session is stored as an empty string, as are missing notes; the sync code reads
            // both back as none.
            row.sessionId = record.sessionId.value_or(QString());
            row.date = record.date;
            row.status = enumName(record.status);
            row.notes = record.notes.value_or(QString());
            row.checkInTime = record.checkInTime;
            row.checkOutTime = record.checkOutTime;
            // An unsynced row is what the sync push looks for; it skips rows already flagged as
            // synced.
            row.isSynced = synced;
            // The sync takes this time as the moment the mark was made and compares it with the
            // backend's copy to decide which one stands.
            row.updatedAt = now;
            rows.append(row);
        }
        // The deletion is added ahead of the inserts, so the old row of a mark is out of the way
        // when its successor goes in.
        db->batch([&](Batch &batch) {
            if (!replaced.isEmpty())
                batch.deleteWhere(db->attendance(), Attendance::id.isIn(replaced));
            batch.insertAll(db->attendance(), rows, InsertMode::InsertOrUpdate);
        });
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [AttendanceRepo] Error saving to local database: ") + currentError());
    }
}

// Marks the sent records as synced here. keptAs maps the id a record was sent under to the id the
// backend keeps it under; the records are taken by value because their ids are rewritten.
void AttendanceRepository::_storeSent(QList<AttendanceRecord> records, const QHash<QString, QString> &keptAs)
{
    // With no renamed ids the day lists are already right from the local change, and just the rows
    // need their synced flag.
    if (keptAs.isEmpty()) {
        _saveLocalRows(records, true);
        return;
    }
    // The backend keeps some marks under the ids of its own rows of the same student and day: this
    // machine's copies take those ids, so the next save changes the same rows.
    QList<AttendanceRecord> renamed;
    for (AttendanceRecord &record : records) {
        const auto backendId = keptAs.constFind(record.id);
        if (backendId == keptAs.cend())
            continue;
        // This has to come before the new id is set and the rows are saved: the day list is found
        // through the row still stored under the old id.
        _removeFromDayLists(record.id);
        record.id = *backendId;
        renamed.append(record);
    }
    _mergeIntoDayLists(renamed, mapsOf(renamed));
    // All the records are saved, not just the renamed ones, since each needs the synced flag. For
    // a renamed mark with a key, this also deletes the row under the old id, as another row of the
    // same mark.
    _saveLocalRows(records, true);
}

// Call it after _removeFromDayLists, which needs the row to find the day.
void AttendanceRepository::_deleteLocalRow(const QString &id)
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return;
    try {
        db->attendance().deleteWhere(Attendance::id.equals(id));
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [AttendanceRepo] Error deleting from local database: ") + currentError());
    }
}

// Puts records into the lists of their days, with maps[i] as the entry for records[i]. Each list
// is loaded once, changed in memory and saved with the others at the end, so a whole class on one
// day costs one load.
void AttendanceRepository::_mergeIntoDayLists(
    const QList<AttendanceRecord> &records, const QList<QJsonObject> &maps)
{
    struct DayList
    {
        QDateTime day;
        QList<QJsonObject> entries;
        QHash<QString, qsizetype> indexById;
    };
    QList<DayList> lists;
    // Holds positions in lists rather than pointers, because appending another day may move the
    // elements.
    QHash<QString, qsizetype> listByDay;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString key = AttendanceRemoteSource::dayText(records[i].date);
        auto found = listByDay.constFind(key);
        if (found == listByDay.cend()) {
            DayList list { records[i].date, m_local.dayListEntries(records[i].date), {} };
            // Runs backwards so that the first of several entries with one id wins: for ids a, b,
            // a the index of a is set to 2 and then overwritten with 0.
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
            // The size before the append is the position the entry will get: with three entries it
            // is 3. Recording it lets a later record with the same id replace this entry instead
            // of adding a second one.
            list.indexById.insert(records[i].id, list.entries.size());
            list.entries.append(maps[i]);
        }
    }
    QList<QPair<QDateTime, QList<QJsonObject>>> changed;
    changed.reserve(lists.size());
    for (DayList &list : lists)
        changed.append({ list.day, std::move(list.entries) });
    _saveDayLists(changed);
}

// Does nothing when the row is missing, because the row's date is what tells which day list to
// open.
void AttendanceRepository::_removeFromDayLists(const QString &id)
{
    const std::optional<AttendanceData> row = _localRow(id);
    if (!row)
        return;
    const QDateTime day = row->date.toLocalTime();
    QList<QJsonObject> entries = m_local.dayListEntries(day);
    // The list is written back just when an entry was really removed.
    if (entries.removeIf([&](const QJsonObject &entry) { return entry.value(QStringLiteral("id")) == id; })
        > 0)
        _saveDayLists({ { day, entries } });
}

void AttendanceRepository::_saveDayLists(const QList<QPair<QDateTime, QList<QJsonObject>>> &lists)
{
    // Like a row, a list this machine refuses to keep is no failure of the save: whether the save
    // holds is for the backend or the queue to say.
    try {
        m_local.saveDayListEntries(lists);
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [AttendanceRepo] Error saving the day list: ") + currentError());
    }
}

// Runs a local change and returns the function that takes it back. The caller passes the ids of
// the records it is about to touch, as the undo covers those.
RecordChanges::UndoLocal AttendanceRepository::_changeLocally(
    const QList<AttendanceRecord> &records, const QStringList &ids, const std::function<void()> &change)
{
    // The day lists and the rows change in one transaction of the local database: both or neither.
    RecordChanges::UndoLocal undo;
    RecordChanges::inOneCommit([&] {
        // The copy must be taken before the change, or the undo would restore the changed state.
        // Sharing the transaction keeps the two together.
        undo = _undoFor(records, ids);
        change();
    });
    return undo;
}

// Copies the rows of the ids and the day lists concerned. The returned function owns its copy but
// holds a plain pointer to this repository, which must therefore outlive it.
RecordChanges::UndoLocal AttendanceRepository::_undoFor(
    const QList<AttendanceRecord> &records, const QStringList &ids)
{
    LocalCopy copy;
    QHash<QString, AttendanceData> rows;
    if (const std::shared_ptr<AppDatabase> db = _localDatabase()) {
        try {
            for (const AttendanceData &row : db->attendance().select(Attendance::id.isIn(ids)))
                rows.insert(row.id, row);
        } catch (...) {
            Console::print(
                QStringLiteral("⚠️ [AttendanceRepo] Error reading the local rows: ") + currentError());
        }
    }
    QList<QDateTime> days;
    for (const AttendanceRecord &record : records)
        days.append(record.date);
    for (const QString &id : ids) {
        const auto row = rows.constFind(id);
        // A nullopt row records that the id had none before the write, so that undoing removes the
        // new row.
        copy.rows.append({ id, row == rows.cend() ? std::nullopt : std::optional(*row) });
        // A delete passes no records, so the day of its list is known from the stored row alone.
        if (row != rows.cend())
            days.append(row->date.toLocalTime());
    }
    QSet<QString> keys;
    for (const QDateTime &day : std::as_const(days)) {
        const QString key = AttendanceRemoteSource::dayText(day);
        // Days are compared by their text, so thirty marks of one day copy its list once.
        if (!keys.contains(key)) {
            keys.insert(key);
            copy.dayLists.append({ day, m_local.getAttendanceByDate(day) });
        }
    }
    return [this, copy] { _restoreLocalCopy(copy); };
}

void AttendanceRepository::_restoreLocalCopy(const LocalCopy &copy)
{
    try {
        RecordChanges::inOneCommit([&] {
            // Only the records of this write go back: other writes may have changed the lists since.
            for (const auto &[day, before] : copy.dayLists) {
                // The list is read afresh and not replaced by the old copy, which would wipe out
                // entries other writes have added in the meantime.
                QList<AttendanceRecord> records = m_local.getAttendanceByDate(day);
                for (const auto &[id, row] : copy.rows) {
                    // An index of -1 means the record was not in the list before this write, and
                    // it is passed on as having no earlier value. Otherwise the old record goes
                    // back with its old position.
                    const qsizetype index = RecordsById::indexOf(before, id);
                    RecordsById::restore(
                        records, id, index >= 0 ? std::optional(before[index]) : std::nullopt, index);
                }
                m_local.saveAttendance(day, records);
            }
            const std::shared_ptr<AppDatabase> db = _localDatabase();
            if (!db)
                return;
            for (const auto &[id, row] : copy.rows) {
                // Deleting first lets the old row go back whole, with its former synced flag and
                // update time. Where there was no row, the deletion is the entire undo.
                db->attendance().deleteWhere(Attendance::id.equals(id));
                if (row)
                    db->attendance().insert(*row);
            }
        });
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [AttendanceRepo] Error restoring the local copy: ") + currentError());
    }
}

// The functions in the write refer to this coroutine's own variables, which stay alive because
// writeThrough is awaited here. Don't let the write outlive that await.
QCoro::Task<> AttendanceRepository::addBulkAttendance(QList<AttendanceRecord> records)
{
    if (records.isEmpty())
        co_return;
    // A student this machine already holds a mark for in the session that day keeps its id, so
    // saving again changes that mark.
    const QHash<QString, QString> markedIds = _localIdsByMark(records);
    QStringList ids;
    for (AttendanceRecord &record : records) {
        // An id the caller set is kept. Otherwise the id of the mark already held here is used,
        // and failing that a new one: if the student's mark for that session and day is stored as
        // A, a record without an id becomes A and updates that row.
        if (record.id.isEmpty())
            record.id = markedIds.value(AttendanceMark::keyOf(record));
        if (record.id.isEmpty())
            record.id = Ids::newUuid();
        ids.append(record.id);
    }
    // One map per record serves the day list and the queued change alike.
    const QList<QJsonObject> maps = mapsOf(records);
    // Each mark is queued as a change of its own under its record id, although the online request
    // sends them together.
    QList<QPair<QString, std::optional<QJsonObject>>> queued;
    queued.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        queued.append({ records[i].id, maps[i] });
    // A refusal keeps the marks here too, queued for the next sync: the user is told, and the marks
    // are not lost with the message.
    std::exception_ptr refusal;
    // Like every offline-first write, the marks count as saved only once the backend took them or
    // their queued changes are on this disk; otherwise what the save changed here is put back and
    // the failure reaches the caller.
    RecordChanges::Write<QHash<QString, QString>> write {
        .local =
            [&] {
                return _changeLocally(records, ids, [&] {
                    _mergeIntoDayLists(records, maps);
                    _saveLocalRows(records, false);
                });
            },
        .remote = [&] { return m_remote->addBulkAttendance(records); },
        .stored = [&](const QHash<QString, QString> &keptAs) { _storeSent(records, keptAs); },
        .queued = { SyncOperationType::Create, entity, queued, tag },
        .failureLine
        = QStringLiteral("⚠️ [AttendanceRepo] Online bulk attendance failed, queued offline: "),
        .waitsForQueue =
            [&](std::exception_ptr failure) {
                // A transient failure is the ordinary offline case and raises nothing here. Other
                // failures are remembered, so that the caller can be told after the marks have
                // been queued.
                if (isTransientFailure(failure))
                    return false;
                refusal = failure;
                return true;
            },
    };
    co_await writeThrough(m_network, std::move(write));
    // This can be checked just after the await, since refusal is set while the write runs.
    if (refusal) {
        const QString reason = errorText(refusal);
        Console::print(
            QStringLiteral(
                "⚠️ [AttendanceRepo] The backend refused the attendance, kept here and queued: ")
            + reason);
        // Tells the caller that the backend said no but the marks are kept, so it must not be
        // handled as a lost save.
        throw MarksKeptLocallyException(reason);
    }
}

// Changes one mark by its id through the same local steps as a bulk save. It sets no
// waitsForQueue, so MarksKeptLocallyException is not raised here.
QCoro::Task<> AttendanceRepository::updateAttendance(AttendanceRecord record)
{
    const QList<AttendanceRecord> changed(1, record);
    // Not on the backend yet (its create is still queued): the queued change sends it.
    const QString notFoundLine = QStringLiteral("⚠️ [AttendanceRepo] The backend has no record ")
        + record.id + QStringLiteral(", queueing");
    RecordChanges::Write<bool> write {
        .local =
            [&] {
                return _changeLocally(changed, QStringList(1, record.id), [&] {
                    _mergeIntoDayLists(changed, mapsOf(changed));
                    _saveLocalRows(changed, false);
                });
            },
        .remote = [&] { return m_remote->updateAttendance(record); },
        .stored = [&](bool) { _saveLocalRows(changed, true); },
        .queued = { SyncOperationType::Update, entity, record.id, AttendanceLocalSource::toMap(record), tag },
        .failureLine = QStringLiteral("⚠️ [AttendanceRepo] Online update failed, queued: "),
        .notOnBackendLine = notFoundLine,
    };
    co_await writeThrough(m_network, std::move(write));
}

// Removes a mark by id. There is no stored step, as no local row remains to be flagged as synced.
QCoro::Task<> AttendanceRepository::deleteAttendance(QString recordId)
{
    // The queued change carries no record, as the id is enough to delete by. While it waits, the
    // sync pull skips a backend mark with this id, so the mark does not come back.
    RecordChanges::Write<void> write {
        .local =
            [&] {
                return _changeLocally(QList<AttendanceRecord>(), QStringList(1, recordId), [&] {
                    // The day list goes first: once the row is deleted, its day can no longer be
                    // looked up and the entry would stay in the list.
                    _removeFromDayLists(recordId);
                    _deleteLocalRow(recordId);
                });
            },
        .remote = [&] { return m_remote->deleteAttendance(recordId); },
        .queued = { SyncOperationType::Delete, entity, recordId, std::nullopt, tag },
        .failureLine = QStringLiteral("⚠️ [AttendanceRepo] Online delete failed, queued: "),
    };
    co_await writeThrough(m_network, std::move(write));
}
