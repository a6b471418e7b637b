/*
 * Binds the InventoryRepository interface to its database implementation; the factory asks the
 * locator for AppDatabase only when it runs, so the database may be registered later.
 */
#include "features/inventory/inventory_di.h"

#include "core/database/app_database.h"
#include "features/inventory/data/inventory_repository_impl.h"
#include "platform/service_locator.h"

void setupInventoryDI()
{
    ServiceLocator &locator = ServiceLocator::instance();
    if (locator.isRegistered<InventoryRepository>())
        return;
    locator.registerLazySingleton<InventoryRepository>([] {
        return std::make_shared<InventoryRepositoryImpl>(ServiceLocator::instance().get<AppDatabase>());
    });
}
