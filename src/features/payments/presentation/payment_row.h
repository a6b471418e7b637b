#pragma once

#include <QWidget>

#include "shared/models/models.h"

// One payment of the list: the student with an avatar, paid and due (and what remains), the month,
// the method, the status pill and, for every status but paid, the button that records money
// towards it.
class PaymentRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentRow)
public:
    // Widths of the fixed columns; the student column takes the rest. The list's header row uses
    // them too.
    static constexpr int amountWidth = 130;
    static constexpr int monthWidth = 100;
    static constexpr int methodWidth = 120;
    static constexpr int statusWidth = 100;
    static constexpr int actionWidth = 44;

    explicit PaymentRow(const Payment &payment, QWidget *parent = nullptr);

    const Payment &payment() const { return m_payment; }

    // The avatar's text: the name's first two characters, "?" for none.
    static QString initials(const QString &name);

signals:
    void recordRequested(const Payment &payment);

private:
    Payment m_payment;
};
