#pragma once

#include <QString>

// How one member of a group stands with this month's fee, as the backend's payment status tells.
struct GroupPaymentStatus
{
    // Empty when the backend sent none.
    QString studentId;
    // "paid", "partial" or "pending"; "pending" when none was sent.
    QString invoiceStatus = QStringLiteral("pending");
    // 0 when absent.
    double totalAmount = 0;
    double remaining = 0;

    bool operator==(const GroupPaymentStatus &) const = default;
};
