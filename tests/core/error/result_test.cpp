/*
 * Exercises a result that holds either a value or a failure with a message. The tests read it
 * through a pair of callbacks or directly through its accessors, and also cover the form without a
 * value and the optional exception and stack trace of a failure.
 */
#include "core/error/result.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct Version
{
    QString number;
    int build = 0;
};

Result<Version> latestRelease(bool reachable)
{
    if (!reachable)
        return Failure(QStringLiteral("خطأ أثناء التحقق من التحديثات: offline"));
    // The outer braces build the Success, the inner ones the Version in it; the return then
    // converts it to a Result, as it does the Failure above.
    return Success<Version> { { QStringLiteral("1.0.13"), 17 } };
}

} // namespace

TEST(Result, WhenCallsOnlyTheValueCallbackOnSuccess)
{
    int failures = 0;
    // The value callback's return comes back in the optional, here "1.0.13" + "+" + 17; the
    // failure callback returns nothing.
    const std::optional<QString> answer = latestRelease(true).when(
        [](const Version &version) { return version.number + "+" + QString::number(version.build); },
        [&](const QString &) { ++failures; });
    EXPECT_EQ(answer, "1.0.13+17");
    EXPECT_EQ(failures, 0);
}

TEST(Result, WhenCallsOnlyTheFailureCallbackWithTheMessageOnFailure)
{
    int values = 0;
    QString message;
    const std::optional<int> answer = latestRelease(false).when(
        [&](const Version &) {
            ++values;
            return 1;
        },
        [&](const QString &text) { message = text; });
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(values, 0);
    EXPECT_EQ(message, "خطأ أثناء التحقق من التحديثات: offline");
}

TEST(Result, AResultWithoutValueRunsItsCallbacksToo)
{
    bool applied = false;
    Result<> done = Success<void> {};
    done.when([&] { applied = true; }, [](const QString &) {});
    EXPECT_TRUE(applied);

    QString message;
    Result<> failed = Failure(QStringLiteral("خطأ أثناء تثبيت التحديث: denied"));
    failed.when([&] { applied = false; }, [&](const QString &text) { message = text; });
    // Still true from the first half: had the value callback run for the failure, it would have
    // set this to false.
    EXPECT_TRUE(applied);
    EXPECT_EQ(message, "خطأ أثناء تثبيت التحديث: denied");
}

TEST(Result, AFailureKeepsWhatWasCaughtOnlyWhenGiven)
{
    const Failure plain(QStringLiteral("no network"));
    EXPECT_EQ(plain.message(), "no network");
    EXPECT_FALSE(plain.exception());
    EXPECT_FALSE(plain.stackTrace().has_value());

    const Failure caught(QStringLiteral("bad file"), std::make_exception_ptr(std::runtime_error("checksum")),
        QStringLiteral("#0 verify"));
    // An assertion that stops the test, because rethrowing a null exception pointer is undefined
    // behaviour.
    ASSERT_TRUE(caught.exception());
    EXPECT_THROW(std::rethrow_exception(caught.exception()), std::runtime_error);
    EXPECT_EQ(caught.stackTrace(), "#0 verify");

    const Result<bool> verified = Success<bool> { true };
    EXPECT_TRUE(verified.isSuccess());
    EXPECT_TRUE(verified.value());
    const Result<bool> refused = caught;
    EXPECT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure().message(), "bad file");
}
