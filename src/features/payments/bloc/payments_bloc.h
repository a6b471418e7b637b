#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "features/payments/bloc/payments_event.h"
#include "features/payments/bloc/payments_state.h"
#include "platform/bloc.h"

class ExpensesRepository;
class PaymentRepository;
class StudentsRepository;

// The payments screen's state holder: loads the centre's payments, students and expenses, computes
// this month's figures and the last six months of revenue, filters the payments by status, records
// money received towards a payment and records expenses. A newer load makes an older one's answer
// unwanted.
class PaymentsBloc final : public Bloc<PaymentsEvent, PaymentsState>
{
public:
    PaymentsBloc(ExpensesRepository &expenses, PaymentRepository &payments, StudentsRepository &students,
        QObject *parent = nullptr);

    // "revenue" (paid amounts of this month's payments, by paid date), "expenses" (this month's
    // expenses, by date), "profit" (their difference) and "overdue" (every overdue payment).
    QMap<QString, double> _calculateStats(
        const QList<Payment> &payments, const QList<Expense> &expenses) const;
    // The last six months, oldest first, each with the paid amounts of the payments billed to it
    // (PaymentMonth::of): year and month both count.
    QList<QVariantMap> _generateMonthlyRevenueChartData(const QList<Payment> &payments) const;
    // The loaded payments of that status, in loaded order; all of them for none.
    QList<Payment> _applyCurrentFilters(std::optional<PaymentStatus> statusFilter) const;

private:
    QCoro::Task<> _onLoadPayments(LoadPayments event);
    QCoro::Task<> _onFilterPayments(FilterPayments event);
    QCoro::Task<> _onRecordPayment(RecordPayment event);
    QCoro::Task<> _onRecordExpense(RecordExpense event);

    ExpensesRepository &m_expenses;
    PaymentRepository &m_payments;
    StudentsRepository &m_students;
    // Every payment of the last successful load; filters and records work on it.
    QList<Payment> m_allPayments;
    quint64 m_loadGeneration = 0;
};
