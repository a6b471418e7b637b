/*
 * Shows one student's invoice for the month held in the state and sends changes to it. _load()
 * reads the invoice, the balance and the siblings in turn and stores them together at the end.
 * Recalculations, voids and discounts go through _change(); a payment has its own path in
 * _onPay(), because it can end in more ways than done or failed. A change that went through is
 * followed by _load() and then its notice. Each load takes a number from m_loadGeneration, and
 * coroutines check that the holder still exists before touching it after an await.
 */
#include "features/payments/bloc/smart_invoice_bloc.h"

#include <QDate>
#include <QPointer>

#include <stdexcept>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/l10n/app_strings.h"
#include "core/supabase/backend_requests.h"
#include "core/utils/form_utils.h"
#include "core/utils/wire_formats.h"
#include "features/payments/data/payment_repository.h"
#include "features/students/data/removed_invoice_discounts.h"
#include "features/students/data/students_repository.h"
#include "platform/clock.h"
#include "platform/console.h"

using BackendRequests::currentError;

namespace {

QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

SmartInvoiceState thisMonth()
{
    SmartInvoiceState state;
    // The month is that of the local calendar: 22:30 UTC on 31 January is already 1 February two
    // hours east of it.
    const QDate today = Clock::instance().now().toLocalTime().date();
    state.month = today.month();
    state.year = today.year();
    return state;
}

} // namespace

SmartInvoiceBloc::SmartInvoiceBloc(
    PaymentRepository &payments, StudentsRepository &students, QString studentId, QObject *parent)
    : Bloc(thisMonth(), parent)
    , m_payments(payments)
    , m_students(students)
    , m_studentId(std::move(studentId))
{
    on<LoadInvoice>([this](LoadInvoice event) { return _load(event.applyStandingDiscount); });
    on<MoveInvoiceMonth>([this](MoveInvoiceMonth event) { return _load(true, event.step); });
    on<RecalculateInvoice>([this](RecalculateInvoice event) { return _onRecalculate(event); });
    on<PayInvoice>([this](PayInvoice event) { return _onPay(std::move(event)); });
    on<VoidInvoicePayment>([this](VoidInvoicePayment event) { return _onVoidPayment(std::move(event)); });
    on<ApplyInvoiceDiscount>(
        [this](ApplyInvoiceDiscount event) { return _onApplyDiscount(std::move(event)); });
    on<RemoveInvoiceDiscount>(
        [this](RemoveInvoiceDiscount event) { return _onRemoveDiscount(std::move(event)); });
}

void SmartInvoiceBloc::_setLoading(bool loading)
{
    // Copies the whole state, so the invoice and any error stay as they are while the flag
    // changes.
    SmartInvoiceState next = state();
    next.isLoading = loading;
    emitState(std::move(next));
}

QCoro::Task<> SmartInvoiceBloc::_load(bool applyStandingDiscount, int monthStep)
{
    // Two quick moves start loads 1 and 2; when load 1 answers last, 1 no longer equals the
    // counter and its answer is dropped.
    const int generation = ++m_loadGeneration;
    SmartInvoiceState loading = state();
    // The date arithmetic carries the year: step -1 from January 2025 gives December 2024.
    const QDate shown = QDate(loading.year, loading.month, 1).addMonths(monthStep);
    loading.month = shown.month();
    loading.year = shown.year();
    loading.isLoading = true;
    loading.error.reset();
    // The new month is in the state before the first await, so a second step counts from it: two
    // steps of -1 from March reach January, not February twice.
    emitState(loading);
    // Kept as locals because the state may move to another month while this load waits; its later
    // reads must stay with the month it began with.
    const int month = loading.month;
    const int year = loading.year;
    QPointer<SmartInvoiceBloc> alive(this);

    StudentInvoice invoice;
    StudentBalance balance;
    SiblingInfo siblings;
    std::optional<QString> failure;
    try {
        const std::optional<StudentInvoice> answer
            = co_await m_payments.getOrCreateStudentInvoice(month, m_studentId, year);
        if (!alive)
            co_return;
        // The empty answer of a lost connection is no invoice: showing it would read as paid up.
        if (!answer || answer->anyId().isEmpty())
            throw std::runtime_error(offlineMessage.toStdString());
        invoice = *answer;
        if (applyStandingDiscount)
            invoice = co_await _withStandingDiscount(invoice, month, year);
        if (!alive)
            co_return;
        balance = co_await m_payments.getStudentBalance(m_studentId);
        if (!alive)
            co_return;
        // Siblings are an extra: when their read fails, the default-constructed SiblingInfo is
        // stored and the invoice is still shown.
        try {
            siblings = co_await m_payments.getSiblingInfo(m_studentId);
        } catch (...) {
        }
    } catch (...) {
        failure = UserFacingError::current();
    }
    // A later load (another month, a refresh) has the last word.
    if (!alive || generation != m_loadGeneration)
        co_return;
    // Starts from the state as it is now, not from the copy made before the awaits, so that a
    // change made to it meanwhile is not undone.
    SmartInvoiceState loaded = state();
    // Rebuilt on failure too, so payments not yet confirmed for this month stay visible when the
    // invoice could not be read.
    loaded.pendingHere.clear();
    for (const Payment &payment : m_payments.unconfirmedPaymentsOf(m_studentId, QDate(year, month, 1)))
        loaded.pendingHere.append({ payment, m_payments.isAwaitingDecision(payment.id) });
    if (failure) {
        // The invoice, balance and siblings from before stay in the state beside the error.
        loaded.error = failure;
    } else {
        loaded.invoice = invoice;
        loaded.balance = balance;
        loaded.siblingInfo = siblings;
    }
    loaded.isLoading = false;
    emitState(std::move(loaded));
}

QCoro::Task<StudentInvoice> SmartInvoiceBloc::_withStandingDiscount(
    StudentInvoice invoice, int month, int year)
{
    const QString invoiceId = invoice.anyId();
    // Loads pass here again and again, and these two checks keep the standing discount from being
    // put on twice or put back after its removal. Any discount already there, standing or not,
    // blocks it.
    if (invoice.discountAmount != 0 || RemovedInvoiceDiscounts::contains(invoiceId))
        co_return invoice;
    QPointer<SmartInvoiceBloc> alive(this);
    try {
        const Student student = co_await m_students.getStudent(m_studentId);
        if (!alive || !student.hasDiscount())
            co_return invoice;
        const QString reason = student.discountReason.value_or(QString());
        co_await m_payments.applyDiscountToInvoice(student.discountType, invoiceId,
            reason.isEmpty() ? standingDiscountReason : reason, student.discountValue);
        if (!alive)
            co_return invoice;
        // The invoice in hand was read before the discount, so its figures are out of date and it
        // has to be read again.
        const std::optional<StudentInvoice> discounted
            = co_await m_payments.getOrCreateStudentInvoice(month, m_studentId, year);
        // The discount was applied; the invoice shown before it stands when the read again found none.
        co_return discounted.value_or(invoice);
    } catch (...) {
        // A failure here does not fail the load: the invoice is shown as it was first read, and a
        // later load may try again.
        Console::print(
            QStringLiteral("⚠️ [SmartInvoice] Auto-apply default discount skipped: ") + currentError());
    }
    co_return invoice;
}

QString SmartInvoiceBloc::_requireInvoiceId() const
{
    // Stricter than _load(), which accepts an invoice with either id: here an empty invoiceId
    // throws, so callers run this inside a try.
    if (state().invoice && !state().invoice->invoiceId.isEmpty())
        return state().invoice->invoiceId;
    throw std::runtime_error("Invoice ID not found");
}

QCoro::Task<> SmartInvoiceBloc::_change(std::function<QCoro::Task<>()> send, QString done,
    InvoiceNoticeKind doneKind, QString failedPrefix, bool applyStandingDiscount)
{
    QPointer<SmartInvoiceBloc> alive(this);
    _setLoading(true);
    std::optional<QString> failure;
    try {
        // Called inside the try because `send` can throw before it returns a task, as when
        // _requireInvoiceId() finds no id; that is then told like a refusal by the backend.
        QCoro::Task<> sent = send();
        co_await std::move(sent);
        if (!alive)
            co_return;
        // Reads the month shown by now, which may differ from the one the change was sent for. A
        // failed read ends up in the state's error and is not thrown, so `done` is still told: the
        // change itself went through.
        co_await _load(applyStandingDiscount);
        if (alive)
            emit notice(done, doneKind);
    } catch (...) {
        failure = UserFacingError::current();
    }
    if (!alive || !failure)
        co_return;
    // Reached when the change failed; there is no new load, so the loading flag set above has to
    // be cleared here.
    emit notice(failedPrefix + *failure, InvoiceNoticeKind::failure);
    _setLoading(false);
}

QCoro::Task<> SmartInvoiceBloc::_onRecalculate(RecalculateInvoice)
{
    // The id is looked up inside the lambda, not before the call, so that a missing one is caught
    // by _change() and told with the failure prefix.
    return _change([this] { return m_payments.recalculateInvoice(_requireInvoiceId()); },
        pick(u"تم إعادة حساب الفاتورة بنجاح وتحديث الأسعار", u"Invoice recalculated and prices updated"),
        InvoiceNoticeKind::success, pick(u"فشل تحديث الفاتورة: ", u"Failed to update the invoice: "));
}

QCoro::Task<> SmartInvoiceBloc::_onPay(PayInvoice event)
{
    QPointer<SmartInvoiceBloc> alive(this);
    _setLoading(true);
    std::optional<QString> failure;
    // Only a starting value: it is overwritten by the answer, and a failure returns before it is
    // read.
    InvoicePaymentOutcome outcome = InvoicePaymentOutcome::booked;
    try {
        Console::print(QStringLiteral("🔌 [UI] _processPayment called"));
        Console::print(QStringLiteral("   💰 Amount: ") + WireFormats::realText(event.amount));
        Console::print(QStringLiteral("   💳 Method: ") + event.method);
        Console::print(QStringLiteral("   📄 Invoice ID: ")
            + (state().invoice && !state().invoice->invoiceId.isEmpty() ? state().invoice->invoiceId
                                                                        : QStringLiteral("null")));
        const QString invoiceId = _requireInvoiceId();
        // The payment belongs to the invoice's month, passed as its first day, whatever today's
        // date is.
        outcome = co_await m_payments.addPaymentToInvoice(
            invoiceId, m_studentId, QDate(state().year, state().month, 1), event.method, event.amount);
    } catch (...) {
        failure = UserFacingError::current();
    }
    if (!alive)
        co_return;
    // Covers a missing invoice id as well as a thrown booking. A booking whose answer was lost can
    // also return normally, and `outcome` then tells what became of it.
    if (failure) {
        emit notice(pick(u"فشل تسجيل الدفعة: ", u"Failed to record the payment: ") + *failure,
            InvoiceNoticeKind::failure);
        _setLoading(false);
        co_return;
    }
    // The invoice is read again whatever became of the payment: it shows what the backend holds.
    co_await _load(true);
    if (alive)
        _tellPayment(outcome, event.amount);
}

void SmartInvoiceBloc::_tellPayment(InvoicePaymentOutcome outcome, double amount)
{
    const QString pounds = QString::number(FormUtils::wholePart(amount));
    // There is no default branch: an outcome added to the enum gives no notice until it has a case
    // here.
    switch (outcome) {
    case InvoicePaymentOutcome::booked:
        emit notice(pick(u"تم تسجيل دفعة ", u"Payment of ") + pounds + pick(u" ج بنجاح", u" EGP recorded"),
            InvoiceNoticeKind::success);
        return;
    case InvoicePaymentOutcome::bookedAfterLostReply:
        emit notice(pick(u"تم تسجيل دفعة ", u"The payment of ") + pounds
                + pick(u" ج رغم انقطاع الرد", u" EGP was recorded although its answer was lost"),
            InvoiceNoticeKind::success);
        return;
    // Told as a failure although the money may be on the invoice, because the user still has to
    // decide about it.
    case InvoicePaymentOutcome::awaitingDecision:
        emit notice(
            pick(
                u"لم يصل رد الخادم على الدفعة، وعلى الفاتورة دفعة بنفس المبلغ قد تكون من مكتب آخر: راجعها في «دفعات بانتظار قرارك» في التحصيل السريع",
                u"The payment's answer was lost and the invoice holds a like payment that may be another desk's: "
                u"review it under \"Payments awaiting your decision\" in Quick Collection"),
            InvoiceNoticeKind::failure);
        return;
    // Also a failure kind, but the text warns against paying again: the kept payment may still be
    // sent by the sync, and a repeat would book it twice.
    case InvoicePaymentOutcome::leftToSync:
        emit notice(
            pick(
                u"تعذر التأكد من تسجيل الدفعة: حُفظت على هذا الجهاز وستُرسل مع المزامنة إن لم تكن قد سُجّلت، فلا تكررها",
                u"Whether the payment was recorded is not known: it is kept on this machine and the sync sends it "
                u"unless it was recorded, so do not pay it again"),
            InvoiceNoticeKind::failure);
        return;
    }
}

QCoro::Task<> SmartInvoiceBloc::_onVoidPayment(VoidInvoicePayment event)
{
    // The id is copied into the lambda because `event` ends when this plain function returns,
    // while the lambda lives on in the frame of _change().
    return _change([this, paymentId = event.paymentId] { return _voidThenRecalculate(paymentId); },
        pick(u"تم التراجع عن الدفع بنجاح (Voided)", u"Payment voided"), InvoiceNoticeKind::success,
        pick(u"فشل التراجع عن الدفع: ", u"Failed to void the payment: "));
}

QCoro::Task<> SmartInvoiceBloc::_voidThenRecalculate(QString paymentId)
{
    QPointer<SmartInvoiceBloc> alive(this);
    // The payment goes first so that the recalculation works without it; if the deletion throws,
    // no recalculation is asked for.
    co_await m_payments.deletePayment(paymentId);
    if (alive)
        co_await m_payments.recalculateInvoice(_requireInvoiceId());
}

QCoro::Task<> SmartInvoiceBloc::_onApplyDiscount(ApplyInvoiceDiscount event)
{
    // The discount goes to the invoice named in the event, not to the one shown. The load
    // afterwards may add the standing discount, but an amount other than 0 on the invoice keeps it
    // off.
    return _change(
        [this, event] {
            return m_payments.applyDiscountToInvoice(event.type, event.invoiceId, event.reason, event.value);
        },
        pick(u"تم تطبيق الخصم بنجاح ✅", u"Discount applied ✅"), InvoiceNoticeKind::success,
        pick(u"فشل تطبيق الخصم: ", u"Failed to apply the discount: "));
}

QCoro::Task<> SmartInvoiceBloc::_onRemoveDiscount(RemoveInvoiceDiscount event)
{
    // The standing discount stays off this invoice (the user took it away on purpose), so the
    // load after the removal does not put it back.
    return _change([this, invoiceId = event.invoiceId] { return _removeDiscountFor(invoiceId); },
        pick(u"تم إزالة الخصم", u"Discount removed"), InvoiceNoticeKind::info,
        pick(u"فشل إزالة الخصم: ", u"Failed to remove the discount: "), false);
}

QCoro::Task<> SmartInvoiceBloc::_removeDiscountFor(QString invoiceId)
{
    co_await m_payments.removeDiscountFromInvoice(invoiceId);
    // Remembered once the removal succeeded; a failed one throws above, and the invoice stays open
    // to the standing discount. This uses nothing of the holder, so it also runs when the screen
    // was closed meanwhile, and later loads find the id in _withStandingDiscount().
    RemovedInvoiceDiscounts::remember(invoiceId);
}
