#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "shared/models/auth_models.h"
#include "shared/models/pricing_models.h"

// The settings area's gateway to the backend: the centre's course prices, the price-impact
// simulation and the staff accounts. Holds no state; any number may exist. The failures it raises
// itself are MessageExceptions.
class SettingsRemoteSource final
{
public:
    // The centre's active course prices, by subject name from the last in order to the first: from
    // the prices view, else from the prices table, else []. Never fails.
    QCoro::Task<QList<CoursePrice>> getCoursePrices(QString centerId);
    // The same, but fails with the table's failure when neither could be read: an empty list is
    // then never mistaken for a centre without prices.
    QCoro::Task<QList<CoursePrice>> fetchCoursePrices(QString centerId);
    // Saves the price of the subject and grade level (none: the price for every grade) in this
    // centre, updating (and reactivating) the row kept for them or inserting one; gives the row's
    // id. An update leaves the row's notes as they are. Fails with "فشل في حفظ السعر: " and the cause.
    QCoro::Task<QString> upsertCoursePrice(QString centerId, QString subjectName, double sessionPrice,
        std::optional<QString> gradeLevel, std::optional<double> monthlyPrice, qint64 sessionsPerMonth);
    // Deactivates the current centre's price; rows are never removed. Backend failures pass unchanged.
    QCoro::Task<> deleteCoursePrice(QString priceId);
    // {"impacted_invoices", "revenue_difference", "sample_students"}: how the new monthly price
    // would change the pending invoices. Never fails: any failure gives 0, 0.0 and [].
    QCoro::Task<QJsonObject> simulatePriceImpact(
        QString centerId, QString subjectName, std::optional<QString> gradeLevel, double newPrice);
    // The centre's staff accounts, teachers and students left out, the newest first.
    QCoro::Task<QList<CenterUser>> getCenterUsers();
    // Creates the staff account with a new random six-character password and gives that password.
    // The password is never printed, logged or kept.
    QCoro::Task<QString> addCenterUser(QString fullName, QString phone, QString role);

    // The simulation's answer when the backend has none.
    static QJsonObject defaultImpact();
};
