#pragma once

#include <QString>
#include <QTime>

#include <optional>

// Times of weekly slots. A slot lies within one day: it ends after it starts and at midnight at the
// latest. Midnight as an end is kept as "24:00" (1440 minutes), which the backend's time type takes
// and every clash check reads as the day's last minute; an end that wrapped to "00:30" would slip
// past them.
class SlotTimes final
{
public:
    SlotTimes() = delete;

    static constexpr int minutesPerDay = 24 * 60;

    // The refusal of a slot that would run past midnight (or end before it starts).
    static QString pastMidnightNotice();

    static int minutesOf(QTime time) { return time.hour() * 60 + time.minute(); }
    // Start plus the duration rounded to whole minutes (halves away from zero); may pass 1440.
    static int endMinutes(QTime start, double durationMinutes);
    static bool fitsInDay(int startMinutes, int endMinutes);

    // "HH:MM" of minutes since midnight, both parts two digits; 1440 gives "24:00".
    static QString text(int minutes);
    // Minutes of "H:M" (further parts ignored); none when unreadable or outside 00:00..24:00.
    static std::optional<int> minutesOf(const QString &text);

    // On the 12-hour clock with the Arabic marker: 960 is "4:00 م", 30 and 1470 "12:30 ص", and
    // midnight as an end (1440) "12:00 ص".
    static QString display(int minutes);
    // The same for a stored "H:M" text (further parts ignored); a text with fewer than two parts or
    // an unreadable one comes back unchanged.
    static QString display(const QString &text);
};
