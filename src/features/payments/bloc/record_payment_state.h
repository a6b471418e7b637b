#pragma once

#include "features/payments/domain/payment_item_options.h"

// Where the record-payment form is.
enum class RecordPaymentStep {
    editing,
    saving,
    // The payment was recorded: the form gives way to the page it came from.
    recorded,
};

// What the record-payment form shows of its flow; the items themselves are the form's.
struct RecordPaymentState
{
    RecordPaymentStep step = RecordPaymentStep::editing;
    // What the item cards offer for the chosen student; empty again with each student chosen.
    PaymentItemOptions itemOptions;

    bool isSaving() const { return step == RecordPaymentStep::saving; }
    bool operator==(const RecordPaymentState &other) const = default;
};

// What a message about recording a payment tells.
enum class RecordPaymentNotice {
    chooseStudent,
    invalidAmount,
    recorded,
    failed,
};
