/*
 * Resolves the batch builder's settings into one day's time and room. Uniform mode reads the
 * shared values directly; per-day mode goes through perDay(), which creates missing entries, so
 * even planning a day can fix its settings.
 */
#include "features/groups/domain/slot_batch_settings.h"

const QString SlotBatchSettings::noRoomName = QStringLiteral("بدون قاعة");
const QString SlotBatchSettings::independentRoomName = QStringLiteral("مستقل");

DaySettings &SlotBatchSettings::perDay(int day)
{
    auto found = m_perDay.find(day);
    if (found == m_perDay.end())
        found
            = m_perDay
                  .emplace(day, DaySettings { startTime, durationMinutes, selectedRoomId, selectedRoomName })
                  .first;
    // Map entries stay in place when others are added, so the reference remains usable.
    return found->second;
}

void SlotBatchSettings::toggleDay(int day)
{
    // A day taken out and chosen again goes last: 0, 3 becomes 3, 0 after toggling 0 twice.
    if (!selectedDays.removeOne(day))
        selectedDays.append(day);
}

DayPlan SlotBatchSettings::planFor(int day, const QList<Room> &rooms, bool independent)
{
    DayPlan plan { startTime, durationMinutes, QString(), QString() };
    if (!usePerDayConfig) {
        if (!independent) {
            plan.roomId = selectedRoomId.value_or(QString());
            plan.roomName = selectedRoomName.isEmpty() ? noRoomName : selectedRoomName;
        }
    } else {
        const DaySettings &own = perDay(day);
        plan.startTime = own.startTime;
        plan.durationMinutes = own.durationMinutes;
        if (!independent) {
            // The room's id and name go together: a slot never shows one room and books another.
            if (own.roomId) {
                plan.roomId = *own.roomId;
                plan.roomName = own.roomName.value_or(QString());
            } else if (selectedRoomId) {
                // Reached when the day's entry was made before a shared room was chosen; without
                // that either, the first listed room is taken.
                plan.roomId = *selectedRoomId;
                plan.roomName = selectedRoomName;
            } else if (!rooms.isEmpty()) {
                plan.roomId = rooms.first().id;
                plan.roomName = rooms.first().name;
            }
            if (plan.roomName.isEmpty())
                plan.roomName = noRoomName;
        }
    }
    // The room id is still empty here, as both branches skip rooms for an independent teacher.
    if (independent)
        plan.roomName = independentRoomName;
    return plan;
}
