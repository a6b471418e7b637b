/*
 * Builds one group's card from a stored copy of the group and reports what the user asks for as
 * signals that carry that copy. The constructor stacks the title row, the chips and, for a group
 * with a capacity, the occupancy section; parts without data are left out. The group's status
 * picks the colour, label and icon through three static functions. Colours are read from the theme
 * while building and are not refreshed here, so a changed group or theme needs a new card. The
 * menu is made on demand by openMenu, which relies on the button that buildTopRow stored.
 */
#include "features/groups/presentation/groups_management/group_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/constants/educational_consts.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"
#include "core/widgets/screen_util.h"
#include "features/groups/domain/groups_summary.h"
#include "features/groups/presentation/groups_management/groups_screen_style.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/key_activation.h"

using GroupsScreenStyle::iconLabel;
using GroupsScreenStyle::rgba;

namespace {

// Teal and the chips' other colours that the shared tones lack, in the active theme.
QColor teal(bool dark)
{
    return dark ? QColor(0x2DD4BF) : QColor(0x0F766E);
}

} // namespace

GroupCard::GroupCard(Group group, QWidget *parent)
    : QFrame(parent)
    , m_group(std::move(group))
{
    setObjectName(QStringLiteral("groupCard"));
    // Tab reaches the card and Return or Space opens the group, as a click does.
    KeyActivation::install(this, m_group.groupName, [this] { emit opened(m_group); });
    StyleRole::set(this, StyleRole::card);
    setCursor(Qt::PointingHandCursor);
    // The fixed vertical policy keeps the card at its own height when the list has room to spare.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *column = new QVBoxLayout(this);
    const int pad = int(ScreenUtil::w(16));
    column->setContentsMargins(pad, int(ScreenUtil::h(14)), pad, int(ScreenUtil::h(14)));
    column->setSpacing(int(ScreenUtil::h(12)));
    column->addWidget(buildTopRow());
    column->addWidget(buildInfoChips());
    // Without a maximum there is nothing to take a percentage of, so the section is omitted and
    // m_occupancyColor is not assigned. The student chip then shows the bare count.
    if (m_group.maxStudents > 0)
        column->addWidget(buildOccupancy());
}

// Archived leaves the switch and shares the final return with values outside the enum. As there is
// no default label, a compiler can warn when a new status is not handled; such a status also needs
// a case in stateLabel and stateIcon.
QColor GroupCard::stateColor(GroupStatus status)
{
    switch (status) {
    case GroupStatus::active:
        return ToneColors::of(Tone::green).strong;
    case GroupStatus::full:
        return ToneColors::of(Tone::orange).strong;
    case GroupStatus::suspended:
        return ToneColors::of(Tone::red).strong;
    case GroupStatus::archived:
        break;
    }
    return ToneColors::of(Tone::grey).strong;
}

QString GroupCard::stateLabel(GroupStatus status)
{
    switch (status) {
    case GroupStatus::active:
        return QStringLiteral("نشطة");
    case GroupStatus::full:
        return QStringLiteral("ممتلئة");
    case GroupStatus::suspended:
        return QStringLiteral("موقوفة");
    case GroupStatus::archived:
        break;
    }
    return QStringLiteral("مؤرشفة");
}

AppIcon GroupCard::stateIcon(GroupStatus status)
{
    switch (status) {
    case GroupStatus::active:
        return AppIcon::check;
    case GroupStatus::full:
        return AppIcon::error;
    case GroupStatus::suspended:
        return AppIcon::clock;
    case GroupStatus::archived:
        break;
    }
    return AppIcon::inbox;
}

void GroupCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // The position is relative to the card, so a press that is dragged off and released outside
    // opens nothing. The menu button consumes its own mouse events, so using it does not open the
    // group as well.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit opened(m_group);
}

QWidget *GroupCard::buildTopRow()
{
    const QColor state = stateColor(m_group.status);
    auto *top = new QWidget;
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(ScreenUtil::w(12)));

    QLabel *tile = iconLabel(AppIcon::groups, Qt::white, 24, this);
    tile->setObjectName(QStringLiteral("groupCardTile"));
    tile->setFixedSize(48, 48);
    // The gradient runs from the status colour at the top left to a darker shade at the bottom
    // right; darker(130) divides the colour's brightness by 1.3.
    tile->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                       " border-radius: 12px;")
            .arg(state.name(), state.darker(130).name()));
    row->addWidget(tile, 0, Qt::AlignTop);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *name = new ElidedLabel(QStringLiteral("groupCardName"));
    name->setFullText(m_group.groupName);
    name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: %1px;").arg(int(ScreenUtil::sp(16))));
    titles->addWidget(name);
    // The subject line is added just when there is a subject; otherwise the name stands alone and
    // no empty row takes up space.
    if (m_group.courseName && !m_group.courseName->isEmpty()) {
        auto *subjectRow = new QHBoxLayout;
        subjectRow->setSpacing(4);
        const QColor muted = ToneColors::of(Tone::grey).strong;
        subjectRow->addWidget(iconLabel(AppIcon::book, muted, 14, this));
        auto *subject = new ElidedLabel(QStringLiteral("groupCardSubject"));
        subject->setFullText(*m_group.courseName);
        StyleRole::set(subject, StyleRole::mutedText);
        subjectRow->addWidget(subject, 1);
        titles->addLayout(subjectRow);
    }
    row->addLayout(titles, 1);

    auto *badge = new QFrame;
    badge->setObjectName(QStringLiteral("groupStatusBadge"));
    // The id selector limits the style to the frame. Without it the tinted background and the
    // rounding would also reach the icon and text labels inside.
    badge->setStyleSheet(
        QStringLiteral("#groupStatusBadge { background: %1; border-radius: 10px; }").arg(rgba(state, 0.12)));
    auto *badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(8, 3, 8, 3);
    badgeRow->setSpacing(4);
    badgeRow->addWidget(iconLabel(stateIcon(m_group.status), state, 14, this));
    auto *badgeText = new QLabel(stateLabel(m_group.status));
    badgeText->setObjectName(QStringLiteral("groupStatusText"));
    badgeText->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(state.name()));
    badgeRow->addWidget(badgeText);
    row->addWidget(badge, 0, Qt::AlignTop);

    // Kept as a member because openMenu places the menu by this button's corner. The click
    // connected below is what calls openMenu here, so the button exists by then.
    m_menuButton = new QToolButton;
    m_menuButton->setObjectName(QStringLiteral("groupMenuButton"));
    m_menuButton->setAccessibleName(QStringLiteral("خيارات المجموعة"));
    m_menuButton->setIcon(AppIcons::icon(AppIcon::menu, ToneColors::of(Tone::grey).strong));
    m_menuButton->setIconSize(QSize(20, 20));
    m_menuButton->setAutoRaise(true);
    connect(m_menuButton, &QToolButton::clicked, this, &GroupCard::openMenu);
    row->addWidget(m_menuButton, 0, Qt::AlignTop);
    return top;
}

// The student chip is the one that is always there. The others appear when their value is present
// and not empty, or above zero for the fee, so a sparse group gets a short row instead of
// placeholders.
QWidget *GroupCard::buildInfoChips()
{
    const bool dark = ThemeManager::instance().isDark();
    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("groupInfoChips"));
    auto *flow = new FlowLayout(8, 8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    if (m_group.gradeLevel && !m_group.gradeLevel->isEmpty()) {
        flow->addWidget(_buildInfoChip(QStringLiteral("gradeChip"), teal(dark), AppIcon::school, dark,
            EducationalStages::getShortName(*m_group.gradeLevel)));
    }
    // 18 students with a maximum of 20 give "18/20"; with no maximum the count is followed by the
    // word for student, since a bare 18 would say little.
    const QString students = m_group.maxStudents > 0
        ? QStringLiteral("%1/%2").arg(m_group.currentStudents).arg(m_group.maxStudents)
        : QString::number(m_group.currentStudents) + QStringLiteral(" طالب");
    flow->addWidget(_buildInfoChip(
        QStringLiteral("studentsChip"), ToneColors::of(Tone::blue).strong, AppIcon::person, dark, students));
    if (m_group.teacherName && !m_group.teacherName->isEmpty()) {
        flow->addWidget(_buildInfoChip(QStringLiteral("teacherChip"), ToneColors::of(Tone::purple).strong,
            AppIcon::school, dark, *m_group.teacherName));
    }
    const QString schedule = m_group.scheduleText();
    // The placeholder for an unset schedule is recognised by its exact text. If scheduleText words
    // it differently, this literal has to change with it, or the placeholder gets a chip of its
    // own.
    if (!schedule.isEmpty() && schedule != QStringLiteral("غير محدد")) {
        flow->addWidget(_buildInfoChip(QStringLiteral("scheduleChip"), ToneColors::of(Tone::green).strong,
            AppIcon::calendar, dark, schedule));
    }
    // Both a missing fee and a fee of 0 leave the chip out, so a free group shows no amount.
    if (m_group.monthlyFee && *m_group.monthlyFee > 0) {
        flow->addWidget(_buildInfoChip(QStringLiteral("feeChip"), ToneColors::of(Tone::orange).strong,
            AppIcon::money, dark, FormUtils::wholeCurrency(*m_group.monthlyFee)));
    }
    return chips;
}

QWidget *GroupCard::_buildInfoChip(
    const QString &name, const QColor &color, AppIcon icon, bool dark, const QString &text)
{
    auto *chip = new QFrame;
    chip->setObjectName(name);
    // The name is used twice, as the object name and as the id selector here, so it must be a
    // plain identifier without spaces. One colour gives the whole chip its look: a faint fill, a
    // stronger border at 0.35 and the opaque text. The fill is denser on the dark theme, 0.18
    // against 0.10.
    chip->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                            .arg(name, rgba(color, dark ? 0.18 : 0.10), rgba(color, 0.35)));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(5);
    row->addWidget(iconLabel(icon, color, 14, this));
    auto *label = new QLabel(text);
    // The label's name is derived from the chip's, such as "feeChipText" inside "feeChip", so the
    // text can be found apart from its frame.
    label->setObjectName(name + QStringLiteral("Text"));
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(color.name()));
    row->addWidget(label);
    return chip;
}

// Called only for a maximum above 0. With a maximum of 0 the capacity test below would hold even
// for an empty group and paint it red.
QWidget *GroupCard::buildOccupancy()
{
    const double occupancy = occupancyOf(m_group);
    // Compares the counts and not the percentage, so 199 of 200 stays green however the label
    // rounds, and an overfull group is red like a full one.
    const bool atCapacity = m_group.currentStudents >= m_group.maxStudents;
    m_occupancyColor = atCapacity ? ToneColors::of(Tone::red).strong : ToneColors::of(Tone::green).strong;

    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("occupancySection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *labels = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("نسبة الإشغال"));
    caption->setObjectName(QStringLiteral("occupancyCaption"));
    StyleRole::set(caption, StyleRole::mutedText);
    labels->addWidget(caption);
    labels->addStretch(1);
    auto *value = new QLabel(FormUtils::fixedHalfUp(occupancy, 0) + QStringLiteral("%"));
    value->setObjectName(QStringLiteral("occupancyValue"));
    value->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(m_occupancyColor.name()));
    labels->addWidget(value);
    column->addLayout(labels);

    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("occupancyBar"));
    bar->setTextVisible(false);
    bar->setRange(0, 1000);
    // The bar counts tenths of a percent, so 87.5 becomes 875 of 1000. The cap is needed for
    // overfull groups: QProgressBar ignores a value outside its range, so 120 percent would leave
    // the bar unfilled. The label above is not capped and can go past 100.
    bar->setValue(int(std::min(occupancy, 100.0) * 10));
    bar->setFixedHeight(8);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                                      " QProgressBar::chunk { background: %2; border-radius: 4px; }")
                           .arg(rgba(m_occupancyColor, 0.15), m_occupancyColor.name()));
    column->addWidget(bar);
    return section;
}

void GroupCard::openMenu()
{
    // A menu left from an earlier click is replaced and not reused. deleteLater puts the deletion
    // off to the event loop, so an event that menu is still handling can finish.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("groupCardMenu"));
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    // Taken from the card, so the entries run in the same direction as the card and agree with the
    // corner chosen below.
    m_menu->setLayoutDirection(layoutDirection());
    m_menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 36px; padding: 6px 16px; }"));
    QAction *attendance = m_menu->addAction(
        AppIcons::icon(AppIcon::barcode, ToneColors::of(Tone::green).strong), QStringLiteral("تسجيل الحضور"));
    attendance->setObjectName(QStringLiteral("attendanceAction"));
    attendance->setData(QStringLiteral("attendance"));
    QAction *edit = m_menu->addAction(
        AppIcons::icon(AppIcon::edit, ToneColors::of(Tone::blue).strong), QStringLiteral("تعديل"));
    edit->setObjectName(QStringLiteral("editAction"));
    edit->setData(QStringLiteral("edit"));
    QAction *remove = m_menu->addAction(
        AppIcons::icon(AppIcon::remove, ToneColors::of(Tone::red).strong), QStringLiteral("حذف"));
    remove->setObjectName(QStringLiteral("deleteAction"));
    remove->setData(QStringLiteral("delete"));
    // The entries only pass the request on with the card's group. Choosing delete removes nothing
    // here; asking for confirmation or doing the work is up to whoever listens.
    connect(attendance, &QAction::triggered, this, [this] { emit attendanceRequested(m_group); });
    connect(edit, &QAction::triggered, this, [this] { emit editRequested(m_group); });
    connect(remove, &QAction::triggered, this, [this] { emit deleteRequested(m_group); });

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QPoint corner = rtl ? m_menuButton->rect().bottomLeft() : m_menuButton->rect().bottomRight();
    QPoint at = m_menuButton->mapToGlobal(corner);
    // popup takes the menu's top left point, so for left to right the menu is moved back by its
    // own width: a button corner at x 500 and a menu 160 wide give 340, and their right edges line
    // up. For right to left the button's left corner is used unchanged. The width must be read
    // after the style and the actions are set, as both affect it.
    if (!rtl)
        at.rx() -= m_menu->sizeHint().width();
    // popup returns at once; the choice arrives later through the triggered connections above.
    m_menu->popup(at);
}
