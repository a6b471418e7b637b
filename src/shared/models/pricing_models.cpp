/*
 * Reads course prices from JSON, writes them back as row fields, and decides whether a price
 * applies at the present moment. Equality and hashing go through the same tuple of fields, so
 * notes, the active flag and the dates do not affect either.
 */
#include "shared/models/pricing_models.h"

#include <tuple>

#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "shared/models/value_equality.h"

namespace {

auto identity(const CoursePrice &p)
{
    return std::tie(
        p.id, p.centerId, p.subjectName, p.gradeLevel, p.sessionPrice, p.monthlyPrice, p.sessionsPerMonth);
}

// Only the calendar date is written, so a time of day in a validity bound is lost; an unset bound
// is written as null.
QJsonValue calendarDateOrNull(const std::optional<QDateTime> &value)
{
    return value ? QJsonValue(WireFormats::calendarDate(*value)) : QJsonValue(QJsonValue::Null);
}

} // namespace

CoursePrice CoursePrice::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    CoursePrice p;
    p.id = strictText(field(json, "id")).value_or(QString());
    p.centerId = strictText(field(json, "center_id")).value_or(QString());
    p.subjectName = strictText(field(json, "subject_name")).value_or(QString());
    p.gradeLevel = strictText(field(json, "grade_level"));
    // A missing session price becomes 0, whereas a missing monthly price stays unset, so that "no
    // monthly price" remains distinct from a price of 0.
    p.sessionPrice = strictReal(field(json, "session_price")).value_or(0);
    p.monthlyPrice = strictReal(field(json, "monthly_price"));
    p.sessionsPerMonth = strictWhole(field(json, "sessions_per_month")).value_or(8);
    p.notes = strictText(field(json, "notes"));
    p.isActive = strictBool(field(json, "is_active")).value_or(true);
    p.validFrom = dateTime(field(json, "valid_from"));
    p.validUntil = dateTime(field(json, "valid_until"));
    // The time stamps fall back to the time of reading, so they do not show when a price without
    // them was really created or changed.
    p.createdAt = dateTimeOrNow(field(json, "created_at"));
    p.updatedAt = dateTimeOrNow(field(json, "updated_at"));
    return p;
}

JsonFields CoursePrice::toJson() const
{
    using JsonWrite::orNull;
    return JsonFields {
        { "id", id },
        { "center_id", centerId },
        { "subject_name", subjectName },
        { "grade_level", orNull(gradeLevel) },
        { "session_price", sessionPrice },
        { "monthly_price", orNull(monthlyPrice) },
        { "sessions_per_month", sessionsPerMonth },
        { "notes", orNull(notes) },
        { "is_active", isActive },
        { "valid_from", calendarDateOrNull(validFrom) },
        { "valid_until", calendarDateOrNull(validUntil) },
    };
}

bool CoursePrice::isCurrentlyValid() const
{
    if (!isActive)
        return false;
    // The clock is read once so that both bounds are tested against the same moment. Each bound
    // itself still counts as valid, and an unset bound leaves that side open.
    const QDateTime now = Clock::instance().now();
    if (validFrom && now < *validFrom)
        return false;
    if (validUntil && now > *validUntil)
        return false;
    return true;
}

QString CoursePrice::priceDescription() const
{
    return gradeLevel ? subjectName + QStringLiteral(" - ") + *gradeLevel : subjectName;
}

bool operator==(const CoursePrice &a, const CoursePrice &b)
{
    return ValueEquality::equalFields(identity(a), identity(b));
}

std::size_t qHash(const CoursePrice &value, std::size_t seed)
{
    return ValueEquality::hashFields(identity(value), seed);
}
