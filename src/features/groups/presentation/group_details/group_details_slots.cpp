// The group page's slot editing: the editor and the confirmation; the holder checks and saves.
#include "features/groups/presentation/group_details/group_details_screen.h"

#include "features/groups/presentation/group_details/group_slot_dialog.h"
#include "shared/models/week_days.h"
#include "shared/widgets/confirm_dialog.h"

// An event without a position asks for a new slot. The dialog is not opened here but in
// openSlotDialog, once the holder emits slotEditorReady with the rooms and a draft.
void GroupDetailsScreen::_showAddSessionDialog()
{
    m_bloc.add(OpenGroupSlotEditor {});
}

void GroupDetailsScreen::_editSessionDialog(int position)
{
    m_bloc.add(OpenGroupSlotEditor { position });
}

// An empty position means adding and a set one means editing that slot. The position is captured
// by value and sent back with the entered values, so the holder can tell the two apart.
void GroupDetailsScreen::openSlotDialog(
    const QList<Room> &rooms, std::optional<int> position, const GroupSlotDraft &draft)
{
    auto *dialog = new GroupSlotDialog(
        position ? GroupSlotDialog::Mode::edit : GroupSlotDialog::Mode::add, draft, rooms, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    // Remembered so that the holder's later answers reach this dialog; the pointer clears itself
    // when the dialog is deleted.
    m_slotDialog = dialog;
    connect(dialog, &GroupSlotDialog::saveRequested, this, [this, position](const GroupSlotDraft &values) {
        m_bloc.add(SaveGroupSlot { position, values });
    });
    dialog->open();
}

void GroupDetailsScreen::_deleteSession(int position)
{
    const GroupDetailsState &state = m_bloc.state();
    // With three slots, positions 0 to 2 pass. The check also covers a click that arrives after
    // the slots have changed or become uneditable.
    if (!state.canChangeSlots() || position < 0 || position >= state._group.sessions.size())
        return;
    const ScheduleSession slot = state._group.sessions.at(position);
    auto *dialog = new ConfirmDialog(QStringLiteral("حذف الموعد"),
        QStringLiteral("هل أنت متأكد من حذف موعد يوم ") + WeekDays::arabicName(slot.dayOfWeek)
            + QStringLiteral(" الساعة ") + GroupSlotTexts::formatTime(slot.startTime) + QStringLiteral("؟"),
        QStringLiteral("إلغاء"), QStringLiteral("حذف"),
        { QStringLiteral("deleteSlotDialog"), QStringLiteral("deleteSlotQuestion"),
            QStringLiteral("deleteSlotCancel"), QStringLiteral("deleteSlotConfirm") },
        true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    connect(dialog, &ConfirmDialog::confirmed, this,
        [this, id = slot.id] { m_bloc.add(DeleteGroupSlot { id }); });
    dialog->open();
}
