/*
 * Reads, books, changes and undoes payments in the backend, and manages the monthly invoices and
 * discounts they belong to. A booking first gets or creates the invoice of the right month, then
 * adds the payment to it through a procedure, carrying the payment's own id so that a repeated
 * send is recognised. A backend that does not take the id gets it inside the notes, where
 * paymentsBookedSince can find it again after a lost reply. Writes log and rethrow their failures,
 * because the caller has to know whether the payment was booked; the parent's notification and the
 * invoice's discount details are extras whose failure does not stop the main work.
 */
#include "features/payments/data/payments_remote_source.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "core/error/app_exceptions.h"
#include "core/providers/center_scope.h"
#include "core/services/notification_helper.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/postgrest_builder.h"
#include "core/supabase/transient_failure.h"
#include "core/utils/json_read.h"
#include "core/utils/json_write.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shared/data/mappers.h"
#include "shared/models/payment_month.h"
#include "shared/models/payment_reference.h"

using BackendRequests::currentError;
using BackendRequests::from;
using BackendRequests::rowsWhereIn;
using BackendRequests::rpc;

namespace {

// "!inner" makes the embedded invoice a condition of the row. With a plain embed, PostgREST would
// apply a filter on the invoice's centre to the embedded part only and still return the payments
// of other centres, with an empty invoice.
const QString centerListColumns
    = QStringLiteral("*,student_invoices!inner(id,student_id,center_id,month,year,total_amount,status)");
// A booking that gets no answer in this time ends with an unknown outcome instead of holding the
// sync run, or the screen, for good.
constexpr qint64 bookingTimeLimitMs = 30'000;

// The same inner join as above, so filters on the invoice's student and centre drop the payments
// that do not match.
const QString studentListColumns
    = QStringLiteral("*,student_invoices!inner(id,student_id,center_id,month,year)");

QString amountText(const QJsonValue &value)
{
    return JsonRead::textOf(value) + QStringLiteral(" جنيه");
}

// The invoice id of a get_or_create_student_invoice answer; anything but a text fails.
QString invoiceIdOf(const QJsonObject &invoice)
{
    const QJsonValue id = invoice.value(QStringLiteral("invoice_id"));
    if (!id.isString())
        throw FormatException(QStringLiteral("get_or_create_student_invoice gave no invoice id"));
    return id.toString();
}

void printInvoiceRequest(const QString &studentId, int month, int year, const QString &centerId)
{
    Console::print(QStringLiteral("╔══ 🧾 [Invoice] get_or_create_student_invoice"));
    Console::print(QStringLiteral("║ Student: ") + studentId);
    Console::print(QStringLiteral("║ Period: %1/%2").arg(month).arg(year));
    Console::print(QStringLiteral("║ Center: ") + centerId);
}

void printInvoice(const QJsonObject &invoice)
{
    Console::print(
        QStringLiteral("║ Student name: ") + JsonRead::textOf(invoice.value(QStringLiteral("student_name"))));
    Console::print(QStringLiteral("║ Total: ") + amountText(invoice.value(QStringLiteral("total_amount"))));
    Console::print(QStringLiteral("║ Paid: ") + amountText(invoice.value(QStringLiteral("paid_amount"))));
    Console::print(QStringLiteral("║ Remaining: ") + amountText(invoice.value(QStringLiteral("remaining"))));
    Console::print(QStringLiteral("║ Status: ") + JsonRead::textOf(invoice.value(QStringLiteral("status"))));
    // Items that are missing or no list read as an empty list, which prints the warning instead of
    // failing.
    const QJsonArray items = invoice.value(QStringLiteral("items")).toArray();
    if (items.isEmpty())
        Console::print(QStringLiteral("      ⚠️ لا توجد مواد مسجل بها!"));
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        Console::print(QStringLiteral("      • ") + JsonRead::textOf(item.value(QStringLiteral("group_name")))
            + QStringLiteral(" (") + JsonRead::textOf(item.value(QStringLiteral("course_name")))
            + QStringLiteral("): ") + amountText(item.value(QStringLiteral("amount"))));
    }
    Console::print(QStringLiteral("╚══"));
}

// Forces the items into a list of objects: anything but a list becomes an empty list, and an
// element that is no object becomes an empty object, so the number of elements is kept.
QJsonArray itemsOf(const QJsonValue &items)
{
    QJsonArray copies;
    for (const QJsonValue &item : items.toArray())
        copies.append(item.toObject());
    return copies;
}

// Turns blank text into nullopt so that value_or can supply a substitute; text with content comes
// back untrimmed.
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

double PaymentsRemoteSource::receivedAmount(const Payment &payment)
{
    // The paid amount wins when it is above zero, otherwise the full amount counts. With amount
    // 300 and paidAmount 120 the result is 120; with paidAmount 0 it is 300.
    return payment.paidAmount > 0 ? payment.paidAmount : payment.amount;
}

// Takes two reads: the centre's payments with their invoices, newest first, then the names of the
// students found on those invoices. The names are joined here through a hash by student id before
// the mapper builds each payment.
QCoro::Task<QList<Payment>> PaymentsRemoteSource::getPayments()
{
    const QString centerId = CenterScope::require();
    try {
        const PostgrestBuilder read = from(QStringLiteral("invoice_payments"))
                                          .select(centerListColumns)
                                          .eq(QStringLiteral("student_invoices.center_id"), centerId)
                                          .order(QStringLiteral("paid_at"), Qt::DescendingOrder);
        const QJsonArray rows = co_await read.rows();

        QStringList studentIds;
        QSet<QString> seen;
        for (const QJsonValue &row : rows) {
            const QJsonValue id = row.toObject()
                                      .value(QStringLiteral("student_invoices"))
                                      .toObject()
                                      .value(QStringLiteral("student_id"));
            // Asks for each student once, in the order first met: five payments of two students
            // give two ids. Rows without a usable id are passed over here but still become
            // payments below.
            if (id.isString() && !id.toString().isEmpty() && !seen.contains(id.toString())) {
                seen.insert(id.toString());
                studentIds.append(id.toString());
            }
        }
        // Payments without their students' names would replace the names this machine has: a
        // failed read of the names fails the whole read.
        QHash<QString, QString> names;
        const QJsonArray nameRows
            = co_await rowsWhereIn(from(QStringLiteral("students")).select(QStringLiteral("id,full_name")),
                QStringLiteral("id"), studentIds);
        for (const QJsonValue &row : nameRows) {
            const QJsonObject student = row.toObject();
            // The key is made into text to match the student ids the mapper looks up.
            names.insert(JsonRead::textOf(student.value(QStringLiteral("id"))),
                JsonRead::text(JsonRead::field(student, QStringLiteral("full_name"))));
        }

        QList<Payment> payments;
        payments.reserve(rows.size());
        for (const QJsonValue &row : rows)
            payments.append(PaymentMapper::fromInvoicePayment(row.toObject(), names));
        co_return payments;
    } catch (...) {
        Console::print(QStringLiteral("❌ [PaymentsRemote] Error: ") + currentError());
        throw;
    }
}

// The list of one student fails softly: without a centre, or after a failed read, it is empty,
// where getPayments throws. No names are read, so the mapper gets an empty name table.
QCoro::Task<QList<Payment>> PaymentsRemoteSource::getPaymentsByStudent(QString studentId)
{
    try {
        const std::optional<QString> centerId = CenterScope::currentCenterId();
        if (!centerId)
            co_return QList<Payment> {};
        const PostgrestBuilder read = from(QStringLiteral("invoice_payments"))
                                          .select(studentListColumns)
                                          .eq(QStringLiteral("student_invoices.student_id"), studentId)
                                          .eq(QStringLiteral("student_invoices.center_id"), *centerId)
                                          .order(QStringLiteral("paid_at"), Qt::DescendingOrder);
        const QJsonArray rows = co_await read.rows();
        QList<Payment> payments;
        for (const QJsonValue &row : rows)
            payments.append(PaymentMapper::fromInvoicePayment(row.toObject(), {}));
        co_return payments;
    } catch (...) {
        Console::print(QStringLiteral("Error getting student payments: ") + currentError());
        co_return QList<Payment> {};
    }
}

QCoro::Task<Payment> PaymentsRemoteSource::addPayment(Payment payment)
{
    const QString centerId = CenterScope::require();
    try {
        // The invoice has to exist before the booking, which refers to it by id. If this step
        // fails, nothing has been booked yet.
        const QString invoiceId = co_await invoiceIdFor(payment);
        const double amount = receivedAmount(payment);
        // The parent is told only when this call made the booking. A repeat that finds the payment
        // already booked returns false, so the parent is not notified again for the same money.
        if (co_await bookOnceOnInvoice(
                invoiceId, payment.notes, enumName(payment.method), amount, payment.id))
            co_await _notifyParent(centerId, payment.studentId, amount);
        // Marks the returned copy as paid whether this send or an earlier one booked it; the other
        // fields stay as the caller gave them.
        Payment::Changes changes;
        changes.status = PaymentStatus::paid;
        co_return payment.copyWith(changes);
    } catch (...) {
        Console::print(QStringLiteral("❌ [PaymentsRemote] Add Error: ") + currentError());
        throw;
    }
}

// Makes a resend harmless by relying on the payment id as the key: true means this call booked the
// payment, false means an earlier send already had. Any other outcome is thrown. It tries the
// booking first and looks only after a refusal, since a look-up beforehand could miss a send that
// lands in between.
QCoro::Task<bool> PaymentsRemoteSource::bookOnceOnInvoice(
    QString invoiceId, std::optional<QString> notes, QString method, double amount, QString paymentId)
{
    // Held outside the handler because C++ allows no co_await inside a catch block, and the
    // look-up below has to wait for the backend.
    std::exception_ptr failure;
    try {
        co_await addPaymentToInvoice(invoiceId, notes, method, amount, paymentId);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a refusal of this payment's own id means it was booked before; another key refused is a
    // failure like any other.
    if (!isDuplicateKeyFailure(failure))
        std::rethrow_exception(failure);
    // If this read itself fails, its own error goes to the caller instead of the duplicate key
    // failure.
    const bool booked = co_await isBooked(paymentId);
    // The refusal was about some other key, or the row is not visible under this centre, so the
    // first failure stands.
    if (!booked)
        std::rethrow_exception(failure);
    Console::print(QStringLiteral("ℹ️ [PaymentsRemote] Payment ") + paymentId
        + QStringLiteral(" was already booked by an earlier send"));
    co_return false;
}

// Looks for the payment's id among the bookings of the current centre. The inner join is needed
// because the payment row is matched to its centre through its invoice.
QCoro::Task<bool> PaymentsRemoteSource::isBooked(QString paymentId)
{
    const QString centerId = CenterScope::require();
    const PostgrestBuilder read = from(QStringLiteral("invoice_payments"))
                                      .select(QStringLiteral("id,student_invoices!inner(center_id)"))
                                      .eq(QStringLiteral("id"), paymentId)
                                      .eq(QStringLiteral("student_invoices.center_id"), centerId);
    const QJsonArray rows = co_await read.rows();
    co_return !rows.isEmpty();
}

QCoro::Task<QString> PaymentsRemoteSource::invoiceIdFor(Payment payment)
{
    // The invoice of the month the payment is for: a March fee paid in April is March's.
    const QDate today = Clock::instance().now().toLocalTime().date();
    // A payment that names no month falls to the current one in local time. Only month and year
    // are used further on, so the first day merely completes the date. Local time matters near
    // midnight at a month's end, when UTC can still be in another month.
    const QDate month = PaymentMonth::of(payment).value_or(QDate(today.year(), today.month(), 1));
    const QJsonObject invoice
        = co_await getOrCreateStudentInvoice(month.month(), payment.studentId, month.year());
    co_return invoiceIdOf(invoice);
}

// Lists the bookings on one invoice from a given time on, oldest first, for matching against a
// send whose reply was lost. A row booked exactly at `since` is included.
QCoro::Task<QList<BookedPayment>> PaymentsRemoteSource::paymentsBookedSince(
    QString invoiceId, QDateTime since)
{
    const QString centerId = CenterScope::require();
    const PostgrestBuilder read
        = from(QStringLiteral("invoice_payments"))
              .select(
                  QStringLiteral("id,amount,payment_method,notes,paid_at,student_invoices!inner(center_id)"))
              .eq(QStringLiteral("invoice_id"), invoiceId)
              .eq(QStringLiteral("student_invoices.center_id"), centerId)
              .gte(QStringLiteral("paid_at"), WireFormats::isoDateTime(since))
              .order(QStringLiteral("paid_at"), Qt::AscendingOrder);
    QList<BookedPayment> booked;
    for (const QJsonValue &value : co_await read.rows()) {
        const QJsonObject row = value.toObject();
        // A time that cannot be read becomes an invalid QDateTime and the row stays in the list.
        // The last field is the reference found in the notes, the counterpart of the tag that
        // addPaymentToInvoice writes when the backend takes no payment id.
        booked.append(BookedPayment { JsonRead::textOf(row.value(QStringLiteral("id"))),
            JsonRead::number(JsonRead::field(row, QStringLiteral("amount"))),
            JsonRead::textOf(row.value(QStringLiteral("payment_method"))),
            WireFormats::parseIsoDateTime(JsonRead::textOf(row.value(QStringLiteral("paid_at"))))
                .value_or(QDateTime()),
            PaymentReference::referenceIn(
                JsonRead::strictText(JsonRead::field(row, QStringLiteral("notes")))) });
    }
    co_return booked;
}

QCoro::Task<> PaymentsRemoteSource::_notifyParent(QString centerId, QString studentId, double amount)
{
    // Everything is caught here because the payment is already booked at this point: an error
    // passed on would make addPayment report a failure for money that was recorded.
    try {
        const PostgrestBuilder read = from(QStringLiteral("students"))
                                          .select(QStringLiteral("parent_id,parents(user_id)"))
                                          .eq(QStringLiteral("id"), studentId);
        const std::optional<QJsonObject> student = co_await read.maybeSingle();
        if (!student)
            co_return;
        // A student without a linked parent gives an empty object and then an undefined value,
        // which the text check below turns into no notification.
        const QJsonValue parentUserId
            = student->value(QStringLiteral("parents")).toObject().value(QStringLiteral("user_id"));
        if (parentUserId.isString() && !parentUserId.toString().isEmpty())
            co_await NotificationHelper::notifyPaymentRecorded(centerId, parentUserId.toString(), amount);
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [PaymentsRemote] Payment notification failed: ") + currentError());
    }
}

QCoro::Task<bool> PaymentsRemoteSource::updatePayment(Payment payment)
{
    try {
        // Sends the same received amount as a booking does, so an edited payment follows the same
        // rule. Empty notes go out as null, which clears the notes stored before.
        const QJsonObject changes {
            { QStringLiteral("amount"), receivedAmount(payment) },
            { QStringLiteral("payment_method"), enumName(payment.method) },
            { QStringLiteral("notes"), JsonWrite::orNull(payment.notes) },
        };
        // The select makes the update return the rows it changed; without it there would be
        // nothing to tell a change from an id that matched no row.
        const PostgrestBuilder update = from(QStringLiteral("invoice_payments"))
                                            .update(changes)
                                            .eq(QStringLiteral("id"), payment.id)
                                            .select(QStringLiteral("id"));
        const QJsonArray matched = co_await update.rows();
        // False means that no row had this id, which is not an error to the backend; real failures
        // are thrown.
        co_return !matched.isEmpty();
    } catch (...) {
        Console::print(QStringLiteral("❌ [PaymentsRemote] Update Error: ") + currentError());
        throw;
    }
}

QCoro::Task<> PaymentsRemoteSource::deletePayment(QString paymentId)
{
    try {
        Console::print(
            QStringLiteral("🌍 [PaymentsRemote] DB Call: undo_payment_from_invoice for ") + paymentId);
        const QJsonObject params { { QStringLiteral("p_payment_id"), paymentId } };
        // The undoing is left to one procedure call, so the client sends no separate steps that
        // could stop half way.
        co_await rpc(QStringLiteral("undo_payment_from_invoice"), params).execute();
        Console::print(QStringLiteral("✅ [PaymentsRemote] Payment Deleted Successfully"));
    } catch (...) {
        Console::print(QStringLiteral("❌ [PaymentsRemote] Delete Error: ") + currentError());
        throw;
    }
}

// Lets the procedure find or create the invoice for a student and month, then adds the discount
// and notes from the invoice's own row. The caller gets one map with both; only a failure of the
// procedure or an unusable answer is thrown.
QCoro::Task<QJsonObject> PaymentsRemoteSource::getOrCreateStudentInvoice(
    int month, QString studentId, int year)
{
    const QString centerId = CenterScope::require();
    try {
        printInvoiceRequest(studentId, month, year, centerId);
        const QJsonObject params {
            { QStringLiteral("p_student_id"), studentId },
            { QStringLiteral("p_center_id"), centerId },
            { QStringLiteral("p_month"), month },
            { QStringLiteral("p_year"), year },
        };
        const QJsonValue answer
            = co_await rpc(QStringLiteral("get_or_create_student_invoice"), params).execute();
        if (!answer.isObject())
            throw FormatException(QStringLiteral("get_or_create_student_invoice did not answer with a map"));
        QJsonObject invoice = answer.toObject();
        // Replaces the items with the evened-out list before printing, so that both the log and
        // the caller can count on a list of objects.
        invoice.insert(QStringLiteral("items"), itemsOf(invoice.value(QStringLiteral("items"))));
        printInvoice(invoice);

        const QJsonValue invoiceId = invoice.value(QStringLiteral("invoice_id"));
        // Without a text id there is no row to read, and the answer is returned as it came.
        // Callers that need the id go through invoiceIdOf, which throws in that case.
        if (invoiceId.isString()) {
            // Tells a failed read from one that found no row, since `row` is empty after both. A
            // failure puts in a discount of 0 and null notes; a missing row leaves the procedure's
            // answer untouched.
            bool readFailed = false;
            std::optional<QJsonObject> row;
            try {
                const PostgrestBuilder read = from(QStringLiteral("student_invoices"))
                                                  .select(QStringLiteral("discount_amount,notes"))
                                                  .eq(QStringLiteral("id"), invoiceId.toString())
                                                  .eq(QStringLiteral("center_id"), centerId);
                row = co_await read.maybeSingle();
            } catch (...) {
                readFailed = true;
            }
            if (readFailed) {
                invoice.insert(QStringLiteral("discount_amount"), 0.0);
                invoice.insert(QStringLiteral("notes"), QJsonValue::Null);
            } else if (row) {
                invoice.insert(QStringLiteral("discount_amount"),
                    JsonRead::number(JsonRead::field(*row, QStringLiteral("discount_amount"))));
                invoice.insert(QStringLiteral("notes"),
                    JsonWrite::orNull(
                        JsonRead::optionalText(JsonRead::field(*row, QStringLiteral("notes")))));
            }
        }
        co_return invoice;
    } catch (...) {
        Console::print(QStringLiteral("❌ [Invoice] Error: ") + currentError());
        throw;
    }
}

// Books an amount on an invoice, with the payment's id if the backend accepts it and with the id
// in the notes if not. Both calls carry the time limit, so a single booking can wait up to twice
// that long when the first call is refused late. Each failure is logged and thrown on for the
// caller to judge the outcome.
QCoro::Task<> PaymentsRemoteSource::addPaymentToInvoice(QString invoiceId, std::optional<QString> notes,
    QString method, double amount, std::optional<QString> paymentId)
{
    const QString centerId = CenterScope::require();
    try {
        Console::print(QStringLiteral("🌍 [PaymentsRemote] DB Call: add_payment_to_invoice"));
        Console::print(QStringLiteral("   invoice: ") + invoiceId + QStringLiteral(", amount: ")
            + WireFormats::realText(amount) + QStringLiteral(", method: ") + method);
        // Kept without the payment id, so the same parameters can serve the second form of the
        // call.
        QJsonObject params {
            { QStringLiteral("p_invoice_id"), invoiceId },
            { QStringLiteral("p_amount"), amount },
            { QStringLiteral("p_method"), method },
            { QStringLiteral("p_notes"), JsonWrite::orNull(notes) },
            { QStringLiteral("p_center_id"), centerId },
        };
        // Set only when the call with the id failed. The fallback needs a co_await, which C++ does
        // not allow inside a catch block, so the failure is carried out of it and judged
        // afterwards.
        std::exception_ptr refused;
        if (paymentId) {
            // The id goes into a copy: a procedure is looked up by its parameter names, so a
            // leftover p_payment_id would make the fallback miss it again.
            QJsonObject withId = params;
            withId.insert(QStringLiteral("p_payment_id"), *paymentId);
            try {
                co_await rpc(QStringLiteral("add_payment_to_invoice"), withId)
                    .timeout(bookingTimeLimitMs)
                    .execute();
            } catch (...) {
                refused = std::current_exception();
            }
            // A backend whose procedure takes no payment id answers that it has no such procedure,
            // without booking anything: the payment is booked without it, and a lost reply is then
            // looked up by its amount and method.
            if (refused && !isMissingProcedureFailure(refused))
                std::rethrow_exception(refused);
            if (refused) {
                Console::print(QStringLiteral(
                    "ℹ️ [PaymentsRemote] The backend takes no payment id: booked without it"));
                // The id goes in the notes instead: after a lost reply the invoice's rows still tell
                // this payment from another of the same amount.
                params.insert(QStringLiteral("p_notes"), PaymentReference::tagged(notes, *paymentId));
            }
        }
        // Runs when no id was given or when the call with the id was turned away as unknown. After
        // a successful first call `refused` is null and this is skipped; running it then would
        // book the payment twice.
        if (!paymentId || refused)
            co_await rpc(QStringLiteral("add_payment_to_invoice"), params)
                .timeout(bookingTimeLimitMs)
                .execute();
        Console::print(QStringLiteral("✅ [PaymentsRemote] Payment Recorded Successfully"));
    } catch (...) {
        Console::print(QStringLiteral("❌ [PaymentsRemote] addPaymentToInvoice Error: ") + currentError());
        throw;
    }
}

// Books the whole amount as one payment on the invoice of the current local month, whatever period
// it was meant for, and returns that invoice's id. This differs from addPayment, which takes the
// month from the payment itself.
QCoro::Task<QString> PaymentsRemoteSource::recordComplexPayment(QList<PaymentItem>, QString method,
    std::optional<QString> notes, QString studentId, double totalAmount, std::optional<QString> paymentId)
{
    CenterScope::require();
    const QDate today = Clock::instance().now().toLocalTime().date();
    const QJsonObject invoice = co_await getOrCreateStudentInvoice(today.month(), studentId, today.year());
    const QString invoiceId = invoiceIdOf(invoice);
    // With an id a repeated send is recognised, and the returned bool is not needed: either way
    // the payment is on the books. Without an id a duplicate cannot be detected here, so a second
    // call books a second payment.
    if (paymentId)
        co_await bookOnceOnInvoice(invoiceId, notes, method, totalAmount, *paymentId);
    else
        co_await addPaymentToInvoice(invoiceId, notes, method, totalAmount);
    co_return invoiceId;
}

QCoro::Task<> PaymentsRemoteSource::recalculateInvoice(QString invoiceId)
{
    try {
        const QJsonObject params { { QStringLiteral("p_invoice_id"), invoiceId } };
        // The total is worked out by the backend; nothing is returned, so a caller that needs the
        // new figures has to read the invoice again.
        co_await rpc(QStringLiteral("recalculate_invoice_total"), params).execute();
    } catch (...) {
        Console::print(QStringLiteral("❌ [PaymentsRemote] recalculateInvoice Error: ") + currentError());
        throw;
    }
}

double PaymentsRemoteSource::_discountAmount(const QString &discountType, double total, double value)
{
    // A negative total gives a ceiling of 0. This also keeps the bounds of the last clamp in
    // order, as std::clamp is undefined when the lower bound exceeds the upper.
    const double ceiling = std::max(total, 0.0);
    // NaN would pass through std::clamp unchanged, and infinity would become the largest discount;
    // both count as no discount instead.
    if (!std::isfinite(value))
        value = 0;
    // Both types read the value as a percentage, held between 0 and 100, so 150 counts as 100.
    if (discountType == QLatin1String("percentage") || discountType == QLatin1String("sibling")) {
        const double share = std::clamp(value, 0.0, 100.0);
        // Rounds to a whole amount, halves away from zero: 15 percent of 250 is 37.5 and becomes
        // 38. Rounding can pass the total, as 100 percent of 99.6 rounds to 100, so the ceiling
        // brings it back to 99.6.
        return std::min(std::round(total * share / 100), ceiling);
    }
    // The value plays no part in a full exemption; the discount is the whole total.
    if (discountType == QLatin1String("full_exemption"))
        return ceiling;
    // Every other type is taken as a fixed sum, within 0 and the total: 80 off a total of 50 gives
    // 50.
    return std::clamp(value, 0.0, ceiling);
}

// Turns a discount type and value into a sum based on the invoice's current total, then writes
// that sum to the invoice. The stored figure is an amount, not a percentage, so this update does
// not make it follow later changes of the total.
QCoro::Task<> PaymentsRemoteSource::applyDiscountToInvoice(
    QString discountType, QString invoiceId, std::optional<QString> reason, double value)
{
    try {
        Console::print(QStringLiteral("🎟️ [Discount] Applying on invoice: ") + invoiceId);
        Console::print(QStringLiteral("   type: ") + discountType + QStringLiteral(", value: ")
            + WireFormats::realText(value) + QStringLiteral(", reason: ")
            + reason.value_or(QStringLiteral("null")));
        const QString centerId = CenterScope::require();
        const PostgrestBuilder read = from(QStringLiteral("student_invoices"))
                                          .select(QStringLiteral("total_amount"))
                                          .eq(QStringLiteral("id"), invoiceId)
                                          .eq(QStringLiteral("center_id"), centerId);
        // single expects exactly one row, so an unknown invoice or one of another centre fails
        // here, before anything is written.
        const QJsonObject row = co_await read.single();
        const double total = JsonRead::number(JsonRead::field(row, QStringLiteral("total_amount")));
        const double amount = _discountAmount(discountType, total, value);

        // Overwrites the invoice's notes with the reason. A missing or blank reason is replaced by
        // the type, so the notes still say why the total was lowered.
        const QJsonObject changes {
            { QStringLiteral("discount_amount"), amount },
            { QStringLiteral("notes"), nonBlank(reason).value_or(discountType) },
        };
        // Repeats the centre filter of the read, so the update reaches the same row that the total
        // came from.
        const PostgrestBuilder update = from(QStringLiteral("student_invoices"))
                                            .update(changes)
                                            .eq(QStringLiteral("id"), invoiceId)
                                            .eq(QStringLiteral("center_id"), centerId);
        co_await update.execute();
        Console::print(QStringLiteral("✅ [Discount] Applied ") + WireFormats::realText(amount)
            + QStringLiteral(" جنيه on invoice ") + invoiceId);
    } catch (...) {
        Console::print(QStringLiteral("❌ [Discount] Error: ") + currentError());
        throw;
    }
}

QCoro::Task<> PaymentsRemoteSource::removeDiscountFromInvoice(QString invoiceId)
{
    try {
        const QString centerId = CenterScope::require();
        // Resets both columns that applyDiscountToInvoice writes. Leaving the notes would keep a
        // discount's reason on an invoice without one; any other text in them is cleared as well.
        const QJsonObject changes { { QStringLiteral("discount_amount"), 0 },
            { QStringLiteral("notes"), QJsonValue::Null } };
        const PostgrestBuilder update = from(QStringLiteral("student_invoices"))
                                            .update(changes)
                                            .eq(QStringLiteral("id"), invoiceId)
                                            .eq(QStringLiteral("center_id"), centerId);
        co_await update.execute();
        Console::print(QStringLiteral("✅ [Discount] Removed discount from invoice ") + invoiceId);
    } catch (...) {
        Console::print(QStringLiteral("❌ [Discount] Remove Error: ") + currentError());
        throw;
    }
}
