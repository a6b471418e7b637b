/*
 * Answers attendance reads and runs the live session and QR operations, choosing between the
 * backend and this machine by asking the network monitor on each call. A day's view draws on three
 * sources: the backend's marks, the local table's rows and the stored day list, matched by id and
 * then by the key of `AttendanceMark::keyOf`. An online day read rewrites the day list, which
 * later supplies names and extra entries when the backend cannot be used. Local queries are
 * limited to the current centre. Session starts and QR texts have local substitutes, while ending
 * a session or asking its status lets a backend failure through.
 */
#include "features/attendance/data/attendance_repository.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>
#include <stdexcept>

#include "core/database/app_database.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/transient_failure.h"
#include "features/attendance/domain/attendance_mark.h"
#include "features/payments/data/payment_repository.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"
#include "platform/service_locator.h"

using BackendRequests::currentError;

namespace {

// Bounds the wait for a day's marks; running over it lands in the same catch as a failed request,
// so the screen gets the local view instead.
constexpr qint64 dayReadTimeLimitMs = 30'000;
constexpr qint64 universalQrWindowSeconds = 15;

// Midnight in this machine's zone. Day filters run from here up to, but not including, the
// midnight of `addDays(1)`, which stays right on days that are not 24 hours long.
QDateTime startOfLocalDay(QDate day)
{
    return QDateTime(day, QTime(0, 0));
}

// The mark a local row holds, without the names the row does not keep.
AttendanceRecord recordOfRow(const AttendanceData &row)
{
    // A status name the enum does not know becomes `present`, and an empty session id or note is
    // left unset, so a row storing "" and one storing null give the same record.
    AttendanceRecord record;
    record.id = row.id;
    record.studentId = row.studentId;
    if (row.sessionId && !row.sessionId->isEmpty())
        record.sessionId = row.sessionId;
    record.date = row.date.toLocalTime();
    record.status = enumFromName<AttendanceStatus>(row.status).value_or(AttendanceStatus::present);
    if (row.notes && !row.notes->isEmpty())
        record.notes = row.notes;
    record.checkInTime = row.checkInTime;
    record.checkOutTime = row.checkOutTime;
    return record;
}

} // namespace

AttendanceRepository::AttendanceRepository(
    NetworkMonitor &network, std::shared_ptr<AttendanceRemoteSource> remote)
    : m_network(network)
    , m_remote(std::move(remote))
{
}

// Null when no database is registered, so each caller checks the result before it queries.
std::shared_ptr<AppDatabase> AttendanceRepository::_localDatabase()
{
    ServiceLocator &locator = ServiceLocator::instance();
    return locator.isRegistered<AppDatabase>() ? locator.get<AppDatabase>() : nullptr;
}

// The day list is read first because both fallbacks need it and the merge takes names from it.
// Everything up to storing the merged list sits in one try, so a local read or write error also
// ends in the local view.
QCoro::Task<QList<AttendanceRecord>> AttendanceRepository::getAttendanceByDate(QDateTime date)
{
    const QList<AttendanceRecord> cached = m_local.getAttendanceByDate(date);
    if (!m_network.isOnline()) {
        Console::print(QStringLiteral("📴 [AttendanceRepo] Returning local data"));
        co_return _onThisMachine(date, cached);
    }
    try {
        const QList<AttendanceMark> backend
            = co_await Async::withTimeout(m_remote->getMarksByDate(date), dayReadTimeLimitMs);
        // Marks the backend has not taken yet: without them a desk that saved offline would see
        // its students as unmarked. One per student, session and day: the later of the two copies.
        QList<AttendanceRecord> merged;
        // Runs parallel to `merged`: index i holds the time of the mark at `merged[i]`, so the two
        // must grow and change together.
        QList<std::optional<QDateTime>> markedAt;
        QHash<QString, qsizetype> byId;
        QHash<QString, qsizetype> byMark;
        // Looks for the mark by id, then by key, since one mark may have different ids here and on
        // the backend. For example, with b1 marked 10:00 at index 0, a local l1 of the same key
        // marked 10:05 takes over index 0; marked 9:55 it is dropped. A mark with an empty key is
        // matched by id alone.
        const auto place = [&](const AttendanceMark &mark) {
            qsizetype at = byId.value(mark.record.id, -1);
            if (const QString key = AttendanceMark::keyOf(mark.record); at < 0 && !key.isEmpty())
                at = byMark.value(key, -1);
            if (at < 0) {
                at = merged.size();
                merged.append(mark.record);
                markedAt.append(mark.markedAt);
            } else if (!AttendanceMark::isLater(markedAt[at], mark.markedAt)) {
                merged[at] = mark.record;
                markedAt[at] = mark.markedAt;
            } else {
                return;
            }
            // After a replacement the old id still points at this position too, so a later mark
            // under either id meets the same entry.
            byId.insert(mark.record.id, at);
            if (const QString key = AttendanceMark::keyOf(mark.record); !key.isEmpty())
                byMark.insert(key, at);
        };
        for (const AttendanceMark &mark : backend) {
            // Of backend rows sharing an id the first stands, without comparing times.
            if (!byId.contains(mark.record.id))
                place(mark);
        }
        // Read after the request, so an unsynced mark saved while it ran is still included. Synced
        // rows are left out: one the backend no longer holds would otherwise reappear.
        for (const AttendanceMark &mark : _localMarksOn(date, cached, true))
            place(mark);
        m_local.saveAttendance(date, merged);
        co_return merged;
    } catch (...) {
        Console::print(
            QStringLiteral("❌ [AttendanceRepo] Remote fetch failed or timed out: ") + currentError());
    }
    co_return _onThisMachine(date, cached);
}

// Walks the day list to keep its order, replacing each entry with the row of the same id, then
// appends the rows the list did not name. If the rows cannot be read, the day list alone is the
// answer.
QList<AttendanceRecord> AttendanceRepository::_onThisMachine(
    const QDateTime &date, const QList<AttendanceRecord> &dayList) const
{
    QList<AttendanceMark> rows;
    try {
        rows = _localMarksOn(date, dayList, false);
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [AttendanceRepo] Error reading the local rows: ") + currentError());
        return dayList;
    }
    // The rows hold what was pulled or saved here since the list was written; an entry of the
    // list stays only where no row holds its mark.
    QHash<QString, qsizetype> rowById;
    QSet<QString> marked;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        rowById.insert(rows[i].record.id, i);
        marked.insert(AttendanceMark::keyOf(rows[i].record));
    }
    QList<AttendanceRecord> records;
    QSet<qsizetype> listed;
    for (const AttendanceRecord &entry : dayList) {
        if (const auto row = rowById.constFind(entry.id); row != rowById.cend()) {
            // A list that repeats an id still yields its row once.
            if (!listed.contains(*row)) {
                records.append(rows[*row].record);
                listed.insert(*row);
            }
            continue;
        }
        const QString key = AttendanceMark::keyOf(entry);
        // An entry under another id whose key a row or an earlier entry already holds is the same
        // mark, so it is skipped. Empty keys identify nothing and never cause a skip.
        if (!key.isEmpty() && marked.contains(key))
            continue;
        marked.insert(key);
        records.append(entry);
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!listed.contains(i))
            records.append(rows[i].record);
    }
    return records;
}

// Database errors are not caught here: the online merge and the local view each handle them in
// their own way.
QList<AttendanceMark> AttendanceRepository::_localMarksOn(
    const QDateTime &date, const QList<AttendanceRecord> &dayList, bool unsyncedOnly) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return {};
    const QDate day = date.date();
    QHash<QString, AttendanceRecord> listed;
    for (const AttendanceRecord &record : dayList)
        listed.insert(record.id, record);
    Condition where = Attendance::centerId.equals(CenterScope::currentOrEmpty())
        && Attendance::date.isGreaterOrEqual(startOfLocalDay(day))
        && Attendance::date.isLessThan(startOfLocalDay(day.addDays(1)));
    if (unsyncedOnly)
        where = where && Attendance::isSynced.equals(false);
    QList<AttendanceMark> marks;
    QHash<QString, QString> names;
    for (const AttendanceData &row : db->attendance().select(where)) {
        AttendanceRecord record = recordOfRow(row);
        if (const auto entry = listed.constFind(row.id); entry != listed.cend()) {
            record.studentName = entry->studentName;
            record.sessionName = entry->sessionName;
        } else if (const auto name = names.constFind(row.studentId); name != names.cend()) {
            record.studentName = *name;
        } else {
            if (const auto student = db->students().selectOneOrNone(Students::id.equals(row.studentId)))
                record.studentName = student->name;
            // A student without a local row is stored with an empty name, so further marks of that
            // student cost no second query.
            names.insert(row.studentId, record.studentName);
        }
        marks.append({ record, row.updatedAt });
    }
    return marks;
}

// A failed local read gives an empty list, so the caller cannot tell it from a student without
// marks.
QList<AttendanceRecord> AttendanceRepository::_localMarksOf(const QString &studentId) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return {};
    try {
        QList<AttendanceData> rows = db->attendance().select(Attendance::studentId.equals(studentId)
            && Attendance::centerId.equals(CenterScope::currentOrEmpty()));
        std::sort(rows.begin(), rows.end(),
            [](const AttendanceData &a, const AttendanceData &b) { return a.date > b.date; });
        QString name;
        if (const auto student = db->students().selectOneOrNone(Students::id.equals(studentId)))
            name = student->name;
        QList<AttendanceRecord> records;
        records.reserve(rows.size());
        for (const AttendanceData &row : std::as_const(rows)) {
            records.append(recordOfRow(row));
            records.last().studentName = name;
        }
        return records;
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [AttendanceRepo] Error reading the local rows: ") + currentError());
        return {};
    }
}

// Unlike `_localMarksOf`, a database error reaches the caller.
QList<AttendanceData> AttendanceRepository::localRecordsOn(
    const QString &studentId, const QString &sessionId, QDate day) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return {};
    QList<AttendanceData> rows = db->attendance().select(Attendance::studentId.equals(studentId)
        && Attendance::centerId.equals(CenterScope::currentOrEmpty())
        && Attendance::date.isGreaterOrEqual(startOfLocalDay(day))
        && Attendance::date.isLessThan(startOfLocalDay(day.addDays(1))));
    // Filtered in memory so that a null and an empty session id count as the same slot.
    rows.removeIf([&](const AttendanceData &row) { return row.sessionId.value_or(QString()) != sessionId; });
    return rows;
}

// An empty result may mean no marks, no connection or a refused read; only the console tells the
// last apart.
QCoro::Task<QList<AttendanceRecord>> AttendanceRepository::getAttendanceRange(QDateTime start, QDateTime end)
{
    if (!m_network.isOnline())
        co_return QList<AttendanceRecord> {};
    try {
        co_return co_await m_remote->getAttendanceRange(start, end);
    } catch (...) {
        Console::print(QStringLiteral("❌ [AttendanceRepo] Range fetch failed: ") + currentError());
    }
    co_return QList<AttendanceRecord> {};
}

QCoro::Task<AttendanceStats> AttendanceRepository::getAttendanceStats(std::optional<QDateTime> date)
{
    if (!m_network.isOnline())
        co_return AttendanceStats {};
    co_return co_await m_remote->getAttendanceStats(date);
}

QCoro::Task<QList<AttendanceRecord>> AttendanceRepository::getAttendanceByStudent(QString studentId)
{
    if (!m_network.isOnline())
        co_return _localMarksOf(studentId);
    // Held past the catch so that the message and the choice of fallback judge the same error.
    std::exception_ptr failure;
    try {
        co_return co_await m_remote->getAttendanceByStudent(studentId);
    } catch (...) {
        failure = std::current_exception();
    }
    Console::print(QStringLiteral("❌ [AttendanceRepo] The student's marks could not be read online: ")
        + errorText(failure));
    // A backend that cannot be reached leaves the marks kept here; one that refused has nothing to show.
    if (isTransientFailure(failure))
        co_return _localMarksOf(studentId);
    co_return QList<AttendanceRecord> {};
}

// The id is made here and `standIn` is set, which is how a caller can tell that the backend did
// not issue this session.
LiveSession AttendanceRepository::_standInSession(const QString &groupId)
{
    LiveSession session;
    session.id = Ids::newUuid();
    session.groupId = groupId;
    session.standIn = true;
    return session;
}

QCoro::Task<LiveSession> AttendanceRepository::startAttendanceSession(QString groupId)
{
    if (m_network.isOnline()) {
        try {
            co_return co_await m_remote->startAttendanceSession(groupId);
        } catch (...) {
            Console::print(
                QStringLiteral("⚠️ [AttendanceRepo] Remote session start failed: ") + currentError());
        }
    }
    co_return _standInSession(groupId);
}

QCoro::Task<LiveSessionStatus> AttendanceRepository::getAttendanceSessionStatus(QString sessionId)
{
    if (!m_network.isOnline()) {
        // Not an error: the caller must check `offline` before trusting the figures.
        LiveSessionStatus standIn;
        standIn.offline = true;
        co_return standIn;
    }
    co_return co_await m_remote->getAttendanceSessionStatus(sessionId);
}

QCoro::Task<> AttendanceRepository::endAttendanceSession(QString sessionId)
{
    if (!m_network.isOnline())
        throw std::runtime_error(PaymentRepository::onlineOnlyMessage.toStdString());
    co_await m_remote->endAttendanceSession(sessionId);
}

QCoro::Task<LiveSession> AttendanceRepository::createSmartSession(
    QDateTime closesAt, QString groupId, QDateTime onTimeUntil, QDateTime opensAt)
{
    if (m_network.isOnline()) {
        try {
            // The argument order differs from this method's own, and three of the four are
            // `QDateTime`, so a swap would compile unnoticed.
            co_return co_await m_remote->createSmartSession(groupId, opensAt, onTimeUntil, closesAt);
        } catch (...) {
            Console::print(QStringLiteral("⚠️ [AttendanceRepo] Remote create smart session failed: ")
                + currentError());
        }
    }
    co_return _standInSession(groupId);
}

QCoro::Task<QString> AttendanceRepository::getSessionQr(QString sessionId)
{
    if (m_network.isOnline()) {
        try {
            co_return co_await m_remote->generateSessionQr(sessionId);
        } catch (...) {
        }
    }
    // Session "s1" at 1700000000000 ms gives "SESSION:s1:1700000000000", so each call yields a new
    // text as the clock moves.
    co_return QStringLiteral("SESSION:") + sessionId + QLatin1Char(':')
        + QString::number(Clock::instance().now().toMSecsSinceEpoch());
}

QString AttendanceRepository::offlineUniversalQr(const QString &key, qint64 epochMs)
{
    // Integer division keeps the text constant within a window: 44999 ms gives 44 s and window 2,
    // while 45000 ms gives window 3. The hash covers the key followed directly by that number.
    const QString window = QString::number(epochMs / 1000 / universalQrWindowSeconds);
    const QByteArray digest
        = QCryptographicHash::hash((key + window).toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("UNIVERSAL:DEFAULT:") + window + QLatin1Char(':') + QString::fromLatin1(digest);
}

QCoro::Task<QString> AttendanceRepository::getUniversalQr()
{
    if (m_network.isOnline()) {
        try {
            // The key is cached before the text is requested, so if that request fails the offline
            // text already uses the fresh key. Without a key from the backend the cached one
            // stays, and the online text is still requested.
            if (const std::optional<QString> key = co_await m_remote->fetchUniversalQrKey())
                co_await m_local.saveUniversalQrKey(*key);
            co_return co_await m_remote->generateUniversalQr();
        } catch (...) {
            Console::print(QStringLiteral("⚠️ [AttendanceRepo] Online QR gen failed, trying offline: ")
                + currentError());
        }
    }
    // Reached offline or after any failure above, including one while fetching or saving the key.
    const std::optional<QString> key = co_await m_local.getUniversalQrKey();
    if (!key)
        throw std::runtime_error("No internet and no cached key for Offline QR");
    co_return offlineUniversalQr(*key, Clock::instance().now().toMSecsSinceEpoch());
}
