/*
 * Runs the fee desk: each event is handled by a coroutine that calls a repository and then
 * publishes a changed state or emits a notice. Loading goes through prices, the preselected
 * student with their invoice, and today's log, and recording, undoing, sending or dropping a
 * payment reads the log again afterwards. Since the holder can be destroyed or overtaken during a
 * wait, coroutines that touch it after a repository wait first check a QPointer, and the loads
 * also compare a generation number. Signals from the sync service and from the send attempts
 * refresh the list of payments awaiting a decision between loads.
 */
#include "features/payments/bloc/quick_fee_collection_bloc.h"

#include <QPointer>

#include <algorithm>

#include "core/error/app_exceptions.h"
#include "core/error/message_exception.h"
#include "core/error/user_facing_error.h"
#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/providers/role_access.h"
#include "core/sync/sync_service.h"
#include "core/utils/wire_formats.h"
#include "features/payments/bloc/quick_fee_rules.h"
#include "features/payments/data/payment_repository.h"
#include "features/payments/data/payment_send_attempts.h"
#include "features/settings/data/settings_repository.h"
#include "features/students/data/students_repository.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/service_locator.h"

namespace {

constexpr int studentsRead = 1000;

QString messageOf(const std::exception_ptr &error)
{
    return UserFacingError::text(error);
}

} // namespace

QuickFeeCollectionBloc::QuickFeeCollectionBloc(PaymentRepository &payments, SettingsRepository &settings,
    StudentsRepository &students, CenterProvider &center, QuickDeskSetup setup, QObject *parent)
    : Bloc(QuickFeeCollectionState(), parent)
    , m_payments(payments)
    , m_settings(settings)
    , m_students(students)
    , m_center(center)
    , m_setup(std::move(setup))
{
    on<LoadQuickDesk>([this](LoadQuickDesk event) {
        // This has to precede _load, whose read of today's payments would otherwise be free to use
        // the kept list.
        if (event.readsAgain)
            m_payments.markListStale();
        return _load();
    });
    on<ChooseQuickPrice>([this](ChooseQuickPrice event) -> QCoro::Task<> {
        // An index outside the list is ignored, including the event's default of -1; with three
        // prices only 0, 1 and 2 select one.
        if (event.index >= 0 && event.index < state().coursePrices.size())
            emitChanged([&](QuickFeeCollectionState &next) {
                next.selectedPrice = next.coursePrices.at(event.index);
            });
        co_return;
    });
    on<OpenQuickStudentPicker>([this](OpenQuickStudentPicker) { return _openPicker(); });
    on<ChooseQuickStudent>([this](ChooseQuickStudent event) { return _choose(std::move(event.student)); });
    on<ClearQuickStudent>([this](ClearQuickStudent) -> QCoro::Task<> {
        emitChanged([](QuickFeeCollectionState &next) { next.selectedStudent.reset(); });
        co_return;
    });
    on<EditQuickAmount>([this](EditQuickAmount event) -> QCoro::Task<> {
        emitChanged([&](QuickFeeCollectionState &next) { next.amountText = event.text; });
        co_return;
    });
    on<EditQuickNote>([this](EditQuickNote event) -> QCoro::Task<> {
        emitChanged([&](QuickFeeCollectionState &next) { next.noteText = event.text; });
        co_return;
    });
    on<RecordQuickPayment>([this](RecordQuickPayment event) { return _record(event.type); });
    on<UndoQuickPayment>([this](UndoQuickPayment event) { return _undo(std::move(event.paymentId)); });
    on<SendAwaitingPayment>(
        [this](SendAwaitingPayment event) { return _sendAwaiting(std::move(event.paymentId)); });
    on<DropAwaitingPayment>(
        [this](DropAwaitingPayment event) { return _dropAwaiting(std::move(event.paymentId)); });
    // A sync run may find that a payment it sent waits for the user: the desk shows it at once.
    if (ServiceLocator::instance().isRegistered<SyncService>()) {
        // The service is optional, and the desk works without it. Passing `this` as the receiver
        // makes Qt drop the connections when either end is destroyed.
        SyncService *sync = ServiceLocator::instance().get<SyncService>().get();
        connect(sync, &ChangeNotifier::changed, this, &QuickFeeCollectionBloc::_refreshAwaiting);
        connect(sync, &SyncService::runFinished, this, &QuickFeeCollectionBloc::_followSync);
    }
    // Connected even without a sync service, because send attempts can become undecided or be
    // settled outside a sync run.
    connect(&PaymentSendAttempts::undecidedChanged(), &ChangeNotifier::changed, this,
        &QuickFeeCollectionBloc::_refreshAwaiting);
}

// Copies the repository's waiting list into the state without reading payments. It can only take
// entries out of today's log; a payment that stops waiting returns to the log through
// _loadTodayPayments.
void QuickFeeCollectionBloc::_refreshAwaiting()
{
    const QList<Payment> awaiting = m_payments.paymentsAwaitingDecision();
    if (awaiting == state().awaitingDecision)
        return;
    emitChanged([&](QuickFeeCollectionState &next) {
        next.awaitingDecision = awaiting;
        // Removed in the same emission that lists them as waiting, so no state shows a payment in
        // both lists or counts it in todayTotal.
        next.todayPayments.removeIf([&](const Payment &payment) {
            return std::any_of(awaiting.cbegin(), awaiting.cend(),
                [&](const Payment &waiting) { return waiting.id == payment.id; });
        });
    });
}

void QuickFeeCollectionBloc::_followSync()
{
    // Nothing shown yet (the desk loads it itself), or nothing moved.
    if (isClosed() || m_todayGeneration == 0 || m_payments.hasFreshList())
        return;
    // Started without being awaited, as this is a plain slot. The generation check inside settles
    // any overlap with a read already running.
    Async::start(_loadTodayPayments());
}

// Adds up the log in the state, so it is 0 for a role that sees no takings. A payment of 200 with
// nothing in paidAmount counts 200 and one with 50 paid of 200 counts 50, which gives 250.
double QuickFeeCollectionBloc::todayTotal() const
{
    double total = 0;
    for (const Payment &payment : state().todayPayments)
        total += QuickFeeRules::shownAmount(payment);
    return total;
}

bool QuickFeeCollectionBloc::canUndo(const QString &paymentId) const
{
    return m_payments.canUndoPayment(paymentId);
}

// Reads in three stages. A failure in the price stage ends the load with an error message, while a
// failure to read the student or the log is only printed and the load goes on. isLoading stays
// true until the last stage is over.
QCoro::Task<> QuickFeeCollectionBloc::_load()
{
    QPointer<QuickFeeCollectionBloc> alive(this);
    const int generation = ++m_loadGeneration;
    // `alive` is tested first because the generation is a member and must not be read once the
    // holder is gone. Starting another load raises m_loadGeneration, so every older one stops at
    // its next check.
    const auto stillWanted = [&] { return alive && generation == m_loadGeneration; };
    emitChanged([](QuickFeeCollectionState &next) {
        next.isLoading = true;
        next.errorMessage.reset();
    });

    try {
        // Thrown inside the try so that a missing centre takes the same path as a failed read:
        // message shown, loading ended.
        if (!m_center.hasCenter())
            throw MessageException(noCentreMessage);
        QList<CoursePrice> prices = co_await m_settings.getCoursePrices();
        if (!stillWanted())
            co_return;
        // Expired prices go before the preselection, which picks a price on its own when exactly
        // one is left.
        prices.removeIf([](const CoursePrice &price) { return !price.isCurrentlyValid(); });
        emitChanged([&](QuickFeeCollectionState &next) {
            next.coursePrices = prices;
            // Without a preselection the earlier selectedPrice is kept, so a reload does not undo
            // the user's choice.
            if (std::optional<CoursePrice> preselected
                = QuickFeeRules::preselection(prices, m_setup.subjectName, m_setup.teacherId))
                next.selectedPrice = std::move(preselected);
        });
    } catch (...) {
        const QString message = messageOf(std::current_exception());
        if (!stillWanted())
            co_return;
        emitChanged([&](QuickFeeCollectionState &next) {
            next.errorMessage = message;
            next.isLoading = false;
        });
        co_return;
    }

    if (m_setup.studentId) {
        try {
            const StudentsQuery query { .limit = studentsRead, .searchQuery = QString() };
            QList<Student> students = co_await m_students.getStudents(query);
            if (!stillWanted())
                co_return;
            // Holds the search to the first 1000 students even if the answer is longer than the
            // limit asked for.
            students = students.mid(0, studentsRead);
            const auto match = std::find_if(students.cbegin(), students.cend(),
                [this](const Student &student) { return student.id == *m_setup.studentId; });
            if (match != students.cend()) {
                emitChanged([&](QuickFeeCollectionState &next) {
                    // On a reload for the same student the invoice stays visible until the new one
                    // arrives. For another student it is cleared at once, since its amounts would
                    // feed the monthly price.
                    if (!next.selectedStudent || next.selectedStudent->id != match->id)
                        next.studentInvoice.reset();
                    next.selectedStudent = *match;
                });
                co_await _loadStudentInvoice(match->id);
                if (!stillWanted())
                    co_return;
            }
        } catch (...) {
            Console::print(QStringLiteral("Error loading initial student in QuickFeeCollectionScreen: ")
                + errorText(std::current_exception()));
        }
    }

    co_await _loadTodayPayments();
    // An overtaken load must not clear isLoading, because the newer one is still reading.
    if (!stillWanted())
        co_return;
    emitChanged([](QuickFeeCollectionState &next) { next.isLoading = false; });
}

// Has its own generation because it also runs outside _load: after a sync run, a recorded payment,
// or a sent or dropped one. The newest of these reads wins, whichever finishes first. A failed
// read leaves the log as it was.
QCoro::Task<> QuickFeeCollectionBloc::_loadTodayPayments()
{
    QPointer<QuickFeeCollectionBloc> alive(this);
    const int generation = ++m_todayGeneration;
    // A role that may take fees but not open the centre's payments (a coordinator) sees no takings.
    const bool showsTakings = RoleAccess::mayOpen(m_center.role(), QStringLiteral("/payments"));
    QList<Payment> payments;
    try {
        // Without access nothing is read and the list stays empty, but the emission below still
        // happens, so such a role gets its payments awaiting a decision.
        if (showsTakings)
            payments = co_await m_payments.getPayments();
    } catch (...) {
        Console::print(
            QStringLiteral("Error loading today payments: ") + errorText(std::current_exception()));
        co_return;
    }
    if (!alive || generation != m_todayGeneration)
        co_return;
    // Fetched after the wait, so that it is as recent as the payments it is filtered against.
    const QList<Payment> awaiting = m_payments.paymentsAwaitingDecision();
    // A payment waiting for the user's say is listed apart and is not money taken until it is sent.
    QSet<QString> awaitingIds;
    for (const Payment &payment : awaiting)
        awaitingIds.insert(payment.id);
    payments.removeIf([&](const Payment &payment) { return awaitingIds.contains(payment.id); });
    const QList<Payment> today = QuickFeeRules::todaysReceived(payments, Clock::instance().now());
    emitChanged([&](QuickFeeCollectionState &next) {
        next.todayPayments = today;
        next.awaitingDecision = awaiting;
        next.showsDayTakings = showsTakings;
    });
}

// Takes the id by value, because a reference could dangle once the coroutine is suspended. A
// failed read is printed and leaves studentInvoice unchanged.
QCoro::Task<> QuickFeeCollectionBloc::_loadStudentInvoice(QString studentId)
{
    QPointer<QuickFeeCollectionBloc> alive(this);
    // Month and year come from the local date: an instant still in the old month in UTC may
    // already belong to the new month here.
    const QDate today = Clock::instance().now().toLocalTime().date();
    std::optional<StudentInvoice> invoice;
    try {
        invoice = co_await m_payments.getOrCreateStudentInvoice(today.month(), studentId, today.year());
    } catch (...) {
        Console::print(QStringLiteral("Error loading invoice: ") + errorText(std::current_exception()));
        co_return;
    }
    // An answer for a student who is no longer the selected one is dropped.
    if (!alive || !state().selectedStudent || state().selectedStudent->id != studentId)
        co_return;
    emitChanged([&](QuickFeeCollectionState &next) { next.studentInvoice = invoice; });
}

QCoro::Task<> QuickFeeCollectionBloc::_openPicker()
{
    // A second tap while the payments are being read is ignored. The flag is cleared on success
    // and on failure, otherwise the picker could not be opened again.
    if (m_pickerOpening)
        co_return;
    QPointer<QuickFeeCollectionBloc> alive(this);
    m_pickerOpening = true;
    QList<Payment> payments;
    try {
        payments = co_await m_payments.getPayments();
    } catch (...) {
        // The picker stays closed.
        if (alive)
            m_pickerOpening = false;
        throw;
    }
    if (!alive)
        co_return;
    m_pickerOpening = false;
    // A booklet bought today is no fee paid.
    payments.removeIf([this](const Payment &payment) { return m_payments.isSalePayment(payment.id); });
    // With no price selected there is no grade to narrow by, and the picker offers all students.
    const std::optional<QString> gradeLevel
        = state().selectedPrice ? state().selectedPrice->gradeLevel : std::nullopt;
    emit pickerWanted(gradeLevel, QuickFeeRules::paidStudentIds(payments, Clock::instance().now()));
}

QCoro::Task<> QuickFeeCollectionBloc::_choose(Student student)
{
    // Copied before `student` is moved into the state, as the invoice read below still needs it.
    const QString id = student.id;
    emitChanged([&](QuickFeeCollectionState &next) {
        next.selectedStudent = std::move(student);
        next.amountText.clear();
        next.noteText.clear();
        // Cleared before the read so that a payment recorded in the meantime cannot take its
        // monthly amount from the previous student's invoice.
        next.studentInvoice.reset();
    });
    co_await _loadStudentInvoice(id);
}

// Checks the selection and the amount, books one cash item, has the invoice recalculated, reports
// the outcome and reads the log again. isSaving spans all of it, from before the booking until the
// log has been read.
QCoro::Task<> QuickFeeCollectionBloc::_record(PaymentItemType type)
{
    if (!state().selectedStudent || !state().selectedPrice) {
        emit notice(QStringLiteral("الرجاء اختيار المادة والطالب أولاً"), QuickDeskNoticeKind::warning);
        co_return;
    }
    // Nothing is awaited between this check and setting isSaving below, so a second tap handled
    // during the save stops here and books nothing.
    if (state().isSaving)
        co_return;
    // Copies, because the selection in the state can change while the booking is awaited.
    const CoursePrice price = *state().selectedPrice;
    const Student student = *state().selectedStudent;
    // Taken here, before any wait: what is booked is what the fields held at the tap.
    const double amount
        = QuickFeeRules::amountToRecord(type, price, state().studentInvoice, state().amountText);
    const QString note = state().noteText;
    // Nothing is booked for no money: a typed 0 or less, or a price of 0.
    if (!(amount > 0)) {
        emit notice(AppStrings::of().enterValidAmount(), QuickDeskNoticeKind::warning);
        co_return;
    }

    QPointer<QuickFeeCollectionBloc> alive(this);
    emitChanged([](QuickFeeCollectionState &next) { next.isSaving = true; });
    const QDateTime now = Clock::instance().now();
    const PaymentItem item = PaymentItem::empty().copyWith({
        .id = WireFormats::epochMillisText(now),
        .itemType = type,
        .coverageDate = now,
        .subjectName = price.subjectName,
        .teacherId = QString(),
        .amount = amount,
    });
    // The first word of the subscription text is what QuickFeeRules::paidStudentIds looks for in
    // the notes. Changing it here alone would stop the picker marking this month's subscribers as
    // paid.
    QString notes = (type == PaymentItemType::monthlySubscription ? QStringLiteral("اشتراك شهر")
                                                                  : QStringLiteral("حصة مباشر"))
        + QStringLiteral(": ") + price.subjectName;
    if (!note.isEmpty())
        notes += QStringLiteral(" - ") + note;

    // Built apart from the await: g++ 12 cannot keep a braced list's array in a coroutine frame.
    QList<PaymentItem> items;
    items.append(item);
    try {
        const QString bookedOn = co_await m_payments.recordComplexPayment(
            items, QStringLiteral("cash"), notes, student.id, student.name, amount);
        // Has its own handler because the outer one announces that saving failed, which would
        // invite the user to take the same money twice.
        try {
            co_await m_payments.recalculateInvoice(bookedOn);
        } catch (...) {
            // The payment is booked; the invoice's total catches up with its next recalculation.
        }
        if (alive) {
            // A payment still waiting for a decision gets a warning in place of the success
            // message, as it may duplicate one already on the invoice.
            if (m_payments.isAwaitingDecision(bookedOn))
                emit notice(QStringLiteral("لم يصل رد الخادم على دفعة ") + student.name
                        + QStringLiteral(
                            "، وعلى فاتورته دفعة بنفس المبلغ قد تكون من مكتب آخر: راجعها في «دفعات بانتظار قرارك»"),
                    QuickDeskNoticeKind::warning);
            else
                emit notice(QStringLiteral("تم تسجيل مبلغ ") + WireFormats::realText(amount)
                        + QStringLiteral(" ج.م للطالب (") + student.name + QStringLiteral(") بنجاح"),
                    QuickDeskNoticeKind::success);
            // Cleared only after the booking went through; when it fails, student, amount and note
            // stay for another try.
            emitChanged([](QuickFeeCollectionState &next) {
                next.selectedStudent.reset();
                next.amountText.clear();
                next.noteText.clear();
            });
            co_await _loadTodayPayments();
        }
    } catch (...) {
        if (alive)
            emit notice(QStringLiteral("خطأ في حفظ المعاملة: ") + UserFacingError::current(),
                QuickDeskNoticeKind::failure);
    }
    if (!alive)
        co_return;
    // Reached after success and failure alike, so a failed save does not leave the desk locked.
    emitChanged([](QuickFeeCollectionState &next) { next.isSaving = false; });
}

// A failed undo reports the error and leaves the desk as it is. A successful one runs the full
// _load.
QCoro::Task<> QuickFeeCollectionBloc::_undo(QString paymentId)
{
    QPointer<QuickFeeCollectionBloc> alive(this);
    try {
        co_await m_payments.deletePayment(paymentId);
    } catch (...) {
        if (alive)
            emit notice(QStringLiteral("حدث خطأ أثناء التراجع: ") + UserFacingError::current(),
                QuickDeskNoticeKind::failure);
        co_return;
    }
    if (!alive)
        co_return;
    emit notice(QStringLiteral("تم التراجع عن الدفع بنجاح"), QuickDeskNoticeKind::success);
    co_await _load();
}

QCoro::Task<> QuickFeeCollectionBloc::_sendAwaiting(QString paymentId)
{
    QPointer<QuickFeeCollectionBloc> alive(this);
    // Carries the error out of the handler, since co_await is not allowed inside a catch block and
    // the log is read again after either outcome.
    std::exception_ptr failure;
    try {
        co_await m_payments.sendAwaitingPayment(paymentId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure)
        emit notice(QStringLiteral("لم تُرسل الدفعة: ") + UserFacingError::text(failure),
            QuickDeskNoticeKind::failure);
    else
        emit notice(QStringLiteral("تم إرسال الدفعة وتسجيلها على الفاتورة"), QuickDeskNoticeKind::success);
    co_await _loadTodayPayments();
}

QCoro::Task<> QuickFeeCollectionBloc::_dropAwaiting(QString paymentId)
{
    try {
        // A plain call without a wait, so the holder needs no `alive` check before the notices.
        // The log is read again only when the drop succeeded.
        m_payments.dropAwaitingPayment(paymentId);
    } catch (...) {
        emit notice(
            QStringLiteral("لم تُحذف الدفعة: ") + UserFacingError::current(), QuickDeskNoticeKind::failure);
        co_return;
    }
    emit notice(QStringLiteral("تم حذف الدفعة من هذا الجهاز"), QuickDeskNoticeKind::success);
    co_await _loadTodayPayments();
}
