#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <optional>

#include "features/payments/bloc/smart_invoice_state.h"
#include "shared/models/invoice_models.h"

class QWidget;

// The payment side of the invoice screen: the two payment buttons and the history of the
// invoice's payments, each with its void button.
namespace InvoicePaymentsSection {

// The method codes the payment dialog offers, in its order.
const QStringList &offeredMethods();
// The dialog's chip label of an offered code.
QString chipLabel(const QString &method);
// The history's name of a method code; any unknown code reads as cash.
QString methodName(const QString &method);
QIcon methodIcon(const QString &method, const QColor &color);

// "دفع كامل" and "دفع جزئي" while something remains to be paid, else nullptr. `pay` gets the
// amount to start from (none for a partial payment).
QWidget *paymentActions(const StudentInvoice &invoice, const std::function<void(std::optional<double>)> &pay);

// The payment's day as the local calendar date "yyyy/MM/dd"; empty without a date.
QString paidDate(const InvoicePayment &payment);

// The history card, or nullptr without payments. `voidPayment` gets the payment's id text.
QWidget *paymentHistory(
    const StudentInvoice &invoice, const std::function<void(const QString &)> &voidPayment);

// The payments of the month taken on this machine that the backend has not confirmed yet, each
// with its amount, time and what it waits for; nullptr when there are none.
QWidget *pendingHere(const QList<PendingInvoicePayment> &pending);

} // namespace InvoicePaymentsSection
