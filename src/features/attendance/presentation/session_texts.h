#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The clock and time-of-day texts of the QR session screens.
namespace SessionTexts {

// "MM:SS" under an hour, else "HH:MM:SS"; a negative duration reads as zero.
QString countdown(qint64 seconds);
// Always "HH:MM:SS", the hours not wrapped at 24.
QString fullClock(qint64 seconds);
// The time of day of a moment in the local zone ("04:00 م", or "04:00:09 PM" with seconds in
// English), on the language's 12-hour clock; none without a moment.
std::optional<QString> timeOfDay(const std::optional<QDateTime> &moment, bool withSeconds = false);

} // namespace SessionTexts
