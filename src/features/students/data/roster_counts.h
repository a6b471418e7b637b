#pragma once

// How many students a centre's roster holds, and how many of them are active or overdue.
struct RosterCounts
{
    int total = 0;
    int active = 0;
    int overdue = 0;

    bool operator==(const RosterCounts &) const = default;
};
