/*
 * Shows the centre's finances on one of three stacked pages: loading, failure or the dashboard.
 * The constructor builds all three once, and the build methods store the labels and cards that
 * render() fills later, so they have to run before the first render. The first load, the retry
 * button and the refresh shortcut send the same event to the bloc; its state changes lead back to
 * render(), which picks the page and rewrites the figures. A resize merely moves the cards between
 * a wide and a narrow arrangement.
 */
#include "features/reports/presentation/financial_dashboard_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/utils/form_utils.h"
#include "core/widgets/screen_util.h"
#include "features/reports/presentation/report_page_parts.h"
#include "features/reports/presentation/revenue_arc.h"
#include "features/reports/presentation/revenue_ranking_card.h"
#include "features/reports/presentation/revenue_trend_card.h"
#include "platform/clock.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/stat_card.h"

namespace {

// The leading space is part of it, as it is appended straight to the number.
const QString pound = QStringLiteral(" جنيه");

// One figure of the main card: its icon, its label and the amount (object name `valueName`).
QWidget *amountRow(
    AppIcon icon, const QColor &color, const QString &label, const QString &valueName, QLabel *&value)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto *picture = new QLabel;
    picture->setPixmap(AppIcons::pixmap(icon, 22, color));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *caption = new QLabel(label);
    caption->setObjectName(QStringLiteral("amountLabel"));
    // Handed back through the reference, so the caller can set the amount later; the row's layout
    // makes the row its owner.
    value = new QLabel;
    value->setObjectName(valueName);
    value->setFont(AppTypography::titleMediumStyle().withWeight(700).font());
    texts->addWidget(caption);
    texts->addWidget(value);
    line->addWidget(picture);
    line->addLayout(texts, 1);
    return row;
}

} // namespace

FinancialDashboardView::FinancialDashboardView(ReportsBloc::Repositories repositories, QWidget *parent)
    : QWidget(parent)
    , m_bloc(repositories)
{
    setObjectName(QStringLiteral("financialDashboardView"));
    StyleRole::set(this, StyleRole::page);
    m_stack = new QStackedLayout(this);
    m_loading = buildLoading();
    m_failure = buildFailure();
    m_dashboard = buildDashboard();
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_dashboard);
    // A theme change takes the same path as a new state, because render() also sets the arc's dark
    // flag.
    connect(&m_bloc, &StateHolderBase::stateChanged, this, &FinancialDashboardView::render);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &FinancialDashboardView::render);
    // Follows the platform's own refresh key, F5 on Windows for one.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { m_bloc.add(LoadReportData {}); });
    render();
    // Asked for after the signal is connected and the present state drawn, so the changes the load
    // brings find a page ready to show them.
    m_bloc.add(LoadReportData {});
}

FinancialDashboardView::~FinancialDashboardView()
{
    // The destructor's body runs before members and child widgets are destroyed, so whatever
    // closing the bloc sets off still finds the pages alive.
    m_bloc.close();
}

// Shortens an amount by its size, with one decimal once a unit is used: 2,500,000 becomes "2.5M",
// 45,300 becomes "45.3K" and 950 stays "950". The bounds belong to the larger unit, so exactly
// 1,000 reads "1.0K".
QString FinancialDashboardView::_formatNumber(double amount)
{
    if (amount >= 1'000'000)
        return FormUtils::fixedHalfUp(amount / 1'000'000, 1) + QStringLiteral("M");
    if (amount >= 1'000)
        return FormUtils::fixedHalfUp(amount / 1'000, 1) + QStringLiteral("K");
    return FormUtils::fixedHalfUp(amount, 0);
}

// Takes a percentage, not a fraction. The bounds are inclusive: 80 is green, 79 and 50 are amber,
// and anything below 50 is red.
QColor FinancialDashboardView::collectionRateColor(double collectionRate)
{
    if (collectionRate >= 80)
        return QColor(0x10, 0xB9, 0x81);
    if (collectionRate >= 50)
        return QColor(0xF5, 0x9E, 0x0B);
    return QColor(0xEF, 0x44, 0x44);
}

QWidget *FinancialDashboardView::buildLoading()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *spinner = new LoadingIndicator;
    spinner->setMinimumHeight(80);
    column->addWidget(spinner);
    auto *text = new QLabel(QStringLiteral("جاري تحليل البيانات المالية..."));
    text->setObjectName(QStringLiteral("financeLoadingText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
    return page;
}

QWidget *FinancialDashboardView::buildFailure()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::error, 56, QColor(0xEF, 0x44, 0x44)));
    icon->setAlignment(Qt::AlignCenter);
    // Left empty here; render() puts the state's message in it before this page is shown.
    m_errorText = new QLabel;
    m_errorText->setObjectName(QStringLiteral("financeErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    auto *retry = new AppButton(QStringLiteral("إعادة المحاولة"));
    retry->setObjectName(QStringLiteral("financeRetryButton"));
    connect(retry, &AppButton::clicked, this, [this] { m_bloc.add(LoadReportData {}); });
    column->addWidget(icon);
    column->addWidget(m_errorText);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget *FinancialDashboardView::buildDashboard()
{
    // Set by scrollingPage(). The sections below are appended to it one after another, so their
    // order here is their order on screen.
    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = ReportPageParts::scrollingPage(QStringLiteral("financialDashboardPage"), column);

    // Header: the title, the month and the live badge.
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("لوحة التحكم المالية الذكية"));
    title->setObjectName(QStringLiteral("financeTitle"));
    title->setFont(AppTypography::headlineSmallStyle().withWeight(700).font());
    m_period = new QLabel;
    m_period->setObjectName(QStringLiteral("financePeriod"));
    titles->addWidget(title);
    titles->addWidget(m_period);
    auto *live = new QLabel(QStringLiteral("● مباشر"));
    live->setObjectName(QStringLiteral("liveBadge"));
    live->setStyleSheet(QStringLiteral("QLabel { background: #10B981; color: white; border-radius: 10px;"
                                       " padding: 4px 10px; font-weight: 600; }"));
    auto *header = new QHBoxLayout;
    header->addLayout(titles, 1);
    header->addWidget(live, 0, Qt::AlignTop);
    column->addLayout(header);

    // The main card: the arc with the collection rate in it, and the three amounts.
    auto *main = new QFrame;
    main->setObjectName(QStringLiteral("mainRevenueCard"));
    StyleRole::set(main, StyleRole::card);
    auto *mainLayout = new FlowLayout(24, 16, main);
    mainLayout->setContentsMargins(20, 20, 20, 20);
    auto *gauge = new QWidget;
    auto *gaugeGrid = new QGridLayout(gauge);
    gaugeGrid->setContentsMargins(0, 0, 0, 0);
    m_arc = new RevenueArc;
    // Rounded once and used for both sides, so the arc's widget stays square.
    const int arcSide = qRound(ScreenUtil::w(180));
    m_arc->setFixedSize(arcSide, arcSide);
    auto *centre = new QWidget;
    auto *centreColumn = new QVBoxLayout(centre);
    centreColumn->setAlignment(Qt::AlignCenter);
    m_rate = new QLabel;
    m_rate->setObjectName(QStringLiteral("collectionRateText"));
    m_rate->setAlignment(Qt::AlignCenter);
    QFont mono(QStringLiteral("Roboto Mono"));
    // Used when the named family is not installed: the system then looks for another fixed-width
    // font, so the digits keep equal widths as the rate changes.
    mono.setStyleHint(QFont::Monospace);
    mono.setBold(true);
    mono.setPixelSize(28);
    m_rate->setFont(mono);
    auto *rateCaption = new QLabel(QStringLiteral("نسبة التحصيل"));
    rateCaption->setAlignment(Qt::AlignCenter);
    centreColumn->addWidget(m_rate);
    centreColumn->addWidget(rateCaption);
    gaugeGrid->addWidget(m_arc, 0, 0);
    // Shares the arc's grid cell, so the two overlap; being added later, the text lies on top.
    gaugeGrid->addWidget(centre, 0, 0, Qt::AlignCenter);
    auto *amounts = new QWidget;
    amounts->setMinimumWidth(220);
    auto *amountsColumn = new QVBoxLayout(amounts);
    amountsColumn->setContentsMargins(0, 0, 0, 0);
    amountsColumn->setSpacing(14);
    // Each amountRow() call also points its member at the new amount label. The members are
    // unusable before these calls, which is why the overdue label is coloured after them.
    amountsColumn->addWidget(amountRow(AppIcon::trendingUp, QColor(0x3B, 0x82, 0xF6),
        QStringLiteral("الإيراد المتوقع"), QStringLiteral("expectedRevenueValue"), m_expected));
    amountsColumn->addWidget(amountRow(AppIcon::money, QColor(0x10, 0xB9, 0x81),
        QStringLiteral("الإيراد الفعلي"), QStringLiteral("actualRevenueValue"), m_actual));
    amountsColumn->addWidget(amountRow(AppIcon::warning, QColor(0xEF, 0x44, 0x44),
        QStringLiteral("المبلغ المتأخر"), QStringLiteral("overdueAmountValue"), m_overdue));
    m_overdue->setStyleSheet(QStringLiteral("QLabel { color: #EF4444; }"));
    mainLayout->addWidget(gauge);
    mainLayout->addWidget(amounts);
    column->addWidget(main);

    // The centre's totals.
    auto *stats = new QWidget;
    m_statsGrid = new QGridLayout(stats);
    m_statsGrid->setContentsMargins(0, 0, 0, 0);
    m_statsGrid->setSpacing(12);
    // The four cards start at zero and get their figures in render(). They are in no grid until
    // placeCards() runs.
    m_students = new StatCard(QStringLiteral("الطلاب"), QStringLiteral("0"), QString(),
        AppIcons::icon(AppIcon::groups, Qt::white), QColor(0x3B, 0x82, 0xF6));
    m_teachers = new StatCard(QStringLiteral("المعلمون"), QStringLiteral("0"), QString(),
        AppIcons::icon(AppIcon::school, Qt::white), QColor(0x8B, 0x5C, 0xF6));
    m_subjects = new StatCard(QStringLiteral("المواد"), QStringLiteral("0"), QString(),
        AppIcons::icon(AppIcon::book, Qt::white), QColor(0xF5, 0x9E, 0x0B));
    m_attendance = new StatCard(QStringLiteral("الحضور"), QStringLiteral("0%"), QString(),
        AppIcons::icon(AppIcon::checkCircle, Qt::white), QColor(0x10, 0xB9, 0x81));
    // The two lists pair up by position, so a card added to one needs its name at the same index
    // in the other.
    const QList<StatCard *> cards { m_students, m_teachers, m_subjects, m_attendance };
    const QStringList names { "statStudents", "statTeachers", "statSubjects", "statAttendance" };
    for (int i = 0; i < cards.size(); ++i)
        cards[i]->setObjectName(names[i]);
    column->addWidget(stats);

    m_trend = new RevenueTrendCard;
    column->addWidget(m_trend);

    m_rankingsGrid = new QGridLayout;
    m_rankingsGrid->setSpacing(12);
    m_topTeachers = new RevenueRankingCard(QStringLiteral("أفضل المعلمين تحصيلاً"));
    m_topTeachers->setObjectName(QStringLiteral("topTeachersCard"));
    m_topCourses = new RevenueRankingCard(QStringLiteral("أفضل المواد ربحية"));
    m_topCourses->setObjectName(QStringLiteral("topCoursesCard"));
    column->addLayout(m_rankingsGrid);
    // Gives the stat and ranking cards their first cells. It assumes a wide page; resizeEvent()
    // corrects that once the real width is known.
    placeCards(true);
    column->addStretch(1);
    return scroll;
}

void FinancialDashboardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A width of exactly wideFrom already counts as wide.
    placeCards(width() >= wideFrom);
}

void FinancialDashboardView::placeCards(bool wide)
{
    // Resize events come in quick succession while a window is dragged; the cards are moved just
    // when the width crosses the bound.
    if (m_placedWide == wide)
        return;
    m_placedWide = wide;
    const QList<StatCard *> stats { m_students, m_teachers, m_subjects, m_attendance };
    const int perRow = wide ? 4 : 2;
    for (int i = 0; i < stats.size(); ++i) {
        // removeWidget() takes the card out of the layout without hiding or deleting it, so it can
        // go straight into its new cell. With four per row all cards land in row 0; with two per
        // row, index 2 goes to row 1, column 0 and index 3 to row 1, column 1.
        m_statsGrid->removeWidget(stats[i]);
        m_statsGrid->addWidget(stats[i], i / perRow, i % perRow);
    }
    // A grid keeps a column's stretch after its widgets have left. Going from four columns to two,
    // columns 2 and 3 must return to 0 or they would go on taking a share of the width.
    for (int i = 0; i < 4; ++i)
        m_statsGrid->setColumnStretch(i, i < perRow ? 1 : 0);
    m_rankingsGrid->removeWidget(m_topTeachers);
    m_rankingsGrid->removeWidget(m_topCourses);
    m_rankingsGrid->addWidget(m_topTeachers, 0, 0);
    // Beside the teachers at row 0, column 1 when wide, beneath them at row 1, column 0 when
    // narrow. The second column's stretch follows the same choice, so that a narrow page gives the
    // first column the full width.
    m_rankingsGrid->addWidget(m_topCourses, wide ? 0 : 1, wide ? 1 : 0);
    m_rankingsGrid->setColumnStretch(0, 1);
    m_rankingsGrid->setColumnStretch(1, wide ? 1 : 0);
}

// Redraws everything from the bloc's present state and keeps nothing between calls, so it can run
// at any time after the pages are built. Loading and failure return early and leave the
// dashboard's earlier figures untouched behind them; any other status shows the dashboard.
void FinancialDashboardView::render()
{
    const ReportsState &state = m_bloc.state();
    if (state.status == ReportsStatus::loading) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (state.status == ReportsStatus::failure) {
        // A failure without a message of its own still gets a general one, so the page is not left
        // with a bare icon.
        m_errorText->setText(state.errorMessage.value_or(QStringLiteral("حدث خطأ")));
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    m_stack->setCurrentWidget(m_dashboard);
    // The month shown comes from the clock at the time of drawing, not from the loaded state; in
    // March 2025 it reads 3/2025.
    const QDate today = Clock::instance().now().date();
    m_period->setText(
        QStringLiteral("تحليل شامل للأداء المالي • %1/%2").arg(today.month()).arg(today.year()));
    m_arc->setDark(ThemeManager::instance().isDark());
    // The arc is filled from the two revenues while the text inside it prints the state's
    // collectionRate, so a change to how one is worked out has to be carried over to the other.
    m_arc->setProgress(RevenueArc::progressOf(state.expectedRevenue, state.actualRevenue));
    m_rate->setText(FormUtils::fixedHalfUp(state.collectionRate, 1) + QStringLiteral("%"));
    // Uses the same percentage that is printed, so the figure's colour changes at 50 and 80.
    m_rate->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(collectionRateColor(state.collectionRate).name()));
    m_expected->setText(_formatNumber(state.expectedRevenue) + pound);
    m_actual->setText(_formatNumber(state.actualRevenue) + pound);
    m_overdue->setText(_formatNumber(state.overdueAmount) + pound);
    m_students->setValue(QString::number(state.totalStudents));
    m_teachers->setValue(QString::number(state.totalTeachers));
    m_subjects->setValue(QString::number(state.totalSubjects));
    // Already a percentage, shown without decimals; the collection rate above keeps one.
    m_attendance->setValue(FormUtils::fixedHalfUp(state.attendanceRate, 0) + QStringLiteral("%"));
    m_trend->setTrend(state.monthlyRevenueTrend);
    m_topTeachers->setEntries(state.topTeachersByRevenue);
    m_topCourses->setEntries(state.topCoursesByRevenue);
}
