/*
 * Puts a CentreGate over the whole screen and gives it makePage, which builds the cubit and its
 * view and starts the first load.
 */
#include "features/inventory/presentation/material_inventory_screen.h"

#include <QVBoxLayout>

#include "features/inventory/bloc/inventory_cubit.h"
#include "features/inventory/presentation/material_inventory_view.h"
#include "platform/async.h"
#include "shared/widgets/centre_gate.h"

MaterialInventoryScreen::MaterialInventoryScreen(std::shared_ptr<InventoryRepository> repository,
    PaymentRepository &payments, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_repository(std::move(repository))
    , m_payments(payments)
{
    setObjectName(QStringLiteral("materialInventoryScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The callback may hold this because the layout makes the gate a child of the screen.
    layout->addWidget(new CentreGate(center, [this](const QString &) { return makePage(); }));
}

QWidget *MaterialInventoryScreen::makePage()
{
    m_cubit = new InventoryCubit(m_repository, m_payments, this);
    m_view = new MaterialInventoryView(*m_cubit);
    // Comes after the view is made and connected, so the view hears the states of this load.
    Async::start(m_cubit->loadInventory());
    return m_view;
}
