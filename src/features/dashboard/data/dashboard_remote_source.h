#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

// The dashboard's gateway to the backend: one remote procedure gives every figure of a centre's
// home screen at once. Holds no state.
class DashboardRemoteSource final
{
public:
    // The summary of `centerId` as the procedure answers it. Fails (after a console line) when the
    // backend client is not initialised, the call fails, or the answer is not an object.
    QCoro::Task<QJsonObject> getDashboardSummary(QString centerId);
};
