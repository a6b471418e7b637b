#pragma once

#include <QHashFunctions>
#include <QString>

// One sort order a list screen offers. Options are equal when their keys are, so a choice stays
// chosen when the screen hands over a new list with new objects.
struct SortOption
{
    QString key;
    QString label;
    bool ascending = true;

    bool operator==(const SortOption &other) const { return key == other.key; }
};

inline size_t qHash(const SortOption &option, size_t seed = 0)
{
    return qHash(option.key, seed);
}
