/*
 * Paints a card whose surface, border, shadow and check mark together form one Face, worked out
 * from its look and whether it is hovered. A change of either goes through changeLook(), which
 * sets a start and a target Face and runs the transition; each tick mixes the two and hands the
 * result to showFace(), which stores it for paintEvent() to draw. Texts, icon and badge stay
 * outside the transition and change at once in fillContent(). A new change starts from the stored
 * Face, so interrupting a transition causes no jump.
 */
#include "features/reports/presentation/enhanced_report_card.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_icons.h"
#include "core/theme/color_alpha.h"
#include "core/theme/color_mix.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/key_activation.h"

namespace {

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// The accent laid over the surface at `amount` (out of 255), as one opaque colour.
QColor over(const QColor &surface, const QColor &accent, int amount)
{
    return ColorMix::between(surface, withAlpha(accent, 255), amount / 255.0);
}

} // namespace

EnhancedReportCard::EnhancedReportCard(Look look, QWidget *parent)
    : QFrame(parent)
    , m_look(std::move(look))
    , m_title(new ElidedLabel(QStringLiteral("reportCardTitle")))
    , m_description(new QLabel)
    , m_badge(new QLabel)
    , m_check(new QLabel)
    , m_icon(new QLabel)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(120);
    m_description->setObjectName(QStringLiteral("reportCardDescription"));
    m_description->setWordWrap(true);
    m_badge->setObjectName(QStringLiteral("reportCardBadge"));
    m_check->setObjectName(QStringLiteral("reportCardCheck"));
    // The mark fades in and out where it stands; the row keeps its place meanwhile.
    QSizePolicy keepsItsPlace = m_check->sizePolicy();
    keepsItsPlace.setRetainSizeWhenHidden(true);
    m_check->setSizePolicy(keepsItsPlace);

    auto *top = new QHBoxLayout;
    top->addWidget(m_icon);
    top->addStretch(1);
    top->addWidget(m_check);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
    column->addLayout(top);
    column->addWidget(m_title);
    column->addWidget(m_description);
    column->addWidget(m_badge, 0, Qt::AlignLeading);
    column->addStretch(1);

    m_transition.setDuration(transitionMs);
    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    m_transition.setEasingCurve(QEasingCurve::InOutQuad);
    // Every part is mixed with the same t, so they move in step: at t = 0.5 a border going from 1
    // to 3 is 2 wide.
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        showFace({ ColorMix::between(m_from.background, m_to.background, t),
            ColorMix::between(m_from.border, m_to.border, t),
            m_from.borderWidth + (m_to.borderWidth - m_from.borderWidth) * t,
            ColorMix::between(m_from.shadow, m_to.shadow, t),
            m_from.check + (m_to.check - m_from.check) * t });
    });
    // Ends on the target itself rather than on the last mix.
    connect(&m_transition, &QVariantAnimation::finished, this, [this] { showFace(m_to); });

    KeyActivation::install(this, m_look.title, [this] { emit tapped(); });
    fillContent();
    // The first look is shown without a transition, and m_to must hold it because changeLook()
    // compares later targets with m_to.
    m_to = faceFor(m_look, m_isHovered);
    showFace(m_to);
    elide();
}

// The look is stored first, since the calls that follow all read it. The content is refilled
// before the transition starts, so the check mark is already marked for redrawing when the first
// tick arrives.
void EnhancedReportCard::setLook(Look look)
{
    m_look = std::move(look);
    fillContent();
    elide();
    changeLook();
    // The mark of another accent is drawn now when no change of look draws it.
    if (m_transition.state() != QAbstractAnimation::Running)
        showFace(m_shown);
}

QString EnhancedReportCard::badgeText() const
{
    return m_look.lastValue.value_or(QString());
}

void EnhancedReportCard::enterEvent(QEnterEvent *event)
{
    m_isHovered = true;
    changeLook();
    QFrame::enterEvent(event);
}

void EnhancedReportCard::leaveEvent(QEvent *event)
{
    m_isHovered = false;
    changeLook();
    QFrame::leaveEvent(event);
}

void EnhancedReportCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the card before the release reports nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
    QFrame::mouseReleaseEvent(event);
}

void EnhancedReportCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    elide();
}

void EnhancedReportCard::elide()
{
    // 28 is the column's left and right margins of 14. A contents width of 228 gives 200, and the
    // description is cut at 300, less than two full lines, because word wrapping leaves line ends
    // empty. The floor of 40 keeps the width positive on a very narrow card.
    const int width = qMax(40, contentsRect().width() - 28);
    // Two lines at most: whatever does not fit in twice the width is cut.
    m_description->setText(
        m_description->fontMetrics().elidedText(m_look.description, Qt::ElideRight, width * 3 / 2));
}

void EnhancedReportCard::fillContent()
{
    m_title->setFullText(m_look.title);
    setAccessibleName(m_look.title);
    setAccessibleDescription(m_look.description);
    // A screen reader reads the whole description, also while it shows cut.
    m_description->setAccessibleName(m_look.description);
    m_badge->setText(m_look.lastValue.value_or(QString()));
    m_badge->setVisible(m_look.lastValue.has_value());
    m_icon->setPixmap(AppIcons::tinted(m_look.icon, 26, m_look.color, devicePixelRatioF()));
    // No Face has a check of -1, so the next showFace() redraws the mark in the new accent.
    m_checkDrawn = -1;
    const QColor text = m_look.isDark ? QColor(0xF1, 0xF5, 0xF9) : QColor(0x1F, 0x29, 0x37);
    const QColor muted = m_look.isDark ? QColor(0x9C, 0xA3, 0xAF) : QColor(0x64, 0x74, 0x8B);
    const QColor &accent = m_look.color;
    // The surface and border are painted (their widths and tints move in fractions); the style
    // sheet keeps to the texts, which a change of look leaves as they are.
    setStyleSheet(QStringLiteral("QLabel { background: transparent; }"
                                 " QLabel#reportCardTitle { color: %1; font-weight: bold; font-size: 15px; }"
                                 " QLabel#reportCardDescription { color: %2; font-size: 12px; }"
                                 " QLabel#reportCardBadge { color: %3; background: %4; border-radius: 8px;"
                                 " padding: 2px 8px; font-weight: 600; font-size: 12px; }")
                      .arg(text.name(), muted.name(), accent.name(), ColorAlpha::css(withAlpha(accent, 30))));
}

// Works from its arguments alone. Selection is tested before hover, so a selected card looks the
// same with or without the pointer on it.
EnhancedReportCard::Face EnhancedReportCard::faceFor(const Look &look, bool hovered) const
{
    const QColor &accent = look.color;
    const QColor surface = look.isDark ? QColor(0x1E, 0x29, 0x3B) : QColor(Qt::white);
    const QColor muted = look.isDark ? QColor(0x9C, 0xA3, 0xAF) : QColor(0x64, 0x74, 0x8B);
    if (look.isSelected)
        return { over(surface, accent, 26), withAlpha(accent, 255), 3, withAlpha(accent, 70), 1 };
    if (hovered)
        return { surface, over(surface, accent, 128), 2, withAlpha(accent, 70), 0 };
    // The invisible shadow keeps the accent's hue at alpha 0, so fading it in or out stays within
    // one colour.
    return { surface, over(surface, muted, 60), 1, withAlpha(accent, 0), 0 };
}

void EnhancedReportCard::changeLook()
{
    const Face target = faceFor(m_look, m_isHovered);
    // Compares with the target and not with what shows: a repeated call while the transition runs
    // towards the same Face lets it run on instead of restarting it.
    if (target.background == m_to.background && target.border == m_to.border
        && target.borderWidth == m_to.borderWidth && target.shadow == m_to.shadow
        && target.check == m_to.check)
        return;
    // From what shows now, also when a change comes halfway through the last one.
    m_from = m_shown;
    m_to = target;
    // start() does nothing on a running animation, so it is stopped first to begin again from 0.
    m_transition.stop();
    m_transition.start();
}

void EnhancedReportCard::showFace(const Face &face)
{
    m_shown = face;
    // Skips the redraw while the value stands still, as when hovering an unselected card leaves it
    // at 0 throughout.
    if (face.check != m_checkDrawn) {
        m_checkDrawn = face.check;
        const QPixmap mark = AppIcons::pixmap(AppIcon::checkCircle, 20, m_look.color, devicePixelRatioF());
        QPixmap faded(mark.size());
        // Set before painting: the size above is in device pixels, and without the matching ratio
        // the mark would be drawn at the wrong scale.
        faded.setDevicePixelRatio(mark.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(std::clamp(face.check, 0.0, 1.0));
        painter.drawPixmap(0, 0, mark);
        painter.end();
        m_check->setPixmap(faded);
        m_check->setVisible(face.check > 0);
    }
    if (face.shadow.alpha() > 0) {
        // Asked for anew each time instead of kept in a member, because setGraphicsEffect(nullptr)
        // below deletes the effect and a kept pointer would dangle.
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect());
        if (!shadow) {
            shadow = new QGraphicsDropShadowEffect(this);
            shadow->setBlurRadius(14);
            shadow->setOffset(0, 4);
            setGraphicsEffect(shadow);
        }
        shadow->setColor(face.shadow);
    } else {
        setGraphicsEffect(nullptr);
    }
    update();
}

void EnhancedReportCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half its width would fall outside the card. For a width of
    // 3 the path moves in by 1.5 and its radius drops from 14 to 12.5, which keeps the outer edge
    // at 14.
    const qreal inset = m_shown.borderWidth / 2;
    QPainterPath shape;
    shape.addRoundedRect(
        QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
    painter.fillPath(shape, m_shown.background);
    painter.strokePath(shape, QPen(m_shown.border, m_shown.borderWidth));
}
