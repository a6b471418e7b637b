#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

enum class AppIcon;
class BackdropBlur;
class QLabel;
class QPushButton;
class QToolButton;
class UserMenu;

// What the user menu shows of the signed-in user.
struct ShellUser
{
    QString name; // shown as given; "مستخدم" stands in for an unknown user
    QString roleLine; // already worded for display
};

// The floating bar above every signed-in screen: the centre's name with a greeting, the
// notifications and messages buttons and the user menu; on narrow windows a menu button that opens
// the sidebar's drawer in place of the greeting. Its translucent face lies over a blur of what is
// painted beneath it.
class ShellTopBar final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellTopBar)
public:
    static constexpr int mobileHeight = 58;
    static constexpr int designHeight = 70;
    static constexpr int menuOffset = 56;

    explicit ShellTopBar(QWidget *parent = nullptr);

    // Rebuilds the bar for a narrow (below 600) or a wider window.
    void setMobile(bool mobile);
    void setCenterName(const QString &name);
    void setDark(bool dark);
    void setUser(const ShellUser &user);
    // Which of the menu's screens the user may open; the others are left out of the menu.
    void setMenuOffers(bool profile, bool settings);
    // Which of the notifications and messages screens the user may open; the buttons of the others
    // are left out of the bar.
    void setActionOffers(bool notifications, bool messages);
    // The unread notifications, shown on the bell as the sidebar shows them.
    void setUnreadCount(int count);
    // The updater's badge, shown beside the notifications button in the narrow and the wide bar;
    // the bar keeps it across rebuilds and owns it.
    void setUpdateIndicator(QWidget *indicator);

    bool isMobile() const { return m_isMobile; }
    UserMenu *userMenu() const { return m_menu.data(); }

    // The first user-perceived character of the name ("م" for an empty name).
    static QString initialOf(const QString &name);
    static QString greetingFor(bool dark);

public slots:
    void openUserMenu();

signals:
    void drawerRequested();
    void notificationsRequested();
    void messagesRequested();
    // "profile", "settings" or "logout".
    void menuActionChosen(const QString &value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    QToolButton *actionButton(const QString &name, AppIcon icon, const QString &tooltip);
    QWidget *buildUserButton();

    bool m_isMobile = false;
    bool m_isDark = false;
    QString m_centerName;
    ShellUser m_user;
    bool m_offersProfile = true;
    bool m_offersSettings = true;
    bool m_offersNotifications = true;
    bool m_offersMessages = true;
    int m_unreadCount = 0;
    QLabel *m_unreadBadge = nullptr;
    // The button side and the bar height the content was built with.
    QSize m_builtSizes;
    QWidget *m_content = nullptr;
    QLabel *m_centerNameLabel = nullptr;
    QLabel *m_greetingLabel = nullptr;
    QPushButton *m_userButton = nullptr;
    QPointer<UserMenu> m_menu;
    QPointer<QWidget> m_updateIndicator;
    BackdropBlur *m_backdrop;
};

// The user menu's popup: profile, settings, a divider and sign-out (drawn as destructive).
// The user menu opens inside the window, over its content, rather than as a window of its own: a
// screen reader finds it in the window's tree, which leaves pop-up windows out. It behaves as a
// pop-up does: a press outside it, Escape, or the focus leaving it closes it; the arrow keys move
// between its entries.
class UserMenu final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserMenu)
public:
    UserMenu(bool offersProfile, bool offersSettings, QWidget *parent = nullptr);
    ~UserMenu() override;

    // The values offered, top to bottom.
    QStringList values() const;
    // Chooses an entry as a click would.
    void choose(const QString &value);
    // Shows the menu in `anchor`'s window, its top `offset` below the anchor's, on the anchor's
    // end side, and gives the first entry the focus.
    void openBelow(QWidget *anchor, int offset);

signals:
    void chosen(const QString &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onFocusChanged(QWidget *now);
    // Gives the focus to the entry `step` after the focused one, going round.
    void focusEntry(int step);

    QPointer<QWidget> m_anchor;
};
