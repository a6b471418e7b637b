#pragma once

#include <QWidget>

#include "features/reports/bloc/reports_bloc.h"

class CenterProvider;
class CentreGate;
class FinancialDashboardView;

// The financial insights screen ("/financial-insights", "/reports/analytics"): without a centre
// only the notice that the account's data was not found; once the centre is known, the month's
// money at a glance from a state holder of its own, which lives and ends with the screen.
class SmartFinancialDashboardScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmartFinancialDashboardScreen)
public:
    // The repositories and the centre context are the root's and outlive the screen.
    SmartFinancialDashboardScreen(
        ReportsBloc::Repositories repositories, CenterProvider &center, QWidget *parent = nullptr);

    // None until a centre is known.
    FinancialDashboardView *view() const;

private:
    CentreGate *m_gate;
};
