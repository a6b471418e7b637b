#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

#include "features/payments/bloc/smart_invoice_event.h"
#include "features/payments/bloc/smart_invoice_state.h"
#include "platform/bloc.h"

class PaymentRepository;
enum class InvoicePaymentOutcome;
class StudentsRepository;

// The invoice screen's state holder: one student's invoice of one month, the balance over all
// months and the siblings, and the changes made on them (payments, voids, discounts, a
// recalculation). Every change runs on the backend and ends with a fresh load; a change the
// backend or a lost connection refuses is told as a failure, never a success. Loads may overlap
// (a quick switch of months); only the newest one's answer is shown.
class SmartInvoiceBloc final : public Bloc<SmartInvoiceEvent, SmartInvoiceState>
{
    Q_OBJECT
public:
    static inline const QString standingDiscountReason = QStringLiteral("الخصم الدائم المعتمد للطالب");
    static inline const QString offlineMessage = QStringLiteral("لا يمكن عرض الفاتورة بدون اتصال بالإنترنت");

    // The repositories must outlive the holder. It starts at the current month, not loaded.
    SmartInvoiceBloc(PaymentRepository &payments, StudentsRepository &students, QString studentId,
        QObject *parent = nullptr);

signals:
    // A message for the user about a change of the invoice.
    void notice(const QString &message, InvoiceNoticeKind kind);

private:
    QCoro::Task<> _onRecalculate(RecalculateInvoice event);
    QCoro::Task<> _onPay(PayInvoice event);
    QCoro::Task<> _onVoidPayment(VoidInvoicePayment event);
    QCoro::Task<> _onApplyDiscount(ApplyInvoiceDiscount event);
    QCoro::Task<> _onRemoveDiscount(RemoveInvoiceDiscount event);

    // Sends a change, then loads again and tells `done`; a failure is told after `failedPrefix`
    // and leaves the invoice shown as it was.
    QCoro::Task<> _change(std::function<QCoro::Task<>()> send, QString done, InvoiceNoticeKind doneKind,
        QString failedPrefix, bool applyStandingDiscount = true);
    QCoro::Task<> _voidThenRecalculate(QString paymentId);
    QCoro::Task<> _removeDiscountFor(QString invoiceId);
    // Loads the month `monthStep` months from the shown one; `applyStandingDiscount` false skips
    // putting the student's standing discount on the invoice.
    QCoro::Task<> _load(bool applyStandingDiscount, int monthStep = 0);
    QCoro::Task<StudentInvoice> _withStandingDiscount(StudentInvoice invoice, int month, int year);
    // Tells how a payment ended, once the invoice was read again.
    void _tellPayment(InvoicePaymentOutcome outcome, double amount);
    void _setLoading(bool loading);
    // The shown invoice's "invoice_id"; throws when there is none.
    QString _requireInvoiceId() const;

    PaymentRepository &m_payments;
    StudentsRepository &m_students;
    QString m_studentId;
    // Only the newest load may store its answer.
    int m_loadGeneration = 0;
};
