/*
 * Draws one navigation entry as a button made of child labels over a painted background. The
 * constructor picks the compact or the full form, and an item keeps that form for its whole life,
 * so a change of form needs a new item. Activation and hovering only set flags and pass through
 * restyle(), which hands them to the style sheet and asks for a repaint; paintEvent() then fills
 * the plate behind the labels. The unread count and the row density are set directly on the labels
 * and the layout.
 */
#include "shared/widgets/sidebar/sidebar_item.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "shared/widgets/button_text.h"
#include "shared/widgets/elided_label.h"

namespace {

// Tile plus vertical margins gives the row heights of the header: 32 + 2 * 2 = 36, and dense 28 +
// 2 * 1 = 30. Change them together.
constexpr int tileSize = 32;
constexpr int denseTileSize = 28;

// Mouse events pass through to the button, so a click on the icon or the marker counts as one on
// the entry. The label starts without a parent; the caller's layout or setParent() must take
// ownership.
QLabel *passiveLabel(const QString &text, const QString &objectName)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

SidebarItem::SidebarItem(SidebarMenuItem item, const QString &title, bool isCompact, QWidget *parent)
    : QAbstractButton(parent)
    , m_item(std::move(item))
    , m_titleText(title)
    , m_isCompact(isCompact)
{
    setObjectName(QStringLiteral("sidebarItem_") + m_item.key);
    // The button's text names the entry for screen readers; the title label draws it.
    setText(ButtonText::literal(title));
    setCursor(Qt::PointingHandCursor);
    setToolTip(isCompact ? title : QString());

    m_iconTile = passiveLabel(glyphFor(m_item.icon), QStringLiteral("iconTile"));
    m_iconTile->setFixedSize(tileSize, tileSize);
    m_iconTile->setAlignment(Qt::AlignCenter);

    // The badge sits outside any layout, as a child of the tile, and so is placed by hand: at x =
    // 32 - 18 = 14 it touches the tile's right edge.
    m_badge = passiveLabel({}, QStringLiteral("unreadBadge"));
    m_badge->setParent(m_iconTile);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setGeometry(tileSize - 18, 0, 18, 14);
    m_badge->hide();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(8);
    if (isCompact) {
        row->addWidget(m_iconTile, 0, Qt::AlignCenter);
    } else {
        // A long title ends in "…" rather than pushing the item wider than the list.
        auto *titleLabel = new ElidedLabel(QStringLiteral("title"));
        titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        titleLabel->setFullText(title);
        m_title = titleLabel;
        m_marker = passiveLabel(QStringLiteral("‹"), QStringLiteral("activeMarker"));
        row->addWidget(m_iconTile);
        row->addWidget(m_title, 1);
        row->addWidget(m_marker);
    }
    restyle();
}

void SidebarItem::setActive(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    restyle();
}

void SidebarItem::setUnreadCount(int count)
{
    const QString text = app_sidebar::badgeText(count);
    m_badge->setText(text);
    m_badge->setVisible(!text.isEmpty());
    setAccessibleName(app_sidebar::unreadName(m_titleText, count));
}

void SidebarItem::setDense(bool dense)
{
    if (dense == m_isDense)
        return;
    m_isDense = dense;
    const int tile = dense ? denseTileSize : tileSize;
    m_iconTile->setFixedSize(tile, tile);
    m_badge->setGeometry(tile - 18, 0, 18, 14);
    const int margin = dense ? 1 : 2;
    layout()->setContentsMargins(6, margin, 6, margin);
    // sizeHint() now gives another height, and the surrounding layout asks for it again only when
    // told.
    updateGeometry();
}

QSize SidebarItem::sizeHint() const
{
    // Low enough for the whole menu to show above the help card in a window of the default size,
    // and, dense, in a window of 700 high.
    return QSize(m_isCompact ? 48 : 200, m_isDense ? denseRowHeight : rowHeight);
}

QString SidebarItem::glyphFor(const QString &icon)
{
    static const QHash<QString, QString> glyphs {
        { "dashboard", "▦" },
        { "school", "✎" },
        { "bolt", "⚡" },
        { "payments", "¤" },
        { "how_to_reg", "✔" },
        { "menu_book", "❐" },
        { "groups", "☷" },
        { "calendar_month", "▤" },
        { "auto_stories", "❏" },
        { "inventory", "▣" },
        { "bar_chart", "▥" },
        { "search", "⌕" },
        { "notifications", "♫" },
        { "settings", "⚙" },
        { "support_agent", "☎" },
    };
    return glyphs.value(icon, QStringLiteral("•"));
}

void SidebarItem::paintEvent(QPaintEvent *)
{
    if (!m_isActive && !m_isHovered)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 12, 12);
    QColor fill = ThemeManager::instance().theme().roles.onFilled;
    // An active entry has the full colour even under the mouse; only a merely hovered one gets the
    // 10% tint.
    if (!m_isActive)
        fill.setAlphaF(0.10);
    painter.fillPath(shape, fill);
}

void SidebarItem::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_isHovered = true;
    restyle();
}

void SidebarItem::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_isHovered = false;
    restyle();
}

void SidebarItem::restyle()
{
    // The theme's style sheet reads these states.
    StyleRole::setState(this, "active", m_isActive);
    StyleRole::setState(this, "hovered", m_isHovered);
    // The compact form has no marker.
    if (m_marker)
        m_marker->setVisible(m_isActive);
    update();
}
