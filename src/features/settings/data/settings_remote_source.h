#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "shared/models/pricing_models.h"

// The settings area's gateway to the backend. Holds no state; any number may exist.
class SettingsRemoteSource final
{
public:
    // The centre's active course prices, by subject name from the last in order to the first: from
    // the prices view, else from the prices table, else []. Never fails.
    QCoro::Task<QList<CoursePrice>> getCoursePrices(QString centerId);
};
