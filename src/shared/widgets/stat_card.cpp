/*
 * Paints a statistics card by hand, without child widgets. The setters store their value and go
 * through contentChanged() when the size or the accessible name may change, or just ask for a
 * repaint when only colours or icons do. Hovering runs an animation between 0 and 1, which
 * currentScale() turns into a growth factor at each paint. contentHeight() and paintEvent()
 * compute the same rows separately, so a change to one must be made in the other.
 */
#include "shared/widgets/stat_card.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

#include "core/fonts/app_fonts.h"
#include "core/theme/app_icons.h"
#include "core/theme/theme_manager.h"
#include "core/widgets/screen_util.h"

namespace {

// Room around the card for its shadow and its hover growth, which a widget cannot paint outside
// its own box.
constexpr QMargins kOuter(6, 3, 6, 10);
// Growing adds 1.5% of the card's size on each side: a card 300 px wide gains 4.5 px per side,
// which fits the 6 px side margin of kOuter. A larger scale needs larger margins.
constexpr qreal kGrownScale = 1.03;

QColor alpha(QColor c, qreal opacity)
{
    c.setAlphaF(opacity);
    return c;
}

QFont cairo(qreal pixelSize, int weight)
{
    QFont f(AppFonts::cairo);
    // Qt rejects pixel sizes of 0 or below, so tiny scaled sizes end at 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(static_cast<QFont::Weight>(qMin(weight, 900)));
    return f;
}

// Paints a soft shadow as a stack of widening, fading rounded rectangles.
void paintShadow(QPainter &p, const QRectF &card, qreal radius, const QColor &color, qreal blur, qreal dy)
{
    // With blur 10 the layers run from 5 px out at 1/32 of the colour's opacity to 0.6 px out at
    // 1/4, and build up towards the card. Shifted down by 4, the shadow reaches 9 px below the
    // card, inside the 10 px bottom margin.
    const int layers = 8;
    const QRectF base = card.translated(0, dy);
    for (int i = layers; i >= 1; --i) {
        const qreal grow = blur / 2.0 * i / layers;
        QColor c = color;
        c.setAlphaF(color.alphaF() * 2.0 / layers * (1.0 - qreal(i - 1) / layers));
        QPainterPath path;
        path.addRoundedRect(base.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
        p.fillPath(path, c);
    }
}

} // namespace

StatCard::StatCard(const QString &title, const QString &value, const QString &subtitle, const QIcon &icon,
    const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_value(value)
    , m_subtitle(subtitle)
    , m_icon(icon)
    , m_color(color)
    , m_growth(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_Hover);
    // The height comes from sizeHint() alone; layouts may stretch only the width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_growth->setStartValue(0.0);
    m_growth->setEndValue(1.0);
    connect(m_growth, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&ScreenUtil::instance(), &ScreenUtil::metricsChanged, this, &StatCard::contentChanged);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
    contentChanged();
}

QString StatCard::changeText(double change)
{
    // The sign is dropped, because the arrow chosen by setPositive() shows the direction: -12.34
    // gives "12.3%".
    return QString::number(std::abs(change), 'f', 1) + QLatin1Char('%');
}

QColor StatCard::badgeColor(bool isPositive)
{
    return isPositive ? QColor(0x22C55E) : QColor(0xEF4444);
}

void StatCard::setTitle(const QString &title)
{
    m_title = title;
    contentChanged();
}
void StatCard::setValue(const QString &value)
{
    m_value = value;
    contentChanged();
}
void StatCard::setSubtitle(const QString &subtitle)
{
    m_subtitle = subtitle;
    contentChanged();
}
void StatCard::setIcon(const QIcon &icon)
{
    m_icon = icon;
    update();
}
void StatCard::setColor(const QColor &color)
{
    m_color = color;
    update();
}
void StatCard::setChange(std::optional<double> change)
{
    m_change = change;
    // The pill can be taller than the icon tile and so raise the height.
    contentChanged();
}
void StatCard::setPositive(bool isPositive)
{
    m_positive = isPositive;
    update();
}
void StatCard::setGradient(std::optional<QLinearGradient> gradient)
{
    m_gradient = gradient;
    update();
}

void StatCard::contentChanged()
{
    setAccessibleName(m_title + QLatin1String(": ") + m_value);
    updateGeometry();
    update();
}

qreal StatCard::currentScale() const
{
    // The animated value itself stays linear and the easing is applied here, so runGrowth() can
    // measure the distance left from it. Halfway, OutCubic gives 0.875 and the scale is 1.02625.
    const qreal t = m_growth->currentValue().isValid() ? m_growth->currentValue().toReal() : 0.0;
    return 1.0 + (kGrownScale - 1.0) * QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
}

void StatCard::enterEvent(QEnterEvent *event)
{
    runGrowth(true);
    QWidget::enterEvent(event);
}

void StatCard::leaveEvent(QEvent *event)
{
    runGrowth(false);
    QWidget::leaveEvent(event);
}

// Reverses from wherever the growth has got to, at the same pace.
void StatCard::runGrowth(bool forward)
{
    // Read before the start value is changed, which could alter it. Leaving at 0.4 runs back to 0
    // in 200 * 0.4 = 80 ms.
    const qreal now = m_growth->currentValue().isValid() ? m_growth->currentValue().toReal() : 0.0;
    const qreal target = forward ? 1.0 : 0.0;
    m_growth->stop();
    m_growth->setStartValue(now);
    m_growth->setEndValue(target);
    m_growth->setDuration(qMax(1, int(std::lround(200 * std::abs(target - now)))));
    m_growth->start();
}

int StatCard::contentHeight() const
{
    // With every scale factor at 1: 24 padding + 40 top row + 4 + 36 value + 2 + 19.5 title + 2 +
    // 16.5 subtitle = 144 px. The pill's 16 + 14.4 = 30.4 stays below the tile's 40 there.
    const ScreenMetrics &s = ScreenUtil::instance().metrics();
    const qreal badgeHeight = m_change ? s.h(8) * 2 + s.sp(12) * 1.2 : 0;
    const qreal topRow = qMax(s.w(40), badgeHeight);
    const qreal subtitleRow = qMax(s.sp(11) * 1.5, s.w(4));
    return int(
        std::ceil(s.w(12) * 2 + topRow + s.h(4) + s.sp(36) + s.h(2) + s.sp(13) * 1.5 + s.h(2) + subtitleRow));
}

QSize StatCard::sizeHint() const
{
    const ScreenMetrics &s = ScreenUtil::instance().metrics();
    return QSize(int(s.w(180)), contentHeight()).grownBy(kOuter);
}

QSize StatCard::minimumSizeHint() const
{
    const ScreenMetrics &s = ScreenUtil::instance().metrics();
    // Only the width can go lower: the value shrinks and the captions are elided, so the rows keep
    // their heights.
    return QSize(int(s.w(96)), contentHeight()).grownBy(kOuter);
}

void StatCard::paintEvent(QPaintEvent *)
{
    const ScreenMetrics &s = ScreenUtil::instance().metrics();
    const bool dark = ThemeManager::instance().isDark();
    const bool gradient = m_gradient.has_value();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor white(Qt::white);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(kOuter));
    const qreal scale = currentScale();
    // Scales about the card's centre, so it grows evenly to both sides.
    p.translate(card.center());
    p.scale(scale, scale);
    p.translate(-card.center());

    const qreal radius = s.r(16);
    const QColor shadow
        = gradient ? alpha(m_gradient->stops().value(0).second, 0.30) : alpha(Qt::black, 0.05);
    paintShadow(p, card, radius, shadow, 10, 4);

    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    if (gradient) {
        QLinearGradient g = *m_gradient;
        // In this mode the gradient's coordinates are fractions of the shape: (0, 0) to (1, 1)
        // spans the card corner to corner at any size. The copy leaves the stored gradient
        // unchanged.
        g.setCoordinateMode(QGradient::ObjectMode);
        p.fillPath(shape, g);
    } else {
        p.fillPath(shape, dark ? QColor(0x1F2937) : white);
    }
    p.strokePath(shape, QPen(dark ? alpha(white, 0.05) : alpha(Qt::black, 0.03), 1));

    // Positions are worked out from the start side and mirrored for right-to-left.
    const QRectF inner = card.adjusted(s.w(12), s.w(12), -s.w(12), -s.w(12));
    auto place = [&](qreal fromStart, qreal top, qreal width, qreal height) {
        // In an inner box from 18 to 218, a 40 px wide item at the start gets x = 18, or 218 - 40
        // = 178 in right-to-left.
        const qreal x = rtl ? inner.right() - fromStart - width : inner.left() + fromStart;
        return QRectF(x, top, width, height);
    };
    // The side is already chosen here; without AlignAbsolute Qt would mirror it a second time in
    // right-to-left.
    const int startAlign = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;

    const qreal tile = s.w(40);
    const qreal badgeHeight = m_change ? s.h(8) * 2 + s.sp(12) * 1.2 : 0;
    const qreal topRow = qMax(tile, badgeHeight);
    const QRectF tileRect = place(0, inner.top() + (topRow - tile) / 2, tile, tile);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tileRect, s.r(12), s.r(12));
    p.fillPath(tilePath, gradient ? alpha(white, 0.20) : alpha(m_color, 0.12));
    const qreal iconSize = s.sp(20);
    const QColor iconColor = gradient ? white : m_color;
    const QRectF iconRect(
        tileRect.center().x() - iconSize / 2, tileRect.center().y() - iconSize / 2, iconSize, iconSize);
    p.drawPixmap(
        iconRect.toRect(), AppIcons::tinted(m_icon, qRound(iconSize), iconColor, devicePixelRatioF()));

    if (m_change) {
        const QColor badge = badgeColor(m_positive);
        const QColor ink = gradient ? white : badge;
        const QFont font = cairo(s.sp(12), 700);
        const QString text = changeText(*m_change);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
        const qreal arrow = s.sp(14);
        const qreal width = s.w(12) * 2 + arrow + s.w(4) + textWidth;
        // Starting at inner.width() - width puts the pill against the end edge in both directions.
        const QRectF pill
            = place(inner.width() - width, inner.top() + (topRow - badgeHeight) / 2, width, badgeHeight);
        QPainterPath pillPath;
        pillPath.addRoundedRect(pill, badgeHeight / 2, badgeHeight / 2);
        p.fillPath(pillPath, gradient ? alpha(white, 0.20) : alpha(badge, 0.12));
        const qreal arrowX = rtl ? pill.right() - s.w(12) - arrow : pill.left() + s.w(12);
        AppIcons::paint(p, m_positive ? AppIcon::arrowUp : AppIcon::arrowDown,
            QRectF(arrowX, pill.center().y() - arrow / 2, arrow, arrow), ink);
        const qreal textX = rtl ? arrowX - s.w(4) - textWidth : arrowX + arrow + s.w(4);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(textX, pill.top(), textWidth + 1, pill.height()),
            Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter, text);
    }

    qreal y = inner.top() + topRow + s.h(4);

    // The value shrinks to fit its box rather than wrapping or being cut.
    QFont valueFont = cairo(s.sp(28), 800);
    // Set before measuring, so the width below includes it.
    valueFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    const qreal valueWidth = QFontMetricsF(valueFont).horizontalAdvance(m_value);
    const qreal valueBox = s.sp(36);
    p.save();
    p.setFont(valueFont);
    p.setPen(gradient ? white
                      : ThemeManager::instance().theme().textTheme.headlineLarge.color.value_or(Qt::black));
    // A 200 px value in a 150 px box gives fit 0.75, and drawnWidth is 200, which the painter
    // scales back to 150. If the value fits, fit is 1 and the text gets the whole box.
    const qreal fit = valueWidth > inner.width() && valueWidth > 0 ? inner.width() / valueWidth : 1.0;
    const QRectF valueRect = place(0, y, inner.width(), valueBox);
    const qreal anchorX = rtl ? valueRect.right() : valueRect.left();
    // The scale is anchored at the start edge and the row's middle, so a shrunken value stays in
    // line with the rows below.
    p.translate(anchorX, valueRect.center().y());
    p.scale(fit, fit);
    p.translate(-anchorX, -valueRect.center().y());
    const qreal drawnWidth = qMax(valueWidth, inner.width() / fit);
    p.drawText(QRectF(rtl ? anchorX - drawnWidth : anchorX, valueRect.top(), drawnWidth, valueBox),
        startAlign, m_value);
    p.restore();
    y += valueBox + s.h(2);

    const QFont captionFont = cairo(s.sp(13), 500);
    const qreal captionHeight = s.sp(13) * 1.5;
    p.setFont(captionFont);
    p.setPen(gradient ? alpha(white, 0.90) : QColor(dark ? 0x9CA3AF : 0x64748B));
    p.drawText(place(0, y, inner.width(), captionHeight), startAlign,
        QFontMetricsF(captionFont).elidedText(m_title, Qt::ElideRight, inner.width()));
    y += captionHeight + s.h(2);

    const qreal rowHeight = qMax(s.sp(11) * 1.5, s.w(4));
    const qreal dot = s.w(4);
    // The dot is filled without an outline; the pen is set again for the text after it.
    p.setPen(Qt::NoPen);
    p.setBrush(gradient ? alpha(white, 0.60) : alpha(m_color, 0.60));
    p.drawEllipse(place(0, y + (rowHeight - dot) / 2, dot, dot));
    const QFont subtitleFont = cairo(s.sp(11), 400);
    const qreal subtitleWidth = inner.width() - dot - s.w(4);
    p.setFont(subtitleFont);
    p.setPen(gradient ? alpha(white, 0.80) : QColor(dark ? 0x6B7280 : 0x94A3B8));
    p.drawText(place(dot + s.w(4), y, subtitleWidth, rowHeight), startAlign,
        QFontMetricsF(subtitleFont).elidedText(m_subtitle, Qt::ElideRight, subtitleWidth));
}
