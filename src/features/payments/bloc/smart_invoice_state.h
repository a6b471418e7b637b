#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// What the invoice screen shows: one month of one student.
struct SmartInvoiceState
{
    int month = 1;
    int year = 2000;
    // Of the shown month; none until a load succeeds.
    std::optional<QJsonObject> invoice;
    std::optional<QJsonObject> balance;
    std::optional<QJsonObject> siblingInfo;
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
