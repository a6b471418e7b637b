#pragma once

#include <QColor>
#include <QString>

#include <functional>

#include "shared/models/invoice_models.h"

class QLabel;
class QWidget;

// The upper half of the invoice screen: the month bar, the student's balance over all months and
// the card of the shown month's invoice with its lines and totals.
namespace InvoiceOverview {

// Previous month, the month's name and year, next month; the previous-month button sits at the
// start of the line.
QWidget *monthSelector(
    int month, int year, const std::function<void()> &previous, const std::function<void()> &next);

// What is due, paid and owed, on an orange card when the student owes money, green otherwise.
QWidget *balanceSummary(const StudentBalance &balance);

// The invoice's status badge, lines and totals; the header's button runs `recalculate`.
QWidget *invoiceCard(const StudentInvoice &invoice, const std::function<void()> &recalculate);

// A small coloured label over a tint, as badges and tags are.
QLabel *tag(const QString &text, const QColor &strong, const QColor &tint);

} // namespace InvoiceOverview
