/*
 * Derives the attendance percentage from two counts and renders the figures as one compact JSON
 * object for the log.
 */
#include "shared/models/attendance_stats.h"

#include <QJsonDocument>
#include <QJsonObject>

AttendanceStats AttendanceStats::counted(int total, int present)
{
    // The cast comes before the division, so 2 of 4 gives 50 and not an integer 0.
    return AttendanceStats { total, present, total == 0 ? 0.0 : double(present) / total * 100, true };
}

QString AttendanceStats::logText() const
{
    QJsonObject figures;
    if (available) {
        figures.insert(QStringLiteral("total"), total);
        figures.insert(QStringLiteral("present"), present);
        figures.insert(QStringLiteral("rate"), rate);
    }
    return QString::fromUtf8(QJsonDocument(figures).toJson(QJsonDocument::Compact));
}
