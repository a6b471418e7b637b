/*
 * Turns the backend's JSON answers about a live session into value types. Identifiers, names and
 * times are read leniently, so a value of a wrong kind leaves them empty, while the figures of a
 * poll go through strict reads that can throw and so reject the whole answer. Both functions fill
 * a fresh value and keep nothing between calls.
 */
#include "features/attendance/data/live_session_mapper.h"

#include <QJsonArray>

#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"

namespace {

std::optional<QDateTime> momentOf(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return WireFormats::parseIsoDateTime(value.toString());
}

qint64 countOf(const QJsonObject &answer, const QString &key)
{
    return JsonRead::truncatedWhole(JsonRead::field(answer, key)).value_or(0);
}

// The rate as sent: a whole number without decimals, a real in its shortest form.
QString rateTextOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return QStringLiteral("0.0");
    const double rate = value.toDouble();
    // isDouble() holds for whole numbers too, so only the variant's type tells how the number is
    // held: 92 gives "92", while 87.5 goes on to the real's text.
    if (value.toVariant().typeId() != QMetaType::Double)
        return QString::number(qint64(rate));
    return WireFormats::realText(rate);
}

} // namespace

namespace LiveSessionMapper {

LiveSession session(const QJsonObject &answer)
{
    LiveSession session;
    session.id = answer.value(QStringLiteral("id")).toString();
    session.groupId = answer.value(QStringLiteral("group_id")).toString();
    const QJsonValue sessionId = answer.value(QStringLiteral("session_id"));
    if (sessionId.isString())
        session.sessionId = sessionId.toString();
    session.token = answer.value(QStringLiteral("session_token")).toString();
    // Recorded apart from the parsed time, since a sent text that cannot be read also leaves
    // closesAt empty.
    session.closingTimeSent = JsonRead::field(answer, QStringLiteral("closes_at")).isPresent();
    session.closesAt = momentOf(answer.value(QStringLiteral("closes_at")));
    session.onTimeUntil = momentOf(answer.value(QStringLiteral("on_time_until")));
    return session;
}

LiveSessionStatus status(const QJsonObject &answer)
{
    LiveSessionStatus status;
    status.totalStudents = countOf(answer, QStringLiteral("total_students"));
    status.presentCount = countOf(answer, QStringLiteral("present_count"));
    status.lateCount = countOf(answer, QStringLiteral("late_count"));
    status.absentCount = countOf(answer, QStringLiteral("absent_count"));
    // Read strictly before its text form is taken, so a text sent as the rate throws here instead
    // of passing as "0.0" below.
    status.attendanceRate
        = JsonRead::strictReal(JsonRead::field(answer, QStringLiteral("attendance_rate"))).value_or(0);
    status.attendanceRateText = rateTextOf(answer.value(QStringLiteral("attendance_rate")));
    status.timeRemainingSeconds
        = JsonRead::truncatedWhole(JsonRead::field(answer, QStringLiteral("time_remaining_seconds")));
    const QJsonArray arrivals = answer.value(QStringLiteral("present_students")).toArray();
    status.arrivals.reserve(arrivals.size());
    for (const QJsonValue &value : arrivals) {
        // An entry that is no object reads as an empty one and still adds an arrival, without name
        // or time and not late, so the list keeps the backend's length and order.
        const QJsonObject entry = value.toObject();
        LiveArrival arrival;
        const QJsonValue name = entry.value(QStringLiteral("name"));
        if (name.isString())
            arrival.name = name.toString();
        arrival.late = entry.value(QStringLiteral("status")).toString() == QStringLiteral("late");
        arrival.checkedInAt = momentOf(entry.value(QStringLiteral("check_in_time")));
        status.arrivals.append(arrival);
    }
    status.offline = answer.value(QStringLiteral("offline")).toBool(false);
    return status;
}

} // namespace LiveSessionMapper
