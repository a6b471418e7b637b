/*
 * Builds the band once from a Group and afterwards only recolours it. The constructor lays out the
 * top row and the chips, settles the capacity tone in m_hasFreeSeats and gathers the chips' icon
 * labels in m_chipIcons. applyTheme then sets the style sheet and draws the icons, at the end of
 * construction and again on each theme change. The group is not kept, so new seat numbers need a
 * new header.
 */
#include "features/groups/presentation/smart_enrollment_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/constants/educational_consts.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"

namespace {

// The fixed box is slightly larger than the 16-pixel icons and keeps its place in the layout
// before applyTheme has drawn anything into it.
QLabel *iconLabel()
{
    auto *label = new QLabel;
    label->setFixedSize(18, 18);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

SmartEnrollmentHeader::SmartEnrollmentHeader(const Group &group, QWidget *parent)
    : QFrame(parent)
    , m_hasFreeSeats(hasFreeSeats(group))
    , m_close(new QToolButton)
    , m_capacityBadge(new QFrame)
    , m_capacityIcon(iconLabel())
{
    setObjectName(QStringLiteral("smartEnrollmentHeader"));

    m_close->setObjectName(QStringLiteral("smartEnrollmentClose"));
    m_close->setToolTip(QStringLiteral("إغلاق"));
    // The button shows only an icon, so a screen reader takes its name from here.
    m_close->setAccessibleName(m_close->toolTip());
    m_close->setAutoRaise(true);
    m_close->setFixedSize(32, 32);
    m_close->setIconSize(QSize(20, 20));
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QToolButton::clicked, this, &SmartEnrollmentHeader::closeRequested);

    auto *title = new QLabel(QStringLiteral("إضافة طلاب 📚"));
    title->setObjectName(QStringLiteral("smartEnrollmentTitle"));
    StyleRole::set(title, StyleRole::onColorText);
    // The title is enlarged by three tenths. Multiplying before dividing keeps the integer result
    // close: 15 pixels give 195 / 10 = 19. A font set in points reports a pixelSize of -1 and
    // takes the other branch.
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // The theme gives fonts in pixels.
    if (titleFont.pixelSize() > 0)
        titleFont.setPixelSize(titleFont.pixelSize() * 13 / 10);
    else
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    auto *name = new QLabel(group.groupName);
    name->setObjectName(QStringLiteral("smartEnrollmentGroupName"));
    StyleRole::set(name, StyleRole::onColorSoftText);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(title);
    titles->addWidget(name);

    m_capacityBadge->setObjectName(QStringLiteral("smartEnrollmentCapacity"));
    // The sheet in applyTheme does not select on this property; it picks its colours from the same
    // m_hasFreeSeats flag, so both have to follow one rule.
    m_capacityBadge->setProperty("tone", m_hasFreeSeats ? QStringLiteral("green") : QStringLiteral("red"));
    auto *capacity = new QLabel(capacityText(group));
    capacity->setObjectName(QStringLiteral("smartEnrollmentCapacityText"));
    auto *badgeRow = new QHBoxLayout(m_capacityBadge);
    badgeRow->setContentsMargins(10, 5, 10, 5);
    badgeRow->setSpacing(6);
    badgeRow->addWidget(m_capacityIcon);
    badgeRow->addWidget(capacity);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(m_close, 0, Qt::AlignTop);
    top->addLayout(titles, 1);
    top->addWidget(m_capacityBadge, 0, Qt::AlignTop);

    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("smartEnrollmentChips"));
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    // A missing or empty value gets no chip, so the row holds from none to three of them.
    if (group.courseName && !group.courseName->isEmpty())
        chipRow->addWidget(_buildHeaderChip(*group.courseName, AppIcon::book));
    if (group.gradeLevel && !group.gradeLevel->isEmpty())
        chipRow->addWidget(
            _buildHeaderChip(EducationalStages::getShortName(*group.gradeLevel), AppIcon::school));
    if (const QString schedule = group.scheduleText(); !schedule.isEmpty())
        chipRow->addWidget(_buildHeaderChip(schedule, AppIcon::calendar));
    chipRow->addStretch(1);
    auto *chipScroll = new QScrollArea;
    chipScroll->setObjectName(QStringLiteral("smartEnrollmentChipScroll"));
    chipScroll->setWidget(chips);
    // The chip row fills the view when there is room, and scrolls once the chips need more than
    // its width.
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The height comes from the chips' own size hint, so it has to be read after they are added.
    chipScroll->setFixedHeight(chips->sizeHint().height() + 10);
    // Viewport and content would otherwise paint their own background over the header's gradient.
    chipScroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(10);
    column->addLayout(top);
    column->addWidget(chipScroll);

    // Runs only after the chips exist, because it walks m_chipIcons to draw them.
    applyTheme();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &SmartEnrollmentHeader::applyTheme);
}

QString SmartEnrollmentHeader::capacityText(const Group &group)
{
    if (group.maxStudents < 1)
        return QStringLiteral("سعة غير محدودة");
    // A limit of 30 with 28 enrolled gives 2.
    return QString::number(group.maxStudents - group.currentStudents) + QStringLiteral(" متاح");
}

bool SmartEnrollmentHeader::hasFreeSeats(const Group &group)
{
    // Follows the same limit rule as capacityText: 29 of 30 leaves 1 and is true, 30 of 30 leaves
    // 0 and is false, and a limit of 0 is true whatever the enrolment.
    return group.maxStudents < 1 || group.maxStudents - group.currentStudents >= 1;
}

// The chip is returned without a parent; adding it to the chip row makes the chips widget its
// owner.
QWidget *SmartEnrollmentHeader::_buildHeaderChip(const QString &text, AppIcon icon)
{
    auto *chip = new QFrame;
    chip->setObjectName(QStringLiteral("smartEnrollmentChip"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(6);
    QLabel *iconHolder = iconLabel();
    // A pixmap has its colour baked in, so the label is remembered with its icon to be drawn again
    // for another theme.
    m_chipIcons.append({ iconHolder, icon });
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("smartEnrollmentChipText"));
    StyleRole::set(label, StyleRole::onColorText);
    row->addWidget(iconHolder);
    row->addWidget(label);
    return chip;
}

void SmartEnrollmentHeader::applyTheme()
{
    const qreal ratio = devicePixelRatioF();
    const QColor onFilled = ThemeManager::instance().theme().roles.onFilled;
    const ToneColors purple = ToneColors::of(Tone::purple);
    const ToneColors blue = ToneColors::of(Tone::blue);
    const ToneColors capacity = ToneColors::of(m_hasFreeSeats ? Tone::green : Tone::red);
    // The object names keep these rules off other frames and buttons inside the header; only the
    // capacity rule reaches into its child labels on purpose, to give the text the colour that
    // goes with the badge's fill.
    setStyleSheet(
        QStringLiteral(
            "QFrame#smartEnrollmentHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
            "stop:0 %1, stop:1 %2); }"
            "QFrame#smartEnrollmentChip { background: rgba(255, 255, 255, 0.18); border-radius: 12px; }"
            "QToolButton#smartEnrollmentClose { background: rgba(255, 255, 255, 0.18); "
            "border-radius: 16px; }"
            "QFrame#smartEnrollmentCapacity { background: %3; border-radius: 12px; }"
            "QFrame#smartEnrollmentCapacity QLabel { color: %4; font-weight: bold; background: "
            "transparent; }")
            .arg(purple.filled.name(), blue.filled.name(), capacity.filled.name(), capacity.onFilled.name()));
    m_close->setIcon(AppIcons::icon(AppIcon::close, onFilled));
    m_capacityIcon->setPixmap(AppIcons::pixmap(AppIcon::person, 16, capacity.onFilled, ratio));
    for (const auto &[holder, icon] : std::as_const(m_chipIcons))
        holder->setPixmap(AppIcons::pixmap(icon, 16, onFilled, ratio));
}
