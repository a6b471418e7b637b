/*
 * Copies one slot into m_edit, a working copy that the day list, the time buttons and the room
 * list write to as the user changes them. Times are held there as minutes since midnight, and
 * showTimes() has to follow a change to them, because the buttons carry only text. Saving emits a
 * copy of m_edit and leaves the dialog open, so the owner's answer decides what happens next.
 */
#include "features/groups/presentation/planned_slot_edit_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/style_role.h"
#include "core/utils/slot_times.h"
#include "features/groups/domain/slot_batch_settings.h"
#include "shared/models/week_days.h"
#include "shared/widgets/time_picker_dialog.h"

namespace {

// A stored time's minutes; each part that cannot be read takes its fallback.
int minutesOr(const QString &text, int fallbackHour, int fallbackMinute)
{
    // With 16:00 as the fallback, "17:45" gives 1065, "25:30" gives 16 * 60 + 30 = 990 and an
    // empty text gives 960, since a missing part reads as an empty string that does not parse.
    const QStringList parts = text.split(QLatin1Char(':'));
    bool hourRead = false;
    int hour = parts.value(0).toInt(&hourRead, 10);
    // Hour 24 is accepted so that an end stored as "24:00" stays 1440 instead of turning into the
    // fallback.
    if (!hourRead || hour < 0 || hour > 24)
        hour = fallbackHour;
    bool minuteRead = false;
    int minute = parts.value(1).toInt(&minuteRead, 10);
    if (!minuteRead || minute < 0 || minute > 59)
        minute = fallbackMinute;
    return hour * 60 + minute;
}

// QTime has no hour 24, so the hour wraps: 1440 becomes 00:00, while 1050 becomes 17:30.
QTime timeOf(int minutes)
{
    return QTime((minutes / 60) % 24, minutes % 60);
}

} // namespace

PlannedSlotEditDialog::PlannedSlotEditDialog(
    const ScheduleSession &slot, const QList<Room> &rooms, bool independent, QWidget *parent)
    : QDialog(parent)
    , m_rooms(rooms)
    , m_independent(independent)
    , m_day(new QComboBox)
    , m_start(new QPushButton)
    , m_end(new QPushButton)
    , m_error(new QLabel)
    , m_save(new QPushButton(QStringLiteral("حفظ")))
{
    setObjectName(QStringLiteral("plannedSlotEditDialog"));
    setWindowTitle(QStringLiteral("تعديل الموعد المُنظّم"));
    m_edit.day = int(slot.dayOfWeek);
    m_edit.startMinutes = minutesOr(slot.startTime, 16, 0);
    m_edit.endMinutes = minutesOr(slot.endTime, 17, 30);
    m_edit.roomId = slot.roomId;
    m_edit.roomName = slot.roomId.isEmpty() ? SlotBatchSettings::noRoomName : slot.roomName;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("تعديل الموعد المُنظّم"));
    StyleRole::set(title, StyleRole::dialogTitle);
    column->addWidget(title);

    auto *dayLabel = new QLabel(QStringLiteral("اليوم"));
    StyleRole::set(dayLabel, StyleRole::fieldLabel);
    column->addWidget(dayLabel);
    m_day->setObjectName(QStringLiteral("slotDayField"));
    // A screen reader names each list by the label shown above it.
    dayLabel->setBuddy(m_day);
    m_day->addItems(WeekDays::arabicNames());
    m_day->setCurrentIndex(m_edit.day);
    // The list position is stored as the day itself, so the names have to stay in the order of the
    // day numbers.
    connect(m_day, &QComboBox::currentIndexChanged, this, [this](int index) { m_edit.day = index; });
    column->addWidget(m_day);

    m_start->setObjectName(QStringLiteral("slotStartButton"));
    m_end->setObjectName(QStringLiteral("slotEndButton"));
    for (QPushButton *box : { m_start, m_end }) {
        StyleRole::set(box, StyleRole::outlinedButton);
        column->addWidget(box);
    }
    connect(m_start, &QPushButton::clicked, this, [this] {
        TimePickerDialog::pick(this, timeOf(m_edit.startMinutes), [this](std::optional<QTime> picked) {
            if (picked) {
                // A start is stored just as picked, without the midnight rule the end has; an
                // empty result changes nothing.
                m_edit.startMinutes = SlotTimes::minutesOf(*picked);
                showTimes();
            }
        });
    });
    connect(m_end, &QPushButton::clicked, this, [this] {
        TimePickerDialog::pick(this, timeOf(m_edit.endMinutes), [this](std::optional<QTime> picked) {
            if (picked) {
                // An end picked as 00:00 is the midnight that closes the day.
                const int minutes = SlotTimes::minutesOf(*picked);
                // Kept as 0, a midnight end would come before the start: a slot from 22:00 starts
                // at 1320 and has to end later than that.
                m_edit.endMinutes = minutes == 0 ? SlotTimes::minutesPerDay : minutes;
                showTimes();
            }
        });
    });

    if (!independent && !rooms.isEmpty()) {
        auto *roomLabel = new QLabel(QStringLiteral("القاعة الدراسية"));
        StyleRole::set(roomLabel, StyleRole::fieldLabel);
        column->addWidget(roomLabel);
        m_room = new QComboBox;
        m_room->setObjectName(QStringLiteral("slotRoomField"));
        roomLabel->setBuddy(m_room);
        m_room->addItem(SlotBatchSettings::noRoomName, QString());
        // -1 leaves the list blank when the slot's room is not among `rooms`; m_edit then keeps
        // the slot's own room until the user picks another.
        int shown = slot.roomId.isEmpty() ? 0 : -1;
        for (const Room &room : rooms) {
            // The count before the item is added is the index this room is about to get.
            if (room.id == slot.roomId)
                shown = m_room->count();
            m_room->addItem(room.name, room.id);
        }
        // The connection comes after this line because adding the first item already selects it;
        // connected earlier, the handler would overwrite the slot's room with the no-room entry.
        m_room->setCurrentIndex(shown);
        connect(m_room, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index < 0)
                return;
            m_edit.roomId = m_room->itemData(index).toString();
            m_edit.roomName = m_room->itemText(index);
        });
        column->addWidget(m_room);
    }

    m_error->setObjectName(QStringLiteral("slotEditError"));
    m_error->setWordWrap(true);
    StyleRole::set(m_error, StyleRole::errorText);
    m_error->hide();
    column->addWidget(m_error);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("إلغاء"));
    cancel->setObjectName(QStringLiteral("slotEditCancel"));
    StyleRole::set(cancel, StyleRole::textButton);
    m_save->setObjectName(QStringLiteral("slotEditSave"));
    actions->addWidget(cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_error->hide();
        SlotEdit chosen = m_edit;
        // Only the emitted copy gets the independent teacher's fixed room name and loses its room
        // id; m_edit stays as it was.
        if (m_independent) {
            chosen.roomId.clear();
            chosen.roomName = SlotBatchSettings::independentRoomName;
        }
        emit saveRequested(chosen);
    });
    showTimes();
}

// The reason stays visible until the next press on save hides it.
void PlannedSlotEditDialog::refuse(const QString &reason)
{
    m_error->setText(reason);
    m_error->show();
}

// Only saving is locked; the fields and the cancel button stay usable while a check runs.
void PlannedSlotEditDialog::setChecking(bool checking)
{
    m_save->setEnabled(!checking);
}

void PlannedSlotEditDialog::showTimes()
{
    m_start->setText(QStringLiteral("وقت البداية: ") + SlotTimes::display(m_edit.startMinutes));
    m_end->setText(QStringLiteral("وقت النهاية: ") + SlotTimes::display(m_edit.endMinutes));
}
