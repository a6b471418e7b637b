/*
 * Keeps the planned slots in the state and checks new or edited ones in two stages: first in
 * memory against the day's limits and the other planned slots, then on the timetable through an
 * awaited lookup. A flag in the state marks a batch or an edit whose lookup is running and turns
 * away a second one of its kind. Other events can still change the plan during a lookup, so both
 * paths read the list again before they store their result. Outcomes reach the dialog as signals.
 */
#include "features/groups/bloc/slot_plan_bloc.h"

#include <QPointer>

#include <algorithm>

#include "core/error/app_exceptions.h"
#include "core/utils/slot_times.h"
#include "platform/console.h"
#include "platform/ids.h"
#include "shared/models/week_days.h"

namespace {

QString dayWarning(qint64 day, const QString &text)
{
    return QStringLiteral("يوم ") + WeekDays::arabicName(day) + QStringLiteral(": ") + text;
}

// By day, then by start.
void sortPlanned(QList<ScheduleSession> &planned)
{
    // The sort is stable, so slots with the same day and start keep their earlier order.
    std::stable_sort(planned.begin(), planned.end(), [](const ScheduleSession &a, const ScheduleSession &b) {
        if (a.dayOfWeek != b.dayOfWeek)
            return a.dayOfWeek < b.dayOfWeek;
        return a.startTime < b.startTime;
    });
}

} // namespace

SlotPlanBloc::SlotPlanBloc(std::optional<QString> groupId, GroupTimetableAccess timetable, QObject *parent)
    : Bloc(SlotPlanState {}, parent)
    , m_groupId(std::move(groupId))
    , m_timetable(std::move(timetable))
{
    on<SetPlannedSlots>([this](SetPlannedSlots event) -> QCoro::Task<> {
        setPlanned(std::move(event.sessions));
        co_return;
    });
    on<PlanSlotBatch>([this](PlanSlotBatch event) { return planBatch(std::move(event)); });
    on<EditPlannedSlot>([this](EditPlannedSlot event) { return edit(event.slotId, event.edit); });
    on<RemovePlannedSlot>([this](RemovePlannedSlot event) -> QCoro::Task<> {
        QList<ScheduleSession> planned = state().planned;
        // An index outside the current list is ignored, with no signal.
        if (event.index < 0 || event.index >= planned.size())
            co_return;
        const ScheduleSession removed = planned.takeAt(event.index);
        setPlanned(std::move(planned));
        // Slot and index are sent together because RestorePlannedSlot needs both to undo the
        // removal.
        emit slotRemoved(removed, event.index);
    });
    on<RestorePlannedSlot>([this](RestorePlannedSlot event) -> QCoro::Task<> {
        QList<ScheduleSession> planned = state().planned;
        // With three slots planned, index 5 becomes 3 and appends, while a negative index becomes
        // 0; the insert never leaves the list's bounds.
        planned.insert(std::clamp<qsizetype>(event.index, 0, planned.size()), event.slot);
        setPlanned(std::move(planned));
        co_return;
    });
    on<ClearPlannedSlots>([this](ClearPlannedSlots) -> QCoro::Task<> {
        setPlanned({});
        co_return;
    });
}

// Replaces the whole list and does not sort it: the order is the caller's concern.
void SlotPlanBloc::setPlanned(QList<ScheduleSession> planned)
{
    emitChanged([&planned](SlotPlanState &next) { next.planned = std::move(planned); });
}

QCoro::Task<> SlotPlanBloc::planBatch(PlanSlotBatch batch)
{
    // A batch that arrives while another waits for the timetable is dropped without a signal.
    if (state().isAddingBatch)
        co_return;
    SlotBatchSettings &settings = batch.settings;
    if (settings.selectedDays.isEmpty()) {
        emit batchRefused(
            QStringLiteral("⚠️ يرجى اختيار يوم واحد على الأقل للموعد"));
        co_return;
    }
    // With per-day timings a bad day costs only itself and is sorted out in the loop below. A
    // shared timing fails for every day alike, so the whole batch is refused here: 23:30 for 60
    // minutes fits on no day.
    if (!settings.usePerDayConfig) {
        // One timing for every day: a slot that would run past midnight is refused before anything is asked.
        const int start = SlotTimes::minutesOf(settings.startTime);
        if (!SlotTimes::fitsInDay(
                start, SlotTimes::endMinutes(settings.startTime, settings.durationMinutes))) {
            emit batchRefused(SlotTimes::pastMidnightNotice());
            co_return;
        }
        // An unset room and an empty id count as the same. The default is written into `settings`
        // before the loop calls planFor on it. When there are no rooms at all, the id is empty and
        // the name is noRoomName.
        if (!batch.independent && settings.selectedRoomId.value_or(QString()).isEmpty()) {
            settings.selectedRoomId = batch.rooms.isEmpty() ? QString() : batch.rooms.first().id;
            settings.selectedRoomName
                = batch.rooms.isEmpty() ? SlotBatchSettings::noRoomName : batch.rooms.first().name;
            emit roomDefaulted(*settings.selectedRoomId, settings.selectedRoomName);
        }
    }

    QPointer<SlotPlanBloc> alive(this);
    // Set before the first co_await, so that the check at the top sees it when another batch event
    // comes in meanwhile.
    emitChanged([](SlotPlanState &next) { next.isAddingBatch = true; });
    QList<ScheduleSession> added;
    QStringList warnings;
    const QList<int> days = settings.selectedDays;
    for (int day : days) {
        const DayPlan plan = settings.planFor(day, batch.rooms, batch.independent);
        const int start = SlotTimes::minutesOf(plan.startTime);
        const int end = SlotTimes::endMinutes(plan.startTime, plan.durationMinutes);
        // Only this day is left out, with a warning; the loop goes on with the others.
        if (!SlotTimes::fitsInDay(start, end)) {
            warnings.append(dayWarning(day, SlotTimes::pastMidnightNotice()));
            continue;
        }
        ScheduleSession slot;
        // Each slot needs its own id, since a later edit finds its slot by it.
        slot.id = Ids::newUuid();
        slot.subjectId = batch.subjectId;
        slot.subjectName = batch.subjectName;
        if (!batch.groupName.isEmpty())
            slot.groupName = batch.groupName;
        slot.teacherId = QString();
        slot.teacherName = QString();
        slot.roomId = plan.roomId;
        slot.roomName = plan.roomName;
        slot.dayOfWeek = day;
        slot.startTime = SlotTimes::text(start);
        slot.endTime = SlotTimes::text(end);
        // The plan is checked before the timetable, which saves a lookup when the clash is already
        // known here. The state is read on each pass, so a slot removed during an earlier day's
        // lookup no longer blocks this one.
        if (const std::optional<QString> clash = m_timetable.roomClashIn(state().planned, slot)) {
            warnings.append(dayWarning(day, *clash));
            continue;
        }
        // Lives in this coroutine's frame, so the pointer handed to timetableRoomClash stays valid
        // while the lookup is awaited.
        QStringList busyWith;
        const std::optional<QString> taken = co_await timetableRoomClash(slot, &busyWith);
        if (!alive)
            co_return;
        if (taken) {
            warnings.append(dayWarning(day, *taken));
            continue;
        }
        // Unlike the cases above, this one does not skip the day: the slot is added and the
        // warning goes along with it.
        if (!busyWith.isEmpty())
            warnings.append(dayWarning(
                day, QStringLiteral("المعلم مشغول مع (") + busyWith.join(QStringLiteral(", ")) + u')'));
        added.append(slot);
    }
    // Taken from the state only now, after the lookups, so that slots removed or restored in the
    // meantime are not undone.
    QList<ScheduleSession> planned = state().planned;
    if (!added.isEmpty()) {
        planned.append(added);
        sortPlanned(planned);
    }
    // Slots and flag change in one step, so no state shows the batch as ended without its slots.
    emitChanged([&planned](SlotPlanState &next) {
        next.planned = std::move(planned);
        next.isAddingBatch = false;
    });
    // Sent even when nothing was added. Of three days with one room clash, `added` is 2 and the
    // clash is among the warnings.
    emit batchPlanned(int(added.size()), warnings);
}

QCoro::Task<std::optional<QString>> SlotPlanBloc::timetableRoomClash(
    ScheduleSession candidate, QStringList *busyWith)
{
    QList<ScheduleSession> overlapping;
    try {
        QCoro::Task<QList<ScheduleSession>> read
            = m_timetable.overlapping(candidate.dayOfWeek, candidate.startTime, candidate.endTime);
        overlapping = co_await std::move(read);
    } catch (...) {
        // A failed lookup is logged and answered as no clash with `busyWith` left empty, so
        // planning goes on without the timetable's word.
        Console::print(
            QStringLiteral("Error checking schedule conflict: ") + errorText(std::current_exception()));
        co_return std::nullopt;
    }
    // This group's own slots on the timetable are what the save replaces.
    overlapping.removeIf(
        [this](const ScheduleSession &slot) { return m_groupId && slot.groupId == m_groupId; });
    // Names are gathered whatever room the other group uses; the room decides only the refusal
    // below.
    for (const ScheduleSession &slot : std::as_const(overlapping))
        busyWith->append(
            slot.groupName.value_or(QString()).isEmpty() ? QStringLiteral("مجموعة أخرى") : *slot.groupName);
    co_return m_timetable.roomClashIn(overlapping, candidate);
}

QCoro::Task<> SlotPlanBloc::edit(QString slotId, SlotEdit edit)
{
    if (state().isCheckingEdit)
        co_return;
    if (!SlotTimes::fitsInDay(edit.startMinutes, edit.endMinutes)) {
        emit editRefused(SlotTimes::pastMidnightNotice());
        co_return;
    }
    // This reference and the iterator into it are used only up to the first emitChanged below.
    // What is needed later is held in `changed`, a copy.
    const QList<ScheduleSession> &planned = state().planned;
    const auto found = std::find_if(
        planned.cbegin(), planned.cend(), [&](const ScheduleSession &slot) { return slot.id == slotId; });
    // An id that is no longer planned ends the edit with neither editRefused nor editAccepted.
    if (found == planned.cend())
        co_return;
    ScheduleSession::Changes changes;
    changes.dayOfWeek = edit.day;
    changes.startTime = SlotTimes::text(edit.startMinutes);
    changes.endTime = SlotTimes::text(edit.endMinutes);
    changes.roomId = edit.roomId;
    changes.roomName = edit.roomName;
    const ScheduleSession changed = found->copyWith(changes);
    if (const std::optional<QString> clash = m_timetable.roomClashIn(planned, changed)) {
        emit editRefused(*clash);
        co_return;
    }

    QPointer<SlotPlanBloc> alive(this);
    emitChanged([](SlotPlanState &next) { next.isCheckingEdit = true; });
    QStringList busyWith;
    const std::optional<QString> taken = co_await timetableRoomClash(changed, &busyWith);
    if (!alive)
        co_return;
    // Cleared before the outcome is told, so that a refused edit can be followed by another try.
    emitChanged([](SlotPlanState &next) { next.isCheckingEdit = false; });
    if (taken) {
        emit editRefused(*taken);
        co_return;
    }
    // The slot is looked up again by id in a fresh copy, because positions may have shifted during
    // the lookup.
    QList<ScheduleSession> updated = state().planned;
    for (ScheduleSession &slot : updated) {
        if (slot.id == slotId)
            slot = changed;
    }
    // The edit may have moved the slot to another day or start, so the order is restored before
    // the list is stored.
    sortPlanned(updated);
    setPlanned(std::move(updated));
    emit editAccepted();
}
