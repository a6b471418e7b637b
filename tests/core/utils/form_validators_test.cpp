/*
 * Checks the form validators, which take the text of a field and answer with an error message, or
 * with no value when the text is accepted. The name and phone tables run from missing input
 * through both sides of each limit and compare the exact Arabic message, so a rule that fires in
 * place of another is noticed too. The last test covers building a staff login address out of a
 * typed phone number.
 */
#include "core/utils/form_validators.h"

#include <gtest/gtest.h>

namespace {

// The expected messages are written out again here, so a change of wording in the validators has
// to be repeated in these constants.
const QString required = QStringLiteral("الاسم مطلوب");
const QString tooShort = QStringLiteral("الاسم يجب أن يكون 3 أحرف على الأقل");
const QString tooLong = QStringLiteral("الاسم طويل جداً");
const QString phoneRequired = QStringLiteral("رقم الهاتف مطلوب");
const QString phoneInvalid = QStringLiteral("رقم الهاتف غير صالح (مثال: 01012345678)");

} // namespace

// Blank text is tested before length: two spaces are reported as missing, not as too short. The
// length itself is taken untrimmed, which is why a space and two letters make three and pass. Both
// limits are inclusive, so 3 and 100 characters are accepted while 2 and 101 are not.
TEST(FormValidators, NameIsRequiredAndBetweenThreeAndAHundredCharacters)
{
    const struct
    {
        const char *name;
        // A field without a value and one with empty text are separate inputs, and both must give
        // the same message.
        std::optional<QString> value;
        std::optional<QString> message;
    } cases[] = {
        { "none", std::nullopt, required },
        { "empty", QString(), required },
        { "two spaces", QStringLiteral("  "), required },
        { "two letters", QStringLiteral("ab"), tooShort },
        { "a leading space counts", QStringLiteral(" ab"), std::nullopt },
        { "arabic name", QStringLiteral("علي"), std::nullopt },
        { "a hundred letters", QString(100, QLatin1Char('a')), std::nullopt },
        { "a hundred and one letters", QString(101, QLatin1Char('a')), tooLong },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormValidators::name(c.value), c.message);
    }
}

TEST(FormValidators, ARequiredTextOfBlanksAloneCountsAsEmpty)
{
    const QString missing = QStringLiteral("مطلوب");
    EXPECT_EQ(FormValidators::required(QString()), missing);
    EXPECT_EQ(FormValidators::required(QStringLiteral("  \t\n")), missing);
    // U+3000 lies outside ASCII, so a check for only the space, tab and line break characters
    // would let it through as text.
    EXPECT_EQ(FormValidators::required(QStringLiteral("\u3000")), missing) << "a wide blank is a blank too";
    EXPECT_EQ(FormValidators::required(QStringLiteral(" علي ")), std::nullopt);
}

// Accepted numbers are 010, 011, 012 or 015 followed by eight ASCII digits, with nothing before or
// after. The line break rows guard the anchoring: in a regular expression $ also matches just
// before a final line break, and in multiline mode ^ and $ match at each line, so either could let
// extra text pass. Input isn't trimmed or cleaned first, so spaces and a country code are refused.
TEST(FormValidators, PhoneMustBeTheWholeOfAnElevenDigitEgyptianMobileNumber)
{
    const struct
    {
        const char *name;
        std::optional<QString> value;
        std::optional<QString> message;
    } cases[] = {
        { "none", std::nullopt, phoneRequired },
        { "empty", QString(), phoneRequired },
        { "010", QStringLiteral("01012345678"), std::nullopt },
        { "011", QStringLiteral("01112345678"), std::nullopt },
        { "012", QStringLiteral("01212345678"), std::nullopt },
        { "015", QStringLiteral("01512345678"), std::nullopt },
        { "013", QStringLiteral("01312345678"), phoneInvalid },
        { "ten digits", QStringLiteral("0101234567"), phoneInvalid },
        { "twelve digits", QStringLiteral("010123456789"), phoneInvalid },
        { "leading space", QStringLiteral(" 01012345678"), phoneInvalid },
        { "trailing space", QStringLiteral("01012345678 "), phoneInvalid },
        { "trailing line break", QStringLiteral("01012345678\n"), phoneInvalid },
        { "number on a second line", QStringLiteral("x\n01012345678"), phoneInvalid },
        { "country code", QStringLiteral("+201012345678"), phoneInvalid },
        { "inner space", QStringLiteral("010 12345678"), phoneInvalid },
        { "arabic-indic digits", QStringLiteral("٠١٠١٢٣٤٥٦٧٨"), phoneInvalid },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormValidators::phone(c.value), c.message);
    }
}

// Spaces, dashes, brackets and the plus are dropped and the remaining digits keep their order. The
// digits of a country code stay in the login: +20 (100) 123-4567 gives 201001234567.
TEST(FormValidators, StaffLoginAddressIsTheAsciiDigitsOfThePhoneAtTheStaffDomain)
{
    const QString domain = QStringLiteral("staff.example");
    EXPECT_EQ(FormValidators::staffLoginEmail(QStringLiteral(" 010 1234-5678 "), domain),
        QStringLiteral("01012345678@staff.example"));
    EXPECT_EQ(FormValidators::staffLoginEmail(QStringLiteral("+20 (100) 123-4567"), domain),
        QStringLiteral("201001234567@staff.example"));
    // Arabic-Indic digits are not digits of the login.
    EXPECT_EQ(FormValidators::asciiDigits(QStringLiteral("١٢٣٤٥")), QString());
    // Unwanted characters are skipped one at a time, so the digits after them are still collected.
    EXPECT_EQ(FormValidators::asciiDigits(QStringLiteral("1٢3a4")), QStringLiteral("134"));
}
