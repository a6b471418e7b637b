#pragma once

#include <QString>

#include <optional>

#include <QList>

#include "shared/models/invoice_models.h"
#include "shared/models/models.h"

// A payment taken on this machine whose booking the backend has not confirmed yet.
struct PendingInvoicePayment
{
    Payment payment;
    // Held for the user's say at the fee desk; otherwise the sync sends it or finds it booked.
    bool awaitsDecision = false;

    bool operator==(const PendingInvoicePayment &) const = default;
};

// What the invoice screen shows: one month of one student.
struct SmartInvoiceState
{
    int month = 1;
    int year = 2000;
    // Of the shown month; none until a load succeeds.
    std::optional<StudentInvoice> invoice;
    std::optional<StudentBalance> balance;
    std::optional<SiblingInfo> siblingInfo;
    // The student's payments of the shown month that this machine holds and the backend has not
    // confirmed yet, each with whether it waits for the user's say.
    QList<PendingInvoicePayment> pendingHere;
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
