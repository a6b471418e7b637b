#pragma once

#include <QString>

#include <optional>
#include <variant>

#include "shared/models/models.h"

// Loads the centre's payments, students and expenses together.
struct LoadPayments
{
    bool operator==(const LoadPayments &) const = default;
};

// Shows only the payments of one status; none shows all.
struct FilterPayments
{
    std::optional<PaymentStatus> status;
    bool operator==(const FilterPayments &) const = default;
};

// Money received towards one loaded payment.
struct RecordPayment
{
    QString paymentId;
    QString studentId;
    double amount = 0;
    PaymentMethod method = PaymentMethod::cash;
    // Chosen by the sender to recognise this write's outcome in PaymentsState::lastRecord; 0 when
    // nobody waits for it.
    quint64 ticket = 0;
    bool operator==(const RecordPayment &) const = default;
};

struct RecordExpense
{
    QString title;
    double amount = 0;
    ExpenseCategory category = ExpenseCategory::other;
    PaymentMethod method = PaymentMethod::cash;
    QString description;
    // As RecordPayment::ticket.
    quint64 ticket = 0;
    bool operator==(const RecordExpense &) const = default;
};

using PaymentsEvent = std::variant<LoadPayments, FilterPayments, RecordPayment, RecordExpense>;
