#include "app/shell/app_shell.h"

#include <QHBoxLayout>
#include <QJsonValue>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/app_scope.h"
#include "app/shell/account_loading_screen.h"
#include "app/shell/guarded_sign_out.h"
#include "app/shell/held_payments_feed.h"
#include "app/shell/local_storage_notice.h"
#include "app/shell/offline_banner.h"
#include "app/shell/shell_top_bar.h"
#include "app/shell/sync_notices_bar.h"
#include "app/shell/user_role_line.h"
#include "core/l10n/app_strings.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"
#include "core/providers/role_access.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/theme/theme_manager.h"
#include "core/widgets/global_error_screen.h"
#include "features/updater/presentation/update_indicator.h"
#include "platform/async.h"
#include "shared/widgets/sidebar/app_sidebar.h"
#include "shared/widgets/snack_bar.h"

namespace {

// The status screen that stands in for the shell, checked in this order.
QString statusRouteFor(const QString &approvalStatus)
{
    if (approvalStatus == u"pending")
        return AppRoutes::pendingApproval;
    if (approvalStatus == u"rejected")
        return AppRoutes::centerRejected;
    if (approvalStatus == u"frozen")
        return AppRoutes::centerFrozen;
    if (approvalStatus == u"terminated")
        return AppRoutes::centerTerminated;
    // Any other value, an empty one included, gives an empty route, which render reads as "no
    // status screen".
    return {};
}

QString signedInName()
{
    // Without a user, or when full_name is missing or not a string, the Arabic word below is used.
    // An empty string counts as a name and is returned as it is.
    const auto user = SupabaseClientManager::currentUser();
    const QJsonValue name = user ? user->userMetadata.value(QStringLiteral("full_name")) : QJsonValue();
    return name.isString() ? name.toString() : QStringLiteral("مستخدم");
}

} // namespace

AppShell::AppShell(AppScope &scope, AppRouter &router, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_router(router)
{
    setObjectName(QStringLiteral("appShell"));
    m_pages = new QStackedLayout(this);

    m_frame = new QWidget;
    m_frame->setObjectName(QStringLiteral("shellFrame"));
    auto *row = new QHBoxLayout(m_frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("shellColumn"));
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(new LocalStorageNotice);
    columnLayout->addWidget(new SyncNoticesBar(scope.syncService()));
    m_topBar = new ShellTopBar;
    // The first signed-in screen: its badge is what makes the updater and starts its checks.
    // Beside it, the payments waiting for the user's say, named where the user works.
    auto *indicators = new QWidget;
    auto *indicatorRow = new QHBoxLayout(indicators);
    indicatorRow->setContentsMargins(0, 0, 0, 0);
    indicatorRow->setSpacing(8);
    HeldPaymentsNotice *heldPayments = heldPaymentsNotice(scope, HeldPaymentsNotice::Look::barButton);
    connect(heldPayments, &HeldPaymentsNotice::openRequested, this, [this] { m_router.go(feeDeskPath); });
    indicatorRow->addWidget(heldPayments);
    indicatorRow->addWidget(new UpdateIndicator(scope.updateCubit()));
    m_topBar->setUpdateIndicator(indicators);
    auto *barHolder = new QWidget;
    auto *barMargins = new QVBoxLayout(barHolder);
    barMargins->setContentsMargins(12, 10, 12, 0);
    barMargins->addWidget(m_topBar);
    columnLayout->addWidget(barHolder);
    columnLayout->addWidget(content, 1);

    // The banner lays out the whole column beneath its own bar, so it is the banner that goes into
    // the row, and its bar appears above the notices and the top bar.
    m_banner = new OfflineBanner(scope.networkMonitor(), column);
    row->addWidget(m_banner, 1);
    m_pages->addWidget(m_frame);

    connect(m_topBar, &ShellTopBar::drawerRequested, this, &AppShell::openDrawer);
    connect(m_topBar, &ShellTopBar::notificationsRequested, this,
        [this] { m_router.go(QStringLiteral("/notifications")); });
    connect(m_topBar, &ShellTopBar::messagesRequested, this,
        [this] { Async::start(m_router.pushNamed(QStringLiteral("messages"))); });
    connect(m_topBar, &ShellTopBar::menuActionChosen, this, &AppShell::onMenuAction);
    // Told where the user lands, so that a typed or followed address does not just end elsewhere.
    connect(&router, &AppRouter::accessRefused, this, [this] {
        SnackBar::show(this,
            AppStrings::of().pick(u"هذه الصفحة غير متاحة لدورك", u"This page is not open to your role"),
            SnackBarKind::warning);
    });

    connect(&scope.centerProvider(), &CenterProvider::changed, this, &AppShell::render);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &AppShell::render);
    // The members are read when the signal arrives, so a sidebar rebuilt in the meantime is the
    // one refreshed, and an absent one is skipped.
    connect(&router, &AppRouter::locationChanged, this, [this] {
        refreshSidebar(m_sidebar);
        refreshSidebar(m_drawerSidebar);
    });

    // The order matters: placeSidebar branches on the device type and uses the top bar and the
    // frame's row, so all three must exist first. The closing render fills in what was built and
    // picks the first page.
    m_deviceType = ResponsiveUtils::getDeviceType(this);
    placeSidebar();
    render();
}

AppShell::~AppShell() = default;

bool AppShell::isDrawerOpen() const
{
    return m_drawer && m_drawer->isVisible();
}

void AppShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const DeviceType type = ResponsiveUtils::getDeviceType(this);
    // The sidebar is rebuilt only when the type changes, not on each pixel of a drag. The new type
    // is stored first because placeSidebar reads it.
    if (type != m_deviceType) {
        m_deviceType = type;
        placeSidebar();
        refreshTopBar();
    }
    // No layout manages the drawer, so its size has to follow the frame by hand. If the window has
    // just stopped being narrow, placeSidebar has already closed it.
    if (m_drawer)
        m_drawer->setGeometry(m_frame->rect());
}

void AppShell::render()
{
    CenterProvider &center = m_scope.centerProvider();
    // The router sends the user to the status route too; the shell does not wait for it.
    const QString statusRoute = center.isInitialized() ? statusRouteFor(center.approvalStatus()) : QString();
    // An unchanged status keeps its screen and whatever the user has done on it. Going from
    // "pending" to "frozen" drops one page and builds another; going from "pending" to a status
    // without a route only drops the page.
    if (statusRoute != m_statusRoute) {
        dropPage(m_statusScreen);
        m_statusRoute = statusRoute;
        if (!statusRoute.isEmpty()) {
            m_statusScreen = m_router.buildPage(statusRoute);
            m_pages->addWidget(m_statusScreen);
        }
    }
    showUnresolvedCenter(center.isInitialized() ? center.unresolvedReason() : std::nullopt);
    showAccountLoading(!m_unresolvedScreen && !m_statusScreen && center.isInitialized() && center.hasCenter()
        && !center.isRoleKnown());
    // An unresolved centre wins over a status screen if both exist. The loading screen never
    // competes with either, because its condition excludes them.
    if (m_unresolvedScreen)
        m_pages->setCurrentWidget(m_unresolvedScreen);
    else if (m_accountLoadingScreen)
        m_pages->setCurrentWidget(m_accountLoadingScreen);
    else
        m_pages->setCurrentWidget(m_statusScreen ? m_statusScreen.data() : m_frame);
    refreshTopBar();
    refreshSidebar(m_sidebar);
    refreshSidebar(m_drawerSidebar);
}

void AppShell::showUnresolvedCenter(const std::optional<QString> &reason)
{
    // Two absent reasons compare equal as well, so the usual case ends here. A different reason
    // needs a new screen, because the reason is part of the text given at construction.
    if (reason == m_unresolvedReason)
        return;
    m_unresolvedReason = reason;
    dropPage(m_unresolvedScreen);
    if (!reason)
        return;
    // Without its centre no screen can work: a shell with a placeholder name and the least role
    // would pass for a session that works.
    const AppStrings strings = AppStrings::of();
    auto *screen = new GlobalErrorScreen(
        strings.pick(u"تعذّر تحميل بيانات المركز من الخادم، ولا يمكن العمل قبل تحميلها.",
            u"The centre's data could not be loaded from the server; work "
            u"cannot start without it.")
            + QStringLiteral("\n\n") + *reason,
        std::nullopt, false);
    screen->setObjectName(QStringLiteral("unresolvedCenterScreen"));
    screen->setTitle(strings.pick(u"تعذّر تحديد المركز", u"The centre could not be determined"));
    // The retry only starts the reload. This screen goes when a later render finds no reason, or a
    // different one.
    screen->setRetryAction([this] { Async::start(m_scope.centerProvider().reinitialize()); });
    m_unresolvedScreen = screen;
    m_pages->addWidget(screen);
}

void AppShell::dropPage(QPointer<QWidget> &page)
{
    if (!page)
        return;
    // If this was the current page, the stack moves to another by itself until render sets the
    // right one.
    m_pages->removeWidget(page);
    page->hide();
    // Deletion waits for the event loop, so a page whose own button led here can finish its
    // handler. Clearing the pointer at once is what makes render's tests treat the page as gone.
    page->deleteLater();
    page = nullptr;
}

void AppShell::showAccountLoading(bool loading)
{
    // Nothing to do when the screen's presence already matches the wish; otherwise each render
    // would build another one.
    if (loading == bool(m_accountLoadingScreen))
        return;
    if (m_accountLoadingScreen) {
        dropPage(m_accountLoadingScreen);
        return;
    }
    auto *screen = new AccountLoadingScreen;
    connect(screen, &AccountLoadingScreen::signOutRequested, this, &AppShell::handleLogout);
    m_accountLoadingScreen = screen;
    m_pages->addWidget(screen);
}

void AppShell::placeSidebar()
{
    // The old sidebar is always replaced, never converted. It is hidden at once because its
    // deletion comes later and the new one takes its place right away.
    if (m_sidebar) {
        m_sidebar->hide();
        m_sidebar->deleteLater();
        m_sidebar = nullptr;
    }
    if (m_deviceType == DeviceType::mobile) {
        m_topBar->setMobile(true);
        return;
    }
    // The drawer belongs to narrow windows only; left open, it would cover the sidebar placed
    // below.
    closeDrawer();
    m_topBar->setMobile(false);
    const bool isTablet = m_deviceType == DeviceType::tablet;
    // A medium window forces the collapsed form without touching m_isSidebarCollapsed. A user who
    // had the sidebar expanded on a wide window therefore finds it expanded again after passing
    // through the medium width.
    m_sidebar = new AppSidebar(isTablet || m_isSidebarCollapsed);
    m_sidebar->setToggleAvailable(!isTablet);
    connectSidebar(m_sidebar);
    connect(m_sidebar, &AppSidebar::toggleRequested, this, &AppShell::toggleSidebar);
    refreshSidebar(m_sidebar);
    // The cast holds because the constructor gave the frame a QHBoxLayout. Index 0 puts the
    // sidebar before the banner, at the side where the layout direction starts.
    static_cast<QHBoxLayout *>(m_frame->layout())->insertWidget(0, m_sidebar);
}

void AppShell::openDrawer()
{
    if (m_deviceType != DeviceType::mobile)
        return;
    // closeDrawer discards the drawer, so each opening builds a fresh one; a call while it is open
    // only fits and raises the existing one.
    if (!m_drawer)
        placeDrawer();
    m_drawer->setGeometry(m_frame->rect());
    m_drawer->show();
    m_drawer->raise();
}

void AppShell::closeDrawer()
{
    if (!m_drawer)
        return;
    m_drawer->hide();
    // The request can come from the sidebar or scrim inside the drawer, so deletion is deferred.
    // Both pointers are cleared now, since the drawer's sidebar is its child and goes with it.
    m_drawer->deleteLater();
    m_drawer = nullptr;
    m_drawerSidebar = nullptr;
}

void AppShell::placeDrawer()
{
    // A child of the frame but not part of its row, so the drawer lies over the content instead of
    // pushing it aside.
    m_drawer = new QWidget(m_frame);
    m_drawer->setObjectName(QStringLiteral("shellDrawer"));
    m_drawer->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(m_drawer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_drawerSidebar = new AppSidebar(false);
    // In the drawer the sidebar's toggle closes the drawer.
    m_drawerSidebar->setToggleAvailable(true);
    connectSidebar(m_drawerSidebar);
    connect(m_drawerSidebar, &AppSidebar::toggleRequested, this, &AppShell::closeDrawer);
    refreshSidebar(m_drawerSidebar);
    // The scrim takes all the width the sidebar leaves, so a click anywhere beside the menu closes
    // the drawer.
    auto *scrim = new QPushButton;
    scrim->setObjectName(QStringLiteral("shellDrawerScrim"));
    scrim->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(scrim, &QPushButton::clicked, this, &AppShell::closeDrawer);
    row->addWidget(m_drawerSidebar);
    row->addWidget(scrim, 1);
}

void AppShell::connectSidebar(AppSidebar *sidebar)
{
    // Choosing an item in the drawer leaves the drawer open over the new screen.
    connect(sidebar, &AppSidebar::navigationRequested, this,
        [this](const QString &location) { m_router.go(location); });
}

void AppShell::refreshSidebar(AppSidebar *sidebar)
{
    // Either sidebar may be absent, depending on the window's width and the drawer, so callers
    // pass both without checking.
    if (!sidebar)
        return;
    const CenterProvider &center = m_scope.centerProvider();
    sidebar->setRole(center.role());
    sidebar->setLocation(m_router.location());
    sidebar->setUnreadCount(center.unreadNotificationsCount());
    sidebar->setStrings(AppStrings::of());
}

void AppShell::refreshTopBar()
{
    const CenterProvider &center = m_scope.centerProvider();
    const QString role = center.role();
    // The role decides by path which entries the bar offers, so this must run again whenever the
    // role may have changed; render sees to that.
    m_topBar->setMenuOffers(RoleAccess::mayOpen(role, QStringLiteral("/profile")),
        RoleAccess::mayOpen(role, QStringLiteral("/settings")));
    m_topBar->setActionOffers(RoleAccess::mayOpen(role, QStringLiteral("/notifications")),
        RoleAccess::mayOpen(role, QStringLiteral("/messages")));
    m_topBar->setUnreadCount(center.unreadNotificationsCount());
    m_topBar->setDark(ThemeManager::instance().isDark());
    m_topBar->setCenterName(center.centerName());
    m_topBar->setUser({ signedInName(), userRoleLine(role, AppStrings::of()) });
}

void AppShell::toggleSidebar()
{
    // The choice is kept in the member as well as in the widget, because placeSidebar needs it for
    // the next sidebar it builds.
    m_isSidebarCollapsed = !m_isSidebarCollapsed;
    if (m_sidebar)
        m_sidebar->setCollapsed(m_isSidebarCollapsed);
}

void AppShell::onMenuAction(const QString &value)
{
    // These words must match the values that menuActionChosen carries; an unknown one is ignored.
    if (value == u"profile")
        Async::start(m_router.pushNamed(QStringLiteral("profile")));
    else if (value == u"settings")
        Async::start(m_router.pushNamed(QStringLiteral("settings")));
    else if (value == u"logout")
        handleLogout();
}

void AppShell::handleLogout()
{
    GuardedSignOut::ask(this, m_scope, m_router);
}
