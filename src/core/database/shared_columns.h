#pragma once

#include "core/database/column.h"

// The columns most tables share: "is_synced" is false while the row holds a change the cloud
// backend has not received; "updated_at" is when the row was last written.
struct SharedColumns
{
    static constexpr Column<QString> id { .name = "id" };
    static constexpr Column<QString> centerId { .name = "center_id" };
    static constexpr Column<bool> isSynced { .name = "is_synced", .defaultSql = "0" };
    static constexpr Column<QDateTime> updatedAt { .name = "updated_at", .defaultSql = kDefaultNow };
};
