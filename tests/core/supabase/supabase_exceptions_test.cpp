#include "core/supabase/supabase_exceptions.h"

#include <gtest/gtest.h>

TEST(SupabaseExceptions, CarryTheServersWordsInTheirText)
{
    EXPECT_STREQ(SupabaseNotInitializedException().what(),
        "❌ Supabase not initialized. Call SupabaseClientManager.initialize() first.");
    EXPECT_STREQ(PostgrestException("duplicate key value violates unique constraint \"students_pkey\"",
                     "23505", "Key (id)=(s1) already exists.", {}, 409)
                     .what(),
        "PostgrestException(message: duplicate key value violates unique constraint \"students_pkey\", "
        "code: 23505, details: Key (id)=(s1) already exists., hint: null)");
    EXPECT_STREQ(AuthException("Invalid login credentials", 400, "invalid_credentials").what(),
        "AuthException(message: Invalid login credentials, statusCode: 400, code: invalid_credentials)");
    // The connectivity monitor and the error classifier look for these words.
    const std::string retryable = AuthRetryableFetchException("SocketException: Connection refused").what();
    EXPECT_NE(retryable.find("AuthRetryableFetchException"), std::string::npos);
    EXPECT_NE(retryable.find("Connection refused"), std::string::npos);
}

TEST(AuthException, RecognisesARefreshTokenThatCannotBeUsed)
{
    const struct
    {
        const char *name;
        AuthException error;
        bool refreshFailure;
    } cases[] = {
        { "not found",
            AuthException("Invalid Refresh Token: Refresh Token Not Found", 400, "refresh_token_not_found"),
            true },
        { "already used, message only", AuthException("Invalid Refresh Token: Already Used", 400), true },
        { "code only", AuthException("whatever", 400, "refresh_token_already_used"), true },
        { "wrong password", AuthException("Invalid login credentials", 400, "invalid_credentials"), false },
        { "no network", AuthRetryableFetchException("SocketException: Connection refused"), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AuthException::isRefreshTokenFailure(c.error), c.refreshFailure);
    }
    EXPECT_FALSE(AuthException::isRefreshTokenFailure(std::runtime_error("Invalid Refresh Token")));
}
