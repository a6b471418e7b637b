/*
 * Gathers the days, times and rooms for a batch of weekly slots in m_settings. The chips, time
 * pickers and duration lists write there and then call refresh(), which redraws the panel from it;
 * a room choice is only written, since its list already shows it. Either one timing holds for all
 * chosen days or each day gets its own card, built by rebuildPerDay(). The owner supplies the
 * rooms, reports a running add through setAdding() and receives addRequested; no slot is created
 * here.
 */
#include "features/groups/presentation/slot_batch_builder.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "core/utils/slot_times.h"
#include "shared/models/week_days.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/circular_spinner.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/time_picker_dialog.h"

namespace {

// A chip is tied to its preset by position in presets(), both when it is clicked and when
// refresh() marks it, so the two lists have to keep the same order.
struct Preset
{
    const char *label;
    QList<int> days;
};

const QList<Preset> &presets()
{
    // Days are numbered from Saturday as 0 to Friday as 6, so { 6, 0 } is Friday and Saturday.
    static const QList<Preset> all {
        { "⚡ السبت والأربعاء", { 0, 4 } },
        { "⚡ الأحد والثلاثاء", { 1, 3 } },
        { "⚡ السبت والإثنين والأربعاء", { 0, 2, 4 } },
        { "⚡ الجمعة والسبت", { 6, 0 } },
    };
    return all;
}

// A start on the full hour, in 24-hour form; the hour also makes the chip's object name, so it has
// to be unique in the list.
struct QuickTime
{
    const char *label;
    int hour;
};

const QList<QuickTime> &quickTimes()
{
    static const QList<QuickTime> all { { "10 ص", 10 }, { "1 م", 13 }, { "3 م", 15 }, { "4 م", 16 },
        { "5 م", 17 }, { "6 م", 18 }, { "7 م", 19 } };
    return all;
}

// One lesson length with two wordings: chipLabel for the chips of the uniform panel, listLabel for
// the drop-down on a day's card.
struct Duration
{
    // The value written to the settings and matched against them again to mark a chip or select a
    // list entry.
    int minutes;
    const char *chipLabel;
    const char *listLabel;
};

const QList<Duration> &durations()
{
    static const QList<Duration> all { { 60, "ساعة", "ساعة" }, { 90, "ساعة ونصف ⭐️", "1.5 ساعة" },
        { 120, "ساعتان", "ساعتان" }, { 150, "2.5 ساعة", "2.5 ساعة" } };
    return all;
}

// The slot builder's chips name their text first.
QPushButton *chip(const QString &text, const QString &name)
{
    return ChoiceChip::make(name, text);
}

QLabel *sectionLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    StyleRole::set(label, StyleRole::fieldLabel);
    return label;
}

// The duration is in minutes, the same unit as in durations().
QString endText(QTime start, double duration)
{
    return SlotTimes::display(SlotTimes::endMinutes(start, duration));
}

// Only the uniform panel's list shows the capacity; the lists on the day cards show the name
// alone.
QString roomEntry(const Room &room)
{
    return room.name + QStringLiteral(" (سعة: ") + QString::number(room.capacity) + QStringLiteral(" طالب)");
}

} // namespace

// The closing refresh() touches nearly every widget, so all of them have to exist by then,
// including those uniformPanel() creates midway.
SlotBatchBuilder::SlotBatchBuilder(QWidget *parent)
    : QFrame(parent)
    , m_daysBadge(new QLabel)
    , m_uniformChip(chip(QStringLiteral("توقيت موحد الأيام"), QStringLiteral("uniformTimingChip")))
    , m_perDayChip(chip(QStringLiteral("تخصيص وقت منفصل لكل يوم ⚡"), QStringLiteral("perDayTimingChip")))
    , m_perDay(new QWidget)
    , m_perDayColumn(new QVBoxLayout(m_perDay))
    , m_addButton(new AppButton(QString()))
    , m_addingSpinner(new CircularSpinner)
{
    setObjectName(QStringLiteral("slotBatchBuilder"));
    StyleRole::set(this, StyleRole::outlinedCard);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("أداة إضافة المواعيد السريعة"));
    StyleRole::set(title, StyleRole::dialogTitle);
    titleRow->addWidget(title, 1);
    m_daysBadge->setObjectName(QStringLiteral("selectedDaysBadge"));

    titleRow->addWidget(m_daysBadge);
    column->addLayout(titleRow);

    column->addWidget(sectionLabel(QStringLiteral("اختصارات مجموعات الأيام الشائعة:")));
    auto *presetRow = new FlowLayout(8, 8);
    for (int i = 0; i < presets().size(); ++i) {
        QPushButton *preset
            = chip(QString::fromUtf8(presets()[i].label), QStringLiteral("presetChip%1").arg(i));
        connect(preset, &QPushButton::clicked, this, [this, i] {
            // A preset replaces the whole selection and does not add to the days already chosen.
            m_settings.selectedDays = presets()[i].days;
            refresh();
        });
        presetRow->addWidget(preset);
        m_presetChips.append(preset);
    }
    column->addLayout(presetRow);

    column->addWidget(sectionLabel(QStringLiteral("حدد أيّام الحصص الأسبوعية:")));
    auto *dayRow = new FlowLayout(8, 8);
    // The loop counter is at once the day number and the chip's position in m_dayChips, which
    // refresh() relies on.
    for (int day = 0; day < 7; ++day) {
        QPushButton *dayChip = chip(WeekDays::arabicName(day), QStringLiteral("dayChip%1").arg(day));
        connect(dayChip, &QPushButton::clicked, this, [this, day] {
            m_settings.toggleDay(day);
            refresh();
        });
        dayRow->addWidget(dayChip);
        m_dayChips.append(dayChip);
    }
    column->addLayout(dayRow);

    auto *divider = new QFrame;
    StyleRole::set(divider, StyleRole::divider);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    column->addWidget(sectionLabel(QStringLiteral("نظام توقيت الحصص:")));
    auto *modeRow = new FlowLayout(8, 8);
    modeRow->addWidget(m_uniformChip);
    modeRow->addWidget(m_perDayChip);
    column->addLayout(modeRow);
    for (QPushButton *mode : { m_uniformChip, m_perDayChip }) {
        connect(mode, &QPushButton::clicked, this, [this, mode] {
            // The clicked chip decides the mode, so clicking the active one again keeps it;
            // refresh() then sets the checked mark on both.
            m_settings.usePerDayConfig = mode == m_perDayChip;
            refresh();
        });
    }

    m_uniform = uniformPanel();
    column->addWidget(m_uniform);
    m_perDayColumn->setContentsMargins(0, 0, 0, 0);
    m_perDayColumn->setSpacing(8);
    column->addWidget(m_perDay);

    auto *addRow = new QHBoxLayout;
    m_addButton->setObjectName(QStringLiteral("addSlotsButton"));
    m_addButton->setFullWidth(true);
    m_addingSpinner->setObjectName(QStringLiteral("addingSpinner"));
    m_addingSpinner->setDiameter(18);
    m_addingSpinner->hide();
    addRow->addWidget(m_addingSpinner);
    addRow->addWidget(m_addButton, 1);
    column->addLayout(addRow);
    connect(m_addButton, &AppButton::clicked, this, &SlotBatchBuilder::addRequested);
    // The badge's colours are written into its style sheet as text, so a theme change shows there
    // only after a redraw.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &SlotBatchBuilder::refresh);
    refresh();
}

// Besides returning the panel, this fills the start button, chip lists, end text and room field
// members that refresh() uses without a null check. It has to run before the first refresh() and
// only once, since a second call would append the chips again.
QWidget *SlotBatchBuilder::uniformPanel()
{
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    column->addWidget(sectionLabel(QStringLiteral("توقيت البداية (لجميع الأيام):")));
    m_startButton = new QPushButton;
    m_startButton->setObjectName(QStringLiteral("startTimeButton"));
    StyleRole::set(m_startButton, StyleRole::outlinedButton);
    connect(m_startButton, &QPushButton::clicked, this, [this] {
        pickTime(m_settings.startTime, [this](QTime picked) {
            m_settings.startTime = picked;
            refresh();
        });
    });
    column->addWidget(m_startButton);
    auto *quickRow = new FlowLayout(8, 8);
    for (const QuickTime &quick : quickTimes()) {
        QPushButton *quickChip
            = chip(QString::fromUtf8(quick.label), QStringLiteral("quickTimeChip%1").arg(quick.hour));
        const QTime time(quick.hour, 0);
        connect(quickChip, &QPushButton::clicked, this, [this, time] {
            // Only the start changes; the duration stays, so the end shown moves along with it.
            m_settings.startTime = time;
            refresh();
        });
        quickRow->addWidget(quickChip);
        m_quickChips.append(quickChip);
    }
    column->addLayout(quickRow);

    column->addWidget(sectionLabel(QStringLiteral("مدة الحصة:")));
    auto *durationRow = new FlowLayout(8, 8);
    for (const Duration &duration : durations()) {
        QPushButton *durationChip = chip(
            QString::fromUtf8(duration.chipLabel), QStringLiteral("durationChip%1").arg(duration.minutes));
        const int minutes = duration.minutes;
        connect(durationChip, &QPushButton::clicked, this, [this, minutes] {
            m_settings.durationMinutes = minutes;
            refresh();
        });
        durationRow->addWidget(durationChip);
        m_durationChips.append(durationChip);
    }
    column->addLayout(durationRow);
    m_endText = new QLabel;
    m_endText->setObjectName(QStringLiteral("endTimeText"));
    m_endText->setStyleSheet(
        QStringLiteral("QLabel { background-color: rgba(22, 163, 74, 0.14); border-radius: 8px; "
                       "padding: 8px; }"));
    column->addWidget(m_endText);

    m_roomRow = new QWidget;
    auto *roomColumn = new QVBoxLayout(m_roomRow);
    roomColumn->setContentsMargins(0, 0, 0, 0);
    roomColumn->addWidget(sectionLabel(QStringLiteral("القاعة المخصصة للمواعيد (اختياري)")));
    m_roomField = new QComboBox;
    m_roomField->setObjectName(QStringLiteral("roomField"));
    m_roomField->setMinimumHeight(40);
    roomColumn->addWidget(m_roomField);
    connect(m_roomField, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The field is filled in the order of m_rooms, so the index is the room's position there;
        // -1 means that nothing is selected.
        if (index < 0 || index >= m_rooms.size())
            return;
        // Taken as a copy, so the room stays valid for the signal below even if a receiver calls
        // setRooms() and replaces m_rooms.
        const Room room = m_rooms.at(index);
        m_settings.selectedRoomId = room.id;
        m_settings.selectedRoomName = room.name;
        // Sent only for the uniform room; a room picked on a day's card is stored without a
        // signal.
        emit roomChosen(room);
    });
    column->addWidget(m_roomRow);
    return panel;
}

void SlotBatchBuilder::setRooms(const QList<Room> &rooms, bool independent)
{
    m_rooms = rooms;
    m_independent = independent;
    // Clearing the field and adding its first item both move the current index. Unblocked, that
    // would store the first room as the user's choice and emit roomChosen; refresh() selects the
    // right entry afterwards.
    const QSignalBlocker quiet(m_roomField);
    m_roomField->clear();
    for (const Room &room : rooms)
        m_roomField->addItem(roomEntry(room), room.id);
    refresh();
}

// The flag affects only the add button and its spinner; the other controls stay usable during an
// add.
void SlotBatchBuilder::setAdding(bool adding)
{
    m_adding = adding;
    refresh();
}

// Safe to repeat, as it only reads the choices and draws them. The chips' handlers listen to
// clicked, which setChecked() does not emit, so marking a chip here does not run its handler
// again.
void SlotBatchBuilder::refresh()
{
    const QList<int> &days = m_settings.selectedDays;
    m_daysBadge->setText(QString::number(days.size()) + QStringLiteral(" أيام محددة"));
    m_daysBadge->setVisible(!days.isEmpty());
    const ToneColors blue = ToneColors::of(Tone::blue);
    m_daysBadge->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 10px; "
                       "padding: 2px 10px; font-weight: bold; }")
            .arg(blue.tint.name(), blue.deep.name()));
    // The lists are compared whole, order included: { 0, 4 } marks the first preset, while { 4, 0
    // } marks none.
    for (int i = 0; i < m_presetChips.size(); ++i)
        m_presetChips[i]->setChecked(days == presets()[i].days);
    for (int day = 0; day < m_dayChips.size(); ++day) {
        const bool chosen = days.contains(day);
        m_dayChips[day]->setChecked(chosen);
        // Built from the plain name each time, so the ticks do not pile up over repeated
        // refreshes.
        m_dayChips[day]->setText((chosen ? QStringLiteral("✓ ") : QString()) + WeekDays::arabicName(day));
    }
    m_uniformChip->setChecked(!m_settings.usePerDayConfig);
    m_perDayChip->setChecked(m_settings.usePerDayConfig);

    m_uniform->setVisible(!m_settings.usePerDayConfig);
    m_startButton->setText(SlotTimes::display(SlotTimes::minutesOf(m_settings.startTime)));
    // Only an exact full hour matches: 16:00 marks its chip, while a picked 16:30 leaves them all
    // unmarked.
    for (int i = 0; i < m_quickChips.size(); ++i)
        m_quickChips[i]->setChecked(m_settings.startTime == QTime(quickTimes()[i].hour, 0));
    for (int i = 0; i < m_durationChips.size(); ++i)
        m_durationChips[i]->setChecked(m_settings.durationMinutes == durations()[i].minutes);
    m_endText->setText(
        QStringLiteral("ينتهي الموعد الساعة: ") + endText(m_settings.startTime, m_settings.durationMinutes));
    m_roomRow->setVisible(!m_independent && !m_rooms.isEmpty());
    {
        // Without the blocker, moving the index here would pass for a choice by the user and emit
        // roomChosen.
        const QSignalBlocker quiet(m_roomField);
        // -1 leaves the field blank when no room is chosen or the chosen id is not in the list.
        qsizetype shown = -1;
        for (qsizetype i = 0; i < m_rooms.size(); ++i) {
            if (m_settings.selectedRoomId && m_rooms[i].id == *m_settings.selectedRoomId)
                shown = i;
        }
        m_roomField->setCurrentIndex(int(shown));
    }

    m_perDay->setVisible(m_settings.usePerDayConfig);
    // In uniform mode the old cards stay hidden as they are; switching back replaces them with
    // current ones.
    if (m_settings.usePerDayConfig)
        rebuildPerDay();

    m_addButton->setText(m_adding ? QStringLiteral("جاري التحقق والإضافة...")
                                  : QStringLiteral("إضافة المواعيد المحددة (") + QString::number(days.size())
                + QStringLiteral(" يوم)"));
    // The button stays enabled with no day chosen, so the receiver of addRequested has to cope
    // with an empty selection.
    m_addButton->setEnabled(!m_adding);
    m_addingSpinner->setVisible(m_adding);
}

void SlotBatchBuilder::rebuildPerDay()
{
    // A duration list on a card leads here from its own signal through refresh(), so the old cards
    // have to outlive that call and cannot be deleted at once.
    LayoutClearing::clearLater(m_perDayColumn);
    if (m_settings.selectedDays.isEmpty()) {
        auto *hint
            = new QLabel(QStringLiteral("💡 يرجى تحديد الأيام أعلاه لتخصيص توقيت وقاعة كل يوم بشكل منفصل."));
        hint->setObjectName(QStringLiteral("perDayHint"));
        hint->setWordWrap(true);
        StyleRole::set(hint, StyleRole::mutedText);
        m_perDayColumn->addWidget(hint);
        return;
    }
    // std::as_const keeps the range loop from detaching the shared list. The cards follow the
    // order of the selection.
    for (int day : std::as_const(m_settings.selectedDays))
        m_perDayColumn->addWidget(perDayCard(day));
}

QWidget *SlotBatchBuilder::perDayCard(int day)
{
    // The reference serves only while the card is being built. The handlers capture the day number
    // and look its settings up again, so they do not depend on where the entry is stored.
    DaySettings &own = m_settings.perDay(day);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("perDayCard%1").arg(day));
    StyleRole::set(card, StyleRole::outlinedCard);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    auto *head = new QHBoxLayout;
    auto *name = new QLabel(WeekDays::arabicName(day));
    name->setObjectName(QStringLiteral("perDayName"));
    StyleRole::set(name, StyleRole::dialogTitle);
    head->addWidget(name, 1);
    auto *ends = new QLabel(QStringLiteral("ينتهي الساعة: ") + endText(own.startTime, own.durationMinutes));
    ends->setObjectName(QStringLiteral("perDayEnd"));
    StyleRole::set(ends, StyleRole::mutedText);
    head->addWidget(ends);
    column->addLayout(head);

    auto *row = new QHBoxLayout;
    auto *start = new QPushButton(SlotTimes::display(SlotTimes::minutesOf(own.startTime)));
    start->setObjectName(QStringLiteral("perDayStart%1").arg(day));
    StyleRole::set(start, StyleRole::outlinedButton);
    connect(start, &QPushButton::clicked, this, [this, day] {
        pickTime(m_settings.perDay(day).startTime, [this, day](QTime picked) {
            m_settings.perDay(day).startTime = picked;
            refresh();
        });
    });
    row->addWidget(start);
    auto *duration = new QComboBox;
    duration->setObjectName(QStringLiteral("perDayDuration%1").arg(day));
    for (const Duration &entry : durations())
        duration->addItem(QString::fromUtf8(entry.listLabel), entry.minutes);
    // The cast matches the int stored with each item; a length missing from durations() gives -1
    // and a blank list. This has to come before the connection: with the handler attached, the
    // change of index would call refresh() and rebuild the cards while this one is still being
    // made.
    duration->setCurrentIndex(duration->findData(int(own.durationMinutes)));
    connect(duration, &QComboBox::currentIndexChanged, this, [this, day, duration](int index) {
        if (index < 0)
            return;
        m_settings.perDay(day).durationMinutes = duration->itemData(index).toInt();
        refresh();
    });
    row->addWidget(duration);
    // An independent teacher gets no room list. Otherwise the list is there even without rooms,
    // and then blank, whereas the uniform panel hides its room row.
    if (!m_independent) {
        auto *room = new QComboBox;
        room->setObjectName(QStringLiteral("perDayRoom%1").arg(day));
        int shown = m_rooms.isEmpty() ? -1 : 0;
        for (qsizetype i = 0; i < m_rooms.size(); ++i) {
            room->addItem(m_rooms[i].name, m_rooms[i].id);
            if (own.roomId && m_rooms[i].id == *own.roomId)
                shown = int(i);
        }
        room->setCurrentIndex(shown);
        connect(room, &QComboBox::currentIndexChanged, this, [this, day](int index) {
            if (index < 0 || index >= m_rooms.size())
                return;
            // No refresh() is needed, as nothing else on the card depends on the room.
            m_settings.perDay(day).roomId = m_rooms[index].id;
            m_settings.perDay(day).roomName = m_rooms[index].name;
        });
        row->addWidget(room, 1);
    }
    column->addLayout(row);
    return card;
}

// The callback is moved into the handler, which then owns it, so callers can pass a temporary
// lambda. It runs only if a time comes back; otherwise neither the settings nor the display
// change.
void SlotBatchBuilder::pickTime(QTime initial, std::function<void(QTime)> apply)
{
    TimePickerDialog::pick(this, initial, [apply = std::move(apply)](std::optional<QTime> picked) {
        if (picked)
            apply(*picked);
    });
}
