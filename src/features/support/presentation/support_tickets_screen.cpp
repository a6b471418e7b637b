/*
 * Shows the ticket list page and keeps it in step with its cubit. Each state goes through
 * render(), which picks the loading sign, the empty notice or the list, and rebuilds the cards
 * only when the tickets differ from those drawn last. A clicked card leads to the ticket's own
 * page through the router. The floating button opens the form, and the list is loaded again once a
 * ticket has been opened. That button lies outside the layout and is placed by hand whenever the
 * page is resized.
 */
#include "features/support/presentation/support_tickets_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "features/support/presentation/create_ticket_dialog.h"
#include "features/support/presentation/ticket_card.h"
#include "platform/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/vertical_scroll_area.h"

SupportTicketsScreen::SupportTicketsScreen(SupportRepository &repository, QWidget *parent)
    : QWidget(parent)
    , m_repository(repository)
    , m_cubit(repository)
    , m_focus(*this)
{
    setObjectName(QStringLiteral("supportTicketsScreen"));
    // render() and the connections below use the widgets made here, so this comes first.
    buildUi();
    connect(&m_cubit, &SupportTicketsCubit::stateChanged, this, [this] { render(m_cubit.state()); });
    connect(&m_cubit, &SupportTicketsCubit::loadFailed, this, [this](const QString &error) {
        SnackBar::show(this, QStringLiteral("فشل في جلب التذاكر: ") + error, SnackBarKind::failure);
    });
    connect(m_newTicket, &AppButton::clicked, this, &SupportTicketsScreen::openCreateDialog);
    // The cards take their colours from the theme they were made in.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        // render() skips a list equal to m_shown. Emptying it makes the same tickets count as new,
        // so their cards are made again in the new colours.
        m_shown.clear();
        render(m_cubit.state());
    });
    // The starting state is drawn before loading begins, and the signals are already connected, so
    // nothing load() reports is missed.
    render(m_cubit.state());
    m_cubit.load();
}

void SupportTicketsScreen::buildUi()
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("supportTopBar"));
    StyleRole::set(bar, StyleRole::topBar);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 10, 12, 10);
    auto *title = new QLabel(QStringLiteral("الدعم الفني"));
    title->setObjectName(QStringLiteral("supportTitle"));
    StyleRole::set(title, StyleRole::topBarTitle);
    title->setAlignment(Qt::AlignCenter);
    barRow->addWidget(title, 1);

    m_loading = new LoadingIndicator;
    m_loading->setObjectName(QStringLiteral("supportLoading"));
    m_empty = new EmptyState(QStringLiteral("لا توجد تذاكر دعم فني حالياً"),
        QStringLiteral("واجهت مشكلة؟ افتح تذكرة جديدة وسنساعدك فوراً"), QString());
    m_empty->setObjectName(QStringLiteral("supportEmptyState"));

    m_scroll = VerticalScrollArea::make(QStringLiteral("supportTicketsList"));
    auto *content = new QWidget;
    StyleRole::set(content, StyleRole::page);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 80); // room under the last card for the floating button
    column->setSpacing(0);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(12);
    column->addLayout(m_cards);
    column->addStretch(1);
    m_scroll->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The three widgets below the bar share the same space, and render() leaves just one of them
    // visible.
    layout->addWidget(bar);
    layout->addWidget(m_loading, 1);
    layout->addWidget(m_empty, 1);
    layout->addWidget(m_scroll, 1);

    // A child of the page itself and in no layout, so that it can float over the list.
    m_newTicket
        = new AppButton(QStringLiteral("تذكرة جديدة"), AppButtonType::primary, AppButtonSize::medium, this);
    m_newTicket->setObjectName(QStringLiteral("newTicketButton"));
    m_newTicket->setIcon(AppIcons::icon(AppIcon::add, Qt::white));
    m_newTicket->raise();
}

void SupportTicketsScreen::render(const SupportTicketsState &state)
{
    // Visibility is set before the early return below, as loading can start or end while the
    // tickets stay the same.
    m_loading->setVisible(state.loading);
    m_empty->setVisible(!state.loading && state.tickets.isEmpty());
    m_scroll->setVisible(!state.loading && !state.tickets.isEmpty());
    // All fields of each ticket are compared, in order. An unchanged list keeps its cards, and
    // with them the scroll position.
    if (state.tickets == m_shown)
        return;
    m_shown = state.tickets;
    // The focus helper has to run before the old cards are cleared and again after the new ones
    // stand, so these calls must enclose the whole rebuild.
    m_focus.beforeRedraw();
    LayoutClearing::clearLater(m_cards);
    TicketCard *last = nullptr;
    for (const SupportTicket &ticket : state.tickets) {
        auto *card = new TicketCard(ticket);
        connect(card, &TicketCard::clicked, this, &SupportTicketsScreen::openTicket);
        m_cards->addWidget(card);
        last = card;
    }
    // New cards join the end of the window's Tab order, after the floating button made with the
    // page; the button stands below the list, so Tab meets it after the last ticket.
    if (last)
        QWidget::setTabOrder(last, m_newTicket);
    m_focus.afterRedraw();
}

void SupportTicketsScreen::openCreateDialog()
{
    // Not stored, because the dialog deletes itself on closing. It is accepted only when a ticket
    // was opened, so cancelling does not load the list again.
    auto *dialog = new CreateTicketDialog(m_repository, this);
    connect(dialog, &QDialog::accepted, this, [this] { m_cubit.load(); });
    // Returns at once and blocks only this window, unlike exec(), which would run a nested event
    // loop.
    dialog->open();
}

// Outside a router the click has no effect.
void SupportTicketsScreen::openTicket(const QString &ticketId)
{
    if (AppRouter *router = AppRouter::of(this))
        Async::start(router->push(QStringLiteral("/support/") + ticketId));
}

// Qt also sends a resize event before a widget is first shown, so the button has its place from
// the start.
void SupportTicketsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeNewTicketButton();
}

// At the bottom of the end side, above the list.
void SupportTicketsScreen::placeNewTicketButton()
{
    // On a page of 800 x 600 with a button of 140 x 40, y is 600 - 40 - 16 = 544, and x is 800 -
    // 140 - 16 = 644, or 16 when the layout runs right to left.
    const QSize size = m_newTicket->sizeHint();
    const int margin = 16;
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - size.width() - margin;
    m_newTicket->setGeometry(x, height() - size.height() - margin, size.width(), size.height());
    m_newTicket->raise();
}
