#pragma once

#include <QString>

// Something a synchronisation did that the user must hear of, in both of the program's languages:
// a change made on this machine that was not applied, and why.
struct SyncNotice
{
    QString arabic;
    QString english;

    bool operator==(const SyncNotice &) const = default;
};
