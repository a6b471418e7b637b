#pragma once

#include <QList>

#include <optional>
#include <utility>

#include "features/students/data/students_remote_source.h"
#include "shared/models/models.h"

// The roster's search, filters and paging when they run on this machine (the cached roster, or
// the backend's roster read without its procedure).
namespace StudentsRosterFilter {

// What the search and the filters look at: a cached entry gives these without becoming a Student.
struct Searched
{
    QString name;
    QString phone;
    QString status; // a StudentStatus name
    QString stage;
};

// The name holds the query in any case, or the phone holds it as typed; the status name and the
// grade (GradeComparison) equal the query's when it gives them.
bool matches(const Searched &student, const StudentsQuery &query);
bool matches(const Student &student, const StudentsQuery &query);
QList<Student> filtered(const QList<Student> &students, const StudentsQuery &query);

// The first row and the number of rows of page `page` of `limit` rows (20 when none), counted from
// 1, in a list of `size`; no page: the whole list.
std::pair<qsizetype, qsizetype> pageSpan(qsizetype size, std::optional<int> page, std::optional<int> limit);

template<typename T> QList<T> slice(const QList<T> &rows, std::optional<int> page, std::optional<int> limit)
{
    const auto [start, count] = pageSpan(rows.size(), page, limit);
    return rows.mid(start, count);
}

} // namespace StudentsRosterFilter
