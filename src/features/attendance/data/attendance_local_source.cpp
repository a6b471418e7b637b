#include "features/attendance/data/attendance_local_source.h"

#include <QJsonArray>

#include "core/offline/cached_json_list.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/utils/json_read.h"
#include "core/utils/json_write.h"
#include "core/utils/wire_formats.h"
#include "features/attendance/data/attendance_remote_source.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/secure_store.h"

namespace {

QString withCenter(const QString &key)
{
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    return centerId ? key + QLatin1Char('_') + *centerId : key;
}

QJsonValue isoOrNull(const std::optional<QDateTime> &value)
{
    return value ? QJsonValue(WireFormats::isoDateTime(*value)) : QJsonValue(QJsonValue::Null);
}

} // namespace

QString AttendanceLocalSource::dayListKey(const QDateTime &date)
{
    return withCenter(QStringLiteral("cache_attendance_") + AttendanceRemoteSource::dayText(date));
}

QString AttendanceLocalSource::qrKeyName()
{
    return withCenter(QStringLiteral("universal_qr_key"));
}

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
    // Day lists have no freshness window: no time stamp, one write.
    CachedJsonList::replace(dayListKey(date), entries);
    Console::print(QStringLiteral("💾 [AttendanceLocal] Saved %1 records for ").arg(records.size())
        + AttendanceRemoteSource::dayText(date));
}

QList<QJsonObject> AttendanceLocalSource::dayListEntries(const QDateTime &date) const
{
    try {
        return CachedJsonList::read(dayListKey(date));
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [AttendanceLocal] Error loading: ") + BackendRequests::currentError());
    }
    return {};
}

void AttendanceLocalSource::saveDayListEntries(const QDateTime &date, const QList<QJsonObject> &entries) const
{
    QJsonArray array;
    for (const QJsonObject &entry : entries)
        array.append(entry);
    CachedJsonList::replace(dayListKey(date), array);
    Console::print(QStringLiteral("💾 [AttendanceLocal] Saved %1 records for ").arg(entries.size())
        + AttendanceRemoteSource::dayText(date));
}

QList<AttendanceRecord> AttendanceLocalSource::getAttendanceByDate(const QDateTime &date) const
{
    try {
        QList<AttendanceRecord> records;
        for (const QJsonObject &entry : CachedJsonList::read(dayListKey(date)))
            records.append(fromMap(entry));
        return records;
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [AttendanceLocal] Error loading: ") + BackendRequests::currentError());
    }
    return {};
}

QCoro::Task<> AttendanceLocalSource::saveUniversalQrKey(QString key) const
{
    co_await SecureStore::instance().write(qrKeyName(), key);
}

QCoro::Task<std::optional<QString>> AttendanceLocalSource::getUniversalQrKey() const
{
    try {
        const std::optional<QString> key = co_await SecureStore::instance().read(qrKeyName());
        if (key && !key->isEmpty())
            co_return key;
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [AttendanceLocal] The secure store refused the QR key: ")
            + BackendRequests::currentError());
    }
    co_return std::nullopt;
}
