#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

#include "features/inventory/bloc/inventory_state.h"
#include "platform/bloc.h"
#include "shared/models/models.h"

class PaymentRepository;

// The inventory of the current centre: loads its materials, sales and students, runs the three writes
// and reads everything again after each one that worked. Every sale is also recorded as the
// student's payment, the sale's own (PaymentRepository::recordSalePayment): paid sales as money
// received, unpaid ones as money owed, kept on this device and never on a tuition invoice.
class InventoryCubit final : public Cubit<InventoryState>
{
public:
    // The payments repository is the root's and outlives the holder.
    InventoryCubit(std::shared_ptr<InventoryRepository> repository, PaymentRepository &payments,
        QObject *parent = nullptr);

    // All three reads always run; the first failure, in that order, is the one shown.
    QCoro::Task<> loadInventory();
    QCoro::Task<> addMaterial(MaterialEntity material);
    QCoro::Task<> deleteMaterial(QString materialId);
    // The payment is recorded only for a sale the repository took.
    QCoro::Task<> sellMaterial(MaterialSaleEntity sale, QString studentName);

    // The payment recorded for `sale` at `now`.
    static Payment paymentFor(
        const MaterialSaleEntity &sale, const QString &studentName, const QDateTime &now);

private:
    std::shared_ptr<InventoryRepository> m_repository;
    PaymentRepository &m_payments;
};
