/*
 * Runs the form validators as plain functions, with no widget, clock or backend. A validator takes
 * the typed text and returns std::nullopt when it passes, or the Arabic message to put under the
 * field. The larger rules are tables of cases walked in a loop, the smaller ones single
 * expectations. Messages are compared whole, so a change of wording in the validators fails here
 * as surely as a change of rule. The tests share constants and no state, so they can run in any
 * order.
 */
#include "features/auth/presentation/auth_form_validators.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

// Shared by several tests below, and spelled out here instead of taken from the program, so the
// expected text cannot follow a change made there.
const QString emailRequired = QStringLiteral("البريد الإلكتروني مطلوب");
const QString emailInvalid = QStringLiteral("البريد الإلكتروني غير صحيح");
const QString phoneRequired = QStringLiteral("رقم الهاتف مطلوب");
const QString phoneInvalid = QStringLiteral("رقم الهاتف غير صالح (مثال: 01012345678)");

// One row of a table: the text typed and the answer expected for it. A message of std::nullopt
// means that the text is accepted.
struct Case
{
    const char *name;
    QString text;
    std::optional<QString> message;
};

} // namespace

TEST(AuthFormValidators, EmailAcceptsOrdinaryAddressesAndRefusesMalformedOnes)
{
    // Nothing is trimmed from an address: one blank or line break at either end makes it invalid,
    // and blanks alone are invalid too, not missing. Only the empty string gets the "required"
    // message. The ending needs at least two letters, so "school.c" fails where "tutors.academy"
    // passes.
    const Case cases[] = {
        { "empty", QString(), emailRequired },
        { "plain", QStringLiteral("teacher@school.com"), std::nullopt },
        { "capital letters", QStringLiteral("Ahmed.Ali@Example.COM"), std::nullopt },
        { "plus in the local part", QStringLiteral("ahmed+centre@gmail.com"), std::nullopt },
        { "long top-level domain", QStringLiteral("info@kestrova.online"), std::nullopt },
        { "longer still", QStringLiteral("office@tutors.academy"), std::nullopt },
        { "sub-domains", QStringLiteral("a_b-c@mail.school.edu.eg"), std::nullopt },
        { "apostrophe", QStringLiteral("o'neil@example.org"), std::nullopt },
        { "trailing blank", QStringLiteral("teacher@school.com "), emailInvalid },
        { "leading blank", QStringLiteral(" teacher@school.com"), emailInvalid },
        { "trailing line break", QStringLiteral("teacher@school.com\n"), emailInvalid },
        { "blank inside", QStringLiteral("te acher@school.com"), emailInvalid },
        { "no at sign", QStringLiteral("teacher.school.com"), emailInvalid },
        { "no domain dot", QStringLiteral("teacher@localhost"), emailInvalid },
        { "one-letter ending", QStringLiteral("teacher@school.c"), emailInvalid },
        { "empty local part", QStringLiteral("@school.com"), emailInvalid },
        { "empty domain name", QStringLiteral("teacher@.com"), emailInvalid },
        { "two at signs", QStringLiteral("a@b@school.com"), emailInvalid },
        { "arabic letters", QStringLiteral("معلم@school.com"), emailInvalid },
        { "blanks only", QStringLiteral("   "), emailInvalid },
    };
    for (const Case &c : cases) {
        // A failed EXPECT does not end the loop, so the trace is what tells which row went wrong.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AuthFormValidators::email(c.text), c.message);
        // With false, identifier() has to give the same answer as email() for every row, so the
        // sign-in field cannot drift from the address rule.
        EXPECT_EQ(AuthFormValidators::identifier(c.text, false), c.message);
    }
}

TEST(AuthFormValidators, AssistantIdentifierMustBeAValidMobileNumber)
{
    // Here blanks alone count as missing, unlike in the address table. Blanks and dashes are
    // dropped before the check: " 010 1234-5678 " is judged as 01012345678, eleven digits.
    // "0101234567" has ten and fails. Arabic-Indic digits must fail as well, though
    // QChar::isDigit() would accept them, so the check cannot rest on that function.
    const Case cases[] = {
        { "empty", QString(), phoneRequired },
        { "blanks only", QStringLiteral("   "), phoneRequired },
        { "plain number", QStringLiteral("01012345678"), std::nullopt },
        { "grouped with blanks and dashes", QStringLiteral(" 010 1234-5678 "), std::nullopt },
        { "015 prefix", QStringLiteral("01512345678"), std::nullopt },
        { "letters only", QStringLiteral("assistant"), phoneInvalid },
        { "an e-mail address", QStringLiteral("helper@school.com"), phoneInvalid },
        { "digits with letters", QStringLiteral("0101234567x"), phoneInvalid },
        { "international form", QStringLiteral("+201012345678"), phoneInvalid },
        { "too short", QStringLiteral("0101234567"), phoneInvalid },
        { "unknown prefix", QStringLiteral("01312345678"), phoneInvalid },
        { "arabic-indic digits", QStringLiteral("٠١٠١٢٣٤٥٦٧٨"), phoneInvalid },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AuthFormValidators::identifier(c.text, true), c.message);
    }
}

TEST(AuthFormValidators, PasswordNeedsSixCharactersAndBlanksCount)
{
    // The length is taken from the text as typed: " 1234 " is 1 + 4 + 1 = 6 characters and passes,
    // and so do six blanks. Trimming before counting would break both rows.
    const Case cases[] = {
        { "empty", QString(), QStringLiteral("كلمة المرور مطلوبة") },
        { "five", QStringLiteral("12345"), QStringLiteral("كلمة المرور يجب أن تكون 6 أحرف على الأقل") },
        { "six", QStringLiteral("123456"), std::nullopt },
        { "six with blanks", QStringLiteral(" 1234 "), std::nullopt },
        { "six blanks", QStringLiteral("      "), std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AuthFormValidators::password(c.text), c.message);
    }
}

TEST(AuthFormValidators, ConfirmationMustEqualThePasswordAsTyped)
{
    const QString mismatch = QStringLiteral("كلمات المرور غير متطابقة");
    EXPECT_EQ(
        AuthFormValidators::confirmation(QStringLiteral("secret1"), QStringLiteral("secret1")), std::nullopt);
    // One trailing blank is a real difference, since blanks are part of a password.
    EXPECT_EQ(
        AuthFormValidators::confirmation(QStringLiteral("secret1 "), QStringLiteral("secret1")), mismatch);
    // An empty confirmation gets the mismatch message; it has no "required" message of its own.
    EXPECT_EQ(AuthFormValidators::confirmation(QString(), QStringLiteral("secret1")), mismatch);
}

TEST(AuthFormValidators, SignUpNameAndPhoneRefuseBlanksAlone)
{
    // Blanks alone count as no name, while blanks around a real name do no harm.
    EXPECT_EQ(AuthFormValidators::requiredName(QStringLiteral("   ")), QStringLiteral("الاسم مطلوب"));
    EXPECT_EQ(AuthFormValidators::requiredName(QString()), QStringLiteral("الاسم مطلوب"));
    EXPECT_EQ(AuthFormValidators::requiredName(QStringLiteral(" أحمد ")), std::nullopt);
    // A tab is as blank as a space here.
    EXPECT_EQ(AuthFormValidators::requiredPhone(QStringLiteral("\t ")), phoneRequired);
    EXPECT_EQ(AuthFormValidators::requiredPhone(QString()), phoneRequired);
    // Sign-up keeps the phone free-form; only an empty one is refused.
    EXPECT_EQ(AuthFormValidators::requiredPhone(QStringLiteral("+20 100 000")), std::nullopt);
}
