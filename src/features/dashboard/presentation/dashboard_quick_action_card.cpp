/*
 * Paints a button tile by hand: a rounded gradient with an icon above one line of text. The size
 * hints and paintEvent() compute the same layout separately from labelFont(), iconSide() and the
 * two constants, so a change to the arrangement has to be made in both.
 */
#include "features/dashboard/presentation/dashboard_quick_action_card.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "core/widgets/screen_util.h"

namespace {

constexpr int kPadding = 14;
constexpr int kGap = 8;

} // namespace

DashboardQuickActionCard::DashboardQuickActionCard(
    AppIcon icon, const QString &label, const QColor &from, const QColor &to, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_from(from)
    , m_to(to)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves, which the underMouse() test in
    // paintEvent() relies on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont DashboardQuickActionCard::labelFont() const
{
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(qRound(ScreenUtil::sp(14)));
    return bold;
}

int DashboardQuickActionCard::iconSide() const
{
    return qRound(ScreenUtil::sp(28));
}

QString DashboardQuickActionCard::shownLabel() const
{
    // A tile narrower than the two paddings, 28 pixels, would give a negative width, so it is held
    // at 0.
    return QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, qMax(0, width() - 2 * kPadding));
}

void DashboardQuickActionCard::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The width decides whether the label is cut, so the tooltip is set or cleared at each resize.
    setToolTip(shownLabel() == text() ? QString() : text());
}

QSize DashboardQuickActionCard::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    return QSize(metrics.horizontalAdvance(text()) + 2 * kPadding,
        2 * kPadding + iconSide() + kGap + metrics.height());
}

// The height equals the size hint's, so a layout may narrow the tile but not flatten it.
QSize DashboardQuickActionCard::minimumSizeHint() const
{
    // The label is cut rather than the tile kept wide.
    return QSize(iconSide() + 2 * kPadding, sizeHint().height());
}

void DashboardQuickActionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QLinearGradient fill(area.topLeft(), area.bottomRight());
    fill.setColorAt(0, underMouse() ? m_from.lighter(112) : m_from);
    fill.setColorAt(1, underMouse() ? m_to.lighter(112) : m_to);
    QPainterPath shape;
    shape.addRoundedRect(area, 16, 16);
    painter.fillPath(shape, fill);

    const QFontMetrics metrics(labelFont());
    const int contentHeight = iconSide() + kGap + metrics.height();
    // Centres icon, gap and label as one block: with an icon of 28 and a text line of 18 the block
    // is 54, and in a tile 100 high it starts at 23.
    const int top = (height() - contentHeight) / 2;
    AppIcons::paint(
        painter, m_icon, QRectF((width() - iconSide()) / 2.0, top, iconSide(), iconSide()), Qt::white);
    painter.setFont(labelFont());
    painter.setPen(Qt::white);
    painter.drawText(QRect(kPadding, top + iconSide() + kGap, width() - 2 * kPadding, metrics.height()),
        Qt::AlignCenter, shownLabel());
}
