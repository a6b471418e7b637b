/*
 * Draws the group's schedule tab: a fixed card with the two attendance buttons and a card whose
 * slot rows are rebuilt on each render. The tab changes no data itself. Its buttons emit signals,
 * and the page decides what to do and later calls render with the new group. Slots are identified
 * by their position in the list last drawn, so positions hold only until the next render.
 */
#include "features/groups/presentation/group_details/group_schedule_tab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "features/groups/domain/group_slot_draft.h"
#include "shared/models/week_days.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/layout_clearing.h"

namespace {

// The font is copied from the label and changed only in weight, which keeps the family and size in
// use.
QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QToolButton *iconButton(const QString &name, const QString &tooltip, AppIcon icon, Tone tone)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setToolTip(tooltip);
    // An icon alone: what its tooltip says is what a screen reader says of it.
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(AppIcons::icon(icon, ToneColors::of(tone).strong));
    return button;
}

} // namespace

// Builds the parts that stay for the tab's whole life. The slot rows are left to render, which
// fills the empty m_slots layout.
GroupScheduleTab::GroupScheduleTab(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("groupScheduleTab"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(attendanceCard());

    auto *slotsCard = new QFrame;
    slotsCard->setObjectName(QStringLiteral("slotsCard"));
    StyleRole::set(slotsCard, StyleRole::card);
    auto *slotsColumn = new QVBoxLayout(slotsCard);
    slotsColumn->setContentsMargins(18, 14, 18, 18);
    slotsColumn->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->addWidget(heading(QStringLiteral("مواعيد المجموعة")), 1);
    m_add = iconButton(
        QStringLiteral("addSlotButton"), QStringLiteral("إضافة ميعاد"), AppIcon::add, Tone::purple);
    connect(m_add, &QToolButton::clicked, this, &GroupScheduleTab::addRequested);
    top->addWidget(m_add);
    slotsColumn->addLayout(top);
    m_notice = new QLabel(notLoadedNotice());
    m_notice->setObjectName(QStringLiteral("slotsNotice"));
    m_notice->setWordWrap(true);
    StyleRole::set(m_notice, StyleRole::cautionText);
    slotsColumn->addWidget(m_notice);
    m_slots = new QVBoxLayout;
    m_slots->setSpacing(10);
    slotsColumn->addLayout(m_slots);
    column->addWidget(slotsCard);
    // Takes up the spare height, so that the cards stay at the top when the tab is taller than
    // they are.
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    // Lets the content follow the width of the viewport; without this it would keep its own size
    // hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

// Returns the card without a parent; the constructor's column adopts it. Its buttons do not depend
// on the slots, so render leaves them alone and they stay enabled even when the slots could not be
// read.
QWidget *GroupScheduleTab::attendanceCard()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("attendanceCard"));
    StyleRole::set(card, StyleRole::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 14, 18, 18);
    column->setSpacing(12);
    column->addWidget(heading(QStringLiteral("إدارة الحصة")));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *smart = new AppButton(QStringLiteral("بدء الحضور الذكي"), AppButtonType::primary);
    smart->setObjectName(QStringLiteral("smartAttendanceButton"));
    smart->setIcon(AppIcons::icon(AppIcon::barcode, Qt::white));
    connect(smart, &AppButton::clicked, this, &GroupScheduleTab::smartAttendanceRequested);
    auto *manual = new AppButton(QStringLiteral("تحضير يدوي"), AppButtonType::outlined);
    manual->setObjectName(QStringLiteral("manualAttendanceButton"));
    connect(manual, &AppButton::clicked, this, &GroupScheduleTab::manualAttendanceRequested);
    buttons->addWidget(smart, 1);
    buttons->addWidget(manual, 1);
    column->addLayout(buttons);
    return card;
}

// Shows one of three things: a box for each slot, else the group's own day and time, else a text
// saying that there are none. The slots win, so a group with both a day and two slots shows just
// the two boxes.
void GroupScheduleTab::render(const Group &group, bool slotsReadable, bool isSaving)
{
    // Readable slots with no save running allow changes. During a save the buttons are disabled
    // but the notice stays hidden, as it depends on readability alone.
    const bool editable = slotsReadable && !isSaving;
    m_add->setEnabled(editable);
    m_notice->setVisible(!slotsReadable);
    // Old rows are removed before any branch adds its own, otherwise each render would append to
    // the last one.
    clearSlots();
    if (!group.sessions.isEmpty()) {
        for (int position = 0; position < group.sessions.size(); ++position)
            m_slots->addWidget(_buildSessionItem(group.sessions.at(position), position, editable));
        return;
    }
    // Reached only without slots. The day decides whether there is anything to show, so a group
    // with a time but no day still gets the empty text.
    if (!group.dayOfWeek) {
        auto *none = new QLabel(QStringLiteral("لا توجد مواعيد محددة"));
        none->setObjectName(QStringLiteral("noSlotsText"));
        none->setAlignment(Qt::AlignCenter);
        StyleRole::set(none, StyleRole::mutedText);
        m_slots->addWidget(none);
        return;
    }
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("groupDayBox"));
    StyleRole::set(box, StyleRole::outlinedCard);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 10, 14, 10);
    column->addWidget(
        _buildScheduleRow(QStringLiteral("اليوم"), group.dayName(), QStringLiteral("groupDay")));
    // Both ends are needed for a range; with just one of them, only the day is shown.
    if (group.startTime && group.endTime)
        column->addWidget(_buildScheduleRow(QStringLiteral("الوقت"),
            GroupSlotTexts::formatTime(group.startTime) + QStringLiteral(" - ")
                + GroupSlotTexts::formatTime(group.endTime),
            QStringLiteral("groupTime")));
    m_slots->addWidget(box);
}

// Builds one slot's box. The position is part of the object names of the box and its buttons, so
// the first slot has slotBox0, editSlotButton0 and deleteSlotButton0.
QWidget *GroupScheduleTab::_buildSessionItem(const ScheduleSession &slot, int position, bool editable)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("slotBox") + QString::number(position));
    StyleRole::set(box, StyleRole::outlinedCard);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 8, 14, 10);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->addWidget(_buildScheduleRow(QStringLiteral("اليوم"), WeekDays::arabicName(slot.dayOfWeek),
                       QStringLiteral("slotDay")),
        1);
    auto *edit = iconButton(QStringLiteral("editSlotButton") + QString::number(position),
        QStringLiteral("تعديل الموعد"), AppIcon::edit, Tone::blue);
    auto *remove = iconButton(QStringLiteral("deleteSlotButton") + QString::number(position),
        QStringLiteral("حذف الموعد"), AppIcon::remove, Tone::red);
    edit->setEnabled(editable);
    remove->setEnabled(editable);
    // The position is captured by value and matches the slot drawn in this box. A changed list
    // gets new boxes with new positions.
    connect(edit, &QToolButton::clicked, this, [this, position] { emit editRequested(position); });
    connect(remove, &QToolButton::clicked, this, [this, position] { emit deleteRequested(position); });
    top->addWidget(edit);
    top->addWidget(remove);
    column->addLayout(top);
    column->addWidget(_buildScheduleRow(QStringLiteral("الوقت"),
        GroupSlotTexts::formatTime(slot.startTime) + QStringLiteral(" - ")
            + GroupSlotTexts::formatTime(slot.endTime),
        QStringLiteral("slotTime")));
    // A slot without a room gets no room row, rather than a caption with nothing beside it.
    if (!slot.roomName.isEmpty())
        column->addWidget(
            _buildScheduleRow(QStringLiteral("القاعة"), slot.roomName, QStringLiteral("slotRoom")));
    return box;
}

// Lays a muted caption and a bold value at opposite ends of a line. The name goes to the value's
// label, not to the row, so looking it up finds the text shown. It repeats across slots and is
// unique only within one box.
QWidget *GroupScheduleTab::_buildScheduleRow(const QString &label, const QString &value, const QString &name)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *caption = new QLabel(label);
    StyleRole::set(caption, StyleRole::mutedText);
    auto *shown = new QLabel(value);
    shown->setObjectName(name);
    QFont font = shown->font();
    font.setBold(true);
    shown->setFont(font);
    line->addWidget(caption);
    line->addStretch(1);
    line->addWidget(shown);
    return row;
}

void GroupScheduleTab::clearSlots()
{
    // A slot's own button may be what asked for the redraw: its box goes once that click is over.
    LayoutClearing::clearLater(m_slots);
}
