/*
 * Shows the audit trail as one of four views: a spinner, a message for an empty trail, an error
 * card or the list of rows. The screen sends load events to its bloc and draws whatever state the
 * bloc then announces; the retry button sends the same event as the first visit. A refused state
 * hides all four views and takes the page off the router. Clicking a row opens a dialog with that
 * entry's details.
 */
#include "features/reports/presentation/audit_log_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "features/reports/presentation/audit_log_details_dialog.h"
#include "features/reports/presentation/audit_log_row.h"
#include "features/reports/presentation/students_report_error_card.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/page_top_bar.h"
#include "shared/widgets/vertical_scroll_area.h"

FinancialSecurityLogsScreen::FinancialSecurityLogsScreen(
    ReportsRepository &repository, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_bloc(repository, center)
{
    setObjectName(QStringLiteral("financialSecurityLogsScreen"));
    StyleRole::set(this, StyleRole::page);
    buildUi();
    connect(&m_bloc, &AuditLogBloc::stateChanged, this, [this] { render(m_bloc.state()); });
    connect(m_error, &StudentsReportErrorCard::retryClicked, this, [this] { m_bloc.add(LoadAuditLogs {}); });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this,
        &FinancialSecurityLogsScreen::applyTheme);
    applyTheme();
    render(m_bloc.state());
    // Sent last, once stateChanged is connected and the current state drawn, so no change the load
    // brings about goes unseen.
    m_bloc.add(LoadAuditLogs {});
}

void FinancialSecurityLogsScreen::buildUi()
{
    QHBoxLayout *noActions = nullptr;
    QFrame *bar = PageTopBar::make(this, QStringLiteral("سجل الرقابة المالية 🛡️"),
        QStringLiteral("auditLog"), &noActions);

    m_spinner = new LoadingIndicator;
    m_spinner->setObjectName(QStringLiteral("auditLogSpinner"));

    m_safe = new QWidget;
    m_safe->setObjectName(QStringLiteral("auditLogSafe"));
    m_safeIcon = new QLabel;
    m_safeIcon->setAlignment(Qt::AlignCenter);
    auto *safeText = new QLabel(QStringLiteral("النظام آمن. لا توجد تغييرات حساسة مؤخراً."));
    safeText->setObjectName(QStringLiteral("auditLogSafeText"));
    safeText->setAlignment(Qt::AlignCenter);
    safeText->setWordWrap(true);
    auto *safeColumn = new QVBoxLayout(m_safe);
    safeColumn->addStretch(1);
    safeColumn->addWidget(m_safeIcon);
    safeColumn->addWidget(safeText);
    safeColumn->addStretch(1);

    m_error = new StudentsReportErrorCard;
    // A wrapper whose stretches centre the card vertically; it is the wrapper that sits in the
    // page's layout.
    auto *errorPlace = new QWidget;
    auto *errorColumn = new QVBoxLayout(errorPlace);
    errorColumn->setContentsMargins(24, 24, 24, 24);
    errorColumn->addStretch(1);
    errorColumn->addWidget(m_error);
    errorColumn->addStretch(1);

    m_list = VerticalScrollArea::make(QStringLiteral("auditLogList"));
    auto *rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    VerticalScrollArea::setTopContent(m_list, rows, QMargins());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_spinner, 1);
    layout->addWidget(m_safe, 1);
    layout->addWidget(errorPlace, 1);
    layout->addWidget(m_list, 1);
}

void FinancialSecurityLogsScreen::render(const AuditLogState &state)
{
    if (state.isRefused) {
        closeWhenShown();
        return;
    }
    // The three flags rank the cases: loading beats an error, an error beats an empty trail, and
    // the list takes what is left. With an old error still in the state, a new load shows the
    // spinner alone; with neither, 0 entries give the message and 3 give the list.
    const bool showsError = !state.isLoading && state.errorText.has_value();
    const bool showsSafe = !state.isLoading && !showsError && state.entries.isEmpty();
    const bool showsList = !state.isLoading && !showsError && !showsSafe;
    m_spinner->setVisible(state.isLoading);
    m_safe->setVisible(showsSafe);
    // Hides the wrapper and not just the card, as an empty wrapper would still claim its share of
    // the height.
    m_error->parentWidget()->setVisible(showsError);
    m_error->setErrorText(state.errorText.value_or(QString()));
    m_list->setVisible(showsList);
    if (showsList)
        showEntries(state.entries);
}

void FinancialSecurityLogsScreen::showEntries(const QList<AuditLogEntry> &entries)
{
    // A state that brings the same entries leaves the rows standing. The remembered list starts
    // empty and render() passes no empty list, so the first call builds.
    if (entries == m_listed)
        return;
    m_listed = entries;
    LayoutClearing::clearLater(m_rows);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Dividers go between rows: 3 entries get 2 of them.
        if (i > 0) {
            auto *divider = new QFrame;
            StyleRole::set(divider, StyleRole::divider);
            m_rows->addWidget(divider);
        }
        auto *row = new AuditLogRow(entries.at(i));
        connect(row, &AuditLogRow::clicked, this, &FinancialSecurityLogsScreen::openDetails);
        m_rows->addWidget(row);
    }
}

void FinancialSecurityLogsScreen::openDetails(const AuditLogEntry &entry)
{
    auto *dialog = new AuditLogDetailsDialog(entry, this);
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed;
    // otherwise each one opened would stay until the screen goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Made for someone who is not a manager, the page leaves as soon as the router has shown it.
void FinancialSecurityLogsScreen::closeWhenShown()
{
    m_spinner->hide();
    m_safe->hide();
    m_error->parentWidget()->hide();
    m_list->hide();
    // The constructor's own render() can lead here before the page is in a router, so the pop
    // waits for the event loop. With `this` as context the call is dropped if the screen is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        AppRouter *router = AppRouter::of(this);
        // A second refusal queues a second call; this test keeps it from popping the page
        // underneath.
        if (router && router->currentPage() == this)
            router->pop();
    });
}

void FinancialSecurityLogsScreen::applyTheme()
{
    // The pixmap has its colour baked in, so each theme change needs a new one.
    m_safeIcon->setPixmap(
        AppIcons::pixmap(AppIcon::shield, 64, ToneColors::of(Tone::green).strong, devicePixelRatioF()));
}
