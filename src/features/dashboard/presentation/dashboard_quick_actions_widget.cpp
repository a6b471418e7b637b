/*
 * Turns a fixed list of shortcuts into a titled row of cards, keeping those whose route the
 * present role may open. render() rebuilds everything, either when the window crosses the wide
 * limit or when the role differs from the one stored at the last drawing. A click looks up the
 * router from this widget and goes to the card's route.
 */
#include "features/dashboard/presentation/dashboard_quick_actions_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/providers/center_provider.h"
#include "core/providers/role_access.h"
#include "core/routing/app_router.h"
#include "core/widgets/screen_util.h"
#include "features/dashboard/presentation/dashboard_quick_action_card.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/window_width_watcher.h"

DashboardQuickActionsWidget::DashboardQuickActionsWidget(CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_center(center)
    , m_width(new WindowWidthWatcher(this))
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("dashboardQuickActions"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    connect(m_width, &WindowWidthWatcher::wideChanged, this, &DashboardQuickActionsWidget::render);
    connect(&m_center, &ChangeNotifier::changed, this, &DashboardQuickActionsWidget::onCenterChanged);
    render();
}

void DashboardQuickActionsWidget::onCenterChanged()
{
    if (m_center.role() != m_role)
        render();
}

const QList<DashboardQuickActionsWidget::QuickActionItem> &DashboardQuickActionsWidget::items()
{
    // Built at the first call and shared by all instances. The order here is the order on screen,
    // and `route` serves both the permission check and the navigation.
    static const QList<QuickActionItem> all {
        { QStringLiteral("quickAttendance"), QStringLiteral("إفادة الحضور"), AppIcon::check,
            QStringLiteral("/attendance"), QColor(0x059669), QColor(0x10B981) },
        { QStringLiteral("quickNewStudent"), QStringLiteral("طالب جديد"), AppIcon::person,
            QStringLiteral("/students/add"), QColor(0x2563EB), QColor(0x3B82F6) },
        { QStringLiteral("quickGroups"), QStringLiteral("المجموعات"), AppIcon::groups,
            QStringLiteral("/groups"), QColor(0x7C3AED), QColor(0x8B5CF6) },
        { QStringLiteral("quickPayments"), QStringLiteral("المعاملات المالية"), AppIcon::money,
            QStringLiteral("/payments"), QColor(0xB45309), QColor(0xD97706) },
        { QStringLiteral("quickSchedule"), QStringLiteral("جدول الحصص"), AppIcon::calendar,
            QStringLiteral("/schedule"), QColor(0x0369A1), QColor(0x0284C7) },
    };
    return all;
}

void DashboardQuickActionsWidget::render()
{
    // Each run adds a full set of widgets, so the previous set has to leave the column first or
    // the two would stack up.
    LayoutClearing::clearLater(m_column);
    // Stored before the filtering so that the cards and the role onCenterChanged() compares with
    // belong together.
    m_role = m_center.role();
    QList<QuickActionItem> offered;
    for (const QuickActionItem &item : items()) {
        if (RoleAccess::mayOpen(m_role, item.route))
            offered.append(item);
    }
    auto *title = new QWidget;
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    auto *bolt = new QLabel;
    bolt->setPixmap(AppIcons::pixmap(AppIcon::bolt, qRound(ScreenUtil::sp(20)), QColor(0xF59E0B)));
    auto *titleText = new ElidedLabel(QStringLiteral("quickActionsTitle"));
    titleText->setFullText(QStringLiteral("الوصول اللحظي (Quick Actions)"));
    titleText->setStyleSheet(
        QStringLiteral("font-weight: bold; font-size: %1px;").arg(qRound(ScreenUtil::sp(18))));
    titleRow->addWidget(bolt);
    titleRow->addWidget(titleText, 1);
    m_column->addWidget(title);

    auto *cards = new QWidget;
    cards->setObjectName(QStringLiteral("quickActionsRow"));
    auto *row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    if (m_width->isWide()) {
        // No fixed width here: equal stretch factors share the row. Three cards in 924 pixels,
        // less two gaps of 12, get 300 each.
        for (const QuickActionItem &item : std::as_const(offered))
            row->addWidget(_buildCard(item, std::nullopt), 1);
        m_column->addWidget(cards);
        return;
    }
    for (const QuickActionItem &item : std::as_const(offered))
        row->addWidget(_buildCard(item, ScreenUtil::w(mobileCardWidth)));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("quickActionsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The row is filled before it is handed over, because the scroll area takes the widget's size
    // from its layout at this point. The area is not set to resize its widget, so the cards keep
    // their full width and scroll instead of being squeezed.
    scroll->setWidget(cards);
    // The vertical bar is off, so the height must hold the cards and the horizontal bar together:
    // cards of 82 and a bar of 15 need 97. Without the bar's share it would cover the cards' lower
    // edge.
    scroll->setFixedHeight(cards->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
    // Lets the page's background show between the cards, through both the area and the row inside
    // it.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_column->addWidget(scroll);
}

QAbstractButton *DashboardQuickActionsWidget::_buildCard(
    const QuickActionItem &item, std::optional<qreal> fixedWidth)
{
    auto *card = new DashboardQuickActionCard(item.icon, item.label, item.from, item.to);
    card->setObjectName(item.objectName);
    card->setAccessibleName(accessiblePrefix + item.label);
    // Without a width the card is left to the row's stretch factor.
    if (fixedWidth)
        card->setFixedWidth(qRound(*fixedWidth));
    // Copied into the handler, since `item` refers to an element of render()'s local list, which
    // is gone by the time of a click.
    const QString route = item.route;
    connect(card, &QAbstractButton::clicked, this, [this, route] {
        // The router is looked up at the click, not while building, when this widget may not yet
        // be in its final place. Without a router the click does nothing.
        if (AppRouter *router = AppRouter::of(this))
            router->go(route);
    });
    return card;
}
