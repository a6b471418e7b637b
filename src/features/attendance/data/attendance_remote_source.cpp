/*
 * Reads and writes attendance on the Supabase backend: marks as rows of one table, live sessions
 * and generated QR texts mostly through remote procedures. Reads, updates and deletes of marks are
 * filtered by the current centre, and written marks pass through one row builder that adds the
 * slot column and the time of marking. Marks with a session are upserted on student, slot and day;
 * marks without one go by row id, so their existing ids are looked up first. Most failures are
 * printed and thrown again, but the statistics and the QR key fall back to an empty answer.
 */
#include "features/attendance/data/attendance_remote_source.h"

#include <QJsonArray>
#include <QMap>

#include <stdexcept>

#include "core/error/app_exceptions.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/postgrest_builder.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"
#include "features/attendance/data/live_session_mapper.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shared/data/mappers.h"

using BackendRequests::currentError;
using BackendRequests::from;
using BackendRequests::rpc;

namespace {

const QString table = QStringLiteral("attendance");
// PostgREST returns the tables named in brackets as nested objects, so one request brings the
// student, lesson, subject, group and course names along with each mark.
const QString joinedColumns = QStringLiteral(
    "*,students(full_name),lessons(title,subject_id,subjects(name)),groups(group_name,course_id,courses(name))");
const QString studentColumns = QStringLiteral("*,students(full_name)");
const QString separator = QString(63, QChar(0x2550));

// The columns an upsert conflicts on. Postgres accepts them only if a unique constraint or index
// covers them, and by default it treats nulls as distinct, so a mark with a null `schedule_id`
// would not meet its earlier row. That is why marks without a session are upserted by id.
const QString markKeyColumns = QStringLiteral("student_id, schedule_id, date");

// An empty session id counts as no session, the same test savedMarks() makes on its argument.
bool hasSession(const AttendanceRecord &record)
{
    return record.sessionId && !record.sessionId->isEmpty();
}

// Gives exactly one mark per row, in the order of the rows. savedMarks() pairs marks[i] with
// rows[i], so skipping a row here would attach the wrong slot flag to a mark.
QList<AttendanceMark> marksOf(const QJsonArray &rows)
{
    QList<AttendanceMark> marks;
    marks.reserve(rows.size());
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        // A row whose `updated_at` is missing, null or not a string still gives a mark, only
        // without a time.
        const QJsonValue markedAt = row.value(QStringLiteral("updated_at"));
        marks.append({ AttendanceMapper::fromSupabase(row),
            markedAt.isString() ? WireFormats::parseIsoDateTime(markedAt.toString()) : std::nullopt });
    }
    return marks;
}

// Drops the marking times, for callers that want the records alone.
QList<AttendanceRecord> recordsOf(const QList<AttendanceMark> &marks)
{
    QList<AttendanceRecord> records;
    records.reserve(marks.size());
    for (const AttendanceMark &mark : marks)
        records.append(mark.record);
    return records;
}

// The row as written. The session goes in `schedule_id` too: the key a save conflicts on names
// that column, and a backend that does not fill it from `session_id` would otherwise never match
// the row already there. `updated_at` is when the mark was made, which decides between desks.
QJsonObject writtenRow(const AttendanceRecord &record, const QString &centerId, const QDateTime &markedAt)
{
    QJsonObject row = AttendanceMapper::toSupabase(record, centerId).toObject();
    row.insert(QStringLiteral("schedule_id"), row.value(QStringLiteral("session_id")));
    row.insert(QStringLiteral("updated_at"), WireFormats::isoDateTime(markedAt));
    return row;
}

// Turns a reply of the wrong shape into a FormatException naming the procedure, before a mapper
// sees it. Called inside the callers' try blocks, so it is printed like a failed request.
QJsonObject objectReply(const QJsonValue &reply, const QString &procedure)
{
    if (!reply.isObject())
        throw FormatException(procedure + QStringLiteral(" did not answer with an object"));
    return reply.toObject();
}

QString textReply(const QJsonValue &reply, const QString &procedure)
{
    if (!reply.isString())
        throw FormatException(procedure + QStringLiteral(" did not answer with a text"));
    return reply.toString();
}

void printBulkBanner(const QList<QJsonObject> &rows, const QString &centerId)
{
    Console::print(separator);
    Console::print(QStringLiteral("📡 [AttendanceRemote] addBulkAttendance STARTED"));
    Console::print(QStringLiteral("   📊 Records count: %1").arg(rows.size()));
    Console::print(QStringLiteral("   🏢 Center ID: ") + centerId);
    Console::print(QStringLiteral("   📋 Data to upsert:"));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject &row = rows[i];
        Console::print(QStringLiteral("      [%1] student_id: %2, schedule_id: %3, status: %4")
                           .arg(i)
                           .arg(JsonRead::textOf(row.value(QStringLiteral("student_id"))),
                               JsonRead::textOf(row.value(QStringLiteral("schedule_id"))),
                               JsonRead::textOf(row.value(QStringLiteral("status")))));
    }
}

} // namespace

// Used for the date filters here and for the keys of the local day lists, so both agree on what a
// day is. A value of 2024-05-01T23:30+03:00 gives "2024-05-01", and no conversion to another zone
// can shift it.
QString AttendanceRemoteSource::dayText(const QDateTime &value)
{
    // The date part of the value's own ISO-8601 text: date() is already in the value's own zone.
    return value.date().toString(Qt::ISODate);
}

// Saves many marks and returns, by the id given, the backend id of each mark that was saved under
// another id. An id missing from the result was used as it stands, so the caller only has to
// rename the ones listed.
QCoro::Task<QHash<QString, QString>> AttendanceRemoteSource::addBulkAttendance(
    QList<AttendanceRecord> records)
{
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    // Stops before any request, since every row written below carries the centre.
    if (!centerId) {
        Console::print(QStringLiteral("❌ [AttendanceRemote] Center ID is null or empty!"));
        throw NoCenterException(QStringLiteral("Center ID غير موجود"));
    }
    // Taken once, so that all marks of the batch carry the same time.
    const QDateTime now = Clock::instance().now();
    QList<AttendanceRecord> withoutSession;
    for (const AttendanceRecord &record : std::as_const(records)) {
        if (!hasSession(record))
            withoutSession.append(record);
    }
    QHash<QString, QString> keptAs;
    // Only marks without a session need the lookup; a batch made up of session marks saves a round
    // trip.
    if (!withoutSession.isEmpty()) {
        QCoro::Task<QHash<QString, QString>> finding = backendIdsOfDayMarks(withoutSession);
        keptAs = co_await std::move(finding);
    }
    QList<QJsonObject> rows;
    QJsonArray onKey;
    QJsonArray byId;
    for (AttendanceRecord record : std::as_const(records)) {
        // The two groups need different conflict columns, and an upsert takes one set, so the rows
        // are split into two bodies.
        const bool keyed = hasSession(record);
        // With keptAs holding "a" to "b", record "a" is written as "b" and replaces that row; an
        // id not listed falls back to itself.
        record.id = keptAs.value(record.id, record.id);
        rows.append(writtenRow(record, *centerId, now));
        (keyed ? onKey : byId).append(rows.last());
    }
    printBulkBanner(rows, *centerId);
    try {
        Console::print(QStringLiteral("📡 [AttendanceRemote] Calling Supabase upsert..."));
        // One mark per student, slot and day: a second desk marking the same session, or a mark
        // sent again, replaces the row rather than adding one.
        if (!onKey.isEmpty())
            co_await from(table).upsert(onKey, markKeyColumns).execute();
        // This is a second request, so if it fails the marks with a session are already saved.
        // Sending the whole batch again is fine for them, because the upsert replaces their rows.
        // An empty body is not sent.
        if (!byId.isEmpty())
            co_await from(table).upsert(byId, QStringLiteral("id")).execute();
        Console::print(QStringLiteral("✅ [AttendanceRemote] addBulkAttendance COMPLETED successfully"));
        Console::print(separator);
    } catch (...) {
        Console::print(QStringLiteral("❌ [AttendanceRemote] Bulk Add Error: ") + currentError());
        // Thrown on after printing, so the caller does not take the batch for saved.
        throw;
    }
    co_return keptAs;
}

// Finds, for marks without a session, the rows the backend already holds for the same student and
// day. Returns only the ids that differ, from the given id to the backend's; a mark with no row
// there, or with the same id, is left out.
QCoro::Task<QHash<QString, QString>> AttendanceRemoteSource::backendIdsOfDayMarks(
    QList<AttendanceRecord> records)
{
    // savedMarks() reads a single date, so the marks are grouped and each day costs one read.
    // Grouping by the day's text puts 08:00 and 20:00 of one date together.
    QMap<QString, QList<AttendanceRecord>> byDay;
    for (const AttendanceRecord &record : std::as_const(records))
        byDay[dayText(record.date)].append(record);
    QHash<QString, QString> keptAs;
    for (const QList<AttendanceRecord> &day : std::as_const(byDay)) {
        QStringList studentIds;
        for (const AttendanceRecord &record : day)
            studentIds.append(record.studentId);
        QCoro::Task<QList<SavedMark>> reading = savedMarks(std::nullopt, day.first().date, studentIds);
        // Of two copies of one mark there (written before one row per mark held), the later.
        QHash<QString, AttendanceMark> copies;
        for (const SavedMark &copy : co_await std::move(reading)) {
            // The key is built from the day asked for, without a session, so that it matches the
            // key of the day's own records in the lookup below.
            const QString key
                = AttendanceMark::keyOf(copy.mark.record.studentId, std::nullopt, day.first().date.date());
            const auto known = copies.constFind(key);
            // The first copy of a mark is taken as it comes; a further one replaces it only when
            // isLater() says so. The rows therefore need no particular order.
            if (known == copies.cend() || AttendanceMark::isLater(copy.mark.markedAt, known->markedAt))
                copies.insert(key, copy.mark);
        }
        for (const AttendanceRecord &record : day) {
            const auto copy = copies.constFind(AttendanceMark::keyOf(record));
            // Equal ids need no entry: the mark is already going to the right row.
            if (copy != copies.cend() && copy->record.id != record.id)
                keptAs.insert(record.id, copy->record.id);
        }
    }
    co_return keptAs;
}

// Answers whether a row was changed. The update asks for the ids of the rows it touched, so an id
// that is unknown, or belongs to another centre, gives an empty list and false, not an exception.
QCoro::Task<bool> AttendanceRemoteSource::updateAttendance(AttendanceRecord record)
{
    const QString centerId = CenterScope::require();
    try {
        // The row is stamped with the present time, so an edit counts as a new mark when copies
        // are compared by time.
        const PostgrestBuilder update = from(table)
                                            .update(writtenRow(record, centerId, Clock::instance().now()))
                                            .eq(QStringLiteral("id"), record.id)
                                            .eq(QStringLiteral("center_id"), centerId)
                                            .select(QStringLiteral("id"));
        co_return !(co_await update.rows()).isEmpty();
    } catch (...) {
        Console::print(QStringLiteral("❌ [AttendanceRemote] Update Error: ") + currentError());
        throw;
    }
}

// Writes marks that have a session, matching on student, slot and day. Each keeps the time it was
// made, so a mark made at 09:00 and sent at 11:00 is stored as 09:00; only a mark without a time
// gets the time of sending. Failures are not printed here and go to the caller.
QCoro::Task<> AttendanceRemoteSource::upsertMarks(QList<AttendanceMark> marks)
{
    const QString centerId = CenterScope::require();
    const QDateTime now = Clock::instance().now();
    QJsonArray body;
    for (const AttendanceMark &mark : std::as_const(marks))
        body.append(writtenRow(mark.record, centerId, mark.markedAt.value_or(now)));
    co_await from(table).upsert(body, markKeyColumns).execute();
}

// The counterpart for marks that cannot be matched on the slot: the record's id decides which row
// is replaced. A mark already on the backend under another id must be given that id first, or a
// second row is added.
QCoro::Task<> AttendanceRemoteSource::upsertMarksById(QList<AttendanceMark> marks)
{
    const QString centerId = CenterScope::require();
    const QDateTime now = Clock::instance().now();
    QJsonArray body;
    for (const AttendanceMark &mark : std::as_const(marks))
        body.append(writtenRow(mark.record, centerId, mark.markedAt.value_or(now)));
    co_await from(table).upsert(body, QStringLiteral("id")).execute();
}

// Reads the marks the backend holds for the given students on one day, either for one session or,
// with no session id or an empty one, only those without a session. Each comes with a flag telling
// whether its `schedule_id` is filled.
QCoro::Task<QList<AttendanceRemoteSource::SavedMark>> AttendanceRemoteSource::savedMarks(
    std::optional<QString> sessionId, QDateTime date, QStringList studentIds)
{
    const QString centerId = CenterScope::require();
    PostgrestBuilder read = from(table).select(QStringLiteral("*")).eq(QStringLiteral("center_id"), centerId);
    read.eq(QStringLiteral("date"), dayText(date));
    if (sessionId && !sessionId->isEmpty()) {
        // Rows of a backend that never filled `schedule_id` carry the session in `session_id` only.
        read.orFilter({ PostgrestCondition::eq(QStringLiteral("schedule_id"), *sessionId),
            PostgrestCondition::eq(QStringLiteral("session_id"), *sessionId) });
    } else {
        // Both columns have to be null. A row with the session in `session_id` alone would
        // otherwise pass for a mark without one.
        read.isNull(QStringLiteral("schedule_id")).isNull(QStringLiteral("session_id"));
    }
    const QJsonArray rows
        = co_await BackendRequests::rowsWhereIn(read, QStringLiteral("student_id"), studentIds);
    const QList<AttendanceMark> marks = marksOf(rows);
    QList<SavedMark> saved;
    saved.reserve(marks.size());
    for (qsizetype i = 0; i < marks.size(); ++i) {
        // The flag separates rows that an upsert on markKeyColumns can meet from rows that have
        // their session in `session_id` only, which such an upsert would miss.
        const QJsonValue slot = rows[i].toObject().value(QStringLiteral("schedule_id"));
        saved.append({ marks[i], slot.isString() && !slot.toString().isEmpty() });
    }
    co_return saved;
}

// The centre filter keeps an id from another centre from being deleted. The reply is not read, so
// the caller learns of a failed request but not whether a row matched.
QCoro::Task<> AttendanceRemoteSource::deleteAttendance(QString recordId)
{
    const QString centerId = CenterScope::require();
    try {
        co_await from(table)
            .deleteRows()
            .eq(QStringLiteral("id"), recordId)
            .eq(QStringLiteral("center_id"), centerId)
            .execute();
    } catch (...) {
        Console::print(QStringLiteral("❌ [AttendanceRemote] Delete Error: ") + currentError());
        throw;
    }
}

QCoro::Task<QList<AttendanceRecord>> AttendanceRemoteSource::getAttendance()
{
    co_return recordsOf(co_await getMarks());
}

// Sorting comes before the limit, so it is the oldest marks that fall away: of 620 marks, the 500
// with the latest dates are returned.
QCoro::Task<QList<AttendanceMark>> AttendanceRemoteSource::getMarks()
{
    const QString centerId = CenterScope::require();
    try {
        const PostgrestBuilder read = from(table)
                                          .select(joinedColumns)
                                          .eq(QStringLiteral("center_id"), centerId)
                                          .order(QStringLiteral("date"), Qt::DescendingOrder)
                                          .limit(500);
        co_return marksOf(co_await read.rows());
    } catch (...) {
        Console::print(QStringLiteral("❌ [AttendanceRemote] Get Error: ") + currentError());
        throw;
    }
}

QCoro::Task<QList<AttendanceRecord>> AttendanceRemoteSource::getAttendanceByDate(QDateTime date)
{
    co_return recordsOf(co_await getMarksByDate(date));
}

// Reads one whole day for the centre, with sessions and without, and keeps the marking times that
// getAttendanceByDate() then drops.
QCoro::Task<QList<AttendanceMark>> AttendanceRemoteSource::getMarksByDate(QDateTime date)
{
    const QString centerId = CenterScope::require(QStringLiteral("Center ID غير موجود"));
    try {
        const PostgrestBuilder read = from(table)
                                          .select(joinedColumns)
                                          .eq(QStringLiteral("center_id"), centerId)
                                          .eq(QStringLiteral("date"), dayText(date));
        co_return marksOf(co_await read.rows());
    } catch (...) {
        Console::print(QStringLiteral("❌ [AttendanceRemote] Error: ") + currentError());
        throw;
    }
}

// Both ends are included, and only their dates count: the same day given as start and end reads
// that one day, whatever the times.
QCoro::Task<QList<AttendanceRecord>> AttendanceRemoteSource::getAttendanceRange(
    QDateTime start, QDateTime end)
{
    const QString centerId = CenterScope::require(QStringLiteral("Center ID غير موجود"));
    try {
        const PostgrestBuilder read = from(table)
                                          .select(joinedColumns)
                                          .eq(QStringLiteral("center_id"), centerId)
                                          .gte(QStringLiteral("date"), dayText(start))
                                          .lte(QStringLiteral("date"), dayText(end));
        co_return recordsOf(marksOf(co_await read.rows()));
    } catch (...) {
        Console::print(QStringLiteral("❌ [AttendanceRemote] Range Error: ") + currentError());
        throw;
    }
}

// Counts the marks of one day, or of all days when no date is given. No centre and a failed
// request both give the default figures, so a caller cannot tell them from a day without marks.
QCoro::Task<AttendanceStats> AttendanceRemoteSource::getAttendanceStats(std::optional<QDateTime> date)
{
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    if (!centerId)
        co_return AttendanceStats {};
    try {
        PostgrestBuilder read
            = from(table).select(QStringLiteral("status")).eq(QStringLiteral("center_id"), *centerId);
        if (date)
            read.eq(QStringLiteral("date"), dayText(*date));
        const QJsonArray rows = co_await read.rows();
        int present = 0;
        for (const QJsonValue &row : rows) {
            // Any other status adds to the total only: 10 rows with 7 of them "present" are passed
            // on as counted(10, 7).
            if (row.toObject().value(QStringLiteral("status")).toString() == QLatin1String("present"))
                ++present;
        }
        co_return AttendanceStats::counted(int(rows.size()), present);
    } catch (...) {
    }
    co_return AttendanceStats {};
}

// Without a centre the answer is an empty list, but a failed request throws, so here an empty list
// does not hide an error. Only the student's name is joined; lesson and group names are not asked
// for.
QCoro::Task<QList<AttendanceRecord>> AttendanceRemoteSource::getAttendanceByStudent(QString studentId)
{
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    if (!centerId)
        co_return QList<AttendanceRecord> {};
    try {
        const PostgrestBuilder read = from(table)
                                          .select(studentColumns)
                                          .eq(QStringLiteral("student_id"), studentId)
                                          .eq(QStringLiteral("center_id"), *centerId)
                                          .order(QStringLiteral("date"), Qt::DescendingOrder);
        co_return recordsOf(marksOf(co_await read.rows()));
    } catch (...) {
        Console::print(QStringLiteral("Error getting student attendance: ") + currentError());
        throw;
    }
}

QCoro::Task<LiveSession> AttendanceRemoteSource::startAttendanceSession(QString groupId)
{
    const QString centerId = CenterScope::require();
    const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
    // The procedure is told who created the session, so a signed-in user is needed before anything
    // is sent.
    if (!user)
        throw std::runtime_error("User not logged in");
    try {
        // The lengths are fixed here: 90 minutes for the session, of which 15 count as on time.
        const QJsonObject params { { QStringLiteral("p_group_id"), groupId },
            { QStringLiteral("p_center_id"), centerId }, { QStringLiteral("p_created_by"), user->id },
            { QStringLiteral("p_duration_minutes"), 90 }, { QStringLiteral("p_on_time_minutes"), 15 } };
        QJsonValue reply = co_await rpc(QStringLiteral("start_attendance_session"), params).execute();
        // The reply may be the session itself or a list holding it. A list is unwrapped to its
        // first element, an empty one means that nothing was started, and objectReply() then
        // checks what is left.
        if (reply.isArray()) {
            const QJsonArray sessions = reply.toArray();
            if (sessions.isEmpty())
                throw std::runtime_error("Failed to start session: No data returned");
            reply = sessions.first();
        }
        co_return LiveSessionMapper::session(objectReply(reply, QStringLiteral("start_attendance_session")));
    } catch (...) {
        Console::print(QStringLiteral("Error starting attendance session: ") + currentError());
        throw;
    }
}

// Needs only the session's id; no centre is read, so it does not depend on the current one.
QCoro::Task<LiveSessionStatus> AttendanceRemoteSource::getAttendanceSessionStatus(QString sessionId)
{
    try {
        const QJsonObject params { { QStringLiteral("p_session_id"), sessionId } };
        const QJsonValue reply
            = co_await rpc(QStringLiteral("get_attendance_session_status"), params).execute();
        co_return LiveSessionMapper::status(
            objectReply(reply, QStringLiteral("get_attendance_session_status")));
    } catch (...) {
        Console::print(QStringLiteral("Error getting session status: ") + currentError());
        throw;
    }
}

// Returning normally is the only sign of success, as the reply itself is not looked at.
QCoro::Task<> AttendanceRemoteSource::endAttendanceSession(QString sessionId)
{
    try {
        const QJsonObject params { { QStringLiteral("p_session_id"), sessionId } };
        co_await rpc(QStringLiteral("end_attendance_session"), params).execute();
    } catch (...) {
        Console::print(QStringLiteral("Error ending session: ") + currentError());
        throw;
    }
}

QCoro::Task<QString> AttendanceRemoteSource::generateSessionQr(QString sessionId)
{
    try {
        const QJsonObject params { { QStringLiteral("p_session_id"), sessionId } };
        // textReply() runs inside the try, so a reply that is not a text is printed and thrown on
        // in the same way as a failed request.
        co_return textReply(co_await rpc(QStringLiteral("generate_session_qr"), params).execute(),
            QStringLiteral("generate_session_qr"));
    } catch (...) {
        Console::print(QStringLiteral("Error generating session QR: ") + currentError());
        throw;
    }
}

// Sends no parameters, neither a centre nor a time, so the text depends on what the backend knows
// of the caller.
QCoro::Task<QString> AttendanceRemoteSource::generateUniversalQr()
{
    try {
        co_return textReply(co_await rpc(QStringLiteral("generate_universal_qr"), QJsonObject {}).execute(),
            QStringLiteral("generate_universal_qr"));
    } catch (...) {
        Console::print(QStringLiteral("Error generating universal QR: ") + currentError());
        throw;
    }
}

// Reads the centre's key from its settings row. No centre, no row, an empty key and a refused read
// all give none, so the caller has a single case to handle.
QCoro::Task<std::optional<QString>> AttendanceRemoteSource::fetchUniversalQrKey()
{
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    if (!centerId)
        co_return std::nullopt;
    try {
        const std::optional<QJsonObject> row = co_await from(QStringLiteral("center_settings"))
                                                   .select(QStringLiteral("universal_qr_key"))
                                                   .eq(QStringLiteral("center_id"), *centerId)
                                                   .limit(1)
                                                   .maybeSingle();
        // A missing row becomes a null value, which fails the isString() test below just as a null
        // column does.
        const QJsonValue key = row ? row->value(QStringLiteral("universal_qr_key")) : QJsonValue();
        if (key.isString() && !key.toString().isEmpty())
            co_return key.toString();
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ Not allowed to read key directly or table empty: ") + currentError());
    }
    co_return std::nullopt;
}

// Inserts a session row with the given times and the status "scheduled", rather than calling the
// procedure that starts one at once. The three times share a type, so a swapped order would
// compile: opening, end of on-time arrival, closing.
QCoro::Task<LiveSession> AttendanceRemoteSource::createSmartSession(
    QString groupId, QDateTime opensAt, QDateTime onTimeUntil, QDateTime closesAt)
{
    try {
        const QJsonObject row { { QStringLiteral("group_id"), groupId },
            { QStringLiteral("opens_at"), WireFormats::isoDateTime(opensAt) },
            { QStringLiteral("closes_at"), WireFormats::isoDateTime(closesAt) },
            { QStringLiteral("on_time_until"), WireFormats::isoDateTime(onTimeUntil) },
            { QStringLiteral("status"), QStringLiteral("scheduled") },
            { QStringLiteral("created_at"), WireFormats::isoDateTime(Clock::instance().now()) } };
        // select() and single() make the insert answer with the one stored row, so the session
        // returned includes values the backend filled in, which are not among those sent.
        QCoro::Task<QJsonObject> insert
            = from(QStringLiteral("attendance_sessions")).insert(row).select().single();
        const QJsonObject stored = co_await std::move(insert);
        co_return LiveSessionMapper::session(stored);
    } catch (...) {
        Console::print(QStringLiteral("Error creating smart session: ") + currentError());
        throw;
    }
}
