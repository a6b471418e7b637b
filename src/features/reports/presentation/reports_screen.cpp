/*
 * Fills itself with a gate that is given a factory for the reports page. The factory holds its own
 * copy of the repositories but only a reference to the centre context.
 */
#include "features/reports/presentation/reports_screen.h"

#include <QVBoxLayout>

#include "features/reports/presentation/reports_view.h"
#include "shared/widgets/centre_gate.h"

ReportsScreen::ReportsScreen(ReportsBloc::Repositories repositories, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_gate(new CentreGate(
          center, [repositories, &center](const QString &) { return new ReportsView(repositories, center); }))
{
    setObjectName(QStringLiteral("reportsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_gate);
}

ReportsView *ReportsScreen::view() const
{
    // The cast gives null both for no page and for a page of another type, so callers must check
    // the result.
    return qobject_cast<ReportsView *>(m_gate->page());
}
