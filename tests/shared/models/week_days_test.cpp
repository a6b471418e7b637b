/*
 * Checks the day numbering that runs from Saturday as 0 to Friday as 6: from calendar dates, from
 * loosely typed JSON values, and out to Arabic and backend names. The last test closes the loop by
 * reading back each backend name.
 */
#include "shared/models/week_days.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

TEST(WeekDays, NumbersCalendarDatesFromSaturday)
{
    // Qt counts Monday as 1 and Sunday as 7, so the numbers must be shifted: Wednesday 5 March is
    // 3 for Qt and 4 here.
    const struct
    {
        QDate date;
        int day;
    } cases[] = {
        { QDate(2025, 3, 1), 0 }, // Saturday
        { QDate(2025, 3, 2), 1 }, { QDate(2025, 3, 3), 2 }, { QDate(2025, 3, 5), 4 },
        { QDate(2025, 3, 7), 6 }, // Friday
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(WeekDays::fromDate(c.date), c.day);
    }
    // The start lies as many days back as the day's number: 5 March less 4 is 1 March. A Saturday
    // is its own start.
    EXPECT_EQ(WeekDays::weekStart(QDate(2025, 3, 5)), QDate(2025, 3, 1));
    EXPECT_EQ(WeekDays::weekStart(QDate(2025, 3, 1)), QDate(2025, 3, 1));
    EXPECT_EQ(WeekDays::weekStart(QDate(2025, 3, 7)), QDate(2025, 3, 1));
    EXPECT_EQ(WeekDays::weekStart(QDate(2025, 3, 8)), QDate(2025, 3, 8));
}

TEST(WeekDays, ReadsNumbersDayWordsAndDigitTexts)
{
    const QJsonObject row
        = QJsonDocument::fromJson(R"({"values": [2, 2.0, 9, -1, "Monday", "FRIDAY", "saturday",
        "2", "0", "6", "7", "funday", " monday", 2.5, true, null]})")
              .object();
    // Numbers pass unchanged, even 9 and -1, but the text "7" becomes 0. So do a fraction, a flag,
    // a null and a word with a leading space.
    const QList<qint64> expected { 2, 2, 9, -1, 2, 6, 0, 2, 0, 6, 0, 0, 0, 0, 0, 0 };
    const QJsonArray values = row.value("values").toArray();
    // Stops the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(values.size(), expected.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(QJsonDocument(QJsonArray { values.at(i) }).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(WeekDays::read(values.at(i)), expected.at(i));
    }
    EXPECT_EQ(WeekDays::read(QJsonValue(QJsonValue::Undefined)), 0);
}

TEST(WeekDays, NamesDaysInArabicAndForTheBackend)
{
    EXPECT_EQ(WeekDays::arabicNames(),
        (QStringList { "السبت", "الأحد", "الإثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة" }));
    EXPECT_EQ(WeekDays::arabicName(3), "الثلاثاء");
    EXPECT_EQ(WeekDays::arabicName(9), "Unknown");
    EXPECT_EQ(WeekDays::arabicName(-1), "Unknown");
    EXPECT_EQ(WeekDays::toBackend(0), "saturday");
    EXPECT_EQ(WeekDays::toBackend(6), "friday");
    EXPECT_EQ(WeekDays::toBackend(7), "saturday");
    EXPECT_EQ(WeekDays::toBackend(-3), "saturday");
    // Out-of-range days turn into saturday, so only 0 to 6 can survive the round trip.
    for (qint64 day = 0; day < 7; ++day)
        EXPECT_EQ(WeekDays::read(WeekDays::toBackend(day)), day);
}
