#pragma once

#include <QList>

#include <variant>

#include "core/error/result.h"
#include "features/inventory/domain/inventory_repository.h"

// The two states without data are equal to themselves, so a second InventoryLoading is not emitted
// again; the others are never equal to anything, so every load's and failure's answer is shown.
struct InventoryInitial
{
    bool operator==(const InventoryInitial &) const = default;
};

// A load or a write is running.
struct InventoryLoading
{
    bool operator==(const InventoryLoading &) const = default;
};

struct InventoryLoaded
{
    QList<MaterialEntity> materials;
    QList<MaterialSaleEntity> sales;
    StudentNames students;

    bool operator==(const InventoryLoaded &) const { return false; }
};

// The last load or write failed; the failure is the repository's own.
struct InventoryError
{
    Failure failure;

    bool operator==(const InventoryError &) const { return false; }
};

using InventoryState = std::variant<InventoryInitial, InventoryLoading, InventoryLoaded, InventoryError>;
