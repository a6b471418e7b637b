#pragma once

#include <QDateTime>

// The value's offset from UTC in seconds, as QDateTime::offsetFromUtc() gives it, but for a local
// time from the offsets that epochSecondsOf remembers (Qt asks the C library again for each local
// value, and the C library looks the zone up each time). Defined beside epochSecondsOf.
int offsetFromUtcOf(const QDateTime &value);
