#pragma once

#include <QWidget>

#include "features/reports/bloc/reports_bloc.h"

class CenterProvider;
class CentreGate;
class ReportsView;

// The reports screen ("/reports"): without a centre only the notice that the account's data was
// not found; once the centre is known, the reports page with a state holder of its own over the
// root's repositories, which lives and ends with the screen.
class ReportsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportsScreen)
public:
    // The repositories and the centre context are the root's and outlive the screen.
    ReportsScreen(ReportsBloc::Repositories repositories, CenterProvider &center, QWidget *parent = nullptr);

    // None until a centre is known.
    ReportsView *view() const;

private:
    CentreGate *m_gate;
};
