/*
 * Turns each state of the dashboard's state holder into one of three stacked views: spinner,
 * failure or page of figures. State changes go through render(), which drops the views that no
 * longer apply and hands the figures on to be built once and then refilled in place. A resize or a
 * theme change takes a shorter way to the same refill, but only while a page exists. The device
 * class kept here decides the arrangement, so it has to be updated before a page is built or
 * filled.
 */
#include "features/dashboard/presentation/dashboard_view.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>

#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/theme/app_icons.h"
#include "core/theme/theme_manager.h"
#include "core/widgets/screen_util.h"
#include "features/dashboard/bloc/dashboard_bloc.h"
#include "features/dashboard/presentation/dashboard_bottom_cards.h"
#include "features/dashboard/presentation/dashboard_quick_actions_widget.h"
#include "features/dashboard/presentation/dashboard_stats_deck_widget.h"
#include "features/dashboard/presentation/dashboard_welcome_header_widget.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/layout_tab_order.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/student_distribution_chart.h"
#include "shared/widgets/weekly_attendance_chart.h"
#include "shared/widgets/window_width_watcher.h"

namespace {

const QColor errorRed(0xEF4444);

// Two views side by side at `first` : `second` of the width on wide windows, else one above the
// other; both keep their own height.
QWidget *twoViews(const QString &objectName, bool sideBySide, QWidget *first, int firstShare, QWidget *second,
    int secondShare)
{
    auto *row = new QWidget;
    row->setObjectName(objectName);
    auto *layout = new QBoxLayout(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    // The shares divide the width only side by side; stacked they would divide the height, so both
    // are 0 there.
    layout->addWidget(first, sideBySide ? firstShare : 0, Qt::AlignTop);
    layout->addWidget(second, sideBySide ? secondShare : 0, Qt::AlignTop);
    return row;
}

// Drops a view that may be handling the click that replaces it: hidden now, deleted later.
template<typename View> void dropLater(QStackedLayout *stack, QPointer<View> &view)
{
    if (!view)
        return;
    stack->removeWidget(view);
    view->hide();
    view->deleteLater();
    // The pointer would clear itself only once the event loop has deleted the view. Clearing it
    // now lets the same call build a successor, since callers take a null pointer to mean there is
    // no such view.
    view = nullptr;
}

} // namespace

DashboardView::DashboardView(DashboardBloc &bloc, CenterProvider &center, NetworkMonitor &network,
    CommandHubPages pages, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_center(center)
    , m_network(network)
    , m_pages(std::move(pages))
    , m_stack(new QStackedLayout(this))
    , m_spinner(new LoadingIndicator)
    , m_deviceType(ResponsiveUtils::getDeviceType(this))
{
    setObjectName(QStringLiteral("dashboardView"));
    m_spinner->setObjectName(QStringLiteral("dashboardLoading"));
    m_stack->addWidget(m_spinner);

    // Stands for pulling the page down: the state holder shows the spinner until the new figures.
    auto *refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, this, [this] { m_bloc.add(RefreshDashboard {}); });
    connect(&m_bloc, &StateHolderBase::stateChanged, this, &DashboardView::render);
    // The device class comes from the window's width, which changes while the view keeps its own.
    connect(new WindowWidthWatcher(this), &WindowWidthWatcher::windowResized, this,
        &DashboardView::onWindowResized);
    // The hub and the bottom cards are told the theme as a value, so the page is filled again from
    // the current state to pass on the new one.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        if (m_figures)
            fillFigures(m_bloc.state());
    });
    // Parts that follow the user's role draw themselves anew when it is known; queued, so that the
    // Tab order is put back once they have.
    connect(
        &m_center, &ChangeNotifier::changed, this,
        [this] {
            if (m_figures)
                LayoutTabOrder::apply(m_figures->widget());
        },
        Qt::QueuedConnection);
    // The signal reports later changes only; this draws the state the holder is already in.
    render();
}

bool DashboardView::isWide(DeviceType type)
{
    return type == DeviceType::desktop || type == DeviceType::largeDesktop;
}

void DashboardView::onWindowResized()
{
    const DeviceType type = ResponsiveUtils::getDeviceType(this);
    // Most resize steps stay within one device class and need no work here.
    if (type == m_deviceType)
        return;
    // This has to be worked out before the new class overwrites the old one. Going from desktop to
    // largeDesktop leaves it false, so the page stays and only its padding, columns and spacing
    // are filled in again.
    const bool rearranged = isWide(type) != isWide(m_deviceType);
    m_deviceType = type;
    // Without a page the stored class is enough: buildFigures() reads it when the next page is
    // made.
    if (!m_figures)
        return;
    // Crossing the desktop breakpoint moves the hub and the charts: the page is laid out anew.
    if (rearranged)
        dropLater(m_stack, m_figures);
    showFigures(m_bloc.state());
}

void DashboardView::render()
{
    const DashboardState &state = m_bloc.state();
    switch (state.status) {
    case DashboardStatus::loading:
        // Loading discards the page rather than hiding it, so the figures that follow get a newly
        // built page, scrolled to the top.
        dropLater(m_stack, m_figures);
        dropLater(m_stack, m_failure);
        m_stack->setCurrentWidget(m_spinner);
        return;
    case DashboardStatus::failure: {
        dropLater(m_stack, m_figures);
        // Two failures can follow each other without a loading state between them; the earlier
        // view goes first so that the stack never holds both.
        dropLater(m_stack, m_failure);
        m_failure = buildFailure(failureText(state.errorMessage, AppStrings::of()));
        m_stack->addWidget(m_failure);
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    // Both go on to the check for stats below: an initial state without them shows the spinner,
    // and a success shows its figures.
    case DashboardStatus::initial:
    case DashboardStatus::success:
        break;
    }
    dropLater(m_stack, m_failure);
    if (!state.stats) {
        m_stack->setCurrentWidget(m_spinner);
        return;
    }
    showFigures(state);
}

// A missing message and an empty one are treated alike, so the failure view is never left without
// an explanation.
QString DashboardView::failureText(const std::optional<QString> &errorMessage, const AppStrings &strings)
{
    const QString message = errorMessage.value_or(QString());
    return message.isEmpty() ? strings.error() : message;
}

QWidget *DashboardView::buildFailure(const QString &message)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("dashboardFailure"));
    auto *column = new QVBoxLayout(view);
    // This stretch and the equal one at the end keep the icon, text and button in the middle of
    // the height.
    column->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(
        AppIcons::pixmap(AppIcon::error, qRound(ScreenUtil::sp(56)), errorRed, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *text = new QLabel(message);
    text->setObjectName(QStringLiteral("dashboardErrorText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *retry = new AppButton(AppStrings::of().retry(), AppButtonType::primary, AppButtonSize::medium);
    retry->setObjectName(QStringLiteral("retryDashboardButton"));
    // The click may lead to a state that drops this very view while the button is still emitting,
    // which is why render() uses dropLater() and not delete.
    connect(retry, &AppButton::clicked, this, [this] { m_bloc.add(LoadDashboard {}); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

void DashboardView::showFigures(const DashboardState &state)
{
    // An existing page is kept, so new figures arrive without losing the scroll position.
    if (!m_figures)
        buildFigures();
    fillFigures(state);
    m_stack->setCurrentWidget(m_figures);
}

// Builds the page's fixed frame without figures; fillFigures() must follow, as it sets the
// margins, the refresh text and the data. The plain pointers set here (m_page, m_refresh, m_deck,
// m_hub and the charts) point into this page and may be used only while m_figures is not null.
void DashboardView::buildFigures()
{
    const bool wide = isWide(m_deviceType);
    m_figures = new QScrollArea;
    m_figures->setObjectName(QStringLiteral("dashboardScroll"));
    // The page takes the viewport's width, so its parts wrap and grow downwards; with the
    // horizontal bar off, nothing could be scrolled sideways.
    m_figures->setWidgetResizable(true);
    m_figures->setFrameShape(QFrame::NoFrame);
    m_figures->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("dashboardPage"));
    m_page = new QVBoxLayout(page);
    m_page->setSpacing(24);

    auto *refreshRow = new QHBoxLayout;
    refreshRow->addStretch(1);
    m_refresh = new QToolButton;
    m_refresh->setObjectName(QStringLiteral("refreshDashboardButton"));
    m_refresh->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_refresh->setAutoRaise(true);
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setToolTip(QStringLiteral("F5"));
    m_refresh->setIcon(AppIcons::icon(AppIcon::refresh, QColor(0x3B82F6)));
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_bloc.add(RefreshDashboard {}); });
    refreshRow->addWidget(m_refresh);
    m_page->addLayout(refreshRow);

    m_page->addWidget(new DashboardWelcomeHeaderWidget(m_center, m_network));
    m_page->addWidget(new DashboardQuickActionsWidget(m_center));
    m_deck = new DashboardStatsDeckWidget(m_center);
    m_hub = new SmartCommandHubWidget(m_center, m_pages);
    m_page->addWidget(twoViews(QStringLiteral("deckAndHub"), wide, m_deck, 3, m_hub, 1));
    // Both charts start empty and get their data from fillFigures().
    m_weeklyChart = new WeeklyAttendanceChart({});
    m_distributionChart = new StudentDistributionChart({});
    m_page->addWidget(twoViews(QStringLiteral("charts"), wide, m_weeklyChart, 2, m_distributionChart, 1));
    // The bottom section goes above this; a short page keeps its rows at the top.
    m_page->addStretch(1);
    m_figures->setWidget(page);
    m_stack->addWidget(m_figures);
}

void DashboardView::fillFigures(const DashboardState &state)
{
    const bool isDark = ThemeManager::instance().isDark();
    const AppStrings strings = AppStrings::of();
    m_page->setContentsMargins(ResponsiveUtils::getPagePadding(this));
    m_refresh->setText(strings.pick(u"تحديث", u"Refresh"));
    // The theme handler gets here without checking for stats; when there are none the deck keeps
    // what it shows.
    if (state.stats) {
        m_deck->setStats(*state.stats, ResponsiveUtils::getGridColumns(this),
            qRound(ScreenUtil::w(ResponsiveUtils::getGridSpacing(this))));
    }
    m_hub->setData(state.centerPulse, state.financialForecast, isDark);
    m_weeklyChart->setData(state.weeklyAttendance);
    m_distributionChart->setData(state.studentDistribution);
    // The bottom cards take their data in the constructor, so the whole section is replaced on
    // each fill. After a new page was built, m_bottom may still be the section of the old page
    // awaiting deletion; removeWidget() then finds nothing in the new layout and does no harm.
    if (m_bottom) {
        m_page->removeWidget(m_bottom);
        m_bottom->hide();
        m_bottom->deleteLater();
    }
    m_bottom = isWide(m_deviceType) ? _buildDesktopBottomSection(isDark, state, strings)
                                    : _buildMobileBottomSection(isDark, state, strings);
    // The last item is the stretch, so the section goes just before it: with five rows and the
    // stretch, count() is 6 and the section gets index 5.
    m_page->insertWidget(m_page->count() - 1, m_bottom);
    // Qt puts newly made widgets at the end of the focus chain, so the Tab order is set again
    // after the section is replaced.
    LayoutTabOrder::apply(m_figures->widget());
}

QWidget *DashboardView::_buildMobileBottomSection(
    bool isDark, const DashboardState &state, const AppStrings &strings)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("bottomSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(new TodayScheduleCard(isDark, state.todaySessions, strings));
    column->addWidget(new RecentActivitiesCard(isDark, state.recentNotifications, strings));
    column->addWidget(new DashboardAlertsCard(isDark, state.overduePayments, strings));
    return section;
}

// The schedule takes two shares of the width, and the activities above the alerts take one. With
// 920 to divide and the gap of 20, that is about 600 and 300 if the cards' minimum widths allow
// it.
QWidget *DashboardView::_buildDesktopBottomSection(
    bool isDark, const DashboardState &state, const AppStrings &strings)
{
    auto *side = new QWidget;
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(new RecentActivitiesCard(isDark, state.recentNotifications, strings));
    column->addWidget(new DashboardAlertsCard(isDark, state.overduePayments, strings));
    QWidget *section = twoViews(QStringLiteral("bottomSection"), true,
        new TodayScheduleCard(isDark, state.todaySessions, strings), 2, side, 1);
    return section;
}
