#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QButtonGroup;
class QLineEdit;

// "تسجيل دفعة": a whole amount in pounds and one of the invoice screen's payment methods. It only
// asks; `paymentConfirmed` tells its owner what to record, and a refused amount keeps it open.
class InvoicePaymentDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoicePaymentDialog)
public:
    // The amount field starts with the whole part of `amount`, or empty.
    explicit InvoicePaymentDialog(std::optional<double> amount, QWidget *parent);

    QString selectedMethod() const { return m_method; }

signals:
    void paymentConfirmed(const QString &method, double amount);

private:
    void onConfirmClicked();

    QLineEdit *m_amount;
    QString m_method = QStringLiteral("cash");
};
