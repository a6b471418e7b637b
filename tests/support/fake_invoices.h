#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class FakeBackend;
struct FakeReply;

// The backend's monthly invoices over the fake's tables: get_or_create_student_invoice keeps one
// student_invoices row per student, centre, month and year; add_payment_to_invoice makes a payment
// one invoice_payments row (bookPayment), undo_payment_from_invoice removes it (P0002 when there is
// none), and recalculate_invoice_total changes nothing. Every call is recorded.
class FakeInvoices final
{
public:
    // Registers the four procedures on `fake`; this object must outlive their use.
    // Calls that name no centre book on `defaultCenterId`.
    FakeInvoices(FakeBackend &fake, QString defaultCenterId);

    // add_payment_to_invoice's work: one invoice_payments row paid at `paidAt`, under the caller's
    // p_payment_id when it names one (a second payment of that id is refused with 409 / 23505, as
    // the table's primary key refuses it), else under a new id.
    static FakeReply bookPayment(FakeBackend &fake, const QJsonObject &params, const QDateTime &paidAt);
    // What a backend whose add_payment_to_invoice takes only its five parameters answers a call
    // that names p_payment_id: no such procedure (404, PGRST202), nothing booked.
    static FakeReply noProcedureTakingAPaymentId();

    // The invoice's id, made on first ask: "inv-<student>-<year>-<month>", followed by "-<centre>"
    // for a centre other than the default one.
    QString invoiceFor(const QString &studentId, int month, int year, const QString &centerId = {});

    // The total of new invoices and of every answer (nothing paid, all of it remaining, pending).
    double total = 250;
    // False for a backend whose add_payment_to_invoice takes only its five parameters: a call that
    // names p_payment_id finds no procedure (404, PGRST202) and books nothing.
    bool takesPaymentId = true;
    // Adds to or changes an answer of get_or_create_student_invoice before it is sent (a name,
    // the invoice's items), given the student asked for.
    std::function<void(QJsonObject &answer, const QString &studentId)> shapeAnswer;

    QList<QJsonObject> invoiceCalls;
    QList<QJsonObject> addCalls;
    QList<QJsonObject> undoCalls;
    QStringList recalculated;

private:
    static QString invoiceKey(const QString &studentId, const QString &centerId, int month, int year);

    FakeBackend &m_fake;
    QString m_defaultCenterId;
    // The invoices' ids by student, centre, month and year, as of the table's revision: a test that
    // books thousands of payments finds each invoice without reading the whole table again.
    QHash<QString, QString> m_invoiceIds;
    quint64 m_indexedRevision = ~quint64(0);
};
