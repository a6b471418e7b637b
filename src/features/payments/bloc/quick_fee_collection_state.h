#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "shared/models/invoice_models.h"
#include "shared/models/models.h"
#include "shared/models/pricing_models.h"

// What the fee desk shows: the prices and the one selected, the student and their invoice of this
// month, the two typed fields, and the money received today.
struct QuickFeeCollectionState
{
    bool isLoading = true;
    std::optional<QString> errorMessage;
    // The centre's currently valid prices, in the order they were read.
    QList<CoursePrice> coursePrices;
    std::optional<CoursePrice> selectedPrice;
    std::optional<Student> selectedStudent;
    // The selected student's invoice of this month; none until it was read, and offline.
    std::optional<StudentInvoice> studentInvoice;
    // Money received today, newest first; none for a role that takes fees but does not see the
    // centre's payments.
    QList<Payment> todayPayments;
    // Whether the user's role sees the centre's takings: the day's total and the day's log.
    bool showsDayTakings = true;
    // Payments whose send got no answer and which may be booked already (the invoice holds a like
    // payment, perhaps another desk's): each waits for the user to send it or drop it.
    QList<Payment> awaitingDecision;
    // An amount that replaces the card's, and a note added to the payment's notes, as typed.
    QString amountText;
    QString noteText;
    bool isSaving = false;

    bool operator==(const QuickFeeCollectionState &other) const = default;
};

// How a message of the desk reads.
enum class QuickDeskNoticeKind {
    warning,
    success,
    failure,
};
