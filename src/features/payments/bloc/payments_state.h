#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "shared/models/models.h"

enum class PaymentsLoadingStatus {
    initial,
    loading,
    success,
    failure,
};

// How the last record write (RecordPayment or RecordExpense) ended, so that a screen confirms a
// write only once it was stored.
struct RecordOutcome
{
    // The event's ticket.
    quint64 ticket = 0;
    bool stored = false;
    bool operator==(const RecordOutcome &) const = default;
};

// What the payments screen shows. Immutable; equal when every field is equal, each payment
// compared field by field (a payment whose status changed is a change).
struct PaymentsState
{
    PaymentsLoadingStatus status = PaymentsLoadingStatus::initial;
    // Every loaded payment, and those that pass the status filter.
    QList<Payment> payments;
    QList<Payment> filteredPayments;
    QList<Student> students;
    QList<Expense> expenses;
    // None: all statuses.
    std::optional<PaymentStatus> statusFilter;
    std::optional<QString> errorMessage;
    // This calendar month's money: payments by paid date, expenses by date.
    double monthlyRevenue = 0;
    double monthlyExpenses = 0;
    double netProfit = 0;
    int overdueCount = 0;
    // The last six months, oldest first: {"month": Arabic name, "monthNumber": 1 to 12, "revenue": real}.
    QList<QVariantMap> monthlyRevenueChart;
    // None until a record write has ended.
    std::optional<RecordOutcome> lastRecord;

    // Replacements; a field left empty keeps its value. `statusFilter` holds an optional itself,
    // so that a change can set the filter to none.
    struct Changes
    {
        std::optional<PaymentsLoadingStatus> status {};
        std::optional<QList<Payment>> payments {};
        std::optional<QList<Payment>> filteredPayments {};
        std::optional<QList<Student>> students {};
        std::optional<QList<Expense>> expenses {};
        std::optional<std::optional<PaymentStatus>> statusFilter {};
        std::optional<QString> errorMessage {};
        std::optional<double> monthlyRevenue {};
        std::optional<double> monthlyExpenses {};
        std::optional<double> netProfit {};
        std::optional<int> overdueCount {};
        std::optional<QList<QVariantMap>> monthlyRevenueChart {};
        std::optional<RecordOutcome> lastRecord {};
    };

    PaymentsState copyWith(Changes changes) const;
    bool operator==(const PaymentsState &other) const;
};
