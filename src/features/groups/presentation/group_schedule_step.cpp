/*
 * Turns the widgets' requests into events for the planner m_plan and shows what comes back. A
 * batch goes from the builder's settings through addBatch to the planner; the result returns as a
 * state change, which render passes to the list, and as signals, which become notices, a warnings
 * dialog or an answer to the open editor. The planner's state is the one source of the planned
 * slots, so this class never edits the list directly. Rooms and owner are merely stored here and
 * travel with the next batch, so they have to be set before it is added.
 */
#include "features/groups/presentation/group_schedule_step.h"

#include <QVBoxLayout>

#include "core/providers/center_provider.h"
#include "features/groups/presentation/planned_slot_edit_dialog.h"
#include "features/groups/presentation/planned_slots_list.h"
#include "features/groups/presentation/slot_batch_builder.h"
#include "features/groups/presentation/slot_warnings_dialog.h"
#include "features/schedule/bloc/group_timetable.h"
#include "shared/models/week_days.h"
#include "shared/widgets/snack_bar.h"

namespace {

constexpr qint64 batchNoticeMs = 2000;
constexpr qint64 undoWindowMs = 3000;

} // namespace

GroupScheduleStep::GroupScheduleStep(
    ScheduleRepository &schedule, CenterProvider &center, std::optional<QString> groupId, QWidget *parent)
    : QWidget(parent)
    , m_center(center)
    , m_plan(std::move(groupId), GroupTimetable::accessOf(schedule))
    , m_builder(new SlotBatchBuilder)
    , m_list(new PlannedSlotsList)
{
    setObjectName(QStringLiteral("groupScheduleStep"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(16);
    column->addWidget(m_builder);
    column->addWidget(m_list);
    column->addStretch(1);

    connect(m_builder, &SlotBatchBuilder::addRequested, this, &GroupScheduleStep::addBatch);
    connect(m_builder, &SlotBatchBuilder::roomChosen, this, &GroupScheduleStep::roomChosen);
    connect(m_list, &PlannedSlotsList::editRequested, this, &GroupScheduleStep::openEditor);
    connect(m_list, &PlannedSlotsList::removeRequested, this,
        [this](int index) { m_plan.add(RemovePlannedSlot { index }); });
    connect(m_list, &PlannedSlotsList::clearRequested, this, [this] { m_plan.add(ClearPlannedSlots {}); });
    // No rooms are known yet; setRooms passes the real list later.
    m_builder->setRooms({}, m_center.isIndependentTeacher());

    connect(&m_plan, &StateHolderBase::stateChanged, this, &GroupScheduleStep::render);
    connect(&m_plan, &SlotPlanBloc::batchRefused, this,
        [this](const QString &reason) { SnackBar::show(this, reason, SnackBarKind::warning); });
    // The room is written into the same settings object that addBatch reads, so the next batch
    // carries it without the user choosing it.
    connect(
        &m_plan, &SlotPlanBloc::roomDefaulted, this, [this](const QString &roomId, const QString &roomName) {
            m_builder->settings().selectedRoomId = roomId;
            m_builder->settings().selectedRoomName = roomName;
        });
    connect(&m_plan, &SlotPlanBloc::batchPlanned, this, &GroupScheduleStep::showBatchOutcome);
    // The planner answers by signal, and by then the user may have closed the editor. The guarded
    // pointer is null in that case and the answer is dropped.
    connect(&m_plan, &SlotPlanBloc::editRefused, this, [this](const QString &reason) {
        if (m_editor)
            m_editor->refuse(reason);
    });
    connect(&m_plan, &SlotPlanBloc::editAccepted, this, [this] {
        if (m_editor)
            m_editor->accept();
    });
    connect(&m_plan, &SlotPlanBloc::slotRemoved, this, &GroupScheduleStep::offerUndo);
}

void GroupScheduleStep::setPlannedSessions(const QList<ScheduleSession> &sessions)
{
    m_plan.add(SetPlannedSlots { sessions });
}

// Takes effect with the next batch. Slots that are already planned are not renamed or moved to
// another subject here.
void GroupScheduleStep::setOwner(
    const QString &subjectId, const QString &subjectName, const QString &groupName)
{
    m_subjectId = subjectId;
    m_subjectName = subjectName;
    m_groupName = groupName;
}

void GroupScheduleStep::setRooms(const QList<Room> &rooms)
{
    m_rooms = rooms;
    SlotBatchSettings &settings = m_builder->settings();
    // The first room is a default for when none is chosen yet. An earlier choice is not replaced
    // here, even if the new list lacks that room.
    if (!rooms.isEmpty() && !settings.selectedRoomId) {
        settings.selectedRoomId = rooms.first().id;
        settings.selectedRoomName = rooms.first().name;
    }
    m_builder->setRooms(rooms, m_center.isIndependentTeacher());
}

void GroupScheduleStep::render()
{
    const SlotPlanState &state = m_plan.state();
    m_builder->setAdding(state.isAddingBatch);
    if (m_editor)
        m_editor->setChecking(state.isCheckingEdit);
    // The rows are built again only when the slots changed, not when a check starts or ends.
    if (!m_shown || state.planned != *m_shown) {
        // m_shown has no value before the first render, so that one fills the list even when
        // nothing is planned.
        m_shown = state.planned;
        m_list->setSlots(state.planned);
    }
}

void GroupScheduleStep::addBatch()
{
    m_plan.add(PlanSlotBatch { .settings = m_builder->settings(),
        .rooms = m_rooms,
        .independent = m_center.isIndependentTeacher(),
        .subjectId = m_subjectId,
        .subjectName = m_subjectName,
        .groupName = m_groupName });
}

void GroupScheduleStep::showBatchOutcome(int added, const QStringList &warnings)
{
    // Warnings win over the success notice: with 3 slots added and 1 warning the dialog appears
    // and is given the 3. With nothing added and no warnings, nothing is shown.
    if (!warnings.isEmpty()) {
        auto *dialog = new SlotWarningsDialog(added, warnings, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    } else if (added > 0) {
        SnackBar::show(this,
            QStringLiteral("✅ تم إضافة ") + QString::number(added) + QStringLiteral(" مواعيد جديدة بنجاح"),
            SnackBarKind::success, batchNoticeMs);
    }
}

void GroupScheduleStep::openEditor(int index)
{
    const QList<ScheduleSession> &planned = m_plan.state().planned;
    if (index < 0 || index >= planned.size())
        return;
    // A copy, because `planned` refers to the planner's state, which can change while the editor
    // is open.
    const ScheduleSession slot = planned.at(index);
    auto *editor = new PlannedSlotEditDialog(slot, m_rooms, m_center.isIndependentTeacher(), this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor = editor;
    // The edit names the slot by id and not by index, since removing or restoring another slot
    // meanwhile would shift the positions.
    connect(editor, &PlannedSlotEditDialog::saveRequested, this, [this, id = slot.id](const SlotEdit &edit) {
        m_plan.add(EditPlannedSlot { id, edit });
    });
    editor->open();
}

void GroupScheduleStep::offerUndo(const ScheduleSession &removed, int index)
{
    SnackBar *notice
        = SnackBar::show(this, QStringLiteral("تم حذف موعد ") + WeekDays::arabicName(removed.dayOfWeek),
            SnackBarKind::info, undoWindowMs);
    // The notice may outlive this step, so its action holds a guarded pointer and does nothing
    // once the step is gone. The captured index lets the slot return to its old position.
    QPointer<GroupScheduleStep> self(this);
    notice->setAction(QStringLiteral("تراجع"), [self, removed, index] {
        if (self)
            self->m_plan.add(RestorePlannedSlot { index, removed });
    });
}
