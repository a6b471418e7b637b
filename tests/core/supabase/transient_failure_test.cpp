#include "core/supabase/transient_failure.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "core/error/record_not_found_exception.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/supabase_exceptions.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/real_time_limit.h"

namespace {

class TransientFailureTest : public ::testing::Test
{
protected:
    // The failure of one read of "students" after `arrange` set the fake up.
    std::exception_ptr failureOf(const std::function<void()> &arrange, qint64 timeLimitMs = 0)
    {
        fake.clearRouteRules();
        if (fake.isAway())
            fake.comeBack();
        arrange();
        auto outcome = std::make_shared<std::optional<std::exception_ptr>>();
        [](QCoro::Task<QJsonArray> running,
            std::shared_ptr<std::optional<std::exception_ptr>> out) -> QCoro::Task<> {
            try {
                co_await std::move(running);
                *out = nullptr;
            } catch (...) {
                *out = std::current_exception();
            }
        }(client.from("students").timeout(timeLimitMs).rows(), outcome);
        if (timeLimitMs > 0) {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !fake.requestsTo("GET", "/rest/v1/students").isEmpty(); },
                    RealTimeLimit::of(5000)));
            clock->advance(timeLimitMs);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->has_value(); }, RealTimeLimit::of(5000)));
        return outcome->value_or(nullptr);
    }

    ScopedTestClock clock;
    FakeBackend fake;
    SupabaseClient client { fake.url(), fake.anonKey() };
};

std::exception_ptr prefixed(std::exception_ptr cause)
{
    try {
        rethrowWithPrefix(QStringLiteral("فشل في إضافة الطالب: "), cause);
    } catch (...) {
        return std::current_exception();
    }
}

} // namespace

TEST_F(TransientFailureTest, TellsFailuresOnTheWayFromRefusalsAndWhetherTheWorkMayBeDone)
{
    fake.table("students");
    // Transient: worth sending again later. Unknown: the request left and no answer said what
    // became of it, so a write is looked up before it goes again.
    const struct
    {
        const char *name;
        std::function<void()> arrange;
        qint64 timeLimitMs;
        bool transient;
        bool unknown;
    } cases[] = {
        { "the backend is gone (connection refused)", [&] { fake.goAway(); }, 0, true, false },
        { "stalled past its limit", [&] { fake.stallRoute("GET", "/rest/v1/students"); }, 5'000, true, true },
        { "time limit after the work", [&] { fake.loseReply("GET", "/rest/v1/students"); }, 5'000, true,
            true },
        { "reply dropped after the work",
            [&] { fake.failAfterWork("GET", "/rest/v1/students", 0, FakeBackend::Always); }, 0, true, true },
        { "connection dropped before the work", [&] { fake.failRoute("GET", "/rest/v1/students", 0); }, 0,
            true, true },
        { "504 after the work",
            [&] { fake.failAfterWork("GET", "/rest/v1/students", 504, FakeBackend::Always); }, 0, true,
            true },
        { "502", [&] { fake.failRoute("GET", "/rest/v1/students", 502); }, 0, true, true },
        { "503", [&] { fake.failRoute("GET", "/rest/v1/students", 503); }, 0, true, true },
        { "500 from the backend itself", [&] { fake.failRoute("GET", "/rest/v1/students", 500); }, 0, true,
            false },
        { "401", [&] { fake.failRoute("GET", "/rest/v1/students", 401); }, 0, true, false },
        { "429", [&] { fake.failRoute("GET", "/rest/v1/students", 429); }, 0, true, false },
        { "400", [&] { fake.failRoute("GET", "/rest/v1/students", 400); }, 0, false, false },
        { "403", [&] { fake.failRoute("GET", "/rest/v1/students", 403); }, 0, false, false },
        { "404", [&] { fake.failRoute("GET", "/rest/v1/students", 404); }, 0, false, false },
        { "409", [&] { fake.failRoute("GET", "/rest/v1/students", 409); }, 0, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::exception_ptr failure = failureOf(c.arrange, c.timeLimitMs);
        ASSERT_TRUE(failure);
        EXPECT_EQ(isTransientFailure(failure), c.transient);
        EXPECT_EQ(isTransientFailure(prefixed(failure)), c.transient) << "a wrapped failure keeps its kind";
        EXPECT_EQ(isUnknownOutcome(failure), c.unknown);
        EXPECT_EQ(isUnknownOutcome(prefixed(failure)), c.unknown);
    }

    SupabaseClientManager::reset();
    std::exception_ptr neverInitialised;
    try {
        SupabaseClientManager::client();
    } catch (...) {
        neverInitialised = std::current_exception();
    }
    EXPECT_TRUE(isTransientFailure(neverInitialised)) << "a client never initialised";
    EXPECT_FALSE(isUnknownOutcome(neverInitialised)) << "nothing was sent without a client";
    EXPECT_FALSE(
        isTransientFailure(std::make_exception_ptr(std::runtime_error("Center ID is not available"))));
    EXPECT_FALSE(isTransientFailure(nullptr));
    EXPECT_FALSE(isUnknownOutcome(nullptr));
}

TEST_F(TransientFailureTest, AnInsertWhoseReplyIsDroppedIsNotSentAgainBehindTheCallersBack)
{
    fake.table("expenses");
    fake.failAfterWork("POST", "/rest/v1/expenses", 0, 1);
    std::exception_ptr failure;
    try {
        await(client.from("expenses").insert(QJsonObject { { "id", "e1" }, { "amount", 10 } }).execute());
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure) << "the caller hears of the lost reply";
    EXPECT_TRUE(isUnknownOutcome(failure));
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/expenses").size(), 1)
        << "the network layer did not send it again";
    EXPECT_EQ(fake.table("expenses").count(), 1);
}

TEST_F(TransientFailureTest, AWrappedFailureReadsWithItsPrefixAndKeepsWhatCallersCatch)
{
    const std::exception_ptr duplicate = std::make_exception_ptr(
        PostgrestException("duplicate key value violates unique constraint", "23505", {}, {}, 409));
    try {
        rethrowWithPrefix(QStringLiteral("فشل في إضافة الطالب: "), duplicate);
    } catch (const PostgrestException &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
            "فشل في إضافة الطالب: PostgrestException(message: duplicate key value violates unique constraint, "
            "code: 23505, details: null, hint: null)");
        EXPECT_EQ(error.code(), "23505");
        EXPECT_EQ(error.statusCode(), 409);
    }

    EXPECT_THROW(rethrowWithPrefix("x: ", std::make_exception_ptr(TimeoutException())), TimeoutException);
    EXPECT_THROW(
        rethrowWithPrefix("x: ", std::make_exception_ptr(RecordNotFoundException("الطالب غير موجود"))),
        RecordNotFoundException);
    try {
        rethrowWithPrefix("فشل في جلب الطالب: ", std::make_exception_ptr(QStringLiteral("thrown text")));
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "فشل في جلب الطالب: thrown text");
    }
}
