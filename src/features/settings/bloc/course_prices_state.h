#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/providers/billing_config.h"
#include "shared/models/models.h"
#include "shared/models/pricing_models.h"

// What the price list shows.
struct CoursePricesState
{
    QList<CoursePrice> prices;
    QList<Subject> subjects;
    // Read from the centre context with each load; none until the first load ends.
    std::optional<BillingConfig> billing;
    bool loading = true;
    std::optional<QString> error;
    // A price is being saved, removed, or its impact asked for.
    bool saving = false;
    bool deleting = false;
    bool simulating = false;
};

// What a message about the price list tells.
enum class CoursePricesNotice {
    saved,
    deleted,
    failed,
};
