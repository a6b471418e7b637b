#pragma once

#include <QList>

#include "features/reports/domain/student_profitability.h"

// What the student profitability screen shows: the spinner, then one card per row of the
// backend's verdicts (an empty list when there is nothing to analyse or the read failed).
struct StudentProfitabilityState
{
    bool isLoading = true;
    QList<StudentProfitability> rows;

    bool operator==(const StudentProfitabilityState &) const = default;
};
