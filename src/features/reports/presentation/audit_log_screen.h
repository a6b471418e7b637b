#pragma once

#include <QWidget>

#include "features/reports/bloc/audit_log_bloc.h"

class CenterProvider;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class LoadingIndicator;
class ReportsRepository;
class StudentsReportErrorCard;

// The centre's financial audit trail, for managers: who added, changed or deleted a row of a
// sensitive table and when, each entry opening the row before and after the change. Pushed over
// the dashboard; it reads the trail once per visit and closes itself for anyone but a manager.
class FinancialSecurityLogsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FinancialSecurityLogsScreen)
public:
    // `repository` and `center` are the root's and outlive the screen.
    FinancialSecurityLogsScreen(
        ReportsRepository &repository, CenterProvider &center, QWidget *parent = nullptr);

    AuditLogBloc &bloc() { return m_bloc; }

private:
    void buildUi();
    void render(const AuditLogState &state);
    void showEntries(const QList<AuditLogEntry> &entries);
    void openDetails(const AuditLogEntry &entry);
    void closeWhenShown();
    void applyTheme();

    AuditLogBloc m_bloc;
    LoadingIndicator *m_spinner = nullptr;
    QWidget *m_safe = nullptr;
    QLabel *m_safeIcon = nullptr;
    StudentsReportErrorCard *m_error = nullptr;
    QScrollArea *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
    // The entries the list was last built from.
    QList<AuditLogEntry> m_listed;
};
