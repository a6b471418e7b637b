/*
 * Runs the inventory's reads and writes as coroutines that report through emitted states. The
 * cubit may be destroyed while a call is awaited, so each method holds its own shared_ptr to the
 * repository and tests a QPointer to the cubit before touching a member again. A failed write
 * stops at InventoryError without a reload; one that worked goes on to loadInventory.
 */
#include "features/inventory/bloc/inventory_cubit.h"

#include <QPointer>

#include <exception>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "features/payments/data/payment_repository.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"

InventoryCubit::InventoryCubit(
    std::shared_ptr<InventoryRepository> repository, PaymentRepository &payments, QObject *parent)
    : Cubit(InventoryInitial {}, parent)
    , m_repository(std::move(repository))
    , m_payments(payments)
{
}

QCoro::Task<> InventoryCubit::loadInventory()
{
    QPointer<InventoryCubit> self(this);
    emitState(InventoryLoading {});
    std::shared_ptr<InventoryRepository> repository = m_repository;
    const Result<QList<MaterialEntity>> materials = co_await repository->getMaterials();
    const Result<QList<MaterialSaleEntity>> sales = co_await repository->getMaterialSales();
    const Result<StudentNames> students = co_await repository->getStudentsList();
    if (!self)
        co_return;
    if (materials.isFailure())
        emitState(InventoryError { materials.failure() });
    else if (sales.isFailure())
        emitState(InventoryError { sales.failure() });
    else if (students.isFailure())
        emitState(InventoryError { students.failure() });
    else
        emitState(InventoryLoaded { materials.value(), sales.value(), students.value() });
}

QCoro::Task<> InventoryCubit::addMaterial(MaterialEntity material)
{
    QPointer<InventoryCubit> self(this);
    emitState(InventoryLoading {});
    std::shared_ptr<InventoryRepository> repository = m_repository;
    const Result<MaterialEntity> added = co_await repository->addMaterial(std::move(material));
    if (!self)
        co_return;
    if (added.isFailure()) {
        emitState(InventoryError { added.failure() });
        co_return;
    }
    co_await loadInventory();
}

QCoro::Task<> InventoryCubit::deleteMaterial(QString materialId)
{
    QPointer<InventoryCubit> self(this);
    emitState(InventoryLoading {});
    std::shared_ptr<InventoryRepository> repository = m_repository;
    const Result<void> deleted = co_await repository->deleteMaterial(std::move(materialId));
    if (!self)
        co_return;
    if (deleted.isFailure()) {
        emitState(InventoryError { deleted.failure() });
        co_return;
    }
    co_await loadInventory();
}

// Both parameters are taken by value so that the coroutine owns them: studentName is still needed
// after the first suspension, when a caller's reference could be gone.
QCoro::Task<> InventoryCubit::sellMaterial(MaterialSaleEntity sale, QString studentName)
{
    QPointer<InventoryCubit> self(this);
    emitState(InventoryLoading {});
    std::shared_ptr<InventoryRepository> repository = m_repository;
    const Result<MaterialSaleEntity> sold = co_await repository->sellMaterial(sale);
    if (!self)
        co_return;
    if (sold.isFailure()) {
        emitState(InventoryError { sold.failure() });
        co_return;
    }
    // The sale is stored: a payment that could not be recorded is told, not hidden behind the reload.
    std::exception_ptr paymentFailure;
    // The payment is built from the sale the repository returned, not from the argument.
    try {
        // The sale's own payment: money for a booklet is no tuition paid on the month's invoice.
        m_payments.recordSalePayment(paymentFor(sold.value(), studentName, Clock::instance().now()));
    } catch (...) {
        // C++ forbids co_await inside a handler, so the exception is kept and dealt with after the
        // reload.
        paymentFailure = std::current_exception();
    }
    if (!self)
        co_return;
    co_await loadInventory();
    if (!self || !paymentFailure)
        co_return;
    Console::print(
        QStringLiteral("❌ [Inventory] The sale's payment was not recorded: ") + errorText(paymentFailure));
    // Emitted last, because the states of the reload would replace an earlier error at once.
    emitState(InventoryError {
        Failure(QStringLiteral("Failed to record payment: ") + UserFacingError::text(paymentFailure)) });
}

Payment InventoryCubit::paymentFor(
    const MaterialSaleEntity &sale, const QString &studentName, const QDateTime &now)
{
    Payment payment;
    payment.id = Ids::newUuid();
    payment.studentId = sale.studentId;
    payment.studentName = studentName;
    payment.amount = sale.totalPrice;
    // An unpaid sale of 150 gives amount 150, paidAmount 0 and pending; a paid one gives 150, 150
    // and paid.
    payment.paidAmount = sale.isPaid ? sale.totalPrice : 0;
    payment.method = PaymentMethod::cash;
    payment.status = sale.isPaid ? PaymentStatus::paid : PaymentStatus::pending;
    // The month is the local one: two hours ahead of UTC, 23:00 UTC on 31 January already counts
    // as February.
    payment.month = now.toLocalTime().toString(QStringLiteral("yyyy-MM"));
    // Only one of the two dates is set: the sale's date for a paid sale, or seven days (604800
    // seconds) after `now` for one still owed.
    if (sale.isPaid)
        payment.paidDate = sale.date;
    else
        payment.dueDate = now.addSecs(7 * 24 * 3600);
    payment.notes = QStringLiteral("شراء ملزمة");
    return payment;
}
