/*
 * Draws the rows from the sessions passed to setSlots() and keeps no copy of them. The row buttons
 * report a position in that list and change nothing themselves, so an owner that edits its list
 * has to call setSlots() again to bring the rows and their positions up to date. With no sessions,
 * a hint takes the place of the rows and the clear button is hidden.
 */
#include "features/groups/presentation/planned_slots_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/slot_times.h"
#include "shared/models/week_days.h"
#include "shared/widgets/layout_clearing.h"

PlannedSlotsList::PlannedSlotsList(QWidget *parent)
    : QWidget(parent)
    , m_count(new QLabel)
    , m_clearAll(new QPushButton(QStringLiteral("مسح الكل")))
    , m_empty(new QWidget)
    , m_rows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("plannedSlotsList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    m_count->setObjectName(QStringLiteral("plannedCount"));
    StyleRole::set(m_count, StyleRole::dialogTitle);
    head->addWidget(m_count, 1);
    m_clearAll->setObjectName(QStringLiteral("clearAllButton"));
    StyleRole::set(m_clearAll, StyleRole::destructiveButton);
    head->addWidget(m_clearAll);
    column->addLayout(head);
    // Only passes the click on; the rows stay until setSlots() is called with an empty list.
    connect(m_clearAll, &QPushButton::clicked, this, &PlannedSlotsList::clearRequested);

    // The hint is built once and then only shown or hidden, whereas the rows are built anew on
    // each setSlots().
    auto *emptyColumn = new QVBoxLayout(m_empty);
    auto *icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(AppIcons::pixmap(AppIcon::calendar, 40, ToneColors::of(Tone::grey).strong));
    emptyColumn->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("لم تقم بإضافة أي مواعيد بعد"));
    title->setObjectName(QStringLiteral("noSlotsTitle"));
    title->setAlignment(Qt::AlignCenter);
    StyleRole::set(title, StyleRole::emptyTitle);
    emptyColumn->addWidget(title);
    auto *hint
        = new QLabel(QStringLiteral("اختر الأيام والوقت من الأداة أعلاه ثم اضغط \"إضافة المواعيد المحددة\""));
    hint->setObjectName(QStringLiteral("noSlotsHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    StyleRole::set(hint, StyleRole::emptyMessage);
    emptyColumn->addWidget(hint);
    column->addWidget(m_empty);

    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    column->addLayout(m_rows);
    // Starts in the empty state, so that the count, the clear button and the hint agree before the
    // owner sends any slots.
    setSlots({});
}

void PlannedSlotsList::setSlots(const QList<ScheduleSession> &sessions)
{
    m_count->setText(QStringLiteral("المواعيد المضافة في الجدول (") + QString::number(sessions.size())
        + QStringLiteral(")"));
    m_clearAll->setVisible(!sessions.isEmpty());
    m_empty->setVisible(sessions.isEmpty());
    // A click on a row's own button can lead back here through the owner, so the old rows must not
    // be destroyed on the spot while that button is still handling the click.
    LayoutClearing::clearLater(m_rows);
    for (int i = 0; i < sessions.size(); ++i)
        m_rows->addWidget(row(sessions[i], i));
}

QWidget *PlannedSlotsList::row(const ScheduleSession &slot, int index)
{
    auto *item = new QFrame;
    item->setObjectName(QStringLiteral("plannedSlot"));
    StyleRole::set(item, StyleRole::outlinedCard);
    auto *line = new QHBoxLayout(item);
    line->setContentsMargins(12, 8, 8, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *day = new QLabel(WeekDays::arabicName(slot.dayOfWeek));
    day->setObjectName(QStringLiteral("slotDay"));
    StyleRole::set(day, StyleRole::dialogTitle);
    texts->addWidget(day);
    auto *times = new QLabel(
        SlotTimes::display(slot.startTime) + QStringLiteral("  ➔  ") + SlotTimes::display(slot.endTime));
    times->setObjectName(QStringLiteral("slotTimes"));
    texts->addWidget(times);
    // Decided by the name and not the id: a slot with a room id but an empty name also reads as
    // having no room.
    auto *room = new QLabel((slot.roomName.isEmpty() ? QStringLiteral("بدون قاعة") : slot.roomName));
    room->setObjectName(QStringLiteral("slotRoom"));
    StyleRole::set(room, StyleRole::mutedText);
    texts->addWidget(room);
    // The stretch gives the spare width to the texts and keeps the two buttons at the end of the
    // row.
    line->addLayout(texts, 1);

    auto *edit = new QPushButton;
    edit->setObjectName(QStringLiteral("editSlotButton"));
    edit->setToolTip(QStringLiteral("تعديل هذا الموعد"));
    edit->setIcon(AppIcons::icon(AppIcon::edit, ToneColors::of(Tone::blue).strong));
    StyleRole::set(edit, StyleRole::textButton);
    line->addWidget(edit);
    auto *remove = new QPushButton;
    remove->setObjectName(QStringLiteral("deleteSlotButton"));
    remove->setToolTip(QStringLiteral("حذف الموعد"));
    remove->setIcon(AppIcons::icon(AppIcon::remove, ToneColors::of(Tone::red).strong));
    StyleRole::set(remove, StyleRole::textButton);
    line->addWidget(remove);
    // The index is captured when the row is built. If the second of three rows were removed
    // without a rebuild, the last row would still report 2 while its session had moved to 1.
    connect(edit, &QPushButton::clicked, this, [this, index] { emit editRequested(index); });
    connect(remove, &QPushButton::clicked, this, [this, index] { emit removeRequested(index); });
    return item;
}
