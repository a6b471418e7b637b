/*
 * Computes the elapsed share of the month; 45 days of 30 gives 1.
 */
#include "features/dashboard/domain/financial_forecast.h"

#include <algorithm>

double FinancialForecast::monthProgress() const
{
    if (daysTotal < 1)
        return 0;
    return std::clamp(double(daysPassed) / double(daysTotal), 0.0, 1.0);
}
