/*
 * Converts slot times between QTime, minutes since midnight and text. A stored text is written by
 * text and read by minutesOf, while display turns a minute count into a 12-hour label; its text
 * overload parses for itself and hands over to the number overload. No state is kept, and
 * endMinutes does not clamp its sum, so it takes fitsInDay to tell an end past midnight from a
 * valid one.
 */
#include "core/utils/slot_times.h"

#include <QStringList>

#include <cmath>

QString SlotTimes::pastMidnightNotice()
{
    return QStringLiteral("⚠️ لا يمكن أن يمتد الموعد بعد منتصف الليل");
}

int SlotTimes::endMinutes(QTime start, double durationMinutes)
{
    // 23:30 plus 45.0 gives 1410 + 45 = 1455. The sum is not wrapped to 00:15, so fitsInDay can
    // still refuse it.
    return minutesOf(start) + int(std::round(durationMinutes));
}

bool SlotTimes::fitsInDay(int startMinutes, int endMinutes)
{
    // The strict comparison refuses a slot of no length, while 1380 to 1440 (23:00 to 24:00)
    // passes.
    return startMinutes >= 0 && startMinutes < endMinutes && endMinutes <= minutesPerDay;
}

QString SlotTimes::text(int minutes)
{
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<int> SlotTimes::minutesOf(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return std::nullopt;
    bool hoursRead = false;
    bool minutesRead = false;
    const int hours = parts[0].toInt(&hoursRead, 10);
    const int minutes = parts[1].toInt(&minutesRead, 10);
    if (!hoursRead || !minutesRead || hours < 0 || minutes < 0 || minutes > 59)
        return std::nullopt;
    const int total = hours * 60 + minutes;
    // The limit is on the total, not on the hours: "24:00" gives 1440 and is read, "24:01" gives
    // 1441 and is not.
    if (total > minutesPerDay)
        return std::nullopt;
    return total;
}

QString SlotTimes::display(int minutes)
{
    const int hour = (minutes / 60) % 24;
    // Hours 0 and 12 both leave a remainder of 0 and are shown as 12; hour 13 becomes 1.
    const int shownHour = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(shownHour)
        .arg(minutes % 60, 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("ص") : QStringLiteral("م"));
}

QString SlotTimes::display(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return text;
    bool hoursRead = false;
    bool minutesRead = false;
    const int hours = parts[0].toInt(&hoursRead, 10);
    const int minutes = parts[1].toInt(&minutesRead, 10);
    if (!hoursRead || !minutesRead || hours < 0 || minutes < 0)
        return text;
    // Unlike minutesOf, this path sets no upper bound on either part: "24:30" passes on 1470, and
    // "10:75" passes on 675 and shows as 11:15.
    return display(hours * 60 + minutes);
}
