#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include "core/providers/billing_config.h"
#include "core/theme/app_icons.h"
#include "shared/models/payment_models.h"

// What the payment form offers for the centre's billing system, and how it names item types and
// payment methods.
namespace PaymentItemKinds {

// Monthly billing: monthly subscriptions only; per session: sessions only; otherwise all six.
QList<PaymentItemType> allowedTypes(BillingType billing);
// A session when it is allowed, else the first allowed type.
PaymentItemType newItemType(const QList<PaymentItemType> &allowed);

// The choice entry of a type: its icon text ("📝") and its label ("حصة").
QString typeIcon(PaymentItemType type);
QString typeLabel(PaymentItemType type);

// The form's header for the billing system: its title, colour and faint icon.
struct HeaderLook
{
    QString title;
    QColor color;
    AppIcon icon;
};
HeaderLook headerLook(BillingType billing);

// The payment methods in the order the form lists them, each with its backend name.
struct MethodEntry
{
    QString name;
    QString label;
};
QList<MethodEntry> methods();

} // namespace PaymentItemKinds
