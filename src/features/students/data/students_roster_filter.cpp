/*
 * Decides which students a query keeps and which stretch of a list a page covers. Both forms of
 * matches end in one test, so a cached entry and a Student are judged alike, and the header's
 * slice cuts its rows by pageSpan.
 */
#include "features/students/data/students_roster_filter.h"

#include <algorithm>

#include "core/utils/grade_comparison.h"

namespace {

constexpr int defaultPageSize = 20;

} // namespace

bool StudentsRosterFilter::matches(const Searched &student, const StudentsQuery &query)
{
    // An empty search text counts as no search.
    if (query.searchQuery && !query.searchQuery->isEmpty()) {
        const QString &text = *query.searchQuery;
        if (!student.name.contains(text, Qt::CaseInsensitive) && !student.phone.contains(text))
            return false;
    }
    if (query.status && student.status != *query.status)
        return false;
    if (query.gradeLevel && !GradeComparison::_stagesMatch(student.stage, query.gradeLevel))
        return false;
    return true;
}

bool StudentsRosterFilter::matches(const Student &student, const StudentsQuery &query)
{
    return matches(Searched { student.name, student.phone, enumName(student.status), student.stage }, query);
}

QList<Student> StudentsRosterFilter::filtered(const QList<Student> &students, const StudentsQuery &query)
{
    QList<Student> kept;
    for (const Student &student : students) {
        if (matches(student, query))
            kept.append(student);
    }
    return kept;
}

std::pair<qsizetype, qsizetype> StudentsRosterFilter::pageSpan(
    qsizetype size, std::optional<int> page, std::optional<int> limit)
{
    if (!page)
        return { 0, size };
    const qsizetype pageSize = limit.value_or(defaultPageSize);
    if (*page < 1 || pageSize < 1)
        return { 0, 0 };
    // Widened before multiplying, so a large page number cannot overflow an int. With 45 rows and
    // 20 to a page, page 3 starts at 40 and has min(20, 5) = 5 rows; page 4 would start at 60 and
    // is empty.
    const qsizetype start = qsizetype(*page - 1) * pageSize;
    if (start >= size)
        return { 0, 0 };
    return { start, std::min(pageSize, size - start) };
}
