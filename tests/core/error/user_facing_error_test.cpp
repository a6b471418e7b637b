#include "core/error/user_facing_error.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/database/database_exception.h"
#include "core/error/message_exception.h"
#include "core/l10n/app_strings.h"
#include "core/supabase/supabase_exceptions.h"
#include "platform/async.h"

// What a user reads for each kind of failure: the program's words for what the client, Qt, SQLite or
// a failing server said, the words of a refusal the backend explained, and the program's own
// messages without the "Exception: " of their text form.
TEST(UserFacingError, SaysEachKindOfFailureInTheProgramsWords)
{
    const AppStrings strings = AppStrings::of();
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
        { "a refusal the backend explained",
            std::make_exception_ptr(PostgrestException("رقم الهاتف مسجل مسبقاً", "23505", {}, {}, 409)),
            QStringLiteral("رقم الهاتف مسجل مسبقاً") },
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
        const QString shown = UserFacingError::text(c.failure);
        if (c.startsWith)
            EXPECT_TRUE(shown.startsWith(c.shown)) << shown.toStdString();
        else
            EXPECT_EQ(shown, c.shown);
        EXPECT_FALSE(UserFacingError::isRaw(shown)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(u"boom")) << shown.toStdString();
    }
}
