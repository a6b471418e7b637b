#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "features/students/data/roster_counts.h"
#include "shared/models/models.h"

enum class StudentsStatus {
    initial,
    loading,
    success,
    failure,
};

// What the roster shows. Immutable; the two filters change only together (withFilters), every
// other field through copyWith.
struct StudentsState
{
    // Replacements for copyWith; a field left none keeps its value.
    struct Changes
    {
        std::optional<StudentsStatus> status {};
        std::optional<QList<Student>> students {};
        std::optional<QList<Student>> filteredStudents {};
        std::optional<QString> searchQuery {};
        std::optional<QString> errorMessage {};
        std::optional<QString> sortKey {};
        std::optional<bool> hasReachedMax {};
        std::optional<int> currentPage {};
        std::optional<bool> isLoadingMore {};
        std::optional<RosterCounts> rosterCounts {};
    };

    StudentsStatus status = StudentsStatus::initial;
    // The loaded students, sorted when a sort key is set.
    QList<Student> students;
    // The students shown.
    QList<Student> filteredStudents;
    QString searchQuery;
    std::optional<StudentStatus> statusFilter;
    // A grade name, or "الكل" for all grades.
    std::optional<QString> stageFilter;
    std::optional<QString> errorMessage;
    // "name", "stage" or "created_at".
    std::optional<QString> sortKey;
    bool sortAscending = true;
    // The last page read was the last one.
    bool hasReachedMax = false;
    // The last page read.
    int currentPage = 1;
    bool isLoadingMore = false;
    // The centre's whole roster as this machine keeps it; none until it is read.
    std::optional<RosterCounts> rosterCounts;

    StudentsState copyWith(const Changes &changes) const;
    StudentsState withFilters(std::optional<StudentStatus> status, std::optional<QString> stage) const;

    // Of the loaded students, not of the shown ones.
    int activeCount() const;
    int overdueCount() const;
    // What the header counts: the centre's roster, or the loaded students where the kept roster is
    // unknown or holds fewer than are loaded (a roster never read whole on this machine).
    RosterCounts figures() const;

    // Every field but the message, and the students with every field they hold: a state that shows
    // an edited address or a newer last attendance is a new state.
    bool operator==(const StudentsState &other) const;
};

// "StudentsStatus.success"; for test failure messages.
QString toString(StudentsStatus status);
