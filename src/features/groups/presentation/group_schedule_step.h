#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "features/groups/bloc/slot_plan_bloc.h"
#include "shared/models/models.h"
#include "shared/models/schedule_models.h"

class CenterProvider;
class PlannedSlotEditDialog;
class PlannedSlotsList;
class ScheduleRepository;
class SlotBatchBuilder;

// The second step of the group dialog: plans the group's weekly slots in batches and lists them.
// The planner (SlotPlanBloc) checks each new or edited slot; this step shows what it planned and
// what it refused.
class GroupScheduleStep final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupScheduleStep)
public:
    // `groupId` is the edited group's, whose own timetable slots are no clash: the save replaces them.
    GroupScheduleStep(ScheduleRepository &schedule, CenterProvider &center, std::optional<QString> groupId,
        QWidget *parent = nullptr);

    const QList<ScheduleSession> &plannedSessions() const { return m_plan.state().planned; }
    void setPlannedSessions(const QList<ScheduleSession> &sessions);
    void setRooms(const QList<Room> &rooms);
    // The subject and the group that new slots belong to; the names let a clash name its holder.
    void setOwner(const QString &subjectId, const QString &subjectName, const QString &groupName);
    SlotBatchBuilder *builder() const { return m_builder; }

signals:
    // A room was chosen for all days of the batches.
    void roomChosen(const Room &room);

private:
    void addBatch();
    void showBatchOutcome(int added, const QStringList &warnings);
    void openEditor(int index);
    void offerUndo(const ScheduleSession &removed, int index);
    void render();

    CenterProvider &m_center;
    SlotPlanBloc m_plan;
    QString m_subjectId;
    QString m_subjectName;
    QString m_groupName;
    QList<Room> m_rooms;
    // The slots the list shows; none before the first were given.
    std::optional<QList<ScheduleSession>> m_shown;
    SlotBatchBuilder *m_builder;
    PlannedSlotsList *m_list;
    QPointer<PlannedSlotEditDialog> m_editor;
};
