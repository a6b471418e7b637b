#include "features/groups/presentation/group_schedule_step.h"

#include <QVBoxLayout>

#include <algorithm>

#include "core/error/app_exceptions.h"
#include "core/providers/center_provider.h"
#include "features/groups/presentation/planned_slot_edit_dialog.h"
#include "features/groups/presentation/planned_slots_list.h"
#include "features/groups/presentation/slot_batch_builder.h"
#include "features/groups/presentation/slot_warnings_dialog.h"
#include "features/schedule/data/schedule_repository.h"
#include "features/schedule/domain/schedule_validator.h"
#include "core/utils/slot_times.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/ids.h"
#include "shared/models/week_days.h"
#include "shared/widgets/snack_bar.h"

namespace {

constexpr qint64 batchNoticeMs = 2000;
constexpr qint64 undoWindowMs = 3000;

std::optional<QString> roomClashIn(const QList<ScheduleSession> &existing, const ScheduleSession &candidate)
{
    const ValidationResult result = ScheduleValidator::validateSession(existing, candidate);
    if (result.type == ConflictType::roomOccupied)
        return result.message.value_or(QString());
    return std::nullopt;
}

QString dayWarning(qint64 day, const QString &text)
{
    return QStringLiteral("يوم ") + WeekDays::arabicName(day) + QStringLiteral(": ") + text;
}

} // namespace

GroupScheduleStep::GroupScheduleStep(ScheduleRepository &schedule, CenterProvider &center,
                                     std::optional<QString> groupId, QWidget *parent)
    : QWidget(parent)
    , m_schedule(schedule)
    , m_center(center)
    , m_groupId(std::move(groupId))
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

    connect(m_builder, &SlotBatchBuilder::addRequested, this, [this] {
        if (!m_isAddingBatch)
            Async::start(addBatch());
    });
    connect(m_builder, &SlotBatchBuilder::roomChosen, this, &GroupScheduleStep::roomChosen);
    connect(m_list, &PlannedSlotsList::editRequested, this, &GroupScheduleStep::openEditor);
    connect(m_list, &PlannedSlotsList::removeRequested, this, &GroupScheduleStep::remove);
    connect(m_list, &PlannedSlotsList::clearRequested, this, [this] {
        m_planned.clear();
        showPlanned();
    });
    m_builder->setRooms({}, m_center.isIndependentTeacher());
}

void GroupScheduleStep::setPlannedSessions(const QList<ScheduleSession> &sessions)
{
    m_planned = sessions;
    showPlanned();
}

void GroupScheduleStep::setOwner(const QString &subjectId, const QString &subjectName, const QString &groupName)
{
    m_subjectId = subjectId;
    m_subjectName = subjectName;
    m_groupName = groupName;
}

void GroupScheduleStep::setRooms(const QList<Room> &rooms)
{
    m_rooms = rooms;
    SlotBatchSettings &settings = m_builder->settings();
    if (!rooms.isEmpty() && !settings.selectedRoomId) {
        settings.selectedRoomId = rooms.first().id;
        settings.selectedRoomName = rooms.first().name;
    }
    m_builder->setRooms(rooms, m_center.isIndependentTeacher());
}

QCoro::Task<> GroupScheduleStep::addBatch()
{
    SlotBatchSettings &settings = m_builder->settings();
    if (settings.selectedDays.isEmpty()) {
        SnackBar::show(this, QStringLiteral("⚠️ يرجى اختيار يوم واحد على الأقل للموعد"), SnackBarKind::warning);
        co_return;
    }
    const bool independent = m_center.isIndependentTeacher();
    if (!settings.usePerDayConfig) {
        // One timing for every day: a slot that would run past midnight is refused before anything is asked.
        const int start = SlotTimes::minutesOf(settings.startTime);
        if (!SlotTimes::fitsInDay(start, SlotTimes::endMinutes(settings.startTime, settings.durationMinutes))) {
            SnackBar::show(this, SlotTimes::pastMidnightNotice(), SnackBarKind::warning);
            co_return;
        }
        if (!independent && settings.selectedRoomId.value_or(QString()).isEmpty()) {
            settings.selectedRoomId = m_rooms.isEmpty() ? QString() : m_rooms.first().id;
            settings.selectedRoomName = m_rooms.isEmpty() ? SlotBatchSettings::noRoomName : m_rooms.first().name;
        }
    }

    QPointer<GroupScheduleStep> self(this);
    m_isAddingBatch = true;
    m_builder->setAdding(true);
    QList<ScheduleSession> batch;
    QStringList warnings;
    const QList<int> days = settings.selectedDays;
    for (int day : days) {
        const DayPlan plan = settings.planFor(day, m_rooms, independent);
        const int start = SlotTimes::minutesOf(plan.startTime);
        const int end = SlotTimes::endMinutes(plan.startTime, plan.durationMinutes);
        if (!SlotTimes::fitsInDay(start, end)) {
            warnings.append(dayWarning(day, SlotTimes::pastMidnightNotice()));
            continue;
        }
        ScheduleSession slot;
        slot.id = Ids::newUuid();
        slot.subjectId = m_subjectId;
        slot.subjectName = m_subjectName;
        if (!m_groupName.isEmpty())
            slot.groupName = m_groupName;
        slot.teacherId = QString();
        slot.teacherName = QString();
        slot.roomId = plan.roomId;
        slot.roomName = plan.roomName;
        slot.dayOfWeek = day;
        slot.startTime = SlotTimes::text(start);
        slot.endTime = SlotTimes::text(end);
        if (const std::optional<QString> clash = roomClashIn(m_planned, slot)) {
            warnings.append(dayWarning(day, *clash));
            continue;
        }
        QStringList busyWith;
        const std::optional<QString> taken = co_await timetableRoomClash(slot, &busyWith);
        if (!self)
            co_return;
        if (taken) {
            warnings.append(dayWarning(day, *taken));
            continue;
        }
        if (!busyWith.isEmpty())
            warnings.append(dayWarning(day, QStringLiteral("المعلم مشغول مع (") + busyWith.join(QStringLiteral(", ")) + u')'));
        batch.append(slot);
    }
    if (!batch.isEmpty()) {
        m_planned.append(batch);
        sortPlanned();
        showPlanned();
    }
    m_isAddingBatch = false;
    m_builder->setAdding(false);
    if (!warnings.isEmpty()) {
        auto *dialog = new SlotWarningsDialog(int(batch.size()), warnings, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    } else if (!batch.isEmpty()) {
        SnackBar::show(this, QStringLiteral("✅ تم إضافة ") + QString::number(batch.size()) + QStringLiteral(" مواعيد جديدة بنجاح"),
                       SnackBarKind::success, batchNoticeMs);
    }
}

QCoro::Task<std::optional<QString>> GroupScheduleStep::timetableRoomClash(ScheduleSession candidate, QStringList *busyWith)
{
    QList<ScheduleSession> overlapping;
    try {
        overlapping = co_await m_schedule.checkScheduleConflict(candidate.dayOfWeek, candidate.startTime, candidate.endTime);
    } catch (...) {
        Console::print(QStringLiteral("Error checking schedule conflict: ") + errorText(std::current_exception()));
        co_return std::nullopt;
    }
    // This group's own slots on the timetable are what the save replaces.
    overlapping.removeIf([this](const ScheduleSession &slot) { return m_groupId && slot.groupId == m_groupId; });
    for (const ScheduleSession &slot : std::as_const(overlapping))
        busyWith->append(slot.groupName.value_or(QString()).isEmpty() ? QStringLiteral("مجموعة أخرى") : *slot.groupName);
    co_return roomClashIn(overlapping, candidate);
}

void GroupScheduleStep::openEditor(int index)
{
    if (index < 0 || index >= m_planned.size())
        return;
    const ScheduleSession slot = m_planned.at(index);
    auto *editor = new PlannedSlotEditDialog(slot, m_rooms, m_center.isIndependentTeacher(), this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &PlannedSlotEditDialog::saveRequested, this, [this, editor, id = slot.id](const SlotEdit &edit) {
        Async::start(checkEdit(editor, id, edit));
    });
    editor->open();
}

QCoro::Task<> GroupScheduleStep::checkEdit(QPointer<PlannedSlotEditDialog> editor, QString slotId, SlotEdit edit)
{
    if (!SlotTimes::fitsInDay(edit.startMinutes, edit.endMinutes)) {
        editor->refuse(SlotTimes::pastMidnightNotice());
        co_return;
    }
    const auto found = std::find_if(m_planned.cbegin(), m_planned.cend(),
                                    [&](const ScheduleSession &slot) { return slot.id == slotId; });
    if (found == m_planned.cend())
        co_return;
    ScheduleSession::Changes changes;
    changes.dayOfWeek = edit.day;
    changes.startTime = SlotTimes::text(edit.startMinutes);
    changes.endTime = SlotTimes::text(edit.endMinutes);
    changes.roomId = edit.roomId;
    changes.roomName = edit.roomName;
    const ScheduleSession changed = found->copyWith(changes);
    if (const std::optional<QString> clash = roomClashIn(m_planned, changed)) {
        editor->refuse(*clash);
        co_return;
    }

    QPointer<GroupScheduleStep> self(this);
    editor->setChecking(true);
    QStringList busyWith;
    const std::optional<QString> taken = co_await timetableRoomClash(changed, &busyWith);
    if (!self || !editor)
        co_return;
    editor->setChecking(false);
    if (taken) {
        editor->refuse(*taken);
        co_return;
    }
    for (ScheduleSession &slot : m_planned) {
        if (slot.id == slotId)
            slot = changed;
    }
    sortPlanned();
    showPlanned();
    editor->accept();
}

void GroupScheduleStep::remove(int index)
{
    if (index < 0 || index >= m_planned.size())
        return;
    const ScheduleSession removed = m_planned.takeAt(index);
    showPlanned();
    SnackBar *notice = SnackBar::show(this, QStringLiteral("تم حذف موعد ") + WeekDays::arabicName(removed.dayOfWeek),
                                      SnackBarKind::info, undoWindowMs);
    QPointer<GroupScheduleStep> self(this);
    notice->setAction(QStringLiteral("تراجع"), [self, removed, index] {
        if (!self)
            return;
        // The list may have shrunk since: the slot then goes to the end.
        self->m_planned.insert(std::min<qsizetype>(index, self->m_planned.size()), removed);
        self->showPlanned();
    });
}

void GroupScheduleStep::sortPlanned()
{
    std::stable_sort(m_planned.begin(), m_planned.end(), [](const ScheduleSession &a, const ScheduleSession &b) {
        if (a.dayOfWeek != b.dayOfWeek)
            return a.dayOfWeek < b.dayOfWeek;
        return a.startTime < b.startTime;
    });
}

void GroupScheduleStep::showPlanned()
{
    m_list->setSlots(m_planned);
}
