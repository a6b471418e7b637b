/*
 * Feeds exceptions of many types to one translating function and compares the text a user would
 * read. The first test walks a table of failures in Arabic, the second looks in the log for the
 * server's wording that the shown text leaves out, and the third repeats two failures in English.
 * The current language and the log are process-wide state, so the tests that change them set them
 * up first, and the language is put back afterwards.
 */
#include "core/error/user_facing_error.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/database/database_exception.h"
#include "core/error/message_exception.h"
#include "core/l10n/app_strings.h"
#include "core/monitoring/app_logger.h"
#include "core/supabase/supabase_exceptions.h"
#include "platform/async.h"

// What a user reads for each kind of failure: the program's words for what the client, Qt, SQLite or
// a failing server said, the words of a refusal the backend explained, and the program's own
// messages without the "Exception: " of their text form.
TEST(UserFacingError, SaysEachKindOfFailureInTheProgramsWords)
{
    const AppStrings strings = AppStrings::of();
    // For server refusals the code outweighs the message: "23505" gives the same sentence whether
    // the backend wrote Arabic or English. A DatabaseException with code 10 gets a general
    // sentence, while one built without a code keeps its own Arabic words. A MessageException is
    // shown as it stands unless it wraps a raw text: "فشل: ClientException: Connection closed"
    // falls back to the general error.
    const struct
    {
        const char *name;
        std::exception_ptr failure;
        QString shown; // the whole text, or its start when `startsWith`
        bool startsWith = false;
    } cases[] = {
        { "a connection refused",
            std::make_exception_ptr(SupabaseNetworkException("SocketException: Connection refused", false)),
            QStringLiteral("تعذّر الوصول إلى الخادم"), true },
        { "an answer that never came", std::make_exception_ptr(TimeoutException()),
            QStringLiteral("لم يردّ الخادم في الوقت المحدد"), true },
        { "a server that failed",
            std::make_exception_ptr(PostgrestException("relation boom exploded", "XX000", {}, {}, 500)),
            strings.serverError() },
        { "an answer that is not JSON",
            std::make_exception_ptr(
                PostgrestException("The backend's answer could not be read", {}, {}, {}, 200)),
            QStringLiteral("تعذّرت قراءة رد الخادم"), true },
        { "an answer cut off after the request was taken",
            std::make_exception_ptr(SupabaseNetworkException(
                "ClientException: Connection closed before full header was received", true)),
            QStringLiteral("انقطع الاتصال قبل أن يصل رد الخادم"), true },
        { "a duplicate the backend refused in its own Arabic",
            std::make_exception_ptr(PostgrestException("رقم الهاتف مسجل مسبقاً", "23505", {}, {}, 409)),
            QStringLiteral("هذا مسجَّل من قبل: على الخادم سجل بالقيمة نفسها.") },
        { "a duplicate the backend refused in English",
            std::make_exception_ptr(
                PostgrestException("duplicate key value violates unique constraint \"students_phone_key\"",
                    "23505", {}, {}, 409)),
            QStringLiteral("هذا مسجَّل من قبل: على الخادم سجل بالقيمة نفسها.") },
        { "a row-level security refusal",
            std::make_exception_ptr(PostgrestException(
                "new row violates row-level security policy for table \"expenses\"", "42501", {}, {}, 403)),
            QStringLiteral("ليست لديك صلاحية لهذا الإجراء.") },
        { "a refusal of a server function",
            std::make_exception_ptr(
                PostgrestException("Amount exceeds the remaining balance", "P0001", {}, {}, 400)),
            QStringLiteral("رفض الخادم هذا الطلب، وسببه مكتوب في سجل النظام.") },
        { "the program's own message", std::make_exception_ptr(MessageException("السنتر غير معرف")),
            QStringLiteral("السنتر غير معرف") },
        { "the program's message around a raw text",
            std::make_exception_ptr(MessageException("فشل: ClientException: Connection closed")),
            strings.errorOccurred() },
        { "SQLite's own failure", std::make_exception_ptr(DatabaseException("disk I/O error (code 10)", 10)),
            QStringLiteral("تعذّر حفظ البيانات أو قراءتها على هذا الجهاز"), true },
        { "a local failure the program worded",
            std::make_exception_ptr(DatabaseException("لم يُحفظ التغيير على هذا الجهاز: القرص ممتلئ")),
            QStringLiteral("لم يُحفظ التغيير على هذا الجهاز: القرص ممتلئ") },
        { "a raw text of C++", std::make_exception_ptr(std::runtime_error("std::bad_alloc")),
            strings.errorOccurred() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the exception pointer as it was caught, so the choice of words has to rest on the
        // type and content found inside.
        const QString shown = UserFacingError::text(c.failure);
        // Prefix cases pin just the opening sentence, which leaves the advice or detail after it
        // free to change.
        if (c.startsWith)
            EXPECT_TRUE(shown.startsWith(c.shown)) << shown.toStdString();
        else
            EXPECT_EQ(shown, c.shown);
        // Holds for exact and prefix cases alike, so a raw tail after a matching start would still
        // be caught.
        EXPECT_FALSE(UserFacingError::isRaw(shown)) << shown.toStdString();
        // This word and the next come from the server messages in the table; finding either means
        // that internal text reached the user.
        EXPECT_FALSE(shown.contains(u"boom")) << shown.toStdString();
        EXPECT_FALSE(shown.contains(u"violates")) << shown.toStdString();
    }
}

// The backend's own words of a refusal are not lost: the log keeps them, whatever their language.
TEST(UserFacingError, KeepsTheBackendsOwnWordsOfARefusalInTheLog)
{
    // Emptied first, so that a match below can come from this call alone.
    AppLogger::clearLogs();
    const QString shown = UserFacingError::text(std::make_exception_ptr(PostgrestException(
        "new row violates row-level security policy for table \"expenses\"", "42501", {}, {}, 403)));
    EXPECT_EQ(shown, QStringLiteral("ليست لديك صلاحية لهذا الإجراء."));
    bool logged = false;
    // A substring is searched for, so the entry may carry other text around the server's words.
    for (const LogEntry &entry : AppLogger::getAllLogs())
        logged = logged || entry.message.contains(u"new row violates row-level security policy");
    EXPECT_TRUE(logged);
}

// In English the same failures read in English.
TEST(UserFacingError, SpeaksTheLanguageShown)
{
    // Remembered because the language outlives this test, and the Arabic texts expected elsewhere
    // depend on it.
    const QLocale previous = AppStrings::currentLocale();
    AppStrings::setCurrentLocale(QLocale(QLocale::English));
    // The backend's message is Arabic here, yet the answer is English: the language shown decides,
    // not the language received.
    EXPECT_EQ(UserFacingError::text(
                  std::make_exception_ptr(PostgrestException("رقم الهاتف مسجل مسبقاً", "23505", {}, {}, 409))),
        QStringLiteral("This is already recorded: the server holds a record with the same value."));
    EXPECT_TRUE(
        UserFacingError::text(std::make_exception_ptr(SupabaseNetworkException(
                                  "ClientException: Connection closed before full header was received")))
            .startsWith(u"The connection was cut before the server's answer arrived."));
    AppStrings::setCurrentLocale(previous);
}
