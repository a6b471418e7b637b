#pragma once

#include <QString>
#include <QTime>

#include <optional>

#include "shared/models/group_models.h"

// The values of the add and edit slot dialogs while they are open: day, start, room and length.
struct GroupSlotDraft
{
    static constexpr int defaultDuration = 60;

    qint64 day = 0;
    QTime start { 12, 0 };
    std::optional<QString> roomId {};
    std::optional<QString> roomName {};
    int duration = defaultDuration;

    // A new slot: Saturday at noon, no room, an hour.
    static GroupSlotDraft forNew();
    // The slot's own values; a start that cannot be read is noon, a length that cannot be worked
    // out (an end that cannot be read, or not after the start) an hour.
    static GroupSlotDraft forSlot(const ScheduleSession &slot);

    // Minutes since midnight of the end; past 1440 the slot would run into the next day.
    int endMinutes() const;
    bool endsPastMidnight() const;

    // The slot this draft makes for the group: the group's subject, teacher and name, with `id`
    // and `status` (an edited slot keeps its own).
    ScheduleSession slotFor(const Group &group, const QString &id, SessionStatus status) const;
};

namespace GroupSlotTexts {
// A stored "H:M" time on the 12-hour clock ("16:30:00" gives "4:30 م"); none or empty gives the
// empty text, a text that is no time comes back unchanged.
QString formatTime(const std::optional<QString> &time);
} // namespace GroupSlotTexts
