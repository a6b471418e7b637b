/*
 * Checks a payment, books it through the repository and moves the form's step from editing to
 * saving, then to recorded, or back to editing on a failure. The step is also the lock: it turns
 * to saving before the first await, so a second submit meanwhile is dropped. Refusals are told by
 * a notice and leave the step alone.
 */
#include "features/payments/bloc/record_payment_bloc.h"

#include <QPointer>

#include <algorithm>

#include "core/error/app_exceptions.h"
#include "core/error/message_exception.h"
#include "core/error/user_facing_error.h"
#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/utils/form_utils.h"
#include "features/payments/data/payment_repository.h"

namespace {

// Texts of the recording, outside its coroutine (g++ 12 cannot keep a u"" array in a coroutine frame).
QString chooseStudentText()
{
    return AppStrings::of().pick(u"الرجاء اختيار الطالب", u"Please choose the student");
}

QString recordedText(double total)
{
    const AppStrings strings = AppStrings::of();
    return strings.pick(u"تم تسجيل الدفعة بنجاح (", u"Payment recorded successfully (")
        + FormUtils::fixedHalfUp(total, 2) + strings.pick(u" ج)", u" EGP)");
}

QString noCentreMessage()
{
    return QStringLiteral("خطأ: لم يتم تحديد المركز الحالي");
}

QString failedText(const QString &error)
{
    return AppStrings::of().pick(u"خطأ: ", u"Error: ") + error;
}

} // namespace

RecordPaymentBloc::RecordPaymentBloc(PaymentRepository &payments, CenterProvider &center, QObject *parent)
    : Bloc(RecordPaymentState {}, parent)
    , m_payments(payments)
    , m_center(center)
{
    // Handlers take the event by value: a coroutine keeps its parameters in its own frame, so the
    // items and the student last through the await.
    on<SubmitPayment>([this](SubmitPayment event) { return _onSubmit(std::move(event)); });
    on<ChooseStudent>([this](ChooseStudent event) { return _onChooseStudent(std::move(event)); });
}

QCoro::Task<> RecordPaymentBloc::_onChooseStudent(ChooseStudent)
{
    // The offers of the student before do not carry over; nothing reads new ones yet.
    emitChanged([](RecordPaymentState &state) { state.itemOptions = PaymentItemOptions {}; });
    co_return;
}

double RecordPaymentBloc::totalOf(const QList<PaymentItem> &items)
{
    // An empty list sums to 0, which _onSubmit() refuses as no money.
    double total = 0.0;
    for (const PaymentItem &item : items)
        total += item.amount;
    return total;
}

QCoro::Task<> RecordPaymentBloc::_onSubmit(SubmitPayment event)
{
    if (state().isSaving())
        co_return;
    if (!event.student) {
        emit notice(RecordPaymentNotice::chooseStudent, chooseStudentText());
        co_return;
    }
    // Nothing is recorded for no money, nor for an item that takes money off.
    const double total = totalOf(event.items);
    // The total alone does not show this: items of 300 and -100 sum to 200, yet the payment is
    // refused.
    const bool negativeItem = std::any_of(
        event.items.cbegin(), event.items.cend(), [](const PaymentItem &item) { return item.amount < 0; });
    if (total <= 0 || negativeItem) {
        emit notice(RecordPaymentNotice::invalidAmount, AppStrings::of().enterValidAmount());
        co_return;
    }

    emitChanged([](RecordPaymentState &state) { state.step = RecordPaymentStep::saving; });
    QPointer<RecordPaymentBloc> alive(this);
    std::optional<QString> failure;
    try {
        const std::optional<QString> centerId = m_center.centerId();
        // Thrown inside the try so that a missing centre ends like a failed booking: a notice,
        // then editing again.
        if (!centerId || centerId->isEmpty())
            throw MessageException(noCentreMessage());
        QCoro::Task<QString> record = m_payments.recordComplexPayment(
            event.items, event.method, event.notes, event.student->id, event.student->name, total);
        co_await std::move(record);
    } catch (...) {
        failure = UserFacingError::current();
    }
    // The form may have been closed while the booking ran; the booking's result is then told to
    // nobody, as the signal and the state went with the holder.
    if (!alive)
        co_return;
    if (failure) {
        emit notice(RecordPaymentNotice::failed, failedText(*failure));
        // Leaving the saving step lifts the lock, so the user can correct the form and submit
        // again.
        emitChanged([](RecordPaymentState &state) { state.step = RecordPaymentStep::editing; });
        co_return;
    }
    emit notice(RecordPaymentNotice::recorded, recordedText(total));
    emitChanged([](RecordPaymentState &state) { state.step = RecordPaymentStep::recorded; });
}
