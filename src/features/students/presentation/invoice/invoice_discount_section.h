#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class QWidget;

// The discount card of the invoice screen: the sibling hint, the discount applied to the invoice
// with its note, and the buttons that open the discount sheet and remove the discount.
namespace InvoiceDiscountSection {

// "يوجد شقيق (1) مسجل في المركز ← يستحق خصم توأم" for one sibling, "أشقاء" for more.
QString siblingLine(int siblingCount);

// Nullptr when the invoice has no "invoice_id".
QWidget *discountCard(const QJsonObject &invoice, const QJsonObject &siblingInfo, const std::function<void()> &edit,
                      const std::function<void(const QString &invoiceId)> &remove);

} // namespace InvoiceDiscountSection
