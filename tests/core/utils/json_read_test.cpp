/*
 * Checks the two ways of reading fields out of JSON rows. The lenient readers turn what they can
 * into text, numbers, dates or lists and otherwise give a fallback or nothing. The strict ones
 * accept a single kind, give nothing for a missing or null field, and throw JsonReadError for the
 * wrong kind; the required ones throw for a missing field too. In both, a lookup such as field()
 * or first() comes first and passes on the key with the value, which lets an error name its field.
 * The date tests replace the global clock.
 */
#include "core/utils/json_read.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

#include "platform/clock.h"

namespace {

// Rows are parsed from JSON text, as the backend client delivers them (8.0 arrives as Qt makes it).
QJsonObject row(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The test clock, counting how often it is read.
class CountingClock final : public Clock
{
public:
    QDateTime now() const override
    {
        ++reads;
        return QDateTime(QDate(2026, 1, 15), QTime(10, 0));
    }
    // Timers are accepted but never run, since the tests use this clock only to read the time.
    TimerId schedule(qint64, std::function<void()>) override { return 0; }
    void cancel(TimerId) override { }

    // now() is const in the interface, so the count has to be mutable to change inside it.
    mutable int reads = 0;
};

} // namespace

// A key holding null is passed over just like a key that isn't there. When nothing is found, the
// result still carries the first key tried, "a" here, so that there is a name to report.
TEST(JsonReadLookup, TakesTheFirstKeyHoldingAValueOtherThanNull)
{
    const QJsonObject r
        = row(R"({"a": null, "b": "B", "c": "C", "nested": {"inner": {"name": "N"}}, "list": []})");
    EXPECT_EQ(JsonRead::first(r, { "a", "b", "c" }).key, "b");
    EXPECT_EQ(JsonRead::first(r, { "a", "b", "c" }).value.toString(), "B");
    EXPECT_FALSE(JsonRead::first(r, { "a", "missing" }).isPresent());
    EXPECT_EQ(JsonRead::first(r, { "a", "missing" }).key, "a");

    EXPECT_EQ(JsonRead::firstPath(r, { { "nested", "inner", "name" }, { "b" } }).value.toString(), "N");
    // The second path is tried because the first breaks off halfway: "nested" exists but has no
    // "other" in it.
    EXPECT_EQ(JsonRead::firstPath(r, { { "nested", "other", "name" }, { "c" } }).value.toString(), "C");
    // A relation that is not an object (a to-many list) is no place to look a name up.
    EXPECT_FALSE(JsonRead::firstPath(r, { { "list", "name" }, { "b", "name" } }).isPresent());
}

// Whole numbers are written without a decimal part even when the JSON said 8.0, and lists and
// objects come out as compact JSON without spaces.
TEST(JsonReadText, GivesTheTextFormOfAnyValue)
{
    const QJsonObject r
        = row(R"({"t": "x", "w": 8, "wr": 8.0, "r": 12.5, "b": true, "l": [1, "a"], "o": {"k": 1},
                                 "n": null})");
    const struct
    {
        const char *key;
        const char *text;
    } cases[] = {
        { "t", "x" },
        { "w", "8" },
        { "wr", "8" },
        { "r", "12.5" },
        { "b", "true" },
        { "l", "[1,\"a\"]" },
        { "o", "{\"k\":1}" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(JsonRead::text(JsonRead::field(r, c.key)), QString::fromLatin1(c.text));
    }
    // Null counts as absent, so the fallback is used and not the text "null".
    EXPECT_EQ(JsonRead::text(JsonRead::field(r, "n"), "fallback"), "fallback");
    EXPECT_FALSE(JsonRead::optionalText(JsonRead::field(r, "missing")).has_value());
}

// Text is trimmed before it is parsed, so " 7.25 " counts as a number. Anything else gives the
// fallback, which is 0 unless one is passed. That includes "inf", which many parsers accept but
// which would spoil later sums, and true, which is not taken as 1.
TEST(JsonReadNumber, AcceptsNumbersAndNumbersGivenAsText)
{
    const QJsonObject r = row(R"({"i": 12, "r": 12.5, "t": " 7.25 ", "bad": "abc", "inf": "inf", "b": true,
                                 "wt": "30", "wr": 30.0, "wf": "30.5", "neg": "-4"})");
    EXPECT_EQ(JsonRead::number(JsonRead::field(r, "i")), 12.0);
    EXPECT_EQ(JsonRead::number(JsonRead::field(r, "r")), 12.5);
    EXPECT_EQ(JsonRead::number(JsonRead::field(r, "t")), 7.25);
    EXPECT_EQ(JsonRead::number(JsonRead::field(r, "bad")), 0.0);
    EXPECT_EQ(JsonRead::number(JsonRead::field(r, "inf")), 0.0);
    EXPECT_EQ(JsonRead::number(JsonRead::field(r, "b")), 0.0);
    EXPECT_EQ(JsonRead::number(JsonRead::field(r, "missing"), 3), 3.0);

    EXPECT_EQ(JsonRead::wholeNumber(JsonRead::field(r, "i")), 12);
    EXPECT_EQ(JsonRead::wholeNumber(JsonRead::field(r, "wt")), 30);
    EXPECT_EQ(JsonRead::wholeNumber(JsonRead::field(r, "wr")), 30);
    EXPECT_EQ(JsonRead::wholeNumber(JsonRead::field(r, "neg")), -4);
    // A fraction is refused rather than cut: "30.5" and 12.5 both give 0, not 30 and 12. Only a
    // number without a fractional part, such as 30.0, is taken as whole.
    EXPECT_EQ(JsonRead::wholeNumber(JsonRead::field(r, "wf")), 0);
    EXPECT_EQ(JsonRead::wholeNumber(JsonRead::field(r, "r")), 0);
    EXPECT_EQ(JsonRead::wholeNumber(JsonRead::field(r, "bad")), 0);
}

TEST(JsonReadDateTime, ParsesIsoTextAndFallsBackToNoneOrNow)
{
    ScopedTestClock clock(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    const QJsonObject r = row(R"({"d": "2025-03-04", "bad": "soon", "n": 5})");
    // A date without a time is read as midnight in local time.
    EXPECT_EQ(JsonRead::dateTime(JsonRead::field(r, "d")), QDateTime(QDate(2025, 3, 4), QTime(0, 0)));
    EXPECT_FALSE(JsonRead::dateTime(JsonRead::field(r, "bad")).has_value());
    // A bare number is no date, so 5 isn't taken as a count of seconds or milliseconds.
    EXPECT_FALSE(JsonRead::dateTime(JsonRead::field(r, "n")).has_value());
    EXPECT_FALSE(JsonRead::dateTime(JsonRead::field(r, "missing")).has_value());
    EXPECT_EQ(JsonRead::dateTimeOrNow(JsonRead::field(r, "bad")), clock->now());
    EXPECT_EQ(JsonRead::dateTimeOrNow(JsonRead::field(r, "missing")), clock->now());
}

// A list of thousands of records must not read the clock once per record: only a date that is not
// there is filled in with now.
TEST(JsonReadDateTime, ReadsTheClockOnlyForADateThatIsNotThere)
{
    CountingClock clock;
    Clock::setInstance(&clock);
    // The two dates name the same instant, 16:30 UTC and 18:30 at two hours ahead, so both the Z
    // and the offset notation are covered.
    const QJsonObject r = row(R"({"d": "2025-03-04T16:30:00.000Z", "local": "2025-03-04T18:30:00+02:00",
                                 "none": null, "bad": "soon"})");
    for (int i = 0; i < 100; ++i) {
        JsonRead::dateTimeOrNow(JsonRead::field(r, "d"));
        JsonRead::dateTimeOrNow(JsonRead::field(r, "local"));
    }
    EXPECT_EQ(clock.reads, 0);
    for (const char *absent : { "none", "bad", "missing" }) {
        SCOPED_TRACE(absent);
        // The count is taken before each key, so the check shows one read per absent date, no
        // matter how many came earlier.
        const int before = clock.reads;
        EXPECT_EQ(
            JsonRead::dateTimeOrNow(JsonRead::field(r, absent)), QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        EXPECT_EQ(clock.reads, before + 1);
    }
    // The clock is a local object of this test, so it has to be taken out before the test returns,
    // or later code would reach a destroyed object. The checks above use EXPECT, which carries on
    // after a failure; an ASSERT would return early and skip this line.
    Clock::setInstance(nullptr);
}

// Null elements are left out, so five elements give four texts and positions can shift. Text isn't
// split at commas: "a,b" is no list and gives an empty result.
TEST(JsonReadTextList, GivesElementTextsOfAListAndNothingElse)
{
    const QJsonObject r = row(R"({"l": ["a", 2, 2.5, null, true], "s": "a,b"})");
    EXPECT_EQ(JsonRead::textList(JsonRead::field(r, "l")), (QStringList { "a", "2", "2.5", "true" }));
    EXPECT_TRUE(JsonRead::textList(JsonRead::field(r, "s")).isEmpty());
    EXPECT_TRUE(JsonRead::textList(JsonRead::field(r, "missing")).isEmpty());
}

TEST(JsonReadStrict, AcceptsItsKindAndRejectsEveryOther)
{
    const QJsonObject r
        = row(R"({"t": "x", "w": 8, "wr": 8.0, "r": 12.7, "nr": -12.7, "b": false, "l": [], "o": {},
                                 "wt": "8", "bt": "true", "n": null})");
    using namespace JsonRead;
    EXPECT_EQ(strictText(field(r, "t")), QString("x"));
    EXPECT_EQ(strictReal(field(r, "w")), 8.0);
    EXPECT_EQ(strictReal(field(r, "r")), 12.7);
    EXPECT_EQ(strictWhole(field(r, "w")), 8);
    // JSON doesn't separate 8 from 8.0, so both are whole. What matters is the value, not how it
    // was written.
    EXPECT_EQ(strictWhole(field(r, "wr")), 8);
    EXPECT_EQ(truncatedWhole(field(r, "r")), 12);
    // The cut goes towards zero: -12.7 gives -12, where rounding down would give -13.
    EXPECT_EQ(truncatedWhole(field(r, "nr")), -12);
    EXPECT_EQ(strictBool(field(r, "b")), false);
    EXPECT_TRUE(strictArray(field(r, "l")).has_value());
    EXPECT_TRUE(strictObject(field(r, "o")).has_value());
    // Absent and null give none for every strict reader.
    EXPECT_FALSE(strictText(field(r, "n")).has_value());
    EXPECT_FALSE(strictWhole(field(r, "missing")).has_value());
    EXPECT_FALSE(strictBool(field(r, "n")).has_value());

    const struct
    {
        const char *name;
        // Each read is wrapped in a function so that it runs inside EXPECT_THROW below. Called
        // while the table is being built, it would throw there and end the test.
        std::function<void()> read;
    } failures[] = {
        { "text given a number", [&] { strictText(field(r, "w")); } },
        { "real given text", [&] { strictReal(field(r, "wt")); } },
        { "whole given a fraction", [&] { strictWhole(field(r, "r")); } },
        { "whole given text", [&] { strictWhole(field(r, "wt")); } },
        { "truncated whole given text", [&] { truncatedWhole(field(r, "wt")); } },
        { "boolean given text", [&] { strictBool(field(r, "bt")); } },
        { "list given an object", [&] { strictArray(field(r, "o")); } },
        { "object given a list", [&] { strictObject(field(r, "l")); } },
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.read(), JsonReadError);
    }
}

TEST(JsonReadStrict, NamesTheFieldAndBothKindsInItsError)
{
    const QJsonObject r = row(R"({"wallet_balance": "10", "sessions_per_month": 8.5})");
    try {
        JsonRead::strictReal(JsonRead::field(r, "wallet_balance"));
        // FAIL() records a failure and returns from the test; it doesn't throw, so the handler
        // below can't swallow it. Without it, a read that raised no error would pass unnoticed.
        FAIL() << "no error";
    } catch (const JsonReadError &error) {
        EXPECT_STREQ(error.what(), "\"wallet_balance\" must be a number, not text");
    }
    try {
        JsonRead::strictWhole(JsonRead::field(r, "sessions_per_month"));
        FAIL() << "no error";
    } catch (const JsonReadError &error) {
        // For a number with a fraction the message gives the value itself, since saying "a number"
        // wouldn't explain what is wrong with it.
        EXPECT_STREQ(error.what(), "\"sessions_per_month\" must be a whole number, not 8.5");
    }
}

// Strict and required readers differ only on a missing field: the strict date reader gives nothing
// for it, the required one throws. A value that is there but unusable throws in both cases, unlike
// in the lenient date reader, which gives none.
TEST(JsonReadRequired, FailsOnMissingFieldsAndDatesThatDoNotParse)
{
    const QJsonObject r = row(R"({"id": "e1", "n": 3, "d": "2025-03-04T18:30:00", "bad": "03/04/2025"})");
    using namespace JsonRead;
    EXPECT_EQ(requiredText(field(r, "id")), "e1");
    // The text carries no offset, so it is taken as local time, like the QDateTime it is compared
    // with.
    EXPECT_EQ(requiredDateTime(field(r, "d")), QDateTime(QDate(2025, 3, 4), QTime(18, 30)));
    EXPECT_FALSE(strictDateTime(field(r, "missing")).has_value());
    EXPECT_THROW(requiredText(field(r, "missing")), JsonReadError);
    EXPECT_THROW(requiredText(field(r, "n")), JsonReadError);
    EXPECT_THROW(requiredDateTime(field(r, "missing")), JsonReadError);
    // Dates are read in ISO form only. 03/04/2025 could mean March or April, and it is refused
    // rather than guessed at.
    EXPECT_THROW(strictDateTime(field(r, "bad")), JsonReadError);
    EXPECT_THROW(strictDateTime(field(r, "n")), JsonReadError);
    try {
        requiredText(field(r, "student_id"));
    } catch (const JsonReadError &error) {
        EXPECT_STREQ(error.what(), "\"student_id\" is missing");
    }
}
