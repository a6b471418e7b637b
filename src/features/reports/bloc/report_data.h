#pragma once

#include <QDateTime>
#include <QString>

#include "features/reports/bloc/report_fields.h"

// One generated report: its kind ("general", "students", ...), its title, the local time it was
// made and its content.
struct ReportData
{
    QString type;
    QString title;
    QDateTime generatedAt;
    ReportFields data;

    bool operator==(const ReportData &) const = default;
};
