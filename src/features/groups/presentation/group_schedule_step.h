#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "shared/models/models.h"
#include "shared/models/schedule_models.h"

class CenterProvider;
class PlannedSlotEditDialog;
class PlannedSlotsList;
class ScheduleRepository;
class SlotBatchBuilder;
struct SlotEdit;
struct ValidationResult;

// The second step of the group dialog: plans the group's weekly slots in batches and lists them.
// Each new or edited slot must fit in its day, must not take a room that another planned slot or
// another group's timetable slot holds at that time, and is added with a warning when the
// timetable shows other groups at that time.
class GroupScheduleStep final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupScheduleStep)
public:
    // `groupId` is the edited group's, whose own timetable slots are no clash: the save replaces them.
    GroupScheduleStep(ScheduleRepository &schedule, CenterProvider &center, std::optional<QString> groupId,
                      QWidget *parent = nullptr);

    const QList<ScheduleSession> &plannedSessions() const { return m_planned; }
    void setPlannedSessions(const QList<ScheduleSession> &sessions);
    void setRooms(const QList<Room> &rooms);
    // The subject and the group that new slots belong to; the names let a clash name its holder.
    void setOwner(const QString &subjectId, const QString &subjectName, const QString &groupName);
    SlotBatchBuilder *builder() const { return m_builder; }

signals:
    // A room was chosen for all days of the batches.
    void roomChosen(const Room &room);

private:
    QCoro::Task<> addBatch();
    // The other groups' slots on the timetable that take the candidate's room at its time: the
    // refusal text, or none. `busyWith` gets the other groups' names met at that time.
    QCoro::Task<std::optional<QString>> timetableRoomClash(ScheduleSession candidate, QStringList *busyWith);
    void openEditor(int index);
    QCoro::Task<> checkEdit(QPointer<PlannedSlotEditDialog> editor, QString slotId, SlotEdit edit);
    void remove(int index);
    void sortPlanned();
    void showPlanned();

    ScheduleRepository &m_schedule;
    CenterProvider &m_center;
    std::optional<QString> m_groupId;
    QString m_subjectId;
    QString m_subjectName;
    QString m_groupName;
    QList<Room> m_rooms;
    QList<ScheduleSession> m_planned;
    SlotBatchBuilder *m_builder;
    PlannedSlotsList *m_list;
    bool m_isAddingBatch = false;
};
