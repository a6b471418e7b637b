/*
 * Paints one sidebar entry by hand and keeps its selection in the button's checked flag. A click
 * only emits the signal, as nextCheckState does nothing; setSelected changes the flag and starts
 * the fade. paintEvent derives the whole look from the flag, the hover state and the running
 * animation, so a change to these must be followed by update().
 */
#include "features/settings/presentation/settings_sidebar_item.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "core/theme/color_alpha.h"

namespace {

constexpr int itemHeight = 48;
constexpr int tileSize = 36;
const QColor idleGrey(0xFF94A3B8);

} // namespace

SettingsSidebarItem::SettingsSidebarItem(
    const QString &title, AppIcon icon, const QColor &accent, bool dark, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_accent(accent)
    , m_dark(dark)
    , m_fade(new QVariantAnimation(this))
{
    setText(title);
    setAccessibleName(title);
    // setChecked has no effect on a button that is not checkable, so the selection depends on
    // this.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // The height from sizeHint is binding, while the width there is only a wish and grows with the
    // sidebar.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_fade->setDuration(180);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void SettingsSidebarItem::setSelected(bool selected)
{
    // The screen calls this for its entries on each render; without the early return the fade
    // would start over at every state change.
    if (selected == isChecked())
        return;
    setChecked(selected);
    // Only gaining the selection fades. An entry that loses it changes at once, as paintEvent
    // ignores the animation when unchecked.
    if (selected)
        m_fade->start();
    update();
}

QSize SettingsSidebarItem::sizeHint() const
{
    return { 200, itemHeight };
}

void SettingsSidebarItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    // An animation that is not running counts as 1, so a selected entry rests at full tint. At 90
    // of the 180 ms fade is 0.5, and the background alpha 0.12 * 0.5 = 0.06.
    const qreal fade
        = selected && m_fade->state() == QAbstractAnimation::Running ? m_fade->currentValue().toReal() : 1.0;
    const QRectF area = QRectF(rect()).adjusted(4, 2, -4, -2);
    if (selected || m_hovered) {
        QPainterPath shape;
        shape.addRoundedRect(area, 10, 10);
        painter.fillPath(shape, ColorAlpha::withAlpha(m_accent, selected ? 0.12 * fade : 0.06));
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (selected) {
        // The bar stands on the entry's right edge.
        const QRectF bar(area.right() - 3, area.top() + 8, 3, area.height() - 16);
        painter.fillRect(bar, ColorAlpha::withAlpha(m_accent, fade));
    }
    const QColor iconColor = selected ? m_accent : idleGrey;
    const qreal tileX = rtl ? area.right() - 10 - tileSize : area.left() + 10;
    // At a height of 48 the area spans 2 to 46 with its centre at 24, so the tile runs from 6 to
    // 42.
    const QRectF tile(tileX, area.center().y() - tileSize / 2.0, tileSize, tileSize);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 9, 9);
    painter.fillPath(tileShape, ColorAlpha::withAlpha(iconColor, selected ? 0.16 : 0.10));
    AppIcons::paint(painter, m_icon, tile.adjusted(9, 9, -9, -9), iconColor);

    QFont font = this->font();
    font.setPixelSize(13);
    font.setBold(selected);
    painter.setFont(font);
    // The chevron ends 20 px inside the area's edge, so 22 leaves a gap of 2 before the text.
    const int chevronRoom = selected ? 22 : 8;
    // Left to right and 200 px wide, the area spans 4 to 196 and the tile 14 to 50. The text
    // starts at 60 and is 114 wide when selected, 128 when not.
    QRectF textArea = rtl ? QRectF(area.left() + chevronRoom, area.top(),
                          tile.left() - 10 - area.left() - chevronRoom, area.height())
                          : QRectF(tile.right() + 10, area.top(),
                              area.right() - chevronRoom - tile.right() - 10, area.height());
    const QColor textColor = selected ? m_accent : (m_dark ? QColor(0xFFE5E7EB) : QColor(0xFF334155));
    painter.setPen(textColor);
    const QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(textArea.width()));
    painter.drawText(textArea, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
    if (selected) {
        const qreal chevronX = rtl ? area.left() + 6 : area.right() - 20;
        const QRectF chevron(chevronX, area.center().y() - 7, 14, 14);
        // Moving the origin to the chevron's centre before the flip, and back after it, mirrors
        // the icon in place; a bare scale would throw it to negative x.
        if (rtl) {
            painter.save();
            painter.translate(chevron.center());
            painter.scale(-1, 1);
            painter.translate(-chevron.center());
            AppIcons::paint(painter, AppIcon::chevronForward, chevron, m_accent);
            painter.restore();
        } else {
            AppIcons::paint(painter, AppIcon::chevronForward, chevron, m_accent);
        }
    }
}

void SettingsSidebarItem::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsSidebarItem::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
