#pragma once

#include <QString>

// The centre's attendance figures over one day or every day: the records, those marked present,
// and present over records as a percentage (0 without records).
struct AttendanceStats
{
    int total = 0;
    int present = 0;
    double rate = 0;
    // False when no figures could be read (offline, no centre, a failed read); all are 0 then.
    bool available = false;

    // Counts the figures of `total` records of which `present` are present.
    static AttendanceStats counted(int total, int present);

    // The figures as the log shows them: {"present":2,"rate":50,"total":4}, or {} when none
    // could be read.
    QString logText() const;

    bool operator==(const AttendanceStats &) const = default;
};
