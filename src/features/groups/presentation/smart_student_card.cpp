/*
 * Paints the card's frame by hand around ordinary child widgets. Clicks on the card or its
 * checkbox only emit toggleRequested; the chosen state changes when the owner answers with
 * setSelected. That call animates m_progress between 0 and 1, and paintEvent derives the shadow,
 * border and tint from this one number. Whether there is a clash or a groups badge is settled in
 * the constructor, so pointers to absent parts stay null and are tested before use.
 */
#include "features/groups/presentation/smart_student_card.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/theme/app_icons.h"
#include "core/theme/contrast.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"

namespace {

constexpr int avatarSize = 40;
constexpr qreal radius = 12;
// Room around the frame for the chosen card's shadow.
constexpr int shadowRoom = 3;

// Mixes each channel linearly, alpha included: t = 0 gives `from` and t = 1 gives `to`. fromRgbF
// wants channels from 0 to 1, which holds while t stays in that range.
QColor blend(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
        from.greenF() + (to.greenF() - from.greenF()) * t, from.blueF() + (to.blueF() - from.blueF()) * t,
        from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

} // namespace

// m_student is declared first and so is initialised first; the labels must read it and not the
// parameter, which has been moved from. A card created as chosen starts at full progress, without
// an animation.
SmartStudentCard::SmartStudentCard(SmartStudentOption student, bool selected, QWidget *parent)
    : QFrame(parent)
    , m_student(std::move(student))
    , m_selected(selected)
    , m_progress(selected ? 1.0 : 0.0)
    , m_avatar(new QLabel(m_student.initials()))
    , m_name(new QLabel(m_student.fullName))
    , m_phone(new QLabel(m_student.phone.value_or(QString())))
    , m_frameAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("smartStudentCard"));
    setCursor(m_student.hasConflict ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
    m_frameAnimation->setDuration(frameMs);
    // This curve slows towards its end without overshooting, so m_progress stays within the range
    // blend needs.
    m_frameAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_frameAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });

    m_avatar->setObjectName(QStringLiteral("smartStudentAvatar"));
    m_avatar->setFixedSize(avatarSize, avatarSize);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_name->setObjectName(QStringLiteral("smartStudentName"));
    QFont nameFont = m_name->font();
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    m_phone->setObjectName(QStringLiteral("smartStudentPhone"));
    m_phone->setVisible(!m_phone->text().isEmpty());

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(m_name);
    texts->addWidget(m_phone);

    auto *row = new QHBoxLayout(this);
    // paintEvent insets the frame by shadowRoom, so the margins add it back: 12 + 3 = 15 from the
    // widget's edge is 12 from the frame.
    row->setContentsMargins(12 + shadowRoom, 7 + shadowRoom, 12 + shadowRoom, 7 + shadowRoom);
    row->setSpacing(12);
    row->addWidget(buildLeading());
    row->addWidget(m_avatar);
    row->addLayout(texts, 1);
    // For a student without groups no badge is made, and m_groupsIcon and m_groupsCount stay null.
    if (m_student.currentGroupsCount > 0) {
        auto *badge = new QFrame;
        badge->setObjectName(QStringLiteral("smartStudentGroups"));
        auto *badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(8, 3, 8, 3);
        badgeRow->setSpacing(4);
        m_groupsIcon = new QLabel;
        m_groupsCount = new QLabel(QString::number(m_student.currentGroupsCount));
        m_groupsCount->setObjectName(QStringLiteral("smartStudentGroupsCount"));
        badgeRow->addWidget(m_groupsIcon);
        badgeRow->addWidget(m_groupsCount);
        row->addWidget(badge);
    }
    // Has to follow the filling of the row: applyColors finds the groups badge with findChild,
    // which works only once the layout has made it a child of the card.
    applyColors();
    alignTexts();
}

// A Latin name or a phone number would follow its own direction; every line starts at the card's
// reading edge instead.
void SmartStudentCard::alignTexts()
{
    // Without AlignAbsolute, Qt would mirror left and right once more in a right-to-left layout
    // and undo the choice made here.
    const Qt::Alignment start
        = Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    m_name->setAlignment(start);
    m_phone->setAlignment(start);
}

// Makes either the warning badge or the checkbox and leaves the other pointer null. The row it is
// added to gives it its parent.
QWidget *SmartStudentCard::buildLeading()
{
    if (m_student.hasConflict) {
        m_conflictBadge = new QLabel;
        m_conflictBadge->setObjectName(QStringLiteral("smartStudentConflict"));
        m_conflictBadge->setFixedSize(28, 28);
        m_conflictBadge->setAlignment(Qt::AlignCenter);
        return m_conflictBadge;
    }
    m_check = new QCheckBox;
    m_check->setObjectName(QStringLiteral("smartStudentCheck"));
    // The box alone is what Tab reaches: a screen reader names it by the student it chooses.
    m_check->setAccessibleName(m_student.fullName);
    m_check->setChecked(m_selected);
    // clicked comes from the user's mouse or keyboard and not from setChecked, so putting the box
    // back does not call this again.
    connect(m_check, &QCheckBox::clicked, this, [this] {
        // The dialog decides; the box shows its answer.
        m_check->setChecked(m_selected);
        emit toggleRequested(m_student.id);
    });
    return m_check;
}

void SmartStudentCard::setSelected(bool selected)
{
    // A card with a clash has no box. Where there is one, it is brought in line even if the state
    // stays the same.
    if (m_check)
        m_check->setChecked(selected);
    if (m_selected == selected)
        return;
    m_selected = selected;
    m_frameAnimation->stop();
    // Starting from the current progress avoids a jump when the choice changes midway: a card at
    // 0.6 that is deselected runs from 0.6 down to 0.
    m_frameAnimation->setStartValue(m_progress);
    m_frameAnimation->setEndValue(selected ? 1.0 : 0.0);
    m_frameAnimation->start();
}

void SmartStudentCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // The widget pressed keeps receiving the mouse until release, so dragging off the card before
    // letting go cancels the click. Releases over the labels arrive here as well, while the
    // checkbox handles its own, so one click asks for one toggle.
    if (event->button() == Qt::LeftButton && !m_student.hasConflict
        && rect().contains(event->position().toPoint()))
        emit toggleRequested(m_student.id);
}

void SmartStudentCard::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // applyColors may set style sheets on child widgets only; one set on the card itself would
    // bring a StyleChange straight back here.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColors();
    if (event->type() == QEvent::LayoutDirectionChange)
        alignTexts();
}

void SmartStudentCard::applyColors()
{
    const AppTheme &theme = ThemeManager::instance().theme();
    const QColor surface = theme.components.surface;
    const QColor color = m_student.avatarColor();
    const QColor tint = blend(surface, color, theme.isDark() ? 0.22 : 0.14);
    // Half of avatarSize as radius, 20 for 40, turns the square label into a circle. The initials
    // take a shade chosen for reading against the tint behind them.
    m_avatar->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; font-weight: bold; }")
            .arg(tint.name(), Contrast::readableShade(color, tint).name())
            .arg(avatarSize / 2));
    m_phone->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(theme.components.muted.name()));
    if (m_conflictBadge) {
        const ToneColors orange = ToneColors::of(Tone::orange);
        m_conflictBadge->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border-radius: 14px; }").arg(orange.filled.name()));
        m_conflictBadge->setPixmap(
            AppIcons::pixmap(AppIcon::error, 18, orange.onFilled, devicePixelRatioF()));
    }
    if (m_groupsCount) {
        const ToneColors blue = ToneColors::of(Tone::blue);
        // The badge is created in the same block as m_groupsCount, so the test above covers this
        // lookup too.
        findChild<QFrame *>(QStringLiteral("smartStudentGroups"))
            ->setStyleSheet(
                QStringLiteral("QFrame#smartStudentGroups { background: %1; border-radius: 10px; }"
                               "QLabel { color: %2; font-weight: bold; }")
                    .arg(blue.tint.name(), blue.deep.name()));
        m_groupsIcon->setPixmap(AppIcons::pixmap(AppIcon::person, 14, blue.deep, devicePixelRatioF()));
    }
}

void SmartStudentCard::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = ThemeManager::instance().theme();
    const QColor accent = theme.components.accent;
    const QColor resting
        = m_student.hasConflict ? ToneColors::of(Tone::orange).strong : theme.components.line;
    const QColor surface = theme.components.surface;
    QColor tint = accent;
    tint.setAlphaF(theme.isDark() ? 0.16 : 0.07);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(shadowRoom, shadowRoom, -shadowRoom, -shadowRoom);
    if (m_progress > 0) {
        // A soft shadow in the accent, stronger the further the card is chosen.
        for (int ring = shadowRoom; ring > 0; --ring) {
            QColor shade = accent;
            // At full progress the rings get alphas of 0.02, 0.04 and 0.06 from the outermost
            // inwards. They are filled and overlap, so the shadow also builds up towards the card.
            shade.setAlphaF(0.06 * m_progress * (shadowRoom - ring + 1) / shadowRoom);
            painter.setPen(Qt::NoPen);
            painter.setBrush(shade);
            painter.drawRoundedRect(
                box.adjusted(-ring, -ring + 1, ring, ring + 1), radius + ring, radius + ring);
        }
    }
    // The border grows from 1 to 2 pixels. A pen is centred on its path, so the inset of half the
    // width, 0.5 up to 1, keeps the outer edge in place during the animation.
    const qreal width = 1.0 + m_progress;
    const QRectF frame = box.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    // The surface is painted before the tint to cover the filled shadow rings inside the frame.
    painter.setBrush(surface);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(frame, radius, radius);
    // The blend starts from the tint's own colour at alpha 0; Qt's transparent is black and would
    // darken the steps between.
    painter.setBrush(blend(QColor(tint.red(), tint.green(), tint.blue(), 0), tint, m_progress));
    painter.setPen(QPen(blend(resting, accent, m_progress), width));
    painter.drawRoundedRect(frame, radius, radius);
}
