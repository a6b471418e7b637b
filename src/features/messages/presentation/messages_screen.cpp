/*
 * Lays out a header with a refresh button above a stack of two pages, the loading indicator and
 * the empty box. The button calls the cubit's load(), the cubit's state change calls render(), and
 * render() picks the page from the loading flag alone. The screen owns its cubit, so loading
 * starts as soon as the screen is constructed.
 */
#include "features/messages/presentation/messages_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/widgets/responsive_utils.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/loading_indicator.h"

MessagesScreen::MessagesScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("messagesScreen"));
    StyleRole::set(this, StyleRole::page);
    const AppStrings strings = AppStrings::of();

    auto *title = new QLabel(strings.messages());
    title->setObjectName(QStringLiteral("messagesTitle"));
    title->setFont(AppTypography::headlineSmallStyle().withWeight(700).font());
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("messagesRefresh"));
    refresh->setAutoRaise(true);
    refresh->setIconSize(QSize(22, 22));
    refresh->setToolTip(strings.retry());
    refresh->setAccessibleName(strings.retry());
    // The icon is coloured with the current theme's text colour when it is made, so it has to be
    // made again after a theme change.
    const auto paintIcon = [refresh] {
        refresh->setIcon(AppIcons::icon(AppIcon::refresh, ThemeManager::instance().theme().components.text));
    };
    paintIcon();
    // The button is the connection's context: the theme manager outlives the screen, and the
    // connection ends with the button the lambda uses.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, refresh, paintIcon);
    connect(refresh, &QToolButton::clicked, &m_cubit, &MessagesCubit::load);
    auto *header = new QHBoxLayout;
    header->addWidget(title, 1);
    header->addWidget(refresh);

    m_loading = new LoadingIndicator;
    m_loading->setObjectName(QStringLiteral("messagesLoading"));
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("messagesEmpty"));
    StyleRole::set(box, StyleRole::outlinedCard);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(new EmptyState(strings.noMessages(), strings.inboxEmpty(), {}));
    m_empty = box;

    m_stack = new QStackedWidget;
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_empty);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(ResponsiveUtils::getPagePadding(this));
    layout->setSpacing(24);
    layout->addLayout(header);
    layout->addWidget(m_stack, 1);

    connect(&m_cubit, &MessagesCubit::stateChanged, this, [this] { render(m_cubit.state()); });
    // The cubit began loading before this constructor's body ran, so that first state was emitted
    // with nobody connected; it is drawn here by hand.
    render(m_cubit.state());
}

void MessagesScreen::render(const MessagesState &state)
{
    m_stack->setCurrentWidget(state.loading ? m_loading : m_empty);
}
