#pragma once

#include <QStringList>

#include <optional>

#include "features/groups/bloc/group_timetable_access.h"
#include "features/groups/bloc/slot_plan_event.h"
#include "features/groups/bloc/slot_plan_state.h"
#include "platform/bloc.h"

// The group dialog's slot planner: adds a batch of slots, one per chosen day, edits and removes
// planned slots. Each new or edited slot must fit in its day and must not take a room that another
// planned slot or another group's timetable slot holds at that time; other groups met on the
// timetable at that time are only a warning.
class SlotPlanBloc final : public Bloc<SlotPlanEvent, SlotPlanState>
{
    Q_OBJECT
public:
    // `groupId` is the edited group's, whose own timetable slots are no clash: the save replaces them.
    SlotPlanBloc(std::optional<QString> groupId, GroupTimetableAccess timetable, QObject *parent = nullptr);

signals:
    // Nothing was planned, for this reason.
    void batchRefused(const QString &reason);
    // `added` slots were planned; each day left out has its warning, as do days with other groups.
    void batchPlanned(int added, const QStringList &warnings);
    // Without a room chosen, the batch took this one: the builder keeps it.
    void roomDefaulted(const QString &roomId, const QString &roomName);
    // The edit cannot be kept, for this reason; the editor stays open.
    void editRefused(const QString &reason);
    // The edit was kept: the editor closes.
    void editAccepted();
    // The slot was taken out from `index`; it can be put back.
    void slotRemoved(const ScheduleSession &slot, int index);

private:
    QCoro::Task<> planBatch(PlanSlotBatch batch);
    QCoro::Task<> edit(QString slotId, SlotEdit edit);
    // The other groups' slots on the timetable that take the candidate's room at its time: the
    // refusal text, or none. `busyWith` gets the other groups' names met at that time.
    QCoro::Task<std::optional<QString>> timetableRoomClash(ScheduleSession candidate, QStringList *busyWith);
    void setPlanned(QList<ScheduleSession> planned);

    std::optional<QString> m_groupId;
    GroupTimetableAccess m_timetable;
};
