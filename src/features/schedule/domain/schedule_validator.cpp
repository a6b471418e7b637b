#include "features/schedule/domain/schedule_validator.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString roomOccupiedPrefix = QStringLiteral("القاعة مشغولة في هذا التوقيت بواسطة ");

// What a message calls the clashing slot: its subject, else its group, so that a slot held without
// names (one planned in the group dialog, one read back from the local table) still names its holder.
QString holderOf(const ScheduleSession &slot)
{
    if (!slot.subjectName.isEmpty())
        return slot.subjectName;
    if (slot.groupName && !slot.groupName->isEmpty())
        return *slot.groupName;
    return QStringLiteral("مجموعة أخرى");
}

QString gradeConcurrencyMessage(const ScheduleSession &slot)
{
    return QStringLiteral("يوجد حصة أخرى لنفس المرحلة (") + holderOf(slot)
        + QStringLiteral(") في نفس التوقيت");
}

} // namespace

ValidationResult ScheduleValidator::validateSession(
    const QList<ScheduleSession> &existing, const ScheduleSession &candidate)
{
    QList<ScheduleSession> others;
    for (const ScheduleSession &slot : existing) {
        if (slot.status != SessionStatus::cancelled && slot.id != candidate.id)
            others.append(slot);
    }
    const auto clashesInTime = [&](const ScheduleSession &slot) {
        return slot.dayOfWeek == candidate.dayOfWeek && _isOverlapping(slot, candidate);
    };

    if (!candidate.roomId.isEmpty()) {
        const auto room = std::find_if(others.begin(), others.end(), [&](const ScheduleSession &slot) {
            return slot.roomId == candidate.roomId && clashesInTime(slot);
        });
        if (room != others.end())
            return { ConflictType::roomOccupied, roomOccupiedPrefix + holderOf(*room) };
    }

    // The empty text is a grade level too; only a candidate without one skips the check.
    if (candidate.gradeLevel) {
        const auto grade = std::find_if(others.begin(), others.end(), [&](const ScheduleSession &slot) {
            return slot.gradeLevel == candidate.gradeLevel && clashesInTime(slot);
        });
        if (grade != others.end())
            return { ConflictType::gradeConcurrency, gradeConcurrencyMessage(*grade) };
    }
    return {};
}

bool ScheduleValidator::_isOverlapping(const ScheduleSession &a, const ScheduleSession &b)
{
    return _toMinutes(a.startTime) < _toMinutes(b.endTime) && _toMinutes(b.startTime) < _toMinutes(a.endTime);
}

int ScheduleValidator::_toMinutes(const QString &time)
{
    const QStringList parts = time.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return 0;
    bool hoursRead = false;
    bool minutesRead = false;
    const int hours = parts[0].toInt(&hoursRead, 10);
    const int minutes = parts[1].toInt(&minutesRead, 10);
    if (!hoursRead || !minutesRead)
        return 0;
    return hours * 60 + minutes;
}
