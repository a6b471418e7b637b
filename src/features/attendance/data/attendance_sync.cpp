#include "features/attendance/data/attendance_sync.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include "core/database/app_database.h"
#include "core/sync/queued_record.h"
#include "core/sync/row_pull.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_table_registry.h"
#include "core/sync/synced_rows.h"
#include "features/attendance/data/attendance_local_source.h"
#include "features/attendance/data/attendance_remote_source.h"
#include "features/attendance/domain/attendance_mark.h"

namespace {

const QStringList entityNames { QStringLiteral("attendance") };

// Puts the columns the row holds over `record`; an empty slot or note in the row is none and an
// unknown status is absent.
void overlay(AttendanceRecord &record, const AttendanceData &row)
{
    record.id = row.id;
    record.studentId = row.studentId;
    record.sessionId = row.sessionId && !row.sessionId->isEmpty() ? row.sessionId : std::nullopt;
    record.date = row.date.toLocalTime();
    record.status = SyncedRows::enumOr(row.status, AttendanceStatus::absent);
    record.notes = row.notes && !row.notes->isEmpty() ? row.notes : std::nullopt;
    record.checkInTime = row.checkInTime;
    record.checkOutTime = row.checkOutTime;
}

// The mark to send for `id`, marked when its row last changed: none when its row is gone or
// already synced (a newer push took it).
std::optional<AttendanceMark> unsyncedMark(
    AppDatabase &db, const QString &id, const std::optional<QJsonObject> &record)
{
    const std::optional<AttendanceData> row = db.attendance().selectOneOrNone(Attendance::id.equals(id));
    if (!row || row->isSynced)
        return std::nullopt;
    AttendanceRecord mark = record ? AttendanceLocalSource::fromMap(*record) : AttendanceRecord {};
    overlay(mark, *row);
    mark.studentName = SyncedRows::studentName(db, row->studentId);
    return AttendanceMark { mark, row->updatedAt };
}

// The backend's copy of each mark of `marks`, by student, session and day: one read per session
// and day. Of two copies of one mark there (written before the key held), the later.
QCoro::Task<QHash<QString, AttendanceRemoteSource::SavedMark>> backendCopies(QList<AttendanceMark> marks)
{
    QMap<QString, QList<AttendanceMark>> bySessionDay;
    for (const AttendanceMark &mark : std::as_const(marks))
        bySessionDay[mark.record.sessionId.value_or(QString()) + QLatin1Char('|')
            + AttendanceRemoteSource::dayText(mark.record.date)]
            .append(mark);
    QHash<QString, AttendanceRemoteSource::SavedMark> copies;
    AttendanceRemoteSource remote;
    for (const QList<AttendanceMark> &group : std::as_const(bySessionDay)) {
        QStringList studentIds;
        for (const AttendanceMark &mark : group)
            studentIds.append(mark.record.studentId);
        const AttendanceRecord &first = group.first().record;
        QCoro::Task<QList<AttendanceRemoteSource::SavedMark>> reading
            = remote.savedMarks(first.sessionId, first.date, studentIds);
        for (const AttendanceRemoteSource::SavedMark &copy : co_await std::move(reading)) {
            const QString key
                = AttendanceMark::keyOf(copy.mark.record.studentId, first.sessionId, first.date.date());
            const auto known = copies.constFind(key);
            if (known == copies.cend() || AttendanceMark::isLater(copy.mark.markedAt, known->mark.markedAt))
                copies.insert(key, copy);
        }
    }
    co_return copies;
}

// Replaces the local row of `local` by the backend's copy of the same mark, synced, unless the row
// was marked again since it was compared: that newer mark stays for the next push.
void takeBackendCopy(
    AppDatabase &db, const AttendanceMark &local, const AttendanceMark &copy, const QDateTime &now)
{
    const QString &localId = local.record.id;
    const Condition unchanged
        = Attendance::id.equals(localId) && Attendance::updatedAt.equals(*local.markedAt);
    if (!db.attendance().selectOneOrNone(unchanged))
        return;
    const AttendanceRecord &record = copy.record;
    AttendanceCompanion changes;
    changes.id = record.id;
    changes.studentId = record.studentId;
    changes.sessionId = record.sessionId.value_or(QString());
    changes.date = record.date;
    changes.status = enumName(record.status);
    changes.notes = record.notes.value_or(QString());
    changes.checkInTime = record.checkInTime;
    changes.checkOutTime = record.checkOutTime;
    changes.isSynced = true;
    changes.updatedAt = now;
    if (localId != record.id)
        db.attendance().deleteWhere(Attendance::id.equals(record.id));
    db.attendance().update(changes, unchanged);
}

// Sends marks waiting on this machine. A mark the backend already holds for the same student,
// session (or none) and day changes that row, under the row's id; where the backend's copy was
// marked later, it stands and replaces the mark here. A mark without a session, which the key
// never reaches, is written by id.
QCoro::Task<> sendMarks(AppDatabase &db, QList<AttendanceMark> marks)
{
    AttendanceRemoteSource remote;
    QList<AttendanceMark> keyed;
    QHash<QString, qsizetype> keyedAt;
    QStringList dropped; // older local copies of a mark sent here, left from before one row per mark
    for (const AttendanceMark &mark : std::as_const(marks)) {
        const QString key = AttendanceMark::keyOf(mark.record);
        const qsizetype at = keyedAt.value(key, -1);
        if (at < 0) {
            keyedAt.insert(key, keyed.size());
            keyed.append(mark);
        } else if (AttendanceMark::isLater(mark.markedAt, keyed[at].markedAt)) {
            dropped.append(keyed[at].record.id);
            keyed[at] = mark;
        } else {
            dropped.append(mark.record.id);
        }
    }
    if (keyed.isEmpty())
        co_return;
    const QHash<QString, AttendanceRemoteSource::SavedMark> copies = co_await backendCopies(keyed);
    QList<AttendanceMark> sent;
    QList<AttendanceMark> sentById; // onto rows the key cannot reach
    QList<QPair<AttendanceMark, AttendanceMark>> superseded; // this machine's mark, the backend's later copy
    QHash<QString, QString> localIds; // sent id -> local id
    for (AttendanceMark mark : std::as_const(keyed)) {
        const QString localId = mark.record.id;
        bool byId = !mark.record.sessionId || mark.record.sessionId->isEmpty();
        if (const auto copy = copies.constFind(AttendanceMark::keyOf(mark.record)); copy != copies.cend()) {
            if (AttendanceMark::isLater(copy->mark.markedAt, mark.markedAt)) {
                superseded.append({ mark, copy->mark });
                continue;
            }
            mark.record.id = copy->mark.record.id;
            byId = byId || !copy->onKey;
        }
        localIds.insert(mark.record.id, localId);
        (byId ? sentById : sent).append(mark);
    }
    if (!sent.isEmpty())
        co_await remote.upsertMarks(sent);
    if (!sentById.isEmpty())
        co_await remote.upsertMarksById(sentById);
    sent.append(sentById);
    const QDateTime now = Clock::instance().now();
    db.transaction([&] {
        if (!dropped.isEmpty())
            db.attendance().deleteWhere(Attendance::id.isIn(dropped));
        for (const AttendanceMark &mark : std::as_const(sent)) {
            const QString localId = localIds.value(mark.record.id);
            if (localId != mark.record.id)
                db.attendance().deleteWhere(Attendance::id.equals(mark.record.id));
            // A row marked again while this was sent keeps its change for the next push.
            AttendanceCompanion changes;
            changes.id = mark.record.id;
            changes.isSynced = true;
            db.attendance().update(
                changes, Attendance::id.equals(localId) && Attendance::updatedAt.equals(*mark.markedAt));
        }
        for (const auto &[local, copy] : std::as_const(superseded))
            takeBackendCopy(db, local, copy, now);
    });
}

// The marks of one session and day, as the attendance screen saves them together.
QString sessionOf(const std::optional<QJsonObject> &record)
{
    if (!record)
        return {};
    const QString sessionId = record->value(QStringLiteral("sessionId")).toString();
    const QString day = record->value(QStringLiteral("date")).toString().left(10);
    if (sessionId.isEmpty() || day.isEmpty())
        return {};
    return sessionId + QLatin1Char('|') + day;
}

// A session's waiting marks in one request; each row is marked synced after.
QCoro::Task<> pushSession(SyncService &engine, QList<QueuedPush> pushes)
{
    AppDatabase &db = engine.database();
    QList<AttendanceMark> marks;
    QSet<QString> ids;
    for (const QueuedPush &push : std::as_const(pushes)) {
        const QString &id = push.operation.recordId;
        if (ids.contains(id))
            continue;
        if (std::optional<AttendanceMark> mark = unsyncedMark(db, id, push.record)) {
            marks.append(std::move(*mark));
            ids.insert(id);
        }
    }
    if (!marks.isEmpty())
        co_await sendMarks(db, std::move(marks));
}

QCoro::Task<> pushQueued(SyncService &engine, SyncOperation operation, std::optional<QJsonObject> record)
{
    co_await AttendanceSync::push(engine, operation.recordId, std::move(record));
}

QCoro::Task<> deleteOnBackend(SyncService &, QString id)
{
    // The backend deletes by filter: a mark it no longer has is simply gone.
    co_await AttendanceRemoteSource().deleteAttendance(id);
}

// A pulled mark as the pull of rows writes it.
struct PulledMark
{
    QString id;
    AttendanceMark mark;
};

QCoro::Task<QList<PulledMark>> pulledMarks(QDate *firstDay, QDate *lastDay)
{
    AttendanceRemoteSource remote;
    QList<PulledMark> pulled;
    for (const AttendanceMark &mark : co_await remote.getMarks()) {
        const QDate day = mark.record.date.date();
        if (!firstDay->isValid() || day < *firstDay)
            *firstDay = day;
        if (!lastDay->isValid() || day > *lastDay)
            *lastDay = day;
        pulled.append({ mark.record.id, mark });
    }
    co_return pulled;
}

} // namespace

void AttendanceSync::registerWith(SyncTableRegistry &tables)
{
    tables.addQueuedRecords({ .tableNames = entityNames,
        .push = &pushQueued,
        .remove = &deleteOnBackend,
        .togetherKey = &sessionOf,
        .pushTogether = &pushSession });
    tables.addUnsyncedRowsPush({ .tableName = QStringLiteral("attendance"),
        .countLabel = QStringLiteral(" attendance records..."),
        .rowFailure = QStringLiteral("Error pushing attendance "),
        .tableFailure = QStringLiteral("Error in _pushAttendance: "),
        .unsyncedIds
        = [](AppDatabase &db) { return SyncedRows::unsyncedIds(db.attendance(), Attendance::isSynced); },
        .send = &AttendanceSync::push });
    tables.addPull({ QStringLiteral("attendance"), &AttendanceSync::pull });
}

QCoro::Task<> AttendanceSync::push(SyncService &engine, QString id, std::optional<QJsonObject> record)
{
    AppDatabase &db = engine.database();
    const std::optional<AttendanceMark> mark = unsyncedMark(db, id, record);
    if (!mark)
        co_return;
    QList<AttendanceMark> marks;
    marks.append(*mark);
    QCoro::Task<> sending = sendMarks(db, std::move(marks));
    co_await std::move(sending);
}

QCoro::Task<bool> AttendanceSync::pull(SyncService &engine, QString centerId)
{
    AppDatabase &db = engine.database();
    QDate firstDay;
    QDate lastDay;
    // This centre's rows on the pulled days by student, session and day, read at the first write.
    std::optional<QHash<QString, AttendanceData>> byMark;
    // The time of each mark this pull wrote: of two backend rows of one mark, the later stands.
    QHash<QString, std::optional<QDateTime>> pulledAt;
    const auto write = [&](const PulledMark &pulled, const QDateTime &now) {
        const AttendanceRecord &record = pulled.mark.record;
        if (QueuedRecord::hasPendingDelete(engine.queue(), entityNames, record.id))
            return;
        if (!byMark) {
            byMark.emplace();
            for (const AttendanceData &row : db.attendance().select(Attendance::centerId.equals(centerId)
                     && Attendance::date.isGreaterOrEqual(QDateTime(firstDay.addDays(-1), QTime(0, 0)))
                     && Attendance::date.isLessThan(QDateTime(lastDay.addDays(2), QTime(0, 0))))) {
                const QString key
                    = AttendanceMark::keyOf(row.studentId, row.sessionId, row.date.toLocalTime().date());
                if (!key.isEmpty())
                    byMark->insert(key, row);
            }
        }
        const QString key = AttendanceMark::keyOf(record);
        if (!key.isEmpty() && pulledAt.contains(key)
            && !AttendanceMark::isLater(pulled.mark.markedAt, pulledAt.value(key)))
            return;
        // A change of this machine still waiting stands, unless the pulled mark was made after it.
        std::optional<AttendanceData> sameMark
            = key.isEmpty() ? std::nullopt : std::optional(byMark->value(key));
        if (sameMark && sameMark->id.isEmpty())
            sameMark.reset();
        for (const std::optional<AttendanceData> &local :
            { db.attendance().selectOneOrNone(Attendance::id.equals(record.id)), sameMark }) {
            if (local && !local->isSynced && !AttendanceMark::isLater(pulled.mark.markedAt, local->updatedAt))
                return;
        }
        if (sameMark && sameMark->id != record.id)
            db.attendance().deleteWhere(Attendance::id.equals(sameMark->id));
        const AttendanceData row { record.id, centerId, record.studentId, record.sessionId, record.date,
            enumName(record.status), record.notes, record.checkInTime, record.checkOutTime, true, now };
        db.attendance().insertOrUpdate(row);
        if (!key.isEmpty()) {
            byMark->insert(key, row);
            pulledAt.insert(key, pulled.mark.markedAt);
        }
    };
    const RowPullTexts texts { QStringLiteral("Error in _pullAttendance: "),
        QStringLiteral(" attendance records from server..."), QStringLiteral("Error pulling attendance ") };
    QCoro::Task<bool> pulling
        = SyncedRows::pullRows<PulledMark>(db, texts, pulledMarks(&firstDay, &lastDay), write);
    co_return co_await std::move(pulling);
}
