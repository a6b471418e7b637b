#pragma once

#include <QList>

#include <optional>

#include "features/students/data/students_remote_source.h"
#include "shared/models/models.h"

// The roster's search, filters and paging when they run on this machine (the cached roster, or
// the backend's roster read without its procedure).
namespace StudentsRosterFilter {

// The name holds the query in any case, or the phone holds it as typed; the status name and the
// grade (GradeComparison) equal the query's when it gives them.
bool matches(const Student &student, const StudentsQuery &query);
QList<Student> filtered(const QList<Student> &students, const StudentsQuery &query);
// Page `page` of `limit` rows (20 when none), counted from 1; no page: the whole list.
QList<Student> slice(const QList<Student> &students, std::optional<int> page, std::optional<int> limit);

} // namespace StudentsRosterFilter
