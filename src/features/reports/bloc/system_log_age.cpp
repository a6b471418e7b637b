/*
 * Words a moment's age by the program's clock in the largest whole unit that fits, dropping the
 * remainder.
 */
#include "features/reports/bloc/system_log_age.h"

#include "platform/clock.h"

namespace SystemLogAge {

QString shortText(const QDateTime &moment)
{
    const qint64 seconds = moment.secsTo(Clock::instance().now());
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    // Has to be the first test: a future moment gives negative seconds, which would otherwise read
    // like "-20s ago".
    if (seconds < 5)
        return QStringLiteral("just now");
    if (seconds < 60)
        return QStringLiteral("%1s ago").arg(seconds);
    if (minutes < 60)
        return QStringLiteral("%1m ago").arg(minutes);
    if (hours < 24)
        return QStringLiteral("%1h ago").arg(hours);
    if (days < 30)
        return QStringLiteral("%1d ago").arg(days);
    // A month counts as 30 days and a year as 365: 364 days read "12mo ago", 365 read "1y ago".
    if (days < 365)
        return QStringLiteral("%1mo ago").arg(days / 30);
    return QStringLiteral("%1y ago").arg(days / 365);
}

} // namespace SystemLogAge
