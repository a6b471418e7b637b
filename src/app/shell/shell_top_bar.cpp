/*
 * Draws the shell's top bar and runs the user menu that drops from it. The bar keeps its state in
 * plain members and rebuild() makes all its content anew from them, so most setters store a value,
 * return early if it is unchanged and rebuild; the centre name and the unread count are updated in
 * place. Widget pointers into the content are valid only until the next rebuild. openUserMenu()
 * makes a fresh UserMenu for each opening; it watches the whole application for presses and focus
 * changes, deletes itself when closed, and reports the chosen value through the bar's
 * menuActionChosen signal.
 */
#include "app/shell/shell_top_bar.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/utils/first_character.h"
#include "core/widgets/backdrop_blur.h"
#include "core/widgets/screen_util.h"
#include "shared/widgets/sidebar/sidebar_menu.h"

namespace {

// The bar's rounded corners, as its style sheet draws them.
constexpr qreal cornerRadius = 16;

// A button whose face is a layout of labels (avatar, name, role): it is as large as they need.
class UserButton final : public QPushButton
{
public:
    // QPushButton works out its size from its own text and icon and ignores a layout inside it, so
    // without these overrides the labels would be cut off.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
    }
};

// The bar never gets smaller than in the default 1280x800 window: a narrower window's metrics
// (its tablet design) would make the buttons smaller than their icons. The floor also keeps the
// bar the same whenever it is built again (a theme or a user changed) in such a window.
constexpr qreal smallestScale = 1280.0 / 1440.0;

// The floor is 1280/1440 of the design size, about 0.889: a design size of 45 gives at least 40,
// and 40 gives at least 36 (35.6 rounded).
int scaled(double designSize)
{
    return int(std::lround(std::max(ScreenUtil::r(designSize), designSize * smallestScale)));
}

// Follows the height scale where scaled() uses the general one; the design height of 70 gives at
// least 62.
int barHeight()
{
    const double design = ShellTopBar::designHeight;
    return int(std::lround(std::max(ScreenUtil::h(design), design * smallestScale)));
}

} // namespace

ShellTopBar::ShellTopBar(QWidget *parent)
    : QFrame(parent)
    , m_backdrop(new BackdropBlur(*this))
{
    setObjectName(QStringLiteral("shellTopBar"));
    setAttribute(Qt::WA_StyledBackground);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 28));
    setGraphicsEffect(shadow);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    // Sizes follow the window whenever they would change, not only at the next rebuild.
    connect(&ScreenUtil::instance(), &ScreenUtil::metricsChanged, this, [this] {
        // Compares the rounded pixel sizes, so a window change that leaves them as they are, for
        // instance while both sit at their floor, costs no rebuild.
        if (QSize(scaled(45), barHeight()) != m_builtSizes)
            rebuild();
    });
}

void ShellTopBar::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before QFrame::paintEvent() opens its own: a widget
        // can have one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        m_backdrop->paint(painter, shape);
        // The style sheet's translucent face goes over the blur.
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
    QFrame::paintEvent(event);
}

QString ShellTopBar::initialOf(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("م");
    return firstCharacter(name);
}

// The greeting follows the theme, not the time of day: good evening when dark, good morning when
// light.
QString ShellTopBar::greetingFor(bool dark)
{
    return dark ? QStringLiteral("مساء الخير") : QStringLiteral("صباح الخير");
}

void ShellTopBar::setMobile(bool mobile)
{
    if (mobile == m_isMobile)
        return;
    m_isMobile = mobile;
    rebuild();
}

void ShellTopBar::setCenterName(const QString &name)
{
    // The name is stored with its fallback already applied, so that a rebuild shows the same text.
    // The label is changed in place, which keeps the rest of the content.
    m_centerName = name.isEmpty() ? QStringLiteral("Kestrova") : name;
    if (m_centerNameLabel)
        m_centerNameLabel->setText(m_centerName);
}

void ShellTopBar::setDark(bool dark)
{
    if (dark == m_isDark)
        return;
    // Icons are coloured when they are made, from the theme current at that moment, so the new
    // theme must already be set in ThemeManager when this rebuilds.
    m_isDark = dark;
    rebuild();
}

void ShellTopBar::setUser(const ShellUser &user)
{
    if (user.name == m_user.name && user.roleLine == m_user.roleLine)
        return;
    m_user = user;
    rebuild();
}

void ShellTopBar::setMenuOffers(bool profile, bool settings)
{
    // No rebuild is needed, as openUserMenu() reads these when it makes the menu; a menu that is
    // already open keeps its entries.
    m_offersProfile = profile;
    m_offersSettings = settings;
}

void ShellTopBar::setActionOffers(bool notifications, bool messages)
{
    if (notifications == m_offersNotifications && messages == m_offersMessages)
        return;
    m_offersNotifications = notifications;
    m_offersMessages = messages;
    rebuild();
}

void ShellTopBar::setUnreadCount(int count)
{
    // Stored even when there is no bell, so that a rebuild that brings the bell back shows the
    // current count.
    m_unreadCount = count;
    if (!m_unreadBadge)
        return;
    QWidget *bell = m_unreadBadge->parentWidget();
    // Built from the tooltip, which stays the plain label, and not from the present accessible
    // name, to which counts would otherwise be added again and again.
    bell->setAccessibleName(app_sidebar::unreadName(bell->toolTip(), count));
    const QString text = app_sidebar::badgeText(count);
    m_unreadBadge->setText(text);
    m_unreadBadge->setVisible(!text.isEmpty());
    // As large as its text needs, at least round, on the bell's top corner.
    m_unreadBadge->ensurePolished();
    // A hint of 9x12 becomes a 14x14 circle, one of 22x12 a 22x14 pill. On a bell 40 wide the pill
    // then starts at x = 40 - 22 - 2 = 16.
    const QSize needed = m_unreadBadge->minimumSizeHint().expandedTo(QSize(14, 14));
    m_unreadBadge->resize(std::max(needed.width(), needed.height()), needed.height());
    m_unreadBadge->move(bell->width() - m_unreadBadge->width() - 2, 2);
}

void ShellTopBar::setUpdateIndicator(QWidget *indicator)
{
    // The bar owns the badge, so the former one is deleted here; null just removes it, and
    // rebuild() then leaves its place out.
    delete m_updateIndicator;
    m_updateIndicator = indicator;
    rebuild();
}

void ShellTopBar::rebuild()
{
    // The badge outlives the content it sits in.
    if (m_updateIndicator)
        m_updateIndicator->setParent(this);
    // Out of the bar at once; deleted once the call that asked for the rebuild is over.
    if (m_content) {
        // Without a parent, the old widgets can no longer be found under the bar by the object
        // names that the new ones share.
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    // Recorded in the narrow bar too, although its height is the fixed 58, because the
    // metricsChanged handler compares against this pair in both forms.
    m_builtSizes = { scaled(45), barHeight() };
    setFixedHeight(m_isMobile ? mobileHeight : m_builtSizes.height());

    m_content = new QWidget;
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(m_isMobile ? 8 : 16, 0, m_isMobile ? 8 : 16, 0);
    row->setSpacing(m_isMobile ? 6 : 10);

    m_centerNameLabel = new QLabel(m_centerName);
    m_centerNameLabel->setObjectName(QStringLiteral("shellCenterName"));
    // One line; a long name gives way to the buttons instead of pushing them out.
    m_centerNameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The ignored size hint lets the label shrink, and this stops it at 40 pixels.
    m_centerNameLabel->setMinimumWidth(40);

    if (m_isMobile) {
        // The former label is going away with the old content, so the pointer must not keep it.
        m_greetingLabel = nullptr;
        auto *menuButton = actionButton(QStringLiteral("shellMenuButton"), AppIcon::menu, {});
        menuButton->setAccessibleName(AppStrings::of().pick(u"القائمة", u"Menu"));
        connect(menuButton, &QToolButton::clicked, this, &ShellTopBar::drawerRequested);
        row->addWidget(menuButton);
        row->addWidget(m_centerNameLabel, 1);
    } else {
        auto *badge = new QLabel;
        badge->setObjectName(QStringLiteral("shellBadge"));
        const int side = scaled(40);
        badge->setFixedSize(side, side);
        badge->setAlignment(Qt::AlignCenter);
        badge->setPixmap(AppIcons::pixmap(AppIcon::dashboard, side / 2,
            ThemeManager::instance().theme().roles.onFilled, devicePixelRatioF()));
        row->addWidget(badge);
        auto *titles = new QVBoxLayout;
        titles->setSpacing(0);
        m_greetingLabel = new QLabel(greetingFor(m_isDark));
        m_greetingLabel->setObjectName(QStringLiteral("shellGreeting"));
        titles->addStretch(1);
        titles->addWidget(m_greetingLabel);
        titles->addWidget(m_centerNameLabel);
        titles->addStretch(1);
        row->addLayout(titles, 1);
    }

    // The QPointer is null if no badge was set or if it was deleted elsewhere. Adding it to the
    // row makes it a child of the new content, which is why the next rebuild has to take it out
    // first.
    if (m_updateIndicator)
        row->addWidget(m_updateIndicator);
    // The former badge belongs to the old content; null makes setUnreadCount() stop after storing
    // the count when no bell is built.
    m_unreadBadge = nullptr;
    if (m_offersNotifications) {
        auto *notifications = actionButton(QStringLiteral("shellNotificationsButton"), AppIcon::bell,
            AppStrings::of().pick(u"الإشعارات", u"Notifications"));
        connect(notifications, &QToolButton::clicked, this, &ShellTopBar::notificationsRequested);
        // The count sits on the bell's top corner, as on the sidebar's notifications entry.
        m_unreadBadge = new QLabel(notifications);
        m_unreadBadge->setObjectName(QStringLiteral("shellUnreadBadge"));
        m_unreadBadge->setAlignment(Qt::AlignCenter);
        // The badge covers a corner of the bell, and a press there must still reach the bell.
        m_unreadBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(notifications);
    }
    if (m_offersMessages) {
        auto *messages = actionButton(QStringLiteral("shellMessagesButton"), AppIcon::chat,
            AppStrings::of().pick(u"الرسائل", u"Messages"));
        connect(messages, &QToolButton::clicked, this, &ShellTopBar::messagesRequested);
        row->addWidget(messages);
    }
    auto *divider = new QFrame;
    divider->setObjectName(QStringLiteral("shellDivider"));
    divider->setFixedSize(1, 28);
    row->addWidget(divider);
    row->addWidget(buildUserButton());

    layout()->addWidget(m_content);
    // Sized once it is in the bar, whose style sheet draws it.
    setUnreadCount(m_unreadCount);
}

QToolButton *ShellTopBar::actionButton(const QString &name, AppIcon icon, const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // An icon alone: what its tooltip says is what a screen reader says of it.
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    // The 45 must stay the same as in m_builtSizes and in the metricsChanged check, or a new
    // window size could leave the buttons at their old size.
    const int side = m_isMobile ? 38 : scaled(45);
    const int iconSize = m_isMobile ? 20 : 22;
    button->setFixedSize(side, side);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setIcon(AppIcons::icon(icon, ThemeManager::instance().theme().components.accent));
    return button;
}

QWidget *ShellTopBar::buildUserButton()
{
    m_userButton = new UserButton;
    m_userButton->setObjectName(QStringLiteral("shellUserButton"));
    m_userButton->setCursor(Qt::PointingHandCursor);
    // Its face is labels: a reader is told whose menu it opens.
    m_userButton->setAccessibleName(m_user.roleLine.isEmpty()
            ? m_user.name
            : m_user.name + AppStrings::of().pick(u"، ", u", ") + m_user.roleLine);
    m_userButton->setAccessibleDescription(AppStrings::of().pick(u"قائمة المستخدم", u"User menu"));
    auto *row = new QHBoxLayout(m_userButton);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(8);

    auto *avatar = new QLabel(initialOf(m_user.name));
    avatar->setObjectName(QStringLiteral("shellAvatar"));
    const int side = m_isMobile ? 34 : scaled(40);
    avatar->setFixedSize(side, side);
    avatar->setAlignment(Qt::AlignCenter);
    // Half the side makes the square a circle, 17px for the narrow bar's 34. It is set here
    // because the side varies with the window.
    avatar->setStyleSheet(QStringLiteral("border-radius: %1px;").arg(side / 2));
    row->addWidget(avatar);

    if (!m_isMobile) {
        auto *lines = new QVBoxLayout;
        lines->setSpacing(0);
        auto *name = new QLabel(m_user.name);
        name->setObjectName(QStringLiteral("shellUserName"));
        auto *role = new QLabel(m_user.roleLine);
        role->setObjectName(QStringLiteral("shellUserRole"));
        lines->addWidget(name);
        lines->addWidget(role);
        row->addLayout(lines);
        auto *arrow = new QLabel;
        arrow->setPixmap(AppIcons::pixmap(
            AppIcon::expandMore, 18, ThemeManager::instance().theme().components.muted, devicePixelRatioF()));
        row->addWidget(arrow);
    }
    connect(m_userButton, &QPushButton::clicked, this, &ShellTopBar::openUserMenu);
    return m_userButton;
}

void ShellTopBar::openUserMenu()
{
    if (m_menu)
        m_menu->deleteLater();
    // The window is the parent, so the menu can hang below the bar without being clipped by it. A
    // press on the user button while the menu is open is consumed by the menu's event filter, so
    // it closes the menu and does not open it again.
    m_menu = new UserMenu(m_offersProfile, m_offersSettings, window());
    connect(m_menu, &UserMenu::chosen, this, &ShellTopBar::menuActionChosen);
    m_menu->openBelow(m_userButton, menuOffset);
}

UserMenu::UserMenu(bool offersProfile, bool offersSettings, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("userMenu"));
    // Each way of closing goes through close(), which therefore also ends the object; the bar's
    // QPointer to it then turns null.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(AppStrings::of().pick(u"قائمة المستخدم", u"User menu"));
    StyleRole::set(this, StyleRole::menu);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(2);
    const AppTheme &theme = ThemeManager::instance().theme();
    const auto addEntry = [this, column](const QString &value, AppIcon icon, const QString &label,
                              bool destructive, const QColor &color) {
        auto *entry = new QPushButton(AppIcons::icon(icon, color), label);
        // values() gets the value back by cutting this prefix off, so both must change together.
        entry->setObjectName(QStringLiteral("userMenu_") + value);
        entry->setCursor(Qt::PointingHandCursor);
        StyleRole::set(entry, destructive ? StyleRole::destructiveMenuItem : StyleRole::menuItem);
        // The lambda holds its own copy of the value, since the reference passed to addEntry() is
        // gone by the time of the click.
        connect(entry, &QPushButton::clicked, this, [this, value] { choose(value); });
        column->addWidget(entry);
    };
    if (offersProfile)
        addEntry(QStringLiteral("profile"), AppIcon::person, QStringLiteral("الملف الشخصي"), false,
            theme.components.muted);
    if (offersSettings)
        addEntry(QStringLiteral("settings"), AppIcon::settings, QStringLiteral("الإعدادات"), false,
            theme.components.muted);
    // The divider parts sign-out from what is above it, so it is left out when sign-out is the
    // sole entry.
    if (offersProfile || offersSettings) {
        auto *divider = new QFrame;
        divider->setObjectName(QStringLiteral("userMenuDivider"));
        StyleRole::set(divider, StyleRole::divider);
        column->addWidget(divider);
    }
    addEntry(QStringLiteral("logout"), AppIcon::logout, QStringLiteral("تسجيل الخروج"), true,
        theme.roles.dangerText);
}

QStringList UserMenu::values() const
{
    QStringList shown;
    // Children are found in the order they were added, which is top to bottom; "userMenu_logout"
    // gives "logout".
    for (QPushButton *entry : findChildren<QPushButton *>())
        shown << entry->objectName().mid(QStringLiteral("userMenu_").size());
    return shown;
}

UserMenu::~UserMenu()
{
    // Qt ignores the removal of a filter that was not installed, so this also suits a menu that
    // was never opened.
    qApp->removeEventFilter(this);
}

void UserMenu::choose(const QString &value)
{
    // Closing deletes the menu later, from the event loop, so the object is still there to emit
    // the signal. Receivers act with the menu already off the screen.
    close();
    emit chosen(value);
}

void UserMenu::openBelow(QWidget *anchor, int offset)
{
    m_anchor = anchor;
    // The size has to be settled first, since the position below is worked out from width().
    adjustSize();
    QWidget *room = parentWidget();
    const QPoint corner = anchor->mapTo(room, QPoint(0, 0));
    const bool rightToLeft = anchor->layoutDirection() == Qt::RightToLeft;
    // Right edges line up in left-to-right: an anchor at 1100, 150 wide, with a menu 200 wide
    // gives x = 1050. In right-to-left the left edges line up.
    const int x = rightToLeft ? corner.x() : corner.x() + anchor->width() - width();
    // The inner max keeps the upper bound from dropping below 0, which std::clamp does not allow:
    // a menu of 200 in a window of 180 goes to x = 0.
    move(std::clamp(x, 0, std::max(0, room->width() - width())), corner.y() + offset);
    show();
    raise();
    if (auto *first = findChild<QPushButton *>())
        first->setFocus(Qt::PopupFocusReason);
    // Watching starts after the first entry has the focus, so the menu does not react to its own
    // opening.
    qApp->installEventFilter(this);
    connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { onFocusChanged(now); });
}

bool UserMenu::eventFilter(QObject *watched, QEvent *event)
{
    // A press anywhere else closes the menu and is spent on that, as a pop-up's is.
    if (event->type() == QEvent::MouseButtonPress && isVisible()) {
        // As a filter on the application this also sees events of objects that are not widgets,
        // such as the native window, which gets a press before the widget does; those pass through
        // untouched.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget != this && !isAncestorOf(widget)) {
            close();
            return true;
        }
    }
    // An entry, a push button, would take the arrows itself and move along the window's tab chain,
    // out of the menu (which then closes): they move between the entries instead.
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto *entry = qobject_cast<QPushButton *>(watched);
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The parent check leaves the arrows of buttons elsewhere in the application alone.
        if (entry && entry->parentWidget() == this && (key == Qt::Key_Down || key == Qt::Key_Up)) {
            focusEntry(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void UserMenu::focusEntry(int step)
{
    const QList<QPushButton *> entries = findChildren<QPushButton *>();
    if (entries.isEmpty())
        return;
    // With no focused button the cast gives null, which is not in the list, so the index is -1.
    const qsizetype at = entries.indexOf(qobject_cast<QPushButton *>(focusWidget()));
    // From no entry, Down reaches the first and Up the last.
    const qsizetype from = at < 0 ? (step > 0 ? -1 : 0) : at;
    // Adding the size keeps the left side from going negative. With three entries, Up from the
    // first gives (0 - 1 + 3) % 3 = 2, Down from the last gives (2 + 1 + 3) % 3 = 0, and Down from
    // none gives (-1 + 1 + 3) % 3 = 0.
    const qsizetype to = (from + step + entries.size()) % entries.size();
    entries[to]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void UserMenu::keyPressEvent(QKeyEvent *event)
{
    // Keys arrive here when the menu itself has the focus or when the focused entry leaves them
    // unhandled; arrows pressed on an entry are taken earlier, in eventFilter().
    const QList<QPushButton *> entries = findChildren<QPushButton *>();
    const qsizetype at = entries.indexOf(qobject_cast<QPushButton *>(focusWidget()));
    switch (event->key()) {
    case Qt::Key_Escape:
        // The focus goes back to the button that opened the menu, so a keyboard user carries on
        // from there; closing by a press or by a focus change leaves the focus alone.
        close();
        if (m_anchor)
            m_anchor->setFocus(Qt::PopupFocusReason);
        return;
    case Qt::Key_Down:
        focusEntry(1);
        return;
    case Qt::Key_Up:
        focusEntry(-1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (at >= 0)
            entries[at]->click();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void UserMenu::onFocusChanged(QWidget *now)
{
    // A null widget means that the application has lost the focus altogether, for instance to
    // another program, and the menu stays open then.
    if (isVisible() && now && now != this && !isAncestorOf(now))
        close();
}
