/*
 * Turns the dialog's typed texts and planned slots into a group ready to store. The required
 * choices are checked first, then the original or a blank group is overlaid field by field.
 */
#include "features/groups/domain/group_form.h"

#include <QRegularExpression>

#include <stdexcept>

#include "platform/ids.h"

Group GroupForm::toGroup(
    const std::optional<Group> &original, const QString &subjectName, const QDateTime &now) const
{
    if (!subjectId || subjectId->isEmpty())
        throw std::runtime_error(QStringLiteral("مطلوب اختيار المادة").toStdString());
    if (sessions.isEmpty())
        throw std::runtime_error(QStringLiteral("يجب إضافة موعد واحد على الأقل").toStdString());

    // An edit changes only what the form shows; the rest of the group stays as it was.
    Group group = original.value_or(Group {});
    if (!original) {
        group.id = Ids::newUuid();
        group.createdAt = now;
        group.status = GroupStatus::active;
        group.isActive = true;
    }
    // Must run before the new id is assigned below. An unchanged subject keeps its stored name,
    // even when no name was passed in.
    if (group.courseId != *subjectId)
        group.courseName = subjectName.isEmpty() ? std::nullopt : std::optional(subjectName);
    group.courseId = *subjectId;
    group.groupName = name.trimmed();
    group.gradeLevel = gradeLevel;
    const QString place = locationText.trimmed();
    group.locationName = place.isEmpty() ? std::nullopt : std::optional(place);
    bool capacityRead = false;
    // Inner spaces are dropped, so "1 200" reads as 1200; "12.5" or an empty text fails and gives
    // 0, meaning no capacity.
    const qint64 capacity
        = QString(capacityText).remove(QRegularExpression(QStringLiteral("\\s"))).toLongLong(&capacityRead);
    group.maxStudents = capacityRead ? capacity : 0;
    bool feeRead = false;
    const double fee = feeText.trimmed().toDouble(&feeRead);
    // An unreadable fee is stored as none, while a typed "0" remains a fee of zero.
    group.monthlyFee = feeRead ? std::optional(fee) : std::nullopt;
    group.groupType = groupType;
    group.paymentMethod = paymentMethod;
    // The check for empty slots above guarantees a first one.
    group.dayOfWeek = sessions.first().dayOfWeek;
    group.startTime = sessions.first().startTime;
    group.endTime = sessions.first().endTime;
    group.updatedAt = now;
    group.sessions = sessions;
    return group;
}
