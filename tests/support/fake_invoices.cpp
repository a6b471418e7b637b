/*
 * Answers the invoice and payment procedures of a fake backend out of its tables. The constructor
 * hangs four handlers on the backend; each notes the call in a public list first, so refused calls
 * are recorded too, and then answers. The public settings are read at call time, so a test may
 * change them between calls. Invoice requests go through invoiceFor, whose index of ids holds for
 * one revision of the invoice table. Payments go through bookPayment, which touches only payment
 * rows and leaves the invoice's total and status alone.
 */
#include "support/fake_invoices.h"

#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "support/fake_backend.h"

FakeInvoices::FakeInvoices(FakeBackend &fake, QString defaultCenterId)
    : m_fake(fake)
    , m_defaultCenterId(std::move(defaultCenterId))
{
    fake.registerProcedure("get_or_create_student_invoice", [this](const FakeCall &call) -> FakeReply {
        invoiceCalls.append(call.params);
        const QString studentId = call.params.value("p_student_id").toString();
        QJsonObject answer {
            { "invoice_id",
                invoiceFor(studentId, call.params.value("p_month").toInt(),
                    call.params.value("p_year").toInt(), call.params.value("p_center_id").toString()) },
            { "total_amount", total }, { "paid_amount", 0 }, { "remaining", total }, { "status", "pending" }
        };
        // The hook runs last, so it can override the fields above as well as add new ones; the
        // stored invoice row keeps its own values.
        if (shapeAnswer)
            shapeAnswer(answer, studentId);
        return answer;
    });
    fake.registerProcedure("add_payment_to_invoice", [this](const FakeCall &call) -> FakeReply {
        addCalls.append(call.params);
        // The mere presence of p_payment_id counts here, even with an empty value, and the refusal
        // comes before any row is written.
        if (!takesPaymentId && call.params.contains("p_payment_id"))
            return noProcedureTakingAPaymentId();
        return bookPayment(m_fake, call.params, Clock::instance().now());
    });
    fake.registerProcedure("undo_payment_from_invoice", [this](const FakeCall &call) -> FakeReply {
        undoCalls.append(call.params);
        // Undoing removes the row itself, so a second undo of the same payment removes nothing and
        // gets the error.
        if (m_fake.table("invoice_payments").remove("id", call.params.value("p_payment_id")) == 0)
            return FakeReply::error(400, "P0002", "Payment not found");
        return FakeReply::empty();
    });
    fake.registerProcedure("recalculate_invoice_total", [this](const FakeCall &call) -> FakeReply {
        recalculated.append(call.params.value("p_invoice_id").toString());
        return FakeReply::empty();
    });
}

FakeReply FakeInvoices::noProcedureTakingAPaymentId()
{
    return FakeReply::error(404, "PGRST202",
        "Could not find the function public.add_payment_to_invoice(p_amount, p_center_id, p_invoice_id, "
        "p_method, p_notes, p_payment_id) in the schema cache");
}

FakeReply FakeInvoices::bookPayment(FakeBackend &fake, const QJsonObject &params, const QDateTime &paidAt)
{
    QJsonObject row { { "invoice_id", params.value("p_invoice_id") }, { "amount", params.value("p_amount") },
        { "payment_method", params.value("p_method") }, { "notes", params.value("p_notes") },
        { "paid_at", WireFormats::isoDateTime(paidAt) } };
    // A missing, empty or non-text id reads as an empty string here, and the row then goes in
    // without an id from the caller.
    const QString paymentId = params.value("p_payment_id").toString();
    if (!paymentId.isEmpty()) {
        // The look comes before the insert, so a refused payment leaves the table as it was.
        if (fake.table("invoice_payments").find("id", paymentId))
            return FakeReply::error(409, "23505",
                "duplicate key value violates unique constraint \"invoice_payments_pkey\"",
                QStringLiteral("Key (id)=(%1) already exists.").arg(paymentId));
        row.insert("id", paymentId);
    }
    fake.table("invoice_payments").insert(row);
    return FakeReply::empty();
}

// The line breaks keep the parts apart: without them student "s1" at centre "2" and student "s" at
// centre "12" would share a key.
QString FakeInvoices::invoiceKey(const QString &studentId, const QString &centerId, int month, int year)
{
    return studentId + u'\n' + centerId + u'\n' + QString::number(month) + u'\n' + QString::number(year);
}

QString FakeInvoices::invoiceFor(const QString &studentId, int month, int year, const QString &centerId)
{
    // Settled before both the lookup and the insert, so a call without a centre and one naming the
    // default centre reach the same invoice.
    const QString centre = centerId.isEmpty() ? m_defaultCenterId : centerId;
    FakeTable &invoices = m_fake.table("student_invoices");
    // Rows that came, changed or went by another way move the revision, and the index is then
    // rebuilt from the whole table.
    if (invoices.revision() != m_indexedRevision) {
        // The first row of a student's month wins, as a read of the table finds it first.
        m_invoiceIds.clear();
        for (const QJsonObject &invoice : invoices.rowList()) {
            const QJsonValue student = invoice.value("student_id");
            const QJsonValue itsCentre = invoice.value("center_id");
            if (!student.isString() || !itsCentre.isString())
                continue;
            const QString key = invoiceKey(student.toString(), itsCentre.toString(),
                invoice.value("month").toInt(), invoice.value("year").toInt());
            if (!m_invoiceIds.contains(key))
                m_invoiceIds.insert(key, invoice.value("id").toString());
        }
        m_indexedRevision = invoices.revision();
    }
    const QString key = invoiceKey(studentId, centre, month, year);
    if (const auto known = m_invoiceIds.constFind(key); known != m_invoiceIds.cend())
        return *known;
    // Student s7 in March 2025 gets inv-s7-2025-3; the month is not padded with a zero.
    QString id = QStringLiteral("inv-%1-%2-%3").arg(studentId).arg(year).arg(month);
    if (centre != m_defaultCenterId)
        id += u'-' + centre;
    const quint64 indexed = invoices.revision();
    // The row keeps the total of this moment; changing the setting later alters the answers but
    // not rows already made.
    invoices.insert(
        QJsonObject { { "id", id }, { "student_id", studentId }, { "center_id", centre }, { "month", month },
            { "year", year }, { "total_amount", total }, { "status", "pending" }, { "discount_amount", 0 } });
    // When only this row came since, the index holds with it.
    if (invoices.revision() == indexed + 1) {
        // After any other change the old revision stays noted, so the next call rebuilds the
        // index.
        m_invoiceIds.insert(key, id);
        m_indexedRevision = invoices.revision();
    }
    return id;
}
