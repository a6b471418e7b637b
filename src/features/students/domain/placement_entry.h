#pragma once

#include <QList>
#include <QString>

// How placing a student into a group of one new course went: the group they were placed in, or why
// no group took them.
struct PlacementEntry
{
    bool assigned = false;
    QString courseName;
    // Set when assigned.
    QString groupName;
    // Set when not assigned: the reason as the placement gives it (a fixed English text, or a
    // failure's own text).
    QString reason;

    bool operator==(const PlacementEntry &other) const = default;
};

// One entry per course new to the student, in the order the courses were placed.
using PlacementReport = QList<PlacementEntry>;
