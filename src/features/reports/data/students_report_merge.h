#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

#include "features/reports/domain/students_report_filters.h"
#include "shared/models/models.h"

// Turns the backend's answers for the students report into the students it lists: each enrolment
// joined with its student's user row or, failing that, its students row; then searched, narrowed
// to the grade and sorted by name.
namespace StudentsReportMerge {

// The report's students, sorted by name code point by code point (equal names keep the backend's
// order). An enrolment with neither a user row nor a students row is left out. `users` and
// `students` may hold rows of other ids. Throws JsonReadError or FormatException for a row of an
// unexpected shape. An enrolment without a time takes `now`, by default the clock's when first
// needed; safe on any thread when `now` is given.
QList<Student> build(const QJsonArray &enrollments, const QJsonArray &users, const QJsonArray &students,
    const StudentsReportFilters &filters, std::optional<QDateTime> now = std::nullopt);

// Whether `a` comes before `b` by Unicode code points (UTF-16 order differs above U+D7FF).
bool isBeforeByCodePoints(const QString &a, const QString &b);

} // namespace StudentsReportMerge
