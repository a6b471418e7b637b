/*
 * Puts the insights page behind a gate that depends on the centre. The gate gets a function that
 * builds the page, which keeps its own copy of the repositories because it can run after the
 * constructor has returned.
 */
#include "features/reports/presentation/smart_financial_dashboard_screen.h"

#include <QVBoxLayout>

#include "features/reports/presentation/financial_dashboard_view.h"
#include "shared/widgets/centre_gate.h"

SmartFinancialDashboardScreen::SmartFinancialDashboardScreen(
    ReportsBloc::Repositories repositories, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_gate(new CentreGate(
          center, [repositories](const QString &) { return new FinancialDashboardView(repositories); }))
{
    setObjectName(QStringLiteral("financialInsightsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_gate);
}

// The cast gives null both when the gate has no page and when its page is of another type.
FinancialDashboardView *SmartFinancialDashboardScreen::view() const
{
    return qobject_cast<FinancialDashboardView *>(m_gate->page());
}
