/*
 * Converts between day numbers, their Arabic and backend texts, and calendar dates. A name's
 * position in its list is the day number, so both lists must keep the same Saturday-first order.
 */
#include "shared/models/week_days.h"

#include <cmath>

namespace WeekDays {

const QStringList &arabicNames()
{
    static const QStringList names {
        QStringLiteral("السبت"),
        QStringLiteral("الأحد"),
        QStringLiteral("الإثنين"),
        QStringLiteral("الثلاثاء"),
        QStringLiteral("الأربعاء"),
        QStringLiteral("الخميس"),
        QStringLiteral("الجمعة"),
    };
    return names;
}

const QStringList &backendNames()
{
    static const QStringList names {
        QStringLiteral("saturday"),
        QStringLiteral("sunday"),
        QStringLiteral("monday"),
        QStringLiteral("tuesday"),
        QStringLiteral("wednesday"),
        QStringLiteral("thursday"),
        QStringLiteral("friday"),
    };
    return names;
}

QString arabicName(qint64 day)
{
    return day >= 0 && day < 7 ? arabicNames().at(day) : QStringLiteral("Unknown");
}

QString toBackend(qint64 day)
{
    return backendNames().at(day >= 0 && day < 7 ? day : 0);
}

qint64 read(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // 3.0 gives 3 and 2.5 gives 0, while a whole number out of range, such as 9, passes
        // through.
        return std::isfinite(number) && std::trunc(number) == number ? value.toInteger(0) : 0;
    }
    if (!value.isString())
        return 0;
    // A digit is the day itself: reading "2" as Saturday would silently move the slot.
    const QString text = value.toString();
    // "7" or "10" fails this test, then matches no day word and gives 0.
    if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('6'))
        return text.at(0).unicode() - '0';
    const qsizetype index = backendNames().indexOf(text.toLower());
    return index < 0 ? 0 : index;
}

int fromDate(QDate date)
{
    // Qt counts Monday as 1 and Sunday as 7: Saturday gives (6 + 1) % 7 = 0, Sunday 8 % 7 = 1.
    return (date.dayOfWeek() + 1) % 7;
}

QDate weekStart(QDate date)
{
    // A Wednesday is day 4, so it goes back four days.
    return date.addDays(-fromDate(date));
}

} // namespace WeekDays
