#pragma once

#include <QString>

// A release's version, "major.minor.patch+build", ordered part by part.
struct Version
{
    int major = 0;
    int minor = 0;
    int patch = 0;
    int build = 0;

    // Never fails: a missing part, or one that is not a whole number ("v2"), counts as 0.
    static Version parse(const QString &text);

    int compareTo(const Version &other) const;
    bool isNewerThan(const Version &other) const { return compareTo(other) > 0; }
    QString toString() const;

    bool operator==(const Version &) const = default;
};
