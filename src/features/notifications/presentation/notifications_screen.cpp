/*
 * Shows the notifications page as a bar over a stack of three pages: a loading indicator, an empty
 * message and a scrolling list of cards. The screen owns the cubit that holds the data; its
 * stateChanged signal runs render, which picks the page and rebuilds the cards. A tapped card
 * comes back by id through openNotification to the cubit, and the route it returns is opened if it
 * passes the route check. Failures from the cubit appear as snack bars and leave the current page
 * alone.
 */
#include "features/notifications/presentation/notifications_screen.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "features/notifications/presentation/notification_card.h"
#include "platform/async.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/page_top_bar.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/vertical_scroll_area.h"

namespace {

// A path of the program's own routes; anything else a row may carry (an address, a typo) is not.
bool isOwnRoute(const QString &route)
{
    // A full web address starts with its scheme, not a slash, so it fails before the table is
    // asked; a path with a slash must still match an entry.
    return route.startsWith(QLatin1Char('/')) && AppRoutes::match(AppRoutes::pathOf(route)).has_value();
}

} // namespace

NotificationsScreen::NotificationsScreen(
    NotificationsRepository &repository, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_cubit(repository, center)
{
    setObjectName(QStringLiteral("notificationsScreen"));
    StyleRole::set(this, StyleRole::page);
    // Has to run before the first render, which uses the stack and the card layout made here.
    buildUi();
    connect(&m_cubit, &NotificationsCubit::stateChanged, this, [this] { render(m_cubit.state()); });
    connect(&m_cubit, &NotificationsCubit::failed, this,
        [this](const QString &message) { SnackBar::show(this, message, SnackBarKind::failure); });
    // The signal reports later changes only, so the state the cubit already has is drawn by hand
    // once.
    render(m_cubit.state());
}

void NotificationsScreen::buildUi()
{
    QHBoxLayout *actions = nullptr;
    QFrame *bar
        = PageTopBar::make(this, QStringLiteral("الإشعارات"), QStringLiteral("notifications"), &actions);
    auto *markAll = new QToolButton;
    markAll->setObjectName(QStringLiteral("notificationsMarkAllRead"));
    markAll->setAutoRaise(true);
    markAll->setIconSize(QSize(22, 22));
    markAll->setToolTip(QStringLiteral("تحديد الكل كمقروء"));
    markAll->setAccessibleName(AppStrings::of().pick(u"تحديد الكل كمقروء", u"Mark all as read"));
    const auto paintIcon = [markAll] {
        markAll->setIcon(
            AppIcons::icon(AppIcon::checkCircle, ThemeManager::instance().theme().components.text));
    };
    paintIcon();
    // The button is the connection's context, so the connection ends with it and the captured
    // pointer is not used after its deletion.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, markAll, paintIcon);
    connect(markAll, &QToolButton::clicked, &m_cubit, &NotificationsCubit::markAllRead);
    actions->addWidget(markAll);

    m_loading = new LoadingIndicator;
    m_loading->setObjectName(QStringLiteral("notificationsLoading"));
    m_empty = new EmptyState(
        QStringLiteral("لا توجد إشعارات جديدة"), QStringLiteral("سنخبرك فور حدوث أي شيء مهم"), {});
    m_empty->setObjectName(QStringLiteral("notificationsEmpty"));

    QScrollArea *page = VerticalScrollArea::make(QStringLiteral("notificationsPage"));
    m_list = page;
    auto *cards = new QWidget;
    cards->setObjectName(QStringLiteral("notificationsList"));
    m_cards = new QVBoxLayout(cards);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(12);
    VerticalScrollArea::setTopContent(page, cards, QMargins(16, 16, 16, 16));

    m_stack = new QStackedWidget;
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_stack, 1);
}

void NotificationsScreen::render(const NotificationsState &state)
{
    // Loading wins over items: during a reload the indicator covers the list, and the old cards
    // stay in their layout until the next list is drawn.
    if (state.loading) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (state.items.isEmpty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    // The cards are rebuilt whole for each list; without this the new ones would be added below
    // the previous ones.
    LayoutClearing::clearLater(m_cards);
    for (const NotificationItem &item : state.items) {
        auto *card = new NotificationCard(item);
        // Queued, so the card's mouse handler has returned before the tap is handled; opening may
        // change the state and so clear this very card.
        connect(card, &NotificationCard::tapped, this, &NotificationsScreen::openNotification,
            Qt::QueuedConnection);
        m_cards->addWidget(card);
    }
    m_stack->setCurrentWidget(m_list);
}

void NotificationsScreen::openNotification(const QString &id)
{
    // The cubit is told of the tap before the route is checked, so a notification that opens
    // nothing is still handled there.
    const QString route = m_cubit.open(id);
    if (route.isEmpty() || !isOwnRoute(route))
        return;
    if (AppRouter *router = AppRouter::of(this))
        Async::start(router->push(route));
}
