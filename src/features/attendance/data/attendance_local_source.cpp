/*
 * Stores each day's attendance as a JSON list under a key made of day and centre, and the centre's
 * QR key in the secure store. Saving turns records into JSON objects and hands them to one helper
 * that writes either the registered database or the preferences; reading goes back through the
 * same choice of store. Failed reads are printed and give an empty result, while failed writes
 * reach the caller. Lists left in the preferences are carried into the database by a separate
 * step, which has to run before those days are read from the database.
 */
#include "features/attendance/data/attendance_local_source.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/database/app_database.h"
#include "core/offline/cached_json_list.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/utils/json_read.h"
#include "core/utils/json_write.h"
#include "core/utils/wire_formats.h"
#include "features/attendance/data/attendance_remote_source.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "platform/secure_store.h"
#include "platform/service_locator.h"

namespace {

// dayListKey() builds keys with this prefix and moveDayListsFromPreferences() finds them by it.
// Changing it would leave the lists already stored out of reach of both.
const QString dayListPrefix = QStringLiteral("cache_attendance_");

// The centre is read at the moment of the call, so a key made before a change of centre differs
// from one made after it. With centre "c1", "cache_attendance_2024-05-01" becomes
// "cache_attendance_2024-05-01_c1"; with no centre the key stays bare.
QString withCenter(const QString &key)
{
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    return centerId ? key + QLatin1Char('_') + *centerId : key;
}

// An absent time is written as an explicit null, so that every entry has the same set of keys.
QJsonValue isoOrNull(const std::optional<QDateTime> &value)
{
    return value ? QJsonValue(WireFormats::isoDateTime(*value)) : QJsonValue(QJsonValue::Null);
}

std::optional<QString> storedText(const QString &key)
{
    const std::shared_ptr<AppDatabase> database = ServiceLocator::instance().find<AppDatabase>();
    // The preferences are read only when no database is registered. With one registered, a missing
    // row means there is no list, even if the preferences still hold one under the same key.
    if (!database)
        return KeyValueStore::instance().getString(key);
    std::optional<AttendanceDayList> row
        = database->attendanceDayLists().selectOneOrNone(AttendanceDayLists::key.equals(key));
    return row ? std::optional(std::move(row->entries)) : std::nullopt;
}

// [] when absent or empty; throws FormatException when the text is not a list of objects.
QList<QJsonObject> storedEntries(const QString &key)
{
    const std::optional<QString> text = storedText(key);
    // Empty text counts as no list and must not reach the parser, which throws on text that is not
    // a list.
    if (!text || text->isEmpty())
        return {};
    return CachedJsonList::parse(key, *text);
}

// Replaces the lists (by key) together.
void storeLists(const QList<QPair<QString, QJsonArray>> &lists)
{
    if (const std::shared_ptr<AppDatabase> database = ServiceLocator::instance().find<AppDatabase>()) {
        // One transaction around the loop keeps the days in step: if the second of two lists fails
        // to store, the first is rolled back as well.
        database->transaction([&] {
            for (const auto &[key, entries] : lists)
                database->attendanceDayLists().insertOrReplace(AttendanceDayList {
                    key, QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)) });
        });
        // Leaves before the preferences branch, so a list is written to one store only.
        return;
    }
    // Day lists have no freshness window: no time stamp, and the preferences file written once.
    KeyValueStore::Batch oneWrite;
    for (const auto &[key, entries] : lists)
        CachedJsonList::replace(key, entries);
}

void printSaved(qsizetype count, const QDateTime &date)
{
    Console::print(QStringLiteral("💾 [AttendanceLocal] Saved %1 records for ").arg(count)
        + AttendanceRemoteSource::dayText(date));
}

} // namespace

// Reads and writes of a day all take their key from here. The time of day plays no part: 08:00 and
// 20:00 on one date share a list.
QString AttendanceLocalSource::dayListKey(const QDateTime &date)
{
    return withCenter(dayListPrefix + AttendanceRemoteSource::dayText(date));
}

QString AttendanceLocalSource::qrKeyName()
{
    return withCenter(QStringLiteral("universal_qr_key"));
}

// The keys written here are the ones fromMap() looks up, so a key has to be changed in both. The
// status is stored by its enumerator's name; after renaming an enumerator, entries stored under
// the old name would read back as present.
QJsonObject AttendanceLocalSource::toMap(const AttendanceRecord &record)
{
    using JsonWrite::orNull;
    return QJsonObject {
        { QStringLiteral("id"), record.id },
        { QStringLiteral("studentId"), record.studentId },
        { QStringLiteral("studentName"), record.studentName },
        { QStringLiteral("sessionId"), orNull(record.sessionId) },
        { QStringLiteral("sessionName"), orNull(record.sessionName) },
        { QStringLiteral("date"), WireFormats::isoDateTime(record.date) },
        { QStringLiteral("status"), enumName(record.status) },
        { QStringLiteral("checkInTime"), isoOrNull(record.checkInTime) },
        { QStringLiteral("checkOutTime"), isoOrNull(record.checkOutTime) },
        { QStringLiteral("notes"), orNull(record.notes) },
    };
}

// Tolerant by design of its helpers: a damaged field falls back to a default, so the rest of the
// entry is still usable.
AttendanceRecord AttendanceLocalSource::fromMap(const QJsonObject &map)
{
    using namespace JsonRead;
    AttendanceRecord record;
    record.id = text(field(map, QStringLiteral("id")));
    record.studentId = text(field(map, QStringLiteral("studentId")));
    record.studentName = text(field(map, QStringLiteral("studentName")));
    record.sessionId = optionalText(field(map, QStringLiteral("sessionId")));
    record.sessionName = optionalText(field(map, QStringLiteral("sessionName")));
    record.date = dateTimeOrNow(field(map, QStringLiteral("date")));
    // An unknown or missing name gives no enumerator, and value_or() then supplies present.
    record.status = enumFromName<AttendanceStatus>(text(field(map, QStringLiteral("status"))))
                        .value_or(AttendanceStatus::present);
    record.checkInTime = dateTime(field(map, QStringLiteral("checkInTime")));
    record.checkOutTime = dateTime(field(map, QStringLiteral("checkOutTime")));
    record.notes = optionalText(field(map, QStringLiteral("notes")));
    return record;
}

void AttendanceLocalSource::saveAttendance(
    const QDateTime &date, const QList<AttendanceRecord> &records) const
{
    QJsonArray entries;
    for (const AttendanceRecord &record : records)
        entries.append(toMap(record));
    // The whole list is replaced, so records left out of `records` disappear from the day, and an
    // empty list clears it.
    storeLists({ { dayListKey(date), entries } });
    printSaved(records.size(), date);
}

QList<QJsonObject> AttendanceLocalSource::dayListEntries(const QDateTime &date) const
{
    // Absent and unreadable lists both come back as [], and only the printed line tells them
    // apart.
    try {
        return storedEntries(dayListKey(date));
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [AttendanceLocal] Error loading: ") + BackendRequests::currentError());
    }
    return {};
}

void AttendanceLocalSource::saveDayListEntries(const QList<QPair<QDateTime, QList<QJsonObject>>> &lists) const
{
    QList<QPair<QString, QJsonArray>> arrays;
    arrays.reserve(lists.size());
    // Dates become keys here, so two pairs that fall on the same day share one key and the later
    // pair's list is the one that stays.
    for (const auto &[date, entries] : lists) {
        QJsonArray array;
        for (const QJsonObject &entry : entries)
            array.append(entry);
        arrays.append({ dayListKey(date), array });
    }
    storeLists(arrays);
    // Printed only once every list is stored; a throw from storeLists() skips these lines.
    for (const auto &[date, entries] : lists)
        printSaved(entries.size(), date);
}

QList<AttendanceRecord> AttendanceLocalSource::getAttendanceByDate(const QDateTime &date) const
{
    try {
        // The list is built inside the try, so a throw part of the way through gives [] and not
        // the first few records.
        QList<AttendanceRecord> records;
        for (const QJsonObject &entry : storedEntries(dayListKey(date)))
            records.append(fromMap(entry));
        return records;
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [AttendanceLocal] Error loading: ") + BackendRequests::currentError());
    }
    return {};
}

// Copies every day list in one transaction, then removes the old keys. For one list and its time
// stamp, one row is inserted, two keys are removed and the count printed is 1. With no matching
// key it returns without touching the database.
void AttendanceLocalSource::moveDayListsFromPreferences(AppDatabase &database)
{
    KeyValueStore &preferences = KeyValueStore::instance();
    QStringList keys = preferences.keys();
    keys.removeIf([](const QString &key) { return !key.startsWith(dayListPrefix); });
    if (keys.isEmpty())
        return;
    int moved = 0;
    try {
        // Stored first, then let go of: a start cut short between the two finds them again.
        database.transaction([&] {
            for (const QString &key : std::as_const(keys)) {
                // The time stamp an earlier version kept beside a list goes with it.
                if (key.endsWith(QStringLiteral("_timestamp")))
                    continue;
                const std::optional<QString> text = preferences.getString(key);
                // A list the table already has is left alone and not counted in `moved`, but its
                // key is still removed below.
                if (!text || database.attendanceDayLists().count(AttendanceDayLists::key.equals(key)) > 0)
                    continue;
                database.attendanceDayLists().insert(AttendanceDayList { key, *text });
                ++moved;
            }
        });
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [AttendanceLocal] The day lists could not be moved from the preferences: ")
            + BackendRequests::currentError());
        // Returning here keeps the removal from running after a rollback, when the preferences
        // hold the only copy of the lists.
        return;
    }
    {
        // The batch spans the loop, so the removals are written together when it goes out of
        // scope.
        KeyValueStore::Batch oneWrite(preferences);
        // Goes over all the matching keys, including the time stamps and the lists skipped above,
        // so that the next start finds nothing to move.
        for (const QString &key : std::as_const(keys))
            preferences.remove(key);
    }
    Console::print(
        QStringLiteral("🔄 [AttendanceLocal] Moved %1 day list(s) from the preferences into the database")
            .arg(moved));
}

// Unlike the read below, a refusal by the secure store is not caught here and reaches whoever
// awaits the task.
QCoro::Task<> AttendanceLocalSource::saveUniversalQrKey(QString key) const
{
    co_await SecureStore::instance().write(qrKeyName(), key);
}

QCoro::Task<std::optional<QString>> AttendanceLocalSource::getUniversalQrKey() const
{
    try {
        const std::optional<QString> key = co_await SecureStore::instance().read(qrKeyName());
        // An empty stored key is reported as none, so a caller that gets a value can rely on it
        // having text.
        if (key && !key->isEmpty())
            co_return key;
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [AttendanceLocal] The secure store refused the QR key: ")
            + BackendRequests::currentError());
    }
    co_return std::nullopt;
}
