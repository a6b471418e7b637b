/*
 * Builds each new roster state as a changed copy of the last one, and compares states by content.
 * copyWith treats an unset field as "keep", so it cannot clear a filter; withFilters assigns both
 * filters outright for that reason. The header's figures come from the repository's counts when
 * these are plausible, and otherwise from the loaded students.
 */
#include "features/students/bloc/students_state.h"

#include <algorithm>
#include <tuple>

namespace {

auto allFields(const Student &s)
{
    // The tuple holds references, not copies, so it must not outlive the student. A field missing
    // from this list has no effect on whether two states compare equal.
    return std::tie(s.id, s.name, s.phone, s.studentCode, s.email, s.imageUrl, s.address, s.stage,
        s.subjectIds, s.parentId, s.parentPhone, s.status, s.createdAt, s.lastAttendance, s.gradeLevel,
        s.schoolName, s.academicYear, s.walletBalance, s.discountType, s.discountValue, s.discountReason);
}

bool sameStudents(const QList<Student> &a, const QList<Student> &b)
{
    // Passing both end iterators makes lists of different length unequal instead of reading past
    // the shorter one. Order counts too: the same students sorted differently are a change.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const Student &x, const Student &y) { return allFields(x) == allFields(y); });
}

int countWithStatus(const QList<Student> &students, StudentStatus status)
{
    return int(std::count_if(students.begin(), students.end(),
        [status](const Student &student) { return student.status == status; }));
}

} // namespace

StudentsState StudentsState::copyWith(const Changes &changes) const
{
    StudentsState next = *this;
    if (changes.status)
        next.status = *changes.status;
    if (changes.students)
        next.students = *changes.students;
    if (changes.filteredStudents)
        next.filteredStudents = *changes.filteredStudents;
    if (changes.searchQuery)
        next.searchQuery = *changes.searchQuery;
    if (changes.errorMessage)
        next.errorMessage = changes.errorMessage;
    if (changes.sortKey)
        next.sortKey = changes.sortKey;
    if (changes.hasReachedMax)
        next.hasReachedMax = *changes.hasReachedMax;
    if (changes.currentPage)
        next.currentPage = *changes.currentPage;
    if (changes.isLoadingMore)
        next.isLoadingMore = *changes.isLoadingMore;
    if (changes.rosterCounts)
        next.rosterCounts = changes.rosterCounts;
    // Each copy is set back to ascending, the only direction the sorting supports.
    next.sortAscending = true;
    return next;
}

StudentsState StudentsState::withFilters(
    std::optional<StudentStatus> status, std::optional<QString> stage) const
{
    StudentsState next = *this;
    next.statusFilter = status;
    next.stageFilter = std::move(stage);
    return next;
}

int StudentsState::activeCount() const
{
    return countWithStatus(students, StudentStatus::active);
}

int StudentsState::overdueCount() const
{
    return countWithStatus(students, StudentStatus::overdue);
}

RosterCounts StudentsState::figures() const
{
    // Counts below the number already loaded are out of date. With 20 loaded, a total of 45 is
    // used as it is, but a total of 19 is passed over and the loaded students are counted.
    if (rosterCounts && rosterCounts->total >= students.size())
        return *rosterCounts;
    return { .total = int(students.size()), .active = activeCount(), .overdue = overdueCount() };
}

bool StudentsState::operator==(const StudentsState &other) const
{
    // The cheap fields come first, so the two lists are walked only when all of those match.
    return status == other.status && searchQuery == other.searchQuery && statusFilter == other.statusFilter
        && stageFilter == other.stageFilter && sortKey == other.sortKey
        && sortAscending == other.sortAscending && hasReachedMax == other.hasReachedMax
        && currentPage == other.currentPage && isLoadingMore == other.isLoadingMore
        && rosterCounts == other.rosterCounts && sameStudents(students, other.students)
        && sameStudents(filteredStudents, other.filteredStudents);
}

QString toString(StudentsStatus status)
{
    // Indexed by the enum's numeric value, so the names must keep the order of the enumerators,
    // and a new one needs its name here or the lookup runs past the array.
    static const char *const names[] = { "initial", "loading", "success", "failure" };
    return QStringLiteral("StudentsStatus.") + QLatin1String(names[int(status)]);
}
