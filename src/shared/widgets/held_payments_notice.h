#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include "shared/models/models.h"

class QLabel;
class QPushButton;

// Names the payments that wait for the user's say after a lost reply (student, amount, time) where
// the user works, and opens the fee desk where they are sent or dropped. Hidden while none waits.
// In the top bar it is one button; on a page a card with a line for each payment and a button.
class HeldPaymentsNotice final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeldPaymentsNotice)
public:
    enum class Look {
        barButton,
        card,
    };

    explicit HeldPaymentsNotice(Look look, QWidget *parent = nullptr);

    void setPayments(const QList<Payment> &payments);
    // What it says now, for the reader and for a test; empty while hidden.
    QString text() const;

    // "منى • 50.0 ج.م • 10:05 ص": the student, the amount and the time of one payment.
    static QString lineOf(const Payment &payment);

signals:
    void openRequested();

private:
    void render();

    const Look m_look;
    QList<Payment> m_payments;
    QLabel *m_text = nullptr;
    QPushButton *m_open = nullptr;
};
