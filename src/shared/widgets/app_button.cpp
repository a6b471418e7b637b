/*
 * Paints a button and drives its hover, loading and disabled states. AppButtonLook::of maps type,
 * size and state to colours and measures, and both the size hints and paintEvent draw on it, so
 * layout and painting agree. Hover and loading each have an animation whose ticks only ask for a
 * repaint; paintEvent then reads the current values. Setters that affect the size go through
 * refreshGeometry, which makes the layout ask for the hints again.
 */
#include "shared/widgets/app_button.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

#include "core/fonts/app_fonts.h"
#include "core/theme/app_icons.h"
#include "shared/widgets/button_text.h"
#include "shared/widgets/circular_spinner.h"

namespace {

constexpr int kIconGap = 8;
constexpr qreal kRadius = 8;

// Mixes each channel, alpha included: t = 0 gives `from`, t = 1 gives `to`. Half-way into its
// hover, an outlined button has half the accent's opacity, 0.05.
QColor blend(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
        from.greenF() + (to.greenF() - from.greenF()) * t, from.blueF() + (to.blueF() - from.blueF()) * t,
        from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

QColor accentAt(qreal opacity)
{
    QColor c(0x3B82F6);
    c.setAlphaF(opacity);
    return c;
}

} // namespace

AppButtonLook AppButtonLook::of(AppButtonType type, AppButtonSize size, bool enabled, bool hovered)
{
    AppButtonLook look;
    switch (size) {
    case AppButtonSize::small:
        look.height = 36, look.paddingX = 12, look.paddingY = 8, look.iconSize = 16;
        break;
    case AppButtonSize::medium:
        look.height = 44, look.paddingX = 16, look.paddingY = 12, look.iconSize = 18;
        break;
    case AppButtonSize::large:
        look.height = 52, look.paddingX = 24, look.paddingY = 16, look.iconSize = 20;
        break;
    }

    // Settled before the variants are looked at, so a disabled button ignores hover and variant
    // colours. Only the outlined one keeps a border, at its usual width.
    if (!enabled) {
        look.background = QColor(0xD1D5DB);
        look.foreground = QColor(0x6B7280);
        if (type == AppButtonType::outlined)
            look.borderWidth = 1.5, look.borderColor = QColor(0xD1D5DB);
        return look;
    }

    // The default for the filled variants; outlined and text replace it, as their background is
    // see-through.
    look.foreground = Qt::white;
    switch (type) {
    case AppButtonType::primary:
        look.background = QColor(hovered ? 0x2563EB : 0x3B82F6);
        break;
    case AppButtonType::secondary:
        look.background = QColor(hovered ? 0x7C3AED : 0x8B5CF6);
        break;
    case AppButtonType::outlined:
        look.background = hovered ? accentAt(0.10) : QColor(Qt::transparent);
        look.foreground = QColor(0x3B82F6);
        look.borderWidth = 1.5, look.borderColor = QColor(0x3B82F6);
        break;
    case AppButtonType::text:
        look.background = hovered ? accentAt(0.10) : QColor(Qt::transparent);
        look.foreground = QColor(0x3B82F6);
        break;
    case AppButtonType::danger:
        look.background = QColor(hovered ? 0xDC2626 : 0xEF4444);
        break;
    case AppButtonType::success:
        // One step darker than the bright green, which left white labels at 2.3:1.
        look.background = QColor(hovered ? 0x15803D : 0x16A34A);
        break;
    }
    return look;
}

AppButton::AppButton(const QString &text, AppButtonType type, AppButtonSize size, QWidget *parent)
    : QAbstractButton(parent)
    , m_type(type)
    , m_size(size)
    , m_hoverFade(new QVariantAnimation(this))
    , m_spin(new QVariantAnimation(this))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    m_hoverFade->setDuration(150);
    m_hoverFade->setStartValue(0.0);
    m_hoverFade->setEndValue(1.0);
    // update() is overloaded; the empty qOverload picks the version without arguments, and the
    // animated value is dropped.
    connect(m_hoverFade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(1.0);
    m_spin->setDuration(1400);
    // -1 repeats until stop() is called.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    refreshGeometry();
}

void AppButton::setType(AppButtonType type)
{
    m_type = type;
    update();
}

void AppButton::setButtonSize(AppButtonSize size)
{
    m_size = size;
    refreshGeometry();
}

void AppButton::setIconPosition(IconPosition position)
{
    m_iconPosition = position;
    update();
}

void AppButton::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    // When loading begins on a hidden button, showEvent starts the spinner later.
    if (m_loading && isVisible())
        m_spin->start();
    else
        m_spin->stop();
    // Lifts a press that was under way. Otherwise a button held by the keyboard would stay down,
    // because keyReleaseEvent drops the release while loading.
    setDown(false);
    refreshGeometry();
}

void AppButton::setFullWidth(bool fullWidth)
{
    m_fullWidth = fullWidth;
    refreshGeometry();
}

AppButtonLook AppButton::look() const
{
    // m_hovered can still be true on a button disabled under the pointer, so it counts only while
    // enabled.
    return AppButtonLook::of(m_type, m_size, isEnabled(), isEnabled() && m_hovered);
}

QFont AppButton::labelFont() const
{
    QFont f(AppFonts::cairo);
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    return f;
}

QSize AppButton::sizeHint() const
{
    const AppButtonLook l = look();
    // While loading only the spinner's square is counted: a medium button asks for 18 + 2 * 16 =
    // 50 pixels.
    int content = l.iconSize;
    if (!m_loading) {
        // Rounded up so that the label fits its own hint. A label 40.2 wide counts 41; with an
        // icon, a medium button asks for 41 + 18 + 8 + 32 = 99.
        content = int(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(ButtonText::shown(text()))));
        if (!icon().isNull())
            content += l.iconSize + kIconGap;
    }
    return { content + 2 * l.paddingX, l.height };
}

QSize AppButton::minimumSizeHint() const
{
    const AppButtonLook l = look();
    // A full-width button may shrink to its padding plus one icon, and paintEvent then elides the
    // label. Otherwise the hint is also the minimum.
    return { m_fullWidth ? 2 * l.paddingX + l.iconSize : sizeHint().width(), l.height };
}

void AppButton::refreshGeometry()
{
    // Fixed holds the width to the size hint, Expanding lets the layout stretch it; the height is
    // fixed either way.
    setSizePolicy(m_fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

bool AppButton::hitButton(const QPoint &pos) const
{
    // QAbstractButton asks this before it takes a mouse press or release as a click, so a false
    // answer refuses the mouse while loading.
    return !m_loading && rect().contains(pos);
}

void AppButton::keyPressEvent(QKeyEvent *event)
{
    // Ignoring the event passes the key on to the parent instead of pressing the button.
    if (m_loading) {
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void AppButton::keyReleaseEvent(QKeyEvent *event)
{
    if (m_loading) {
        event->ignore();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void AppButton::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void AppButton::leaveEvent(QEvent *event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void AppButton::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    // Read before the ends are changed, so that a fade reversed half-way goes on from the colour
    // now shown instead of jumping.
    const qreal now = m_hoverFade->currentValue().isValid() ? m_hoverFade->currentValue().toReal() : 0.0;
    m_hoverFade->stop();
    m_hoverFade->setStartValue(now);
    m_hoverFade->setEndValue(hovered ? 1.0 : 0.0);
    // The time shrinks with the distance left: leaving at 0.4 fades out in 150 * 0.4 = 60 ms.
    m_hoverFade->setDuration(int(150 * qAbs((hovered ? 1.0 : 0.0) - now)));
    m_hoverFade->start();
}

void AppButton::changeEvent(QEvent *event)
{
    // Also arrives when a parent is enabled or disabled, so the cursor follows that too.
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        updateGeometry();
    }
    QAbstractButton::changeEvent(event);
}

void AppButton::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    if (m_loading)
        m_spin->start();
}

void AppButton::hideEvent(QHideEvent *event)
{
    // No repaints are requested for a hidden button. m_loading is left alone, which lets showEvent
    // resume the spinner.
    m_spin->stop();
    QAbstractButton::hideEvent(event);
}

void AppButton::paintEvent(QPaintEvent *)
{
    // The two ends of the hover fade. For a disabled button both are the same grey look.
    const AppButtonLook plain = AppButtonLook::of(m_type, m_size, isEnabled(), false);
    const AppButtonLook hover = AppButtonLook::of(m_type, m_size, isEnabled(), isEnabled());
    const qreal fade
        = isEnabled() && m_hoverFade->currentValue().isValid() ? m_hoverFade->currentValue().toReal() : 0.0;
    const AppButtonLook &l = plain; // sizes and the label colour do not change with hover

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so a 1.5 border needs an inset of 0.75 to stay inside the
    // widget.
    const qreal inset = l.borderWidth / 2;
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(shape, kRadius, kRadius);
    p.fillPath(path, blend(plain.background, hover.background, fade));
    if (l.borderWidth > 0)
        p.strokePath(path, QPen(l.borderColor, l.borderWidth));
    // Stroked after the border on the same path, and wider, so the focus ring covers it.
    if (hasFocus())
        p.strokePath(path, QPen(QColor(0x93C5FD), 2));

    const QRect content = rect().adjusted(l.paddingX, 0, -l.paddingX, 0);
    if (m_loading) {
        // QRect::center() names a whole pixel; the added 0.5 moves to the middle of that pixel.
        const QRectF square(content.center().x() - l.iconSize / 2.0 + 0.5,
            content.center().y() - l.iconSize / 2.0 + 0.5, l.iconSize, l.iconSize);
        CircularSpinner::paintArc(p, square, l.foreground, 2.0,
            m_spin->currentValue().isValid() ? m_spin->currentValue().toReal() : 0.0);
        return;
    }

    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const bool hasIcon = !icon().isNull();
    const int iconBlock = hasIcon ? l.iconSize + kIconGap : 0;
    // Stays at 0 when the button is narrower than its padding and icon.
    const int room = qMax(0, content.width() - iconBlock);
    // Shaped text measures in fractions of a pixel: cut only what really does not fit.
    const QString whole = ButtonText::shown(text());
    // With room for 60, a label 60.6 wide is drawn whole and one 61.2 wide is elided.
    const QString label
        = fm.horizontalAdvance(whole) <= room + 0.99 ? whole : fm.elidedText(whole, Qt::ElideRight, room);
    const int total = iconBlock + int(std::ceil(fm.horizontalAdvance(label)));
    // Icon and label are centred as one block, which never starts left of the padding.
    const int x = content.left() + qMax(0, (content.width() - total) / 2);

    // Reading order: the icon first (or last), mirrored in right-to-left layouts.
    const bool iconFirst = m_iconPosition == IconPosition::left;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // An icon placed first is on the left edge in left-to-right layouts and on the right in
    // right-to-left ones; an icon placed last is the reverse.
    const bool iconOnLeftEdge = hasIcon && (iconFirst != rtl);
    QRect iconRect, textRect;
    if (iconOnLeftEdge) {
        iconRect = QRect(x, rect().center().y() - l.iconSize / 2, l.iconSize, l.iconSize);
        textRect = QRect(x + iconBlock, 0, total - iconBlock, height());
    } else {
        textRect = QRect(x, 0, total - iconBlock, height());
        iconRect
            = QRect(x + total - l.iconSize, rect().center().y() - l.iconSize / 2, l.iconSize, l.iconSize);
    }
    // Recoloured to the label's colour, so the icon turns grey with a disabled button.
    if (hasIcon)
        p.drawPixmap(iconRect, AppIcons::tinted(icon(), l.iconSize, l.foreground, devicePixelRatioF()));
    p.setFont(font);
    p.setPen(l.foreground);
    p.drawText(textRect, Qt::AlignCenter | Qt::AlignAbsolute, label);
}
