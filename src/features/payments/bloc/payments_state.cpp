/*
 * Builds changed copies of the payments state and decides when two states are equal. copyWith
 * moves the supplied replacements into a copy, and operator== compares plain fields directly but
 * payments through allFields, so an edit inside a payment counts as a change.
 */
#include "features/payments/bloc/payments_state.h"

#include <tuple>

#include "shared/models/value_equality.h"

namespace {

// Ties references instead of copying, so the result is valid only while `p` lives. A payment field
// left out here would change without making two states unequal.
auto allFields(const Payment &p)
{
    return std::tie(p.id, p.studentId, p.studentName, p.amount, p.paidAmount, p.method, p.status, p.month,
        p.dueDate, p.paidDate, p.notes, p.receiptNumber, p.monthYear, p.isOverdue);
}

bool samePayments(const QList<Payment> &a, const QList<Payment> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!ValueEquality::equalFields(allFields(a[i]), allFields(b[i])))
            return false;
    }
    return true;
}

template<typename T> void take(T &field, std::optional<T> &replacement)
{
    if (replacement)
        field = std::move(*replacement);
}

} // namespace

PaymentsState PaymentsState::copyWith(Changes changes) const
{
    PaymentsState next = *this;
    take(next.status, changes.status);
    take(next.payments, changes.payments);
    take(next.filteredPayments, changes.filteredPayments);
    take(next.students, changes.students);
    take(next.expenses, changes.expenses);
    // Here T is itself an optional: an outer value holding none clears the filter, while an empty
    // outer value keeps it.
    take(next.statusFilter, changes.statusFilter);
    // Both sides are the same single optional, which take() cannot deduce a T for; an empty change
    // therefore keeps the old message.
    if (changes.errorMessage)
        next.errorMessage = std::move(changes.errorMessage);
    take(next.monthlyRevenue, changes.monthlyRevenue);
    take(next.monthlyExpenses, changes.monthlyExpenses);
    take(next.netProfit, changes.netProfit);
    take(next.overdueCount, changes.overdueCount);
    take(next.monthlyRevenueChart, changes.monthlyRevenueChart);
    if (changes.lastRecord)
        next.lastRecord = changes.lastRecord;
    return next;
}

bool PaymentsState::operator==(const PaymentsState &other) const
{
    return status == other.status && samePayments(payments, other.payments)
        && samePayments(filteredPayments, other.filteredPayments) && students == other.students
        && expenses == other.expenses && statusFilter == other.statusFilter
        && errorMessage == other.errorMessage && monthlyRevenue == other.monthlyRevenue
        && monthlyExpenses == other.monthlyExpenses && netProfit == other.netProfit
        && overdueCount == other.overdueCount && monthlyRevenueChart == other.monthlyRevenueChart
        && lastRecord == other.lastRecord;
}
