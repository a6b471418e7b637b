#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "shared/models/models.h"
#include "shared/models/payment_models.h"
#include "shared/models/revenue_report.h"

// One payment row of an invoice as the backend keeps it.
struct BookedPayment
{
    QString id;
    double amount = 0;
    QString method;
    QDateTime paidAt;
    // The id of the desk's payment that the row was booked for, when its notes name one.
    std::optional<QString> reference;
};

// The payments area's gateway to the backend: the centre's invoice payments, students' monthly
// invoices and their discounts, and the backend's balance, sibling, statement and revenue figures.
// Invoices and their totals live in the backend only. Every centre query is scoped by CenterScope;
// failures keep their kind (isTransientFailure). Holds no state: the payment repository and the
// sync engine each make their own.
class PaymentsRemoteSource final
{
public:
    // The money a payment brings in: its paid amount when above zero, else its amount. The backend
    // and the local payments row both record this.
    static double receivedAmount(const Payment &payment);

    // Every payment of the centre's invoices with its student's name, newest first. Fails with
    // "Center ID not found" without a centre.
    QCoro::Task<QList<Payment>> getPayments();
    // One student's payments (names left empty), newest first; [] without a centre or on failure.
    QCoro::Task<QList<Payment>> getPaymentsByStudent(QString studentId);
    // Books the money received (receivedAmount) on the student's invoice of the
    // payment's own month (PaymentMonth::of, else this month) and tells the parent. The backend
    // keeps the payment under the payment's own id, so a second send of it is refused as a
    // duplicate, which counts as booked. Gives the payment with status paid.
    QCoro::Task<Payment> addPayment(Payment payment);
    // Whether the backend holds a payment of the centre under this id.
    QCoro::Task<bool> isBooked(QString paymentId);
    // The invoice a payment is booked on: the student's invoice of the payment's own month (else
    // this month), made when there is none yet.
    QCoro::Task<QString> invoiceIdFor(Payment payment);
    // The payments booked on an invoice at `since` or later, oldest first.
    QCoro::Task<QList<BookedPayment>> paymentsBookedSince(QString invoiceId, QDateTime since);
    // Writes amount, method and notes into the invoice_payments row with the payment's id; true
    // when the backend had such a row.
    QCoro::Task<bool> updatePayment(Payment payment);
    // Undoes the payment through the backend's own procedure.
    QCoro::Task<> deletePayment(QString paymentId);

    // The invoice map: the procedure's answer, "items" always a list, and the invoice row's
    // "discount_amount" and "notes".
    QCoro::Task<QJsonObject> getOrCreateStudentInvoice(int month, QString studentId, int year);
    // With `paymentId` the backend keeps the payment under that id (p_payment_id) and refuses a
    // second one of the same id (23505).
    QCoro::Task<> addPaymentToInvoice(QString invoiceId, std::optional<QString> notes, QString method,
        double amount, std::optional<QString> paymentId = std::nullopt);
    // One payment of `totalAmount` on the student's invoice of this month, kept under `paymentId`
    // when given (as addPayment); gives the invoice id. The items are not sent: the backend learns
    // only their total.
    QCoro::Task<QString> recordComplexPayment(QList<PaymentItem> items, QString method,
        std::optional<QString> notes, QString studentId, double totalAmount,
        std::optional<QString> paymentId = std::nullopt);
    QCoro::Task<> recalculateInvoice(QString invoiceId);
    QCoro::Task<> applyDiscountToInvoice(
        QString discountType, QString invoiceId, std::optional<QString> reason, double value);
    QCoro::Task<> removeDiscountFromInvoice(QString invoiceId);
    // The amount a discount takes off an invoice total: "percentage" and "sibling" are a share of
    // the total (the value limited to 0 to 100, rounded to whole pounds, halves away from zero),
    // "full_exemption" the whole total, anything else the value limited to 0 to the total.
    static double _discountAmount(const QString &discountType, double total, double value);

    // {"total_due", "total_paid", "balance"} as reals; nothing without a centre or on failure.
    QCoro::Task<std::optional<QJsonObject>> getStudentBalance(QString studentId);
    // {"has_siblings", "sibling_count"} and, when the search ran to its end, "siblings" [{id, name}]
    // and "student_name". Siblings are the centre's accepted students with the same phone.
    QCoro::Task<QJsonObject> getSiblingInfo(QString studentId);
    QCoro::Task<QJsonObject> getStudentAccountStatement(QString studentId);
    // None (all zero) without a centre or when the backend fails; a report of the wrong shape
    // throws JsonReadError (RevenueReport::fromJson).
    QCoro::Task<RevenueReport> getCenterRevenueReport(int month, int year);

    // addPaymentToInvoice with the payment's id, where a refusal as a duplicate of that id means
    // an earlier send of the same payment was booked: true when this send booked it.
    QCoro::Task<bool> bookOnceOnInvoice(
        QString invoiceId, std::optional<QString> notes, QString method, double amount, QString paymentId);

private:
    QCoro::Task<> _notifyParent(QString centerId, QString studentId, double amount);
};
