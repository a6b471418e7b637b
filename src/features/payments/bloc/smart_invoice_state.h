#pragma once

#include <QString>

#include <optional>

#include "shared/models/invoice_models.h"

// What the invoice screen shows: one month of one student.
struct SmartInvoiceState
{
    int month = 1;
    int year = 2000;
    // Of the shown month; none until a load succeeds.
    std::optional<StudentInvoice> invoice;
    std::optional<StudentBalance> balance;
    std::optional<SiblingInfo> siblingInfo;
    bool isLoading = true;
    std::optional<QString> error;

    bool operator==(const SmartInvoiceState &other) const = default;
};

// How a message about a change of the invoice reads: a plain notice, a success or a failure.
enum class InvoiceNoticeKind {
    info,
    success,
    failure,
};
