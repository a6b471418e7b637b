// The group page's slot editing: every change saves the whole group with one slot added, changed
// or removed.
#include "features/groups/presentation/group_details/group_details_screen.h"

#include "core/error/app_exceptions.h"
#include "core/utils/slot_times.h"
#include "features/groups/data/groups_repository.h"
#include "features/groups/presentation/group_details/group_schedule_tab.h"
#include "features/groups/presentation/group_details/group_slot_dialog.h"
#include "features/rooms/data/rooms_repository.h"
#include "features/schedule/data/schedule_repository.h"
#include "features/schedule/domain/schedule_validator.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/ids.h"
#include "shared/models/week_days.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/snack_bar.h"

namespace {

std::optional<QString> roomClash(const QList<ScheduleSession> &existing, const ScheduleSession &candidate)
{
    const ValidationResult result = ScheduleValidator::validateSession(existing, candidate);
    if (result.type == ConflictType::roomOccupied)
        return result.message.value_or(QString());
    return std::nullopt;
}

} // namespace

QCoro::Task<QList<Room>> GroupDetailsScreen::roomsForDialog()
{
    try {
        co_return co_await m_services.rooms.getRooms();
    } catch (...) {
        co_return QList<Room> {};
    }
}

QCoro::Task<> GroupDetailsScreen::_showAddSessionDialog()
{
    if (!canChangeSlots())
        co_return;
    QPointer<GroupDetailsScreen> self(this);
    const QList<Room> rooms = co_await roomsForDialog();
    if (!self)
        co_return;
    openSlotDialog(
        new GroupSlotDialog(GroupSlotDialog::Mode::add, GroupSlotDraft::forNew(), rooms, this), std::nullopt);
}

QCoro::Task<> GroupDetailsScreen::_editSessionDialog(ScheduleSession slot, int position)
{
    if (!canChangeSlots())
        co_return;
    QPointer<GroupDetailsScreen> self(this);
    const QList<Room> rooms = co_await roomsForDialog();
    if (!self)
        co_return;
    openSlotDialog(
        new GroupSlotDialog(GroupSlotDialog::Mode::edit, GroupSlotDraft::forSlot(slot), rooms, this),
        position);
}

void GroupDetailsScreen::openSlotDialog(GroupSlotDialog *dialog, std::optional<int> position)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    QPointer<GroupSlotDialog> guarded(dialog);
    connect(dialog, &GroupSlotDialog::saveRequested, this,
        [this, guarded, position](
            const GroupSlotDraft &draft) { Async::start(checkAndSave(guarded, position, draft)); });
    dialog->open();
}

QCoro::Task<> GroupDetailsScreen::checkAndSave(
    QPointer<GroupSlotDialog> dialog, std::optional<int> position, GroupSlotDraft draft)
{
    if (!dialog)
        co_return;
    // Another change is being saved: the dialog stays open for another try.
    if (m_state.isSavingSlot)
        co_return;
    if (!m_state.slotsFromBackend) {
        dialog->refuse(GroupScheduleTab::notLoadedNotice());
        co_return;
    }
    if (draft.endsPastMidnight()) {
        dialog->refuse(SlotTimes::pastMidnightNotice());
        co_return;
    }
    const Group base = m_state._group;
    if (position && (*position < 0 || *position >= base.sessions.size()))
        co_return;
    const ScheduleSession slot = position
        ? draft.slotFor(base, base.sessions.at(*position).id, base.sessions.at(*position).status)
        : draft.slotFor(base, Ids::newUuid(), SessionStatus::scheduled);
    if (!slot.roomId.isEmpty()) {
        if (const std::optional<QString> clash = roomClash(base.sessions, slot)) {
            dialog->refuse(*clash);
            co_return;
        }
        QPointer<GroupDetailsScreen> self(this);
        dialog->setChecking(true);
        QList<ScheduleSession> overlapping;
        try {
            overlapping = co_await m_services.schedule.checkScheduleConflict(
                slot.dayOfWeek, slot.startTime, slot.endTime);
        } catch (...) {
            Console::print(
                QStringLiteral("Error checking schedule conflict: ") + errorText(std::current_exception()));
        }
        if (!self || !dialog)
            co_return;
        dialog->setChecking(false);
        // This group's own slots on the timetable are what the save replaces.
        overlapping.removeIf([&](const ScheduleSession &other) { return other.groupId == base.id; });
        if (const std::optional<QString> clash = roomClash(overlapping, slot)) {
            dialog->refuse(*clash);
            co_return;
        }
        if (!canChangeSlots()) {
            dialog->refuse(GroupScheduleTab::notLoadedNotice());
            co_return;
        }
    }
    dialog->accept();
    if (position)
        co_await _updateSession(*position, slot);
    else
        co_await _addNewSession(slot);
}

QCoro::Task<> GroupDetailsScreen::_addNewSession(ScheduleSession slot)
{
    QList<ScheduleSession> sessions = m_state._group.sessions;
    sessions.append(slot);
    co_await saveSlots(
        sessions, QStringLiteral("تم إضافة الميعاد بنجاح"), QStringLiteral("فشل إضافة الميعاد: "));
}

QCoro::Task<> GroupDetailsScreen::_updateSession(int position, ScheduleSession slot)
{
    QList<ScheduleSession> sessions = m_state._group.sessions;
    if (position < 0 || position >= sessions.size() || sessions.at(position).id != slot.id)
        co_return;
    sessions[position] = slot;
    co_await saveSlots(
        sessions, QStringLiteral("تم تعديل الموعد بنجاح"), QStringLiteral("فشل تعديل الموعد: "));
}

void GroupDetailsScreen::_deleteSession(int position)
{
    if (!canChangeSlots() || position < 0 || position >= m_state._group.sessions.size())
        return;
    const ScheduleSession slot = m_state._group.sessions.at(position);
    auto *dialog = new ConfirmDialog(QStringLiteral("حذف الموعد"),
        QStringLiteral("هل أنت متأكد من حذف موعد يوم ") + WeekDays::arabicName(slot.dayOfWeek)
            + QStringLiteral(" الساعة ") + GroupSlotTexts::formatTime(slot.startTime) + QStringLiteral("؟"),
        QStringLiteral("إلغاء"), QStringLiteral("حذف"),
        { QStringLiteral("deleteSlotDialog"), QStringLiteral("deleteSlotQuestion"),
            QStringLiteral("deleteSlotCancel"), QStringLiteral("deleteSlotConfirm") },
        true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    connect(dialog, &ConfirmDialog::confirmed, this, [this, id = slot.id] {
        if (!canChangeSlots())
            return;
        QList<ScheduleSession> sessions = m_state._group.sessions;
        sessions.removeIf([&](const ScheduleSession &kept) { return kept.id == id; });
        Async::start(
            saveSlots(sessions, QStringLiteral("تم حذف الموعد بنجاح"), QStringLiteral("فشل حذف الموعد: ")));
    });
    dialog->open();
}

QCoro::Task<> GroupDetailsScreen::saveSlots(
    QList<ScheduleSession> sessions, QString successText, QString failurePrefix)
{
    QPointer<GroupDetailsScreen> self(this);
    const Group changed = m_state._group.copyWith(sessions);
    m_state.isSavingSlot = true;
    render();
    std::optional<QString> error;
    try {
        co_await m_services.groups.updateGroup(changed);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    // The timetable shows these slots too.
    m_services.schedule.invalidateCache();
    if (!self)
        co_return;
    m_state.isSavingSlot = false;
    if (error) {
        render();
        SnackBar::show(this, failurePrefix + *error, SnackBarKind::failure);
        co_return;
    }
    m_state._group = changed;
    ++m_slotSaves;
    render();
    SnackBar::show(this, successText, SnackBarKind::success);
}
