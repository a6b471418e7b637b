/*
 * Checks how a course price is read from a JSON row, judged against its validity window,
 * described, written back and compared. Reading is strict about numbers, flags and texts but
 * lenient about dates, which fall back to no value or to the clock. The tests that depend on the
 * current time hold a test clock for their whole length, since both the fallbacks and the validity
 * check ask it for the time.
 */
#include "shared/models/pricing_models.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include "core/utils/json_read.h"
#include "platform/clock.h"
#include "shared/models/model_test_support.h"
#include "support/scoped_time_zone.h"

TEST(CoursePriceFromJson, FillsAnEmptyMapWithTheDefaultsAndIsCurrent)
{
    // Creation and update times missing from the row are taken from the clock, so it has to stand
    // still for the two comparisons with clockStart.
    ScopedTestClock clock(clockStart);
    const CoursePrice p = CoursePrice::fromJson(QJsonObject());
    EXPECT_EQ(p.id, "");
    EXPECT_EQ(p.centerId, "");
    EXPECT_EQ(p.subjectName, "");
    EXPECT_FALSE(p.gradeLevel || p.monthlyPrice || p.notes || p.validFrom || p.validUntil);
    EXPECT_EQ(p.sessionPrice, 0.0);
    EXPECT_EQ(p.sessionsPerMonth, 8);
    EXPECT_TRUE(p.isActive);
    EXPECT_EQ(p.createdAt, clockStart);
    EXPECT_EQ(p.updatedAt, clockStart);
    // Active by default and without a window, a price read from nothing counts as valid.
    EXPECT_TRUE(p.isCurrentlyValid());
}

TEST(CoursePriceFromJson, ReadsARowAndFailsOnStrictFieldsOfAnotherKind)
{
    ScopedTestClock clock(clockStart);
    // The row mixes good values with odd ones: 8.0 is whole and reads as 8, the unreadable
    // valid_until becomes no value, and the number in updated_at gives way to the clock.
    const CoursePrice p
        = CoursePrice::fromJson(row(R"({"id": "p1", "center_id": "ce1", "subject_name": "رياضيات",
        "grade_level": "الصف الأول الثانوي", "session_price": 50, "monthly_price": 350.5, "sessions_per_month": 8.0,
        "notes": "خصم", "is_active": false, "valid_from": "2025-02-01", "valid_until": "someday",
        "created_at": "2025-01-01T10:00:00Z", "updated_at": 17})"));
    EXPECT_EQ(p.sessionPrice, 50.0);
    EXPECT_EQ(p.monthlyPrice, 350.5);
    EXPECT_EQ(p.sessionsPerMonth, 8);
    EXPECT_FALSE(p.isActive);
    // A bare date means local midnight, whereas the trailing Z of created_at makes that one a UTC
    // time.
    EXPECT_EQ(p.validFrom, QDateTime(QDate(2025, 2, 1), QTime(0, 0)));
    EXPECT_FALSE(p.validUntil.has_value());
    EXPECT_EQ(p.createdAt, QDateTime(QDate(2025, 1, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(p.updatedAt, clockStart);

    // One bad field fails the whole read. A fraction is no session count, and a number or flag
    // written as text is not converted.
    for (const char *json : { R"({"sessions_per_month": 8.5})", R"({"sessions_per_month": "8"})",
             R"({"is_active": "true"})", R"({"session_price": "50"})", R"({"id": 1})", R"({"notes": []})",
             R"({"monthly_price": false})" }) {
        SCOPED_TRACE(json);
        EXPECT_THROW(CoursePrice::fromJson(row(json)), JsonReadError);
    }
}

TEST(CoursePriceValidity, FollowsTheWindowOnTheClock)
{
    // At nine in the morning, midnight of the same day has already passed. That is why "until
    // today" is over while "from today" has begun.
    ScopedTestClock clock(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    const QDate today(2025, 3, 10);
    const auto day = [](QDate date) { return std::optional(QDateTime(date, QTime(0, 0))); };
    const struct
    {
        const char *name;
        bool active;
        std::optional<QDateTime> from, until;
        bool current;
    } cases[] = {
        { "no window", true, std::nullopt, std::nullopt, true },
        { "until yesterday", true, std::nullopt, day(today.addDays(-1)), false },
        { "until today", true, std::nullopt, day(today), false },
        { "until tomorrow", true, std::nullopt, day(today.addDays(1)), true },
        { "from tomorrow", true, day(today.addDays(1)), std::nullopt, false },
        { "from today", true, day(today), std::nullopt, true },
        { "from yesterday until tomorrow", true, day(today.addDays(-1)), day(today.addDays(1)), true },
        { "inactive", false, std::nullopt, std::nullopt, false },
        { "inactive inside its window", false, day(today.addDays(-1)), day(today.addDays(1)), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fields left out keep their defaults, so the flag and the two bounds alone decide the
        // result.
        const CoursePrice p { .isActive = c.active, .validFrom = c.from, .validUntil = c.until };
        EXPECT_EQ(p.isCurrentlyValid(), c.current);
    }

    // Read from its calendar-date form, a price valid until today is already over.
    EXPECT_FALSE(CoursePrice::fromJson(row(R"({"valid_until": "2025-03-10"})")).isCurrentlyValid());
    // The same date as a start is midnight, nine hours before the clock, so the price has begun.
    EXPECT_TRUE(CoursePrice::fromJson(row(R"({"valid_from": "2025-03-10"})")).isCurrentlyValid());
}

TEST(CoursePriceText, DescribesSubjectAndGrade)
{
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(
        (CoursePrice { .subjectName = "رياضيات", .gradeLevel = "الصف الأول الثانوي" }.priceDescription()),
        "رياضيات - الصف الأول الثانوي");
    // Without a grade the dash goes too.
    EXPECT_EQ(CoursePrice { .subjectName = "رياضيات" }.priceDescription(), "رياضيات");
}

TEST(CoursePriceToJson, WritesElevenKeysWithValidityAsLocalDates)
{
    // With a zone ahead of UTC, a date taken in UTC would show: local midnight on 1 February is
    // 22:00 on 31 January there.
    ScopedTimeZone zone("EET-2");
    ScopedTestClock clock(clockStart);
    const CoursePrice p { .id = "p1",
        .centerId = "ce1",
        .subjectName = "فيزياء",
        .sessionPrice = 40,
        .monthlyPrice = 300,
        .sessionsPerMonth = 10,
        .isActive = false,
        .validFrom = QDateTime(QDate(2025, 2, 1), QTime(0, 0)),
        .createdAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0)) };
    const JsonFields written = p.toJson();
    // Neither creation nor update time is among the keys, so a price read back takes them from the
    // clock and not from the 2024 date set above.
    EXPECT_EQ(written.keys(),
        (QStringList { "id", "center_id", "subject_name", "grade_level", "session_price", "monthly_price",
            "sessions_per_month", "notes", "is_active", "valid_from", "valid_until" }));
    EXPECT_EQ(written.value("valid_from").toString(), "2025-02-01");
    EXPECT_TRUE(written.value("valid_until").isNull());
    EXPECT_TRUE(written.value("grade_level").isNull());

    const CoursePrice back = CoursePrice::fromJson(written);
    EXPECT_EQ(back, p);
    // Equality leaves out the window and the active flag, so the round trip has to check them
    // separately.
    EXPECT_EQ(back.validFrom, p.validFrom);
    EXPECT_FALSE(back.isActive);
    EXPECT_EQ(back.createdAt, clockStart);
}

TEST(CoursePriceEquality, ComparesThePriceNotItsNotesOrWindow)
{
    const CoursePrice p { .id = "p1", .subjectName = "S", .sessionPrice = 40 };
    CoursePrice other = p;
    other.notes = "x";
    other.isActive = false;
    other.validUntil = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    EXPECT_EQ(other, p);
    // The earlier changes are still in place, so the monthly price alone breaks the equality.
    other.monthlyPrice = 100;
    EXPECT_NE(other, p);
}
