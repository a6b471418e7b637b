/*
 * Builds the form for one weekly slot around a private copy of it, m_draft. Each combo box is
 * filled from the draft first and connected afterwards, so filling writes nothing back; from then
 * on each pick goes straight into the draft. The save button therefore reads no widgets: it emits
 * the draft as it stands and leaves the dialog open. The owner answers with refuse() or
 * setChecking(), or closes the dialog.
 */
#include "features/groups/presentation/group_details/group_slot_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/style_role.h"
#include "core/utils/slot_times.h"
#include "shared/models/week_days.h"
#include "shared/widgets/time_picker_dialog.h"

// The draft is moved into m_draft, so the body has to read m_draft, not the parameter. The widgets
// start without a parent and come to belong to the dialog through the layouts they are added to.
GroupSlotDialog::GroupSlotDialog(Mode mode, GroupSlotDraft draft, const QList<Room> &rooms, QWidget *parent)
    : QDialog(parent)
    , m_draft(std::move(draft))
    , m_day(new QComboBox)
    , m_start(new QPushButton)
    , m_room(new QComboBox)
    , m_duration(new QComboBox)
    , m_error(new QLabel)
    , m_save(new QPushButton(mode == Mode::add ? QStringLiteral("إضافة") : QStringLiteral("حفظ التعديلات")))
{
    const QString titleText
        = mode == Mode::add ? QStringLiteral("إضافة ميعاد جديد") : QStringLiteral("تعديل الموعد");
    setObjectName(QStringLiteral("groupSlotDialog"));
    setWindowTitle(titleText);
    setMinimumWidth(380);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);
    auto *title = new QLabel(titleText);
    title->setObjectName(QStringLiteral("slotDialogTitle"));
    StyleRole::set(title, StyleRole::dialogTitle);
    column->addWidget(title);

    column->addWidget(fieldLabel(QStringLiteral("اليوم")));
    m_day->setObjectName(QStringLiteral("slotDayField"));
    m_day->addItems(WeekDays::arabicNames());
    // The list index is the day number: 3 selects the fourth name. A day outside 0 to 6 shows no
    // selection and stays in the draft until a day is picked.
    m_day->setCurrentIndex(m_draft.day >= 0 && m_draft.day <= 6 ? int(m_draft.day) : -1);
    connect(m_day, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_draft.day = index;
    });
    column->addWidget(m_day);

    column->addWidget(fieldLabel(QStringLiteral("وقت البدء")));
    m_start->setObjectName(QStringLiteral("slotStartField"));
    StyleRole::set(m_start, StyleRole::outlinedButton);
    connect(m_start, &QPushButton::clicked, this, [this] {
        // An empty result leaves the start unchanged. Otherwise the time is rebuilt from hour and
        // minute only, so 16:30:45 would be kept as 16:30:00.
        TimePickerDialog::pick(this, m_draft.start, [this](std::optional<QTime> picked) {
            if (picked) {
                m_draft.start = QTime(picked->hour(), picked->minute());
                showStart();
            }
        });
    });
    column->addWidget(m_start);

    column->addWidget(fieldLabel(QStringLiteral("القاعة (اختياري)")));
    m_room->setObjectName(QStringLiteral("slotRoomField"));
    // The no-room entry goes in first, at index 0, and carries no id; the index 0 below and the
    // handler's isEmpty() test both depend on that.
    m_room->addItem(
        mode == Mode::add ? QStringLiteral("بدون قاعة (افتراضي)") : QStringLiteral("بدون قاعة"), QString());
    // A room that is not among those loaded stays the slot's until another entry is picked.
    int shownRoom = m_draft.roomId ? -1 : 0;
    for (const Room &room : rooms) {
        if (m_draft.roomId && room.id == *m_draft.roomId)
            shownRoom = m_room->count();
        // The count was read before this call, so it is the index the room is about to get: the
        // first room gets 1, after the no-room entry.
        m_room->addItem(room.name, room.id);
    }
    m_room->setCurrentIndex(shownRoom);
    connect(m_room, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        const QString id = m_room->itemData(index).toString();
        // Id and name change together, so the draft cannot pair one room's id with another's name.
        m_draft.roomId = id.isEmpty() ? std::nullopt : std::optional(id);
        m_draft.roomName = id.isEmpty() ? std::nullopt : std::optional(m_room->itemText(index));
    });
    column->addWidget(m_room);

    column->addWidget(fieldLabel(QStringLiteral("المدة (دقيقة)")));
    m_duration->setObjectName(QStringLiteral("slotDurationField"));
    int shownDuration = -1;
    for (int minutes : durations) {
        if (minutes == m_draft.duration)
            shownDuration = m_duration->count();
        // The minutes travel as item data, so the handler need not parse the label. A draft of 60
        // is found when two items are already present, which makes index 2 the shown one; 50
        // matches nothing and leaves -1.
        m_duration->addItem(QString::number(minutes) + QStringLiteral(" دقيقة"), minutes);
    }
    // A length that is none of the choices shows no choice and is kept unless one is picked.
    m_duration->setCurrentIndex(shownDuration);
    connect(m_duration, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_draft.duration = m_duration->itemData(index).toInt();
    });
    column->addWidget(m_duration);

    m_error->setObjectName(QStringLiteral("slotDialogError"));
    m_error->setWordWrap(true);
    StyleRole::set(m_error, StyleRole::errorText);
    m_error->hide();
    column->addSpacing(4);
    column->addWidget(m_error);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("إلغاء"));
    cancel->setObjectName(QStringLiteral("slotDialogCancel"));
    StyleRole::set(cancel, StyleRole::textButton);
    m_save->setObjectName(QStringLiteral("slotDialogSave"));
    // Makes Enter in the dialog press save.
    m_save->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(m_save);
    column->addSpacing(8);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // An earlier refusal no longer applies to the new attempt, so its text goes before the
        // owner checks again.
        m_error->hide();
        emit saveRequested(m_draft);
    });
    showStart();
}

// Only shows the reason. It does not enable the save button again, so an owner that called
// setChecking(true) must also call setChecking(false).
void GroupSlotDialog::refuse(const QString &reason)
{
    m_error->setText(reason);
    m_error->show();
}

// Blocks a second save request while one is being checked. The fields and the cancel button stay
// usable, so draft() can move on from what saveRequested carried.
void GroupSlotDialog::setChecking(bool checking)
{
    m_save->setEnabled(!checking);
}

QLabel *GroupSlotDialog::fieldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    StyleRole::set(label, StyleRole::fieldLabel);
    return label;
}

// The button's text is the only display of the start time, so this must follow every change of
// m_draft.start.
void GroupSlotDialog::showStart()
{
    m_start->setText(SlotTimes::display(SlotTimes::minutesOf(m_draft.start)));
}
