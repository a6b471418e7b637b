#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/widgets/responsive_utils.h"
#include "shared/widgets/sidebar/app_sidebar.h"

class AppRouter;
class AppScope;

class OfflineBanner;
class QStackedLayout;
class ShellTopBar;

// The frame around every signed-in screen: the sidebar at the start side (in a drawer on narrow
// windows, always collapsed on medium ones), the floating top bar with the user menu and, above
// the content, the offline banner. While the centre is pending, rejected, frozen or terminated the
// matching status screen stands in its place; while it could not be resolved, an error screen with
// a retry does.
class AppShell final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppShell)
public:
    // Takes ownership of `content`, the area where the router shows the signed-in screens.
    AppShell(AppScope &scope, AppRouter &router, QWidget *content, QWidget *parent = nullptr);
    ~AppShell() override;

    DeviceType deviceType() const { return m_deviceType; }
    // The sidebar beside the content; nullptr on narrow windows.
    AppSidebar *sidebar() const { return m_sidebar; }
    // The drawer's sidebar while the drawer is open.
    AppSidebar *drawerSidebar() const { return m_drawerSidebar; }
    bool isDrawerOpen() const;
    ShellTopBar *topBar() const { return m_topBar; }
    OfflineBanner *offlineBanner() const { return m_banner; }
    // The status screen standing in for the shell, or nullptr.
    QWidget *statusScreen() const { return m_statusScreen; }
    // The error screen standing in for the shell while the centre could not be resolved, or nullptr.
    QWidget *unresolvedCenterScreen() const { return m_unresolvedScreen; }
    // The screen standing in for the shell while the account's role is not known, or nullptr.
    QWidget *accountLoadingScreen() const { return m_accountLoadingScreen; }

    void openDrawer();
    void closeDrawer();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void showUnresolvedCenter(const std::optional<QString> &reason);
    void showAccountLoading(bool loading);
    // Takes the page out of the stack; it is gone for the shell at once, though Qt deletes it later.
    void dropPage(QPointer<QWidget> &page);
    void placeSidebar();
    void placeDrawer();
    void connectSidebar(AppSidebar *sidebar);
    void refreshSidebar(AppSidebar *sidebar);
    void refreshTopBar();
    void onMenuAction(const QString &value);
    void handleLogout();
    void toggleSidebar();

    AppScope &m_scope;
    AppRouter &m_router;
    QStackedLayout *m_pages = nullptr;
    QWidget *m_frame = nullptr;
    ShellTopBar *m_topBar = nullptr;
    OfflineBanner *m_banner = nullptr;
    QPointer<AppSidebar> m_sidebar;
    QPointer<QWidget> m_drawer;
    QPointer<AppSidebar> m_drawerSidebar;
    QPointer<QWidget> m_statusScreen;
    QString m_statusRoute;
    QPointer<QWidget> m_unresolvedScreen;
    std::optional<QString> m_unresolvedReason;
    QPointer<QWidget> m_accountLoadingScreen;
    DeviceType m_deviceType = DeviceType::desktop;
    bool m_isSidebarCollapsed = false;
};
