/*
 * Shows the payments state as a page that is built anew on each render, whether the state, the
 * window's width class, the centre context or the theme has changed. User actions leave as events
 * to the bloc or as navigation, and their results come back through stateChanged to onState().
 * What has to outlive a page is kept in the view itself, such as the chosen tab and the
 * confirmations still pending. Each write carries a ticket that ties its confirmation to the
 * result reported in lastRecord.
 */
#include "features/payments/presentation/payments_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "core/theme/app_icons.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"
#include "core/widgets/responsive_utils.h"
#include "features/payments/bloc/payments_bloc.h"
#include "features/payments/presentation/payment_texts.h"
#include "features/payments/presentation/payments_header.h"
#include "features/payments/presentation/record_expense_dialog.h"
#include "features/payments/presentation/record_payment_dialog.h"
#include "shared/models/month_names.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/monthly_revenue_chart.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/window_width_watcher.h"

namespace {

// The chart's months named in the interface's language.
QList<QVariantMap> inInterfaceLanguage(QList<QVariantMap> months)
{
    // The list was taken by value, so changing the entries in place leaves the state's own chart
    // data as it was.
    for (QVariantMap &entry : months) {
        // A missing or non-numeric value reads as 0, which fails the range check below, and the
        // entry then keeps whatever month name it came with.
        const int number = entry.value(QStringLiteral("monthNumber")).toInt();
        if (number >= 1 && number <= 12)
            entry.insert(QStringLiteral("month"), MonthNames::localName(number));
    }
    return months;
}

} // namespace

// m_shown starts as the bloc's present state, so an error or write result already in it counts as
// seen and is not announced by the first onState(). The stack is created with the view as parent,
// which makes it the view's layout.
PaymentsView::PaymentsView(PaymentsBloc &bloc, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_center(center)
    , m_stack(new QStackedLayout(this))
    , m_scroll(new QScrollArea)
    , m_loading(new LoadingIndicator)
    , m_shown(bloc.state())
{
    setObjectName(QStringLiteral("paymentsView"));
    m_loading->setObjectName(QStringLiteral("paymentsLoading"));
    m_scroll->setObjectName(QStringLiteral("paymentsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Always scrollable, as a pull-down page is, even when its content is short.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(m_loading);

    auto *width = new WindowWidthWatcher(this);
    // This calls render() and not onState(), since the state has not changed and there is nothing
    // to announce.
    connect(width, &WindowWidthWatcher::wideChanged, this, [this] { render(m_bloc.state()); });
    connect(&m_bloc, &StateHolderBase::stateChanged, this, &PaymentsView::onState);
    // The billing chip follows the centre context.
    connect(&m_center, &CenterProvider::changed, this, [this] { render(m_bloc.state()); });
    // Colours are written into style sheets and pixmaps while the page is built, so a new theme
    // needs a new page.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { render(m_bloc.state()); });
    render(m_bloc.state());
}

void PaymentsView::keyPressEvent(QKeyEvent *event)
{
    // F5 stands for pulling the page down.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        // Returning without the base call keeps the key event accepted. Other keys go to QWidget,
        // which lets them travel on to the parent.
        m_bloc.add(LoadPayments {});
        return;
    }
    QWidget::keyPressEvent(event);
}

// Renders the new state, then decides on at most one message by comparing it with the state shown
// before. The result of a write is looked at first, a plain change of error message last.
void PaymentsView::onState()
{
    // Stores the new state and returns the old one in a single step, so both are at hand for the
    // comparisons below.
    const PaymentsState previous = std::exchange(m_shown, m_bloc.state());
    const PaymentsState &state = m_shown;
    render(state);

    // A later state still carrying the same record is not a new result. If ticket 1 is reported
    // stored, its confirmation shows once, and a filter change afterwards finds lastRecord equal
    // and skips this block.
    if (state.lastRecord && state.lastRecord != previous.lastRecord) {
        // take() removes the entry whether the write was stored or refused, so a settled ticket
        // leaves nothing behind. A record with an unknown ticket gives no confirmation and falls
        // through to the error check.
        const std::optional<Confirmation> confirmation = m_pending.contains(state.lastRecord->ticket)
            ? std::optional(m_pending.take(state.lastRecord->ticket))
            : std::nullopt;
        if (state.lastRecord->stored && confirmation) {
            SnackBar::show(this, confirmation->text, confirmation->kind);
            return;
        }
        // A refused write says so even when its message is the same as the last one.
        if (!state.lastRecord->stored && state.errorMessage) {
            SnackBar::show(this, *state.errorMessage, SnackBarKind::failure);
            return;
        }
    }
    if (state.errorMessage && state.errorMessage != previous.errorMessage)
        SnackBar::show(this, *state.errorMessage, SnackBarKind::failure);
}

// While loading, only the stack switches. The old page stays in the scroll area, so its scroll
// offset is still there to be read when the load ends.
void PaymentsView::render(const PaymentsState &state)
{
    if (state.status == PaymentsLoadingStatus::loading) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    // Read before the page is taken out, because the scroll bar's range follows the page it holds.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The old page goes later: the click that led here may still be running inside it.
    if (QWidget *old = m_scroll->takeWidget()) {
        // takeWidget() gives up ownership and leaves the page without a parent, so it has to be
        // hidden and deleted here. Leaving it in place would make setWidget() delete it at once.
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(buildPage(state));
    m_scroll->verticalScrollBar()->setValue(scrolled);
    m_stack->setCurrentWidget(m_scroll);
}

// Everything comes from `state` except the billing type and the open tab. The connections use the
// view as receiver and end when the page's widgets are deleted.
QWidget *PaymentsView::buildPage(const PaymentsState &state)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("paymentsPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(ResponsiveUtils::getPagePadding(this));
    column->setSpacing(20);

    // The header gets the size of the whole payment list, while the tab badge shows the filtered
    // size, so the two numbers can differ.
    auto *header = new PaymentsHeader(
        state.payments.size(), state.expenses.size(), m_center.billingConfig().billingType);
    connect(header, &PaymentsHeader::refreshClicked, this, [this] { m_bloc.add(LoadPayments {}); });
    connect(header, &PaymentsHeader::quickCollectionClicked, this,
        [this] { go(AppRoutes::locationOf(QStringLiteral("quickFeeCollection"))); });
    connect(header, &PaymentsHeader::recordExpenseClicked, this, &PaymentsView::_showRecordExpenseDialog);
    connect(header, &PaymentsHeader::recordPaymentClicked, this,
        [this] { go(AppRoutes::locationOf(QStringLiteral("recordPayment"))); });
    column->addWidget(header);
    column->addWidget(buildStatsRow(state));
    // This is decided once per build. The window width watcher calls render() when the width class
    // changes, which brings the chart in or drops it.
    if (!ResponsiveUtils::isMobile(this)) {
        auto *chart = new MonthlyRevenueChart(inInterfaceLanguage(state.monthlyRevenueChart));
        chart->setObjectName(QStringLiteral("revenueChart"));
        chart->setMinimumHeight(300);
        column->addWidget(chart);
    }
    // Passing m_tab reopens the user's tab after a rebuild, which would otherwise fall back to a
    // fixed one. The handler below just stores the choice, as the tabs have already switched
    // themselves.
    auto *tabs = new PaymentsTabs(state, m_tab);
    connect(tabs, &PaymentsTabs::tabChosen, this, [this](PaymentsTabs::Tab tab) { m_tab = tab; });
    // Undoes the int form of the signal: -1 becomes an empty filter, any other number is cast back
    // to the PaymentStatus it was made from.
    connect(tabs, &PaymentsTabs::filterChosen, this, [this](int status) {
        m_bloc.add(FilterPayments { status < 0 ? std::nullopt : std::optional(PaymentStatus(status)) });
    });
    connect(tabs, &PaymentsTabs::recordRequested, this, &PaymentsView::_showRecordPaymentDialog);
    column->addWidget(tabs);
    column->addStretch(1);
    return page;
}

QWidget *PaymentsView::buildStatsRow(const PaymentsState &state)
{
    const AppStrings strings = AppStrings::of();
    auto *stats = new QWidget;
    stats->setObjectName(QStringLiteral("paymentsStats"));
    auto *row = new QHBoxLayout(stats);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // The values are finished text, three formatted as currency and the overdue one as a plain
    // count.
    const struct
    {
        const char *name;
        QString title;
        QString value;
        QString subtitle;
        AppIcon icon;
        Tone tone;
    } cards[] = {
        { "revenueCard", strings.monthlyRevenue(), FormUtils::formatFullCurrency(state.monthlyRevenue),
            QString(), AppIcon::trendingUp, Tone::green },
        { "expensesCard", strings.monthlyExpenses(), FormUtils::formatFullCurrency(state.monthlyExpenses),
            QString(), AppIcon::trendingDown, Tone::red },
        { "profitCard", strings.netProfit(), FormUtils::formatFullCurrency(state.netProfit), QString(),
            AppIcon::analytics, Tone::purple },
        { "overdueCard", strings.overduePayments(), QString::number(state.overdueCount),
            strings.needsFollowUp(), AppIcon::error, Tone::orange },
    };
    for (const auto &card : cards) {
        const QColor accent = ToneColors::of(card.tone).strong;
        auto *stat
            = new StatCard(card.title, card.value, card.subtitle, AppIcons::icon(card.icon, accent), accent);
        stat->setObjectName(QLatin1String(card.name));
        row->addWidget(stat, 1);
    }
    return stats;
}

// The dialog's parent is the view and not the page, so a rebuild while it is open does not delete
// it.
void PaymentsView::_showRecordPaymentDialog(const Payment &payment)
{
    auto *dialog = new RecordPaymentDialog(payment, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The event is taken by value because the ticket is written into it before it is moved on to
    // the bloc.
    connect(dialog, &RecordPaymentDialog::submitted, this, [this](RecordPayment event) {
        // Both dialogs draw from this one counter, so a payment and an expense can't share a key
        // in m_pending. The first ticket is 1.
        event.ticket = ++m_lastTicket;
        // The confirmation is stored before the event is added, so onState() finds it even if the
        // result comes back during add(). It also reads the amount, which must happen before the
        // move.
        m_pending.insert(event.ticket,
            Confirmation { AppStrings::of().paymentRecorded() + QStringLiteral(": ")
                + PaymentTexts::wholeAmount(event.amount) });
        m_bloc.add(std::move(event));
    });
    // open() returns at once, so the outcome arrives through the submitted signal and not as a
    // return value.
    dialog->open();
}

void PaymentsView::_showRecordExpenseDialog()
{
    auto *dialog = new RecordExpenseDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &RecordExpenseDialog::submitted, this, [this](RecordExpense event) {
        event.ticket = ++m_lastTicket;
        // Red, as the expense side of the page is.
        m_pending.insert(event.ticket,
            Confirmation { AppStrings::of().pick(u"تم تسجيل المصروف بنجاح", u"Expense recorded successfully"),
                SnackBarKind::failure });
        m_bloc.add(std::move(event));
    });
    dialog->open();
}

// Does nothing when no router is found for this widget.
void PaymentsView::go(const QString &location)
{
    if (AppRouter *router = AppRouter::of(this))
        router->go(location);
}
