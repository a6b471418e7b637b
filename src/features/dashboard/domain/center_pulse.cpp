/*
 * Builds the pulse from the summary's loosely typed map: the variant map becomes a JSON object,
 * then each value is read by kind, and one that is missing or of another kind leaves a default
 * instead of failing the whole pulse.
 */
#include "features/dashboard/domain/center_pulse.h"

#include <QJsonObject>

#include <algorithm>
#include <limits>

#include "features/dashboard/domain/summary_map_read.h"

namespace {

bool isDone(const QJsonObject &checklist, const QString &key)
{
    return SummaryMapRead::flag(checklist, key).value_or(false);
}

} // namespace

CenterPulse CenterPulse::fromMap(const QVariantMap &pulse)
{
    const QJsonObject map = QJsonObject::fromVariantMap(pulse);
    CenterPulse result;
    const qint64 score = SummaryMapRead::whole(map, QStringLiteral("score")).value_or(0);
    // Clamped while still 64 bits wide, as a bare cast could wrap: 3000000000 becomes 2147483647.
    result.score = int(std::clamp<qint64>(score, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    result.message = SummaryMapRead::text(map, QStringLiteral("message")).value_or(QString());
    // Falls back to the struct's own default status.
    result.status = SummaryMapRead::text(map, QStringLiteral("status")).value_or(result.status);
    result.isNewCenter = SummaryMapRead::flag(map, QStringLiteral("is_new_center")).value_or(false);
    if (const std::optional<QJsonObject> checklist = SummaryMapRead::object(map, QStringLiteral("checklist"))) {
        result.checklist = CenterSetupChecklist{
            isDone(*checklist, QStringLiteral("has_courses")),
            isDone(*checklist, QStringLiteral("has_groups")),
            isDone(*checklist, QStringLiteral("has_students")),
            isDone(*checklist, QStringLiteral("has_invoices")),
        };
    }
    return result;
}
