#pragma once

#include <QString>

#include <optional>
#include <variant>

// Reads the shown month's invoice, the balance and the siblings again. With
// `applyStandingDiscount` the student's standing discount is put on an invoice that has none.
struct LoadInvoice
{
    bool applyStandingDiscount = true;
};

// Shows the month `step` months away (-1 the one before) and loads it.
struct MoveInvoiceMonth
{
    int step = 0;
};

struct RecalculateInvoice
{
};

struct PayInvoice
{
    QString method;
    double amount = 0;
};

struct VoidInvoicePayment
{
    QString paymentId;
};

struct ApplyInvoiceDiscount
{
    QString type;
    QString invoiceId;
    std::optional<QString> reason;
    double value = 0;
};

struct RemoveInvoiceDiscount
{
    QString invoiceId;
};

using SmartInvoiceEvent = std::variant<LoadInvoice, MoveInvoiceMonth, RecalculateInvoice, PayInvoice,
    VoidInvoicePayment, ApplyInvoiceDiscount, RemoveInvoiceDiscount>;
