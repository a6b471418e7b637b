#include "features/students/data/students_roster_filter.h"

#include <algorithm>

#include "core/utils/grade_comparison.h"

namespace {

constexpr int defaultPageSize = 20;

} // namespace

bool StudentsRosterFilter::matches(const Student &student, const StudentsQuery &query)
{
    if (query.searchQuery && !query.searchQuery->isEmpty()) {
        const QString &text = *query.searchQuery;
        if (!student.name.contains(text, Qt::CaseInsensitive) && !student.phone.contains(text))
            return false;
    }
    if (query.status && enumName(student.status) != *query.status)
        return false;
    if (query.gradeLevel && !GradeComparison::_stagesMatch(student.stage, query.gradeLevel))
        return false;
    return true;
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

QList<Student> StudentsRosterFilter::slice(const QList<Student> &students, std::optional<int> page,
                                           std::optional<int> limit)
{
    if (!page)
        return students;
    const qsizetype size = limit.value_or(defaultPageSize);
    if (*page < 1 || size < 1)
        return {};
    const qsizetype start = qsizetype(*page - 1) * size;
    if (start >= students.size())
        return {};
    return students.mid(start, std::min(size, students.size() - start));
}
