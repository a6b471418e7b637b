/*
 * Checks that a removed discount is remembered by its invoice id, and only until removeAll()
 * clears the centre's caches from the key-value store.
 */
#include "features/students/data/removed_invoice_discounts.h"

#include <gtest/gtest.h>

#include "core/offline/center_cache_keys.h"
#include "platform/key_value_store.h"

TEST(RemovedInvoiceDiscounts, RemembersEachInvoiceUntilTheCentresCachesGo)
{
    RemovedInvoiceDiscounts::remember(QStringLiteral("inv-1"));
    EXPECT_TRUE(RemovedInvoiceDiscounts::contains(QStringLiteral("inv-1")));
    EXPECT_FALSE(RemovedInvoiceDiscounts::contains(QStringLiteral("inv-2"))) << "another month's invoice";
    // A null id is simply not found, since nothing was remembered under it.
    EXPECT_FALSE(RemovedInvoiceDiscounts::contains(QString()));

    // A change of centre empties that centre's caches: the removals go with them.
    CenterCacheKeys::removeAll(KeyValueStore::instance());
    EXPECT_FALSE(RemovedInvoiceDiscounts::contains(QStringLiteral("inv-1")));
}
