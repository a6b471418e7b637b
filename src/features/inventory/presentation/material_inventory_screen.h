#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class CenterProvider;
class InventoryCubit;
class InventoryRepository;
class MaterialInventoryView;
class PaymentRepository;

// The route's screen: without a centre in the centre context only a notice that the account's
// data was not found (and no state holder); once a centre is known, the inventory page over a
// state holder made for that centre, which starts loading at once.
class MaterialInventoryScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaterialInventoryScreen)
public:
    // The payments repository and the centre context are the root's and outlive the screen.
    MaterialInventoryScreen(std::shared_ptr<InventoryRepository> repository, PaymentRepository &payments,
        CenterProvider &center, QWidget *parent = nullptr);

    // None until a centre was known.
    InventoryCubit *cubit() const { return m_cubit; }

private:
    QWidget *makePage();

    std::shared_ptr<InventoryRepository> m_repository;
    PaymentRepository &m_payments;
    InventoryCubit *m_cubit = nullptr;
    QPointer<MaterialInventoryView> m_view;
};
