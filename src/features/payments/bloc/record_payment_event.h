#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <variant>

#include "shared/models/models.h"
#include "shared/models/payment_models.h"

// Records the form's payment: its items, method and notes, for the chosen student (none when no
// student is chosen yet).
struct SubmitPayment
{
    std::optional<Student> student;
    QList<PaymentItem> items;
    QString method;
    QString notes;
};

// A student was chosen for the payment.
struct ChooseStudent
{
    Student student;
};

using RecordPaymentEvent = std::variant<SubmitPayment, ChooseStudent>;
