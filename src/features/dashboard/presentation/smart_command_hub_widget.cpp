/*
 * Keeps up to three cards in one column: a pulse card made once and updated, a forecast card that
 * exists only while the role is manager, and a reports card built anew on each render. Both
 * setData() and the centre's change signal end in render(), which works from the stored pulse,
 * forecast and theme, so a role change redraws with the data last given. A tapped report row makes
 * its page through the matching callback in m_pages and pushes it on the router.
 */
#include "features/dashboard/presentation/smart_command_hub_widget.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/providers/center_provider.h"
#include "core/providers/role_access.h"
#include "core/routing/app_router.h"
#include "features/dashboard/presentation/center_pulse_widget.h"
#include "features/dashboard/presentation/dashboard_card.h"
#include "features/dashboard/presentation/dashboard_list_row.h"
#include "features/dashboard/presentation/financial_forecast_widget.h"
#include "platform/async.h"

SmartCommandHubWidget::SmartCommandHubWidget(CenterProvider &center, CommandHubPages pages, QWidget *parent)
    : QWidget(parent)
    , m_center(center)
    , m_pages(std::move(pages))
    , m_column(new QVBoxLayout(this))
    , m_pulseCard(new CenterPulseWidget({}, false))
{
    setObjectName(QStringLiteral("smartCommandHub"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    m_column->addWidget(m_pulseCard);
    connect(&m_center, &ChangeNotifier::changed, this, &SmartCommandHubWidget::render);
    // Until setData() is called the cards show default-constructed data in the light theme.
    render();
}

void SmartCommandHubWidget::setData(
    const CenterPulse &centerPulse, const FinancialForecast &financialForecast, bool isDark)
{
    m_pulse = centerPulse;
    m_forecast = financialForecast;
    m_isDark = isDark;
    render();
}

void SmartCommandHubWidget::render()
{
    m_pulseCard->setData(m_pulse, m_isDark);
    if (m_center.isManager()) {
        if (m_forecastCard) {
            m_forecastCard->setData(m_forecast, m_isDark);
        } else {
            m_forecastCard = new FinancialForecastWidget(m_forecast, m_isDark);
            // Index 1 is right below the pulse card; a reports card already standing there moves
            // down.
            m_column->insertWidget(1, m_forecastCard);
        }
    } else if (m_forecastCard) {
        // Deleting the widget takes it out of the column and clears the QPointer, so a later
        // return to manager makes a new card.
        delete m_forecastCard;
    }
    // A row may be the one whose click is being handled: the old card goes later.
    if (m_reportsCard) {
        // Taken out of the column and hidden at once, because deleteLater() leaves it alive until
        // control returns to the event loop and both cards would show until then.
        m_column->removeWidget(m_reportsCard);
        m_reportsCard->hide();
        m_reportsCard->deleteLater();
    }
    m_reportsCard = buildReportsCard();
    m_column->addWidget(m_reportsCard);
}

QWidget *SmartCommandHubWidget::buildReportsCard()
{
    auto *card = new QFrame;
    QVBoxLayout *column = DashboardCard::frame(card, QStringLiteral("advancedReports"), m_isDark,
        AppIcon::shield, QColor(0x6366F1), QStringLiteral("الرقابة والتقارير المتقدمة"));

    // The rows are collected first so that dividers fall only between rows that are present: three
    // rows get two dividers, a single row none.
    QList<QWidget *> rows;
    // What each student paid is one of the centre's reports: only the roles that open the reports
    // see the row, as the page opens over the dashboard without passing the guard.
    if (RoleAccess::mayOpen(m_center.role(), QStringLiteral("/reports"))) {
        rows.append(_buildActionRow(QStringLiteral("profitabilityReportRow"), AppIcon::analytics,
            QColor(0x3B82F6), m_pages.studentProfitability, QStringLiteral("تحليل تكاليف وأرباح الطلاب"),
            QStringLiteral("تقرير ربحية الطلاب")));
    }
    if (m_center.isManager()) {
        rows.append(_buildActionRow(QStringLiteral("financialAuditLogRow"), AppIcon::shield, QColor(0xEF4444),
            m_pages.financialSecurityLogs, QStringLiteral("تتبع العمليات وحركات الحضور والدفع"),
            QStringLiteral("سجل الرقابة المالية")));
    }
    // Added for any role, so the card has at least this row.
    rows.append(_buildActionRow(QStringLiteral("systemLogRow"), AppIcon::bug, QColor(0x8B5CF6),
        m_pages.systemDebugLogs, QStringLiteral("فحص استجابة المزامنة والتخزين المحلي"),
        QStringLiteral("سجلات النظام (Debug)")));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            column->addWidget(DashboardCard::divider(m_isDark));
        column->addWidget(rows[i]);
    }
    return card;
}

// The subtitle comes before the title here, the reverse of DashboardRowContent; both are strings,
// so swapping them still compiles.
QWidget *SmartCommandHubWidget::_buildActionRow(const QString &objectName, AppIcon icon, const QColor &accent,
    const std::function<QWidget *()> &openPage, const QString &subtitle, const QString &title)
{
    DashboardRowContent content { objectName, icon, accent, title, subtitle, {}, true, m_isDark };
    // The callback is captured by copy, since the reference passed in need not last until the tap.
    // The router is looked up at the tap, and without a router or a page callback nothing happens.
    return DashboardListRow::tappable(content, [this, openPage] {
        AppRouter *router = AppRouter::of(this);
        if (router && openPage)
            Async::start(router->pushPage(openPage()));
    });
}
