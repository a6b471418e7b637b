#pragma once

#include <QFrame>
#include <QList>

#include "shared/models/models.h"

class QVBoxLayout;

// The desk's payments that wait for the user's say: their send got no answer and the student's
// invoice holds a payment of the same amount that may be another desk's, so nothing sends them
// until the user does. Each offers "send" (it was not booked) and "drop" (it is booked already).
// Hidden while none waits.
class AwaitingPaymentsPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AwaitingPaymentsPanel)
public:
    explicit AwaitingPaymentsPanel(QWidget *parent = nullptr);

    void setPayments(const QList<Payment> &payments);

signals:
    void sendRequested(const Payment &payment);
    void dropRequested(const Payment &payment);

private:
    QWidget *entry(const Payment &payment);

    QList<Payment> m_payments;
    QVBoxLayout *m_entries;
};
