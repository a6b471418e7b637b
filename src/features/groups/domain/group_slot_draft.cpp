/*
 * Converts between stored slots, whose times are texts, and the dialogs' draft, which holds a
 * start and a length. The end is not stored but worked out from those two, so moving the start
 * moves the end along.
 */
#include "features/groups/domain/group_slot_draft.h"

#include "core/utils/slot_times.h"

GroupSlotDraft GroupSlotDraft::forNew()
{
    return {};
}

GroupSlotDraft GroupSlotDraft::forSlot(const ScheduleSession &slot)
{
    GroupSlotDraft draft;
    draft.day = slot.dayOfWeek;
    const std::optional<int> start = SlotTimes::minutesOf(slot.startTime);
    // "24:00" is an end, never a start.
    if (start && *start < SlotTimes::minutesPerDay)
        draft.start = QTime(*start / 60, *start % 60);
    if (!slot.roomId.isEmpty())
        draft.roomId = slot.roomId;
    if (!slot.roomName.isEmpty())
        draft.roomName = slot.roomName;
    // The length needs the start as read, not the noon fallback. For example, 23:00 to 24:00 gives
    // 1440 - 1380 = 60.
    const std::optional<int> end = SlotTimes::minutesOf(slot.endTime);
    if (start && end && *end > *start)
        draft.duration = *end - *start;
    return draft;
}

int GroupSlotDraft::endMinutes() const
{
    // Not wrapped at midnight: 23:30 plus 60 minutes is 1470, which is how the check below notices
    // the overrun.
    return SlotTimes::minutesOf(start) + duration;
}

bool GroupSlotDraft::endsPastMidnight() const
{
    return !SlotTimes::fitsInDay(SlotTimes::minutesOf(start), endMinutes());
}

ScheduleSession GroupSlotDraft::slotFor(const Group &group, const QString &id, SessionStatus status) const
{
    ScheduleSession slot;
    slot.id = id;
    slot.subjectId = group.courseId;
    slot.subjectName = group.courseName.value_or(QString());
    slot.teacherId = group.teacherId.value_or(QString());
    slot.teacherName = group.teacherName.value_or(QString());
    slot.roomId = roomId.value_or(QString());
    slot.roomName = roomName.value_or(QString());
    slot.dayOfWeek = day;
    slot.startTime = SlotTimes::text(SlotTimes::minutesOf(start));
    // The end is written as computed, so callers should ask endsPastMidnight() first.
    slot.endTime = SlotTimes::text(endMinutes());
    slot.status = status;
    slot.groupName = group.groupName;
    return slot;
}

QString GroupSlotTexts::formatTime(const std::optional<QString> &time)
{
    if (!time || time->isEmpty())
        return {};
    return SlotTimes::display(*time);
}
