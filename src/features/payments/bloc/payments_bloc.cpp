/*
 * Reads payments, students and expenses together, derives the month's totals, a six-month revenue
 * chart and a filtered list from them, and emits the result as one state. m_allPayments is the
 * unfiltered list kept beside the state: filtering and recording work from it, and a successful
 * load replaces it. Recording a payment or an expense writes to its repository, adjusts the local
 * copy, reports the outcome under the event's ticket and then asks for a new load. Handlers
 * suspend at co_await, so they check that the bloc still exists before touching it again.
 */
#include "features/payments/bloc/payments_bloc.h"

#include <QDate>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/supabase/backend_requests.h"
#include "features/payments/data/expenses_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/students/data/students_repository.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shared/models/month_names.h"
#include "shared/models/payment_month.h"

using BackendRequests::currentError;

namespace {

QDate thisMonth()
{
    const QDate today = Clock::instance().now().toLocalTime().date();
    // The first of the month is a safe base for addMonths: a month back from 31 March would land
    // on the last day of February, while from 1 March it is 1 February.
    return QDate(today.year(), today.month(), 1);
}

// A missing or invalid time belongs to no month. The time is made local before its date is taken:
// 22:30 UTC on 31 January is already February at UTC+2.
bool isInMonth(const std::optional<QDateTime> &time, QDate month)
{
    if (!time || !time->isValid())
        return false;
    const QDate day = time->toLocalTime().date();
    return day.year() == month.year() && day.month() == month.month();
}

} // namespace

PaymentsBloc::PaymentsBloc(
    ExpensesRepository &expenses, PaymentRepository &payments, StudentsRepository &students, QObject *parent)
    : Bloc(PaymentsState {}, parent)
    , m_expenses(expenses)
    , m_payments(payments)
    , m_students(students)
{
    on<LoadPayments>([this](LoadPayments event) { return _onLoadPayments(event); });
    on<FilterPayments>([this](FilterPayments event) { return _onFilterPayments(event); });
    // One at a time: each builds on the payment as the one before left it.
    on<RecordPayment>(
        [this](RecordPayment event) { return _onRecordPayment(std::move(event)); }, EventPolicy::Sequential);
    on<RecordExpense>([this](RecordExpense event) { return _onRecordExpense(std::move(event)); });
}

// Revenue and expenses count by the date the money moved, within the current local month, while
// overdue payments are counted whatever their month. The chart asks PaymentMonth::of instead, so
// its last bar need not equal the revenue here.
QMap<QString, double> PaymentsBloc::_calculateStats(
    const QList<Payment> &payments, const QList<Expense> &expenses) const
{
    const QDate month = thisMonth();
    double revenue = 0;
    int overdue = 0;
    for (const Payment &payment : payments) {
        if (isInMonth(payment.paidDate, month))
            revenue += payment.paidAmount;
        if (payment.status == PaymentStatus::overdue)
            ++overdue;
    }
    double spent = 0;
    for (const Expense &expense : expenses) {
        if (isInMonth(expense.date, month))
            spent += expense.amount;
    }
    // The map holds doubles only, so the overdue count is widened here and cast back to int by the
    // load.
    return QMap<QString, double> {
        { QStringLiteral("revenue"), revenue },
        { QStringLiteral("expenses"), spent },
        { QStringLiteral("profit"), revenue - spent },
        { QStringLiteral("overdue"), double(overdue) },
    };
}

QList<QVariantMap> PaymentsBloc::_generateMonthlyRevenueChartData(const QList<Payment> &payments) const
{
    const QDate current = thisMonth();
    QList<QDate> months;
    // Runs from five months back to the current one, oldest first: in March it gives October to
    // March, and addMonths handles the change of year.
    for (int back = 5; back >= 0; --back)
        months.append(current.addMonths(-back));
    // Each month starts at zero, so a month without payments still gets its place in the chart.
    QList<double> revenue(months.size(), 0.0);
    for (const Payment &payment : payments) {
        const std::optional<QDate> month = PaymentMonth::of(payment);
        if (!month)
            continue;
        // Matches whole dates, so the payment's month must be given as the first of that month. A
        // payment outside the six months gives -1 and is left out.
        const qsizetype index = months.indexOf(*month);
        if (index >= 0)
            revenue[index] += payment.paidAmount;
    }
    QList<QVariantMap> chart;
    for (qsizetype i = 0; i < months.size(); ++i) {
        chart.append(QVariantMap { { QStringLiteral("month"), MonthNames::arabicName(months[i].month()) },
            { QStringLiteral("monthNumber"), months[i].month() },
            { QStringLiteral("revenue"), revenue[i] } });
    }
    return chart;
}

// Works on m_allPayments, not on the state, so changing from one status to another does not filter
// an already filtered list. No filter returns the whole list.
QList<Payment> PaymentsBloc::_applyCurrentFilters(std::optional<PaymentStatus> statusFilter) const
{
    if (!statusFilter)
        return m_allPayments;
    QList<Payment> kept;
    for (const Payment &payment : m_allPayments) {
        if (payment.status == *statusFilter)
            kept.append(payment);
    }
    return kept;
}

QCoro::Task<> PaymentsBloc::_onLoadPayments(LoadPayments)
{
    QPointer<PaymentsBloc> alive(this);
    const quint64 generation = ++m_loadGeneration;
    emitState(state().copyWith({ .status = PaymentsLoadingStatus::loading }));
    // The pointer comes first because the counter belongs to the bloc. When two loads overlap, the
    // older one's number no longer matches and both its answer and its failure are dropped.
    const auto stillWanted = [&] { return alive && generation == m_loadGeneration; };
    try {
        // The three reads run side by side.
        QCoro::Task<QList<Payment>> paymentsRead = m_payments.getPayments();
        QCoro::Task<QList<Student>> studentsRead = m_students.getStudents();
        QCoro::Task<QList<Expense>> expensesRead = m_expenses.getExpenses();
        // QCoro tasks start when they are created, so awaiting them in turn takes about as long as
        // the slowest. A failed read throws here, before anything is stored, and the earlier lists
        // stay.
        QList<Payment> payments = co_await paymentsRead;
        QList<Student> students = co_await studentsRead;
        QList<Expense> expenses = co_await expensesRead;
        if (!stillWanted())
            co_return;

        // Must be set before _applyCurrentFilters below, which reads this member.
        m_allPayments = payments;
        const QMap<QString, double> stats = _calculateStats(payments, expenses);
        PaymentsState::Changes changes;
        changes.status = PaymentsLoadingStatus::success;
        // The filter is taken from the state now, not from when the load began, so one chosen
        // during the reads is respected.
        changes.filteredPayments = _applyCurrentFilters(state().statusFilter);
        changes.monthlyRevenueChart = _generateMonthlyRevenueChartData(payments);
        // Moved only after the totals and the chart have read the list.
        changes.payments = std::move(payments);
        changes.students = std::move(students);
        changes.expenses = std::move(expenses);
        changes.monthlyRevenue = stats.value(QStringLiteral("revenue"));
        changes.monthlyExpenses = stats.value(QStringLiteral("expenses"));
        changes.netProfit = stats.value(QStringLiteral("profit"));
        changes.overdueCount = int(stats.value(QStringLiteral("overdue")));
        emitState(state().copyWith(std::move(changes)));
    } catch (...) {
        if (stillWanted())
            emitState(state().copyWith(
                { .status = PaymentsLoadingStatus::failure, .errorMessage = UserFacingError::current() }));
    }
}

QCoro::Task<> PaymentsBloc::_onFilterPayments(FilterPayments event)
{
    PaymentsState::Changes changes;
    changes.statusFilter = event.status;
    changes.filteredPayments = _applyCurrentFilters(event.status);
    emitState(state().copyWith(std::move(changes)));
    // There is nothing to await, but this keyword makes the function a coroutine that returns the
    // task its handler needs.
    co_return;
}

QCoro::Task<> PaymentsBloc::_onRecordPayment(RecordPayment event)
{
    Console::print(QStringLiteral("💰 [PaymentsBloc] _onRecordPayment started"));
    Console::print(QStringLiteral("   Payment ID: ") + event.paymentId);
    Console::print(QStringLiteral("   Student ID: ") + event.studentId);
    Console::print(QStringLiteral("   Amount: ") + QString::number(event.amount));
    Console::print(QStringLiteral("   Method: ") + enumName(event.method));
    QPointer<PaymentsBloc> alive(this);
    try {
        const auto found = std::find_if(m_allPayments.cbegin(), m_allPayments.cend(),
            [&](const Payment &payment) { return payment.id == event.paymentId; });
        // Thrown before anything is sent, so an unknown id ends in the catch below as a failed
        // outcome for this ticket.
        if (found == m_allPayments.cend())
            throw std::runtime_error("Payment not found: " + event.paymentId.toStdString());
        // A copy, because a load finishing during the await below can replace m_allPayments and
        // leave the iterator dangling.
        const Payment original = *found;

        // The money goes to the backend as a payment of its own, booked on the original's month.
        Payment received;
        received.studentId = original.studentId;
        received.studentName = original.studentName;
        received.amount = event.amount;
        received.paidAmount = event.amount;
        received.method = event.method;
        received.status = PaymentStatus::paid;
        received.month = original.month;
        if (const std::optional<QDate> month = PaymentMonth::of(original))
            received.monthYear = PaymentMonth::key(*month);
        received.paidDate = Clock::instance().now();
        co_await m_payments.addPayment(received);
        if (!alive)
            co_return;

        // The original follows: the part of its bill just settled moves to the new payment, so the
        // two together bill and count every pound once.
        Payment follows = original;
        // With a bill of 100, 30 paid and 50 received, 70 is open and 50 is settled: the original
        // becomes 50 with 30 paid, the new payment is 50 with 50 paid, together 100 billed and 80
        // paid. The max keeps an overpaid bill from giving a negative part, and the min keeps a
        // surplus from reducing the original further.
        const double settled = std::min(event.amount, std::max(0.0, original.amount - original.paidAmount));
        follows.amount = original.amount - settled;
        // Compares the bill before its reduction. In the example 100 is more than 80, so it stays
        // partial; the reduced 50 would pass as paid.
        follows.status = original.amount <= original.paidAmount + event.amount ? PaymentStatus::paid
                                                                               : PaymentStatus::partial;
        m_payments.updateCachedPayment(follows);
        // The next recording looks its payment up in this list, so a second one on the same bill
        // starts from the reduced amount even if the reload has not finished.
        for (Payment &payment : m_allPayments) {
            if (payment.id == follows.id)
                payment = follows;
        }
        Console::print(QStringLiteral("✅ [PaymentsBloc] Payment updated successfully"));
        emitState(state().copyWith({ .lastRecord = RecordOutcome { event.ticket, true } }));
        Console::print(QStringLiteral("🔄 [PaymentsBloc] Reloading payments..."));
        add(LoadPayments {});
    } catch (...) {
        // The raw error goes to the console, while the state gets the user-facing wording.
        const QString error = currentError();
        Console::print(QStringLiteral("❌ [PaymentsBloc] RecordPayment Error: ") + error);
        // The loading status is not among the changes, so a failed recording is reported through
        // its message and ticket, not as a failed load.
        if (alive)
            emitState(state().copyWith(
                { .errorMessage = QStringLiteral("فشل تسجيل الدفعة: ") + UserFacingError::current(),
                    .lastRecord = RecordOutcome { event.ticket, false } }));
    }
}

QCoro::Task<> PaymentsBloc::_onRecordExpense(RecordExpense event)
{
    Console::print(QStringLiteral("💸 [PaymentsBloc] _onRecordExpense started"));
    QPointer<PaymentsBloc> alive(this);
    try {
        // One reading of the clock serves both fields, so the expense's date and creation time are
        // equal.
        const QDateTime now = Clock::instance().now();
        Expense expense;
        expense.title = event.title;
        expense.amount = event.amount;
        expense.category = event.category;
        expense.date = now;
        expense.method = event.method;
        expense.description = event.description;
        expense.createdAt = now;
        const Expense stored = co_await m_expenses.addExpense(expense);
        if (!alive)
            co_return;
        Console::print(QStringLiteral("✅ [PaymentsBloc] Expense saved (id: ") + stored.id + QLatin1Char(')'));

        // Read after the await, so a load that finished meanwhile is included. The expense that
        // addExpense returned is appended, not the one sent.
        QList<Expense> expenses = state().expenses;
        expenses.append(stored);
        const QMap<QString, double> stats = _calculateStats(m_allPayments, expenses);
        PaymentsState::Changes changes;
        changes.expenses = std::move(expenses);
        // An expense leaves revenue as it was, so only these two totals change: with revenue 500
        // and expenses 200, a new 50 gives expenses 250 and profit 250.
        changes.monthlyExpenses = stats.value(QStringLiteral("expenses"));
        changes.netProfit = stats.value(QStringLiteral("profit"));
        changes.lastRecord = RecordOutcome { event.ticket, true };
        emitState(state().copyWith(std::move(changes)));
        // Asked for after the outcome is emitted, so the new expense shows at once and the
        // backend's lists replace the local sum when they arrive.
        add(LoadPayments {});
    } catch (...) {
        const QString error = currentError();
        Console::print(QStringLiteral("❌ [PaymentsBloc] RecordExpense Error: ") + error);
        if (alive)
            emitState(state().copyWith(
                { .errorMessage = QStringLiteral("فشل تسجيل المصروف: ") + UserFacingError::current(),
                    .lastRecord = RecordOutcome { event.ticket, false } }));
    }
}
