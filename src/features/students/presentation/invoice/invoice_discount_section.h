#pragma once

#include <QString>

#include <functional>

#include "shared/models/invoice_models.h"

class QWidget;

// The discount card of the invoice screen: the sibling hint, the discount applied to the invoice
// with its note, and the buttons that open the discount sheet and remove the discount.
namespace InvoiceDiscountSection {

// "يوجد شقيق (1) مسجل في المركز ← يستحق خصم توأم" for one sibling, "أشقاء" for more.
QString siblingLine(int siblingCount);

// Nullptr when the invoice has no invoice id.
QWidget *discountCard(const StudentInvoice &invoice, const SiblingInfo &siblingInfo,
    const std::function<void()> &edit, const std::function<void(const QString &invoiceId)> &remove);

} // namespace InvoiceDiscountSection
