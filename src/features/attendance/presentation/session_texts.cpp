/*
 * Turns second counts and moments into clock texts, with negative counts read as zero and a
 * missing moment passed on as no text.
 */
#include "features/attendance/presentation/session_texts.h"

#include "core/l10n/clock_text.h"

namespace {

QString twoDigits(qint64 value)
{
    // Two is the least width, so 5 gives 05 and 120 stays 120.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

namespace SessionTexts {

// Hours appear from 3600 seconds on: 299 gives 04:59 and 3725 gives 01:02:05.
QString countdown(qint64 seconds)
{
    seconds = qMax<qint64>(0, seconds);
    const QString minutesAndSeconds
        = twoDigits(seconds / 60 % 60) + QLatin1Char(':') + twoDigits(seconds % 60);
    if (seconds < 3600)
        return minutesAndSeconds;
    return twoDigits(seconds / 3600) + QLatin1Char(':') + minutesAndSeconds;
}

// Keeps the hours even when zero, so 65 gives 00:01:05.
QString fullClock(qint64 seconds)
{
    seconds = qMax<qint64>(0, seconds);
    return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds / 60 % 60) + QLatin1Char(':')
        + twoDigits(seconds % 60);
}

std::optional<QString> timeOfDay(const std::optional<QDateTime> &moment, bool withSeconds)
{
    if (!moment)
        return std::nullopt;
    // A moment sent with a zone is read in the centre's own time.
    return ClockText::of(*moment, withSeconds ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
}

} // namespace SessionTexts
