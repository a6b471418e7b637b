/*
 * Draws the coloured band at the top of a group's details: back, edit and options buttons around
 * the title, with a row of chips below. Button clicks are passed on as the header's own signals,
 * so the owner decides what they do. setGroup replaces the title and rebuilds the chips, noting
 * each chip's icon in m_chipIcons. applyTheme then draws all icons and colours in one place, both
 * after setGroup and at each theme change.
 */
#include "features/groups/presentation/group_details/group_details_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "shared/widgets/layout_clearing.h"

// The buttons and the title are created without a parent; they get this frame as theirs when the
// rows are added to its column layout.
GroupDetailsHeader::GroupDetailsHeader(QWidget *parent)
    : QFrame(parent)
    , m_back(actionButton(QStringLiteral("backButton"), QStringLiteral("عودة")))
    , m_edit(actionButton(QStringLiteral("editGroupButton"), QStringLiteral("تعديل")))
    , m_options(actionButton(QStringLiteral("groupOptionsButton"), QStringLiteral("خيارات")))
    , m_title(new QLabel)
    , m_chips(new QHBoxLayout)
{
    setObjectName(QStringLiteral("groupDetailsHeader"));
    connect(m_back, &QToolButton::clicked, this, &GroupDetailsHeader::backRequested);
    connect(m_edit, &QToolButton::clicked, this, &GroupDetailsHeader::editRequested);
    connect(m_options, &QToolButton::clicked, this, &GroupDetailsHeader::optionsRequested);

    m_title->setObjectName(QStringLiteral("groupTitle"));
    m_title->setWordWrap(true);
    StyleRole::set(m_title, StyleRole::onColorText);
    // The theme's style sheet sets label fonts, so the size goes through a sheet too.
    m_title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(m_back, 0, Qt::AlignTop);
    top->addWidget(m_title, 1);
    top->addWidget(m_edit, 0, Qt::AlignTop);
    top->addWidget(m_options, 0, Qt::AlignTop);

    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(8);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(14);
    column->addLayout(top);
    column->addLayout(m_chips);

    applyTheme();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &GroupDetailsHeader::applyTheme);
}

void GroupDetailsHeader::setGroup(const Group &group)
{
    m_title->setText(group.groupName);
    // The labels noted in m_chipIcons belong to the chips being cleared, so both are emptied
    // together; otherwise applyTheme would go on to draw on labels of chips that are gone.
    LayoutClearing::clearNow(m_chips);
    m_chipIcons.clear();
    // With a limit the chip shows both numbers, so 12 students of 20 read 12/20. A limit of 0 or
    // less means none, and only the student count is shown, followed by a word.
    const QString count = group.maxStudents > 0
        ? QString::number(group.currentStudents) + u'/' + QString::number(group.maxStudents)
        : QString::number(group.currentStudents) + QStringLiteral(" طالب");
    m_chips->addWidget(_buildHeaderChip(AppIcon::groups, count, QStringLiteral("groupCountChip")));
    if (group.teacherName)
        m_chips->addWidget(
            _buildHeaderChip(AppIcon::person, *group.teacherName, QStringLiteral("groupTeacherChip")));
    // The stretch at the end keeps the chips packed at the start of the row.
    m_chips->addStretch(1);
    // Needed on each call, because the new chips' icon labels are still blank.
    applyTheme();
}

QWidget *GroupDetailsHeader::_buildHeaderChip(AppIcon icon, const QString &text, const QString &name)
{
    auto *chip = new QFrame;
    // Each chip shares this name so that one style rule covers them all; the caller's `name` goes
    // to the text label instead.
    chip->setObjectName(QStringLiteral("groupHeaderChip"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 5, 12, 5);
    row->setSpacing(6);
    auto *iconHolder = new QLabel;
    iconHolder->setFixedSize(18, 18);
    // Only the label and icon are noted here. Drawing waits for applyTheme, which can then
    // recolour the icon without rebuilding the chip.
    m_chipIcons.append({ iconHolder, icon });
    auto *label = new QLabel(text);
    label->setObjectName(name);
    StyleRole::set(label, StyleRole::onColorText);
    row->addWidget(iconHolder);
    row->addWidget(label);
    return chip;
}

QToolButton *GroupDetailsHeader::actionButton(const QString &name, const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setToolTip(tooltip);
    // An icon alone: what its tooltip says is what a screen reader says of it.
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    // The 18 pixel radius in applyTheme's sheet is half this size, which makes the buttons round.
    button->setFixedSize(36, 36);
    button->setIconSize(QSize(22, 22));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void GroupDetailsHeader::applyTheme()
{
    // Chip icons are drawn as pixmaps for the screen's pixel ratio, so they stay sharp on dense
    // displays.
    const qreal ratio = devicePixelRatioF();
    const QColor onFilled = ThemeManager::instance().theme().roles.onFilled;
    const ToneColors purple = ToneColors::of(Tone::purple);
    const ToneColors blue = ToneColors::of(Tone::blue);
    // The chip's radius follows from its height: an 18 pixel icon with margins of 5 above and
    // below gives 28, and half of that is 14. Taller text would leave the ends less than fully
    // round.
    setStyleSheet(QStringLiteral(
        "QFrame#groupDetailsHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
        "stop:0 %1, stop:1 %2); }"
        "QFrame#groupHeaderChip { background: rgba(255, 255, 255, 0.2); border-radius: 14px; }"
        "QToolButton { background: rgba(255, 255, 255, 0.16); border-radius: 18px; color: %3; }")
                      .arg(purple.filled.name(), blue.filled.name(), onFilled.name()));
    // Back points the other way in a right-to-left layout. The direction is read only here, so a
    // change to it shows at the next call.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_back->setIcon(AppIcons::icon(rtl ? AppIcon::arrowForward : AppIcon::arrowBack, onFilled));
    m_edit->setIcon(AppIcons::icon(AppIcon::edit, onFilled));
    m_options->setIcon(AppIcons::icon(AppIcon::menu, onFilled));
    for (const auto &[holder, icon] : std::as_const(m_chipIcons))
        holder->setPixmap(AppIcons::pixmap(icon, 16, onFilled, ratio));
}
