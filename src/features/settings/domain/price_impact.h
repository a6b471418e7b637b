#pragma once

#include <QJsonObject>
#include <QStringList>

// What a new monthly price would do to the pending invoices.
struct PriceImpact
{
    qint64 impactedInvoices = 0;
    double revenueDifference = 0;
    // A few of the students concerned.
    QStringList sampleStudents;

    bool changesAnything() const { return impactedInvoices != 0; }
    // The simulation's answer ("impacted_invoices", "revenue_difference", "sample_students"); a
    // missing value reads 0 or none.
    static PriceImpact fromMap(const QJsonObject &map);

    bool operator==(const PriceImpact &other) const = default;
};
