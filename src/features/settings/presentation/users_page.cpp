/*
 * Shows the staff accounts as one of three stacked views, a loading indicator, an error with a
 * retry button, or the scrolling list, and lets the user add an account or fetch the list again.
 * The cubit holds the data: buttons call it, its stateChanged signal leads to render(), and
 * render() picks the view and rebuilds the cards when they are out of date. The outcome of an
 * addition comes by two signals of its own, told in a snack bar and, on success, in the card with
 * the new credentials. The widgets must be built before the first render(), which uses their
 * pointers unchecked.
 */
#include "features/settings/presentation/users_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "features/settings/bloc/staff_account_roles.h"
#include "features/settings/presentation/add_user_dialog.h"
#include "features/settings/presentation/staff_access_card.h"
#include "features/settings/presentation/staff_user_card.h"
#include "platform/console.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/page_top_bar.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/vertical_scroll_area.h"

namespace {

constexpr int bigIconSize = 64;

// The icon is drawn in the theme's text colour, so it has to be made again at each theme change.
// The button is the context of that connection, which ends with it, so the captured pointer is not
// used after deletion. The button comes back without a parent; the layout it is added to gives it
// one.
QToolButton *barAction(const QString &name, AppIcon icon, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    const auto paintIcon = [button, icon] {
        button->setIcon(AppIcons::icon(icon, ThemeManager::instance().theme().components.text));
    };
    paintIcon();
    QObject::connect(&ThemeManager::instance(), &ThemeManager::themeChanged, button, paintIcon);
    return button;
}

// The caller gives the pixel ratio, as the label made here is not yet in any window whose screen
// it could ask.
QLabel *bigIcon(AppIcon icon, const QColor &colour, qreal ratio)
{
    auto *mark = new QLabel;
    mark->setPixmap(AppIcons::pixmap(icon, bigIconSize, colour, ratio));
    mark->setAlignment(Qt::AlignCenter);
    return mark;
}

// The text may be empty and set later, as the error view does. Wrapping lets a long error message
// run over several lines instead of widening the page.
QLabel *centredText(const QString &text, const QString &name, const char *role)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    StyleRole::set(label, role);
    return label;
}

} // namespace

// The order matters: widgets first, then the connections, then a render of the state the cubit
// starts with, and the fetch last, so that no state change it causes can arrive unheard.
UsersPage::UsersPage(SettingsRepository &repository, QWidget *parent)
    : QWidget(parent)
    , m_cubit(repository)
{
    Console::print(QStringLiteral("🔘 UsersPage: initState - Opening page"));
    setObjectName(QStringLiteral("usersPage"));
    buildUi();
    connect(&m_cubit, &UsersCubit::stateChanged, this, [this] { render(m_cubit.state()); });
    connect(&m_cubit, &UsersCubit::userAdded, this, [this](const CreatedStaffAccount &account) {
        SnackBar::show(this, QStringLiteral("تم إضافة المستخدم بنجاح"), SnackBarKind::success);
        showAccessCard(account);
    });
    // A failed addition is told in the snack bar alone; this handler leaves the list on screen as
    // it is.
    connect(&m_cubit, &UsersCubit::addFailed, this, [this](const QString &error) {
        SnackBar::show(this, QStringLiteral("فشل إضافة المستخدم: ") + error, SnackBarKind::failure);
    });
    // The cards take their colours from the theme they were made in.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        // Without this reset render() would find the same users and keep the cards in the old
        // colours. When the page is loading or in error, the flag stays false and the cards are
        // rebuilt the next time the list is shown.
        m_cardsBuilt = false;
        render(m_cubit.state());
    });
    render(m_cubit.state());
    m_cubit.fetchUsers();
}

void UsersPage::buildUi()
{
    // Filled in by PageTopBar::make through the pointer to it, so the buttons can be added only
    // after that call.
    QHBoxLayout *actions = nullptr;
    QFrame *bar = PageTopBar::make(
        this, QStringLiteral("إدارة المساعدين (فريق العمل)"), QStringLiteral("users"), &actions);
    QToolButton *add
        = barAction(QStringLiteral("addUserButton"), AppIcon::add, QStringLiteral("إضافة مستخدم"));
    connect(add, &QToolButton::clicked, this, &UsersPage::openAddUserDialog);
    QToolButton *refresh
        = barAction(QStringLiteral("refreshUsersButton"), AppIcon::refresh, QStringLiteral("تحديث"));
    connect(refresh, &QToolButton::clicked, this, [this] {
        Console::print(QStringLiteral("🔘 UsersPage: Refresh button pressed"));
        m_cubit.fetchUsers();
    });
    actions->addWidget(add);
    actions->addWidget(refresh);

    m_loading = new LoadingIndicator;
    m_loading->setObjectName(QStringLiteral("usersLoading"));
    m_errorView = buildErrorView();

    QScrollArea *scroll = VerticalScrollArea::make(QStringLiteral("usersList"));
    m_content = scroll;
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(buildSoloTeacherBanner());

    const qreal ratio = devicePixelRatioF();
    // Placed in the scrolled column and not in the stack, so the banner stays in view above it
    // when there are no users.
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("usersEmpty"));
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 48, 0, 48);
    empty->setSpacing(8);
    empty->addWidget(bigIcon(AppIcon::groups, ToneColors::of(Tone::grey).strong, ratio));
    empty->addWidget(centredText(
        QStringLiteral("لا يوجد مستخدمين"), QStringLiteral("usersEmptyTitle"), StyleRole::emptyTitle));
    empty->addWidget(centredText(QStringLiteral("اضغط على + لإضافة مستخدم جديد"),
        QStringLiteral("usersEmptyHint"), StyleRole::emptyMessage));
    layout->addWidget(m_empty);

    // The cards have a layout of their own: emptying it for a rebuild leaves the banner and the
    // empty view in the outer column alone.
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(10);
    layout->addLayout(m_cards);
    VerticalScrollArea::setTopContent(scroll, column, QMargins(16, 16, 16, 16));

    // The stack takes ownership of the three views. Views are switched by pointer, so the order
    // here decides only which one is current until the first render().
    m_stack = new QStackedWidget;
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_errorView);
    m_stack->addWidget(m_content);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(bar);
    page->addWidget(m_stack, 1);
}

// Colours set through a style sheet or drawn into a pixmap do not follow the theme by themselves,
// so they are all set in one function, run now and at each theme change. The mark and the title
// are the banner's children and the banner is the connection's context, so the three captured
// pointers stay valid whenever it runs.
QWidget *UsersPage::buildSoloTeacherBanner()
{
    auto *banner = new QFrame;
    banner->setObjectName(QStringLiteral("soloTeacherBanner"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto *mark = new QLabel;
    row->addWidget(mark, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("وضع المدرس المستقل (إدارة فردية مرنة 💡)"));
    title->setObjectName(QStringLiteral("soloTeacherTitle"));
    title->setWordWrap(true);
    const auto paint = [banner, mark, title] {
        const ToneColors blue = ToneColors::of(Tone::blue);
        // The object name in the selector is needed: QLabel is a QFrame too, and a bare QFrame
        // rule would draw the border and the tint around each label inside the banner as well.
        banner->setStyleSheet(
            QStringLiteral("QFrame#soloTeacherBanner { border: 1px solid %1; border-radius: 12px; "
                           "background: %2; }")
                .arg(blue.border.name(), blue.tint.name()));
        mark->setPixmap(AppIcons::pixmap(AppIcon::info, 24, blue.strong, banner->devicePixelRatioF()));
        title->setStyleSheet(
            QStringLiteral("QLabel { color: %1; font-weight: bold; background: transparent; }")
                .arg(blue.deep.name()));
    };
    paint();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, banner, paint);
    auto *body = new QLabel(QStringLiteral(
        "يمكنك إدارة فصولك وتسجيل حضور طلابك بنفسك مباشرة عبر الموبايل أو التابلت بمرونة تامة دون الحاجة لمساعدين. "
        "وفي حال رغبتك في إضافة مساعد لاحقاً، يمكنك بسهولة إضافته من زر (+) ليساعدك في تسجيل الحضور وإدارة المجاميع."));
    body->setObjectName(QStringLiteral("soloTeacherText"));
    body->setWordWrap(true);
    // Styled by role and not by a sheet of its own, which is why the repaint above leaves it out.
    StyleRole::set(body, StyleRole::mutedText);
    texts->addWidget(title);
    texts->addWidget(body);
    row->addLayout(texts, 1);
    return banner;
}

// Also sets m_errorText, which starts empty and gets its message in render() before the view is
// shown. The equal stretches above and below keep the group in the middle of the height.
QWidget *UsersPage::buildErrorView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("usersError"));
    auto *column = new QVBoxLayout(view);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(bigIcon(AppIcon::error, ToneColors::of(Tone::red).strong, devicePixelRatioF()));
    m_errorText = centredText(QString(), QStringLiteral("usersErrorText"), StyleRole::emptyMessage);
    column->addWidget(m_errorText);
    auto *retry = new QPushButton(QStringLiteral("إعادة المحاولة"));
    retry->setObjectName(QStringLiteral("retryUsersButton"));
    retry->setIcon(AppIcons::icon(AppIcon::refresh, ToneColors::of(Tone::blue).strong));
    StyleRole::set(retry, StyleRole::outlinedButton);
    connect(retry, &QPushButton::clicked, &m_cubit, &UsersCubit::fetchUsers);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// Loading wins over an error, and an error over the list. The first two return early and leave the
// cards untouched behind the view shown, so a refresh that brings the same users back finds them
// ready.
void UsersPage::render(const UsersState &state)
{
    Console::print(QStringLiteral("🔘 UsersPage: build called"));
    if (state.loading) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (state.error) {
        m_errorText->setText(QStringLiteral("حدث خطأ: ") + *state.error);
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    m_stack->setCurrentWidget(m_content);
    m_empty->setVisible(state.users.isEmpty());
    // The flag is needed beside the comparison: m_shown starts empty, so a first answer without
    // users would already look shown, and a theme change needs new cards for equal users. With the
    // flag set, a refresh returning the same three users keeps the same three cards.
    if (m_cardsBuilt && state.users == m_shown)
        return;
    m_shown = state.users;
    m_cardsBuilt = true;
    // The old cards leave the layout before new ones go in; otherwise the users would be listed
    // twice.
    LayoutClearing::clearLater(m_cards);
    for (const CenterUser &user : state.users)
        m_cards->addWidget(new StaffUserCard(user));
}

// open() returns at once, so the dialog lives on the heap with the page as its parent. It works on
// the page's own cubit, whose userAdded and addFailed signals the constructor has connected.
void UsersPage::openAddUserDialog()
{
    Console::print(QStringLiteral("🔘 UsersPage: _addUser dialog requested"));
    auto *dialog = new AddUserDialog(m_cubit, this);
    dialog->open();
}

// The new account's phone and initial password, shown this once.
void UsersPage::showAccessCard(const CreatedStaffAccount &account)
{
    // The role is turned into its label here, in the language in use at the moment the card is
    // shown.
    StaffAccessCard::show(this, account.fullName, account.phone, account.initialPassword,
        StaffAccountRoles::cardLabel(account.role, AppStrings::of()));
}
