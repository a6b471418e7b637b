#pragma once

#include <QWidget>

#include "core/providers/billing_config.h"

// The green band at the top of the payments page: the title, the count of payments and expenses,
// the centre's billing type, the refresh action and the three actions (quick collection, record
// an expense, record a payment).
class PaymentsHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentsHeader)
public:
    PaymentsHeader(qsizetype payments, qsizetype expenses, BillingType billing, QWidget *parent = nullptr);

    // The billing chip's text: Arabic in both languages.
    static QString billingText(BillingType billing);

signals:
    void refreshClicked();
    void quickCollectionClicked();
    void recordExpenseClicked();
    void recordPaymentClicked();
};
