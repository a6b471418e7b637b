/*
 * Draws a flat icon button entirely by hand: QAbstractButton supplies clicks and the pressed
 * state, while the enter and leave handlers keep the hover flag that paintEvent() reads.
 */
#include "features/students/presentation/widgets/row_action_button.h"

#include <QPainter>

#include "features/students/presentation/widgets/roster_style.h"

namespace {

constexpr int glyphSize = 18;

} // namespace

RowActionButton::RowActionButton(
    const QString &objectName, const QString &iconName, const QColor &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_color(color)
{
    setObjectName(objectName);
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    // Reached with the Tab key, but a click does not take focus from elsewhere.
    setFocusPolicy(Qt::TabFocus);
}

void RowActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(RosterStyle::tint(m_color, m_hovered || isDown() ? 0.22 : 0.1));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    const QPixmap icon = RosterStyle::iconPixmap(m_iconName, glyphSize, m_color, devicePixelRatioF());
    // Centres by the logical size, (32 - 18) / 2 = 7 on each side; the pixmap itself may hold more
    // pixels on a dense screen.
    const QPoint at((width() - glyphSize) / 2, (height() - glyphSize) / 2);
    painter.drawPixmap(at, icon);
}

void RowActionButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RowActionButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
