#pragma once

#include <QDateTime>
#include <QString>

// Times of day on the 12-hour clock as the language shown writes them: Latin digits in both
// languages, then the morning or afternoon marker, "ص" or "م" in Arabic and "AM" or "PM" in English.
namespace ClockText {

// `at` in this machine's time, in `pattern` (QDateTime's format letters, hours on the 12-hour clock
// with "hh" or "h"), followed by a space and the marker: "2024/03/05 02:30 م".
QString of(const QDateTime &at, const QString &pattern = QStringLiteral("hh:mm"));

} // namespace ClockText
