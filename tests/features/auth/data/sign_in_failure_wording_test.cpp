/*
 * Breaks the fake backend in five ways and checks that a sign-in names each failure correctly: a
 * server error, a slow server or a lost connection. Each case gets its own account and centre,
 * then one route rule that makes the sign-in or the data service fail or stall. signInMessage()
 * runs the sign-in and returns its error text, pushing the test clock past the time limit when
 * answers are held back.
 */
#include "features/auth/data/auth_service.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "features/auth/auth_test_fixture.h"
#include "platform/async.h"
#include "support/real_time_limit.h"

namespace {

// An administrator of centre c1 signs in while the backend fails in one way or another.
class SignInFailureWordingTest : public AuthTest
{
protected:
    // Signs in; when the backend holds its answers, the clock moves past the time limit of each
    // request that arrives. Gives the failure's text.
    std::optional<QString> signInMessage(const QString &email, bool holdsAnswers)
    {
        // Shared with the coroutine, so the slot stays valid even if the wait below gives up while
        // the sign-in is still suspended.
        auto result = std::make_shared<std::optional<AuthResult>>();
        Async::start([](QString who, std::shared_ptr<std::optional<AuthResult>> out) -> QCoro::Task<> {
            *out = co_await AuthService::signInWithEmail(who, QString::fromLatin1(password));
        }(email, result));
        // Number of requests already dealt with, so that the clock is moved once for new arrivals
        // and not on each poll.
        qsizetype seen = 0;
        const bool ended = QTest::qWaitFor(
            [&] {
                if (result->has_value())
                    return true;
                // A held request has arrived: its time limit runs out.
                if (holdsAnswers && fake.requests().size() > seen) {
                    // Noted before the clock moves, so a request sent while it advances counts as
                    // new and gets its own time-out. With one request held, seen goes from 0 to 1
                    // and the clock moves 31 seconds once.
                    seen = fake.requests().size();
                    clock->advance(31'000);
                }
                return false;
            },
            RealTimeLimit::of(20'000));
        // This text matches none of the expected messages, so a sign-in that hangs fails its case
        // with a readable reason instead of reading an empty result.
        if (!ended || !result->has_value())
            return QStringLiteral("the sign-in did not end");
        EXPECT_FALSE((*result)->isSuccess);
        return (*result)->errorMessage;
    }
};

} // namespace

TEST_F(SignInFailureWordingTest, TellsTheServersFailureItsSlownessAndALostConnectionEachAsWhatItIs)
{
    const QString serverError = QStringLiteral("حدث خطأ في الخادم، حاول مرة أخرى بعد قليل");
    const QString serverSlow = QStringLiteral("الخادم يستغرق وقتاً أطول من المعتاد، حاول مرة أخرى");
    const QString noConnection = QStringLiteral("خطأ في الاتصال بالإنترنت");
    const struct
    {
        const char *name;
        std::function<void(FakeBackend &)> breakBackend;
        // The status decides the wording: 500 from either service is a server error, while 503
        // from the sign-in service reads like a dropped connection, which failRoute expresses as
        // status 0.
        QString message;
        bool holdsAnswers = false;
    } cases[] = {
        { "the sign-in service answers 500",
            [](FakeBackend &f) {
                f.failRoute(
                    "POST", "/auth/v1/token", 500, QJsonObject { { "message", "Internal Server Error" } });
            },
            serverError },
        { "the data service answers 500", [](FakeBackend &f) { f.failRoute("GET", "/rest/v1/", 500); },
            serverError },
        { "the data service answers after its time limit",
            [](FakeBackend &f) { f.stallRoute("GET", "/rest/v1/"); }, serverSlow, true },
        { "a gateway says the sign-in service is down",
            [](FakeBackend &f) { f.failRoute("POST", "/auth/v1/token", 503); }, noConnection },
        { "the connection drops before an answer",
            [](FakeBackend &f) { f.failRoute("POST", "/auth/v1/token", 0); }, noConnection },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh address and centre for each case, owner1 with c1, owner2 with c2 and so on, so
        // no case signs in to an account used before.
        const QString email = QStringLiteral("owner%1@center.test").arg(++n);
        const QString id = addAccount(email);
        addProfile(id, email, { { "user_type", "center_admin" } });
        addCenter(QStringLiteral("c%1").arg(n), id);
        fake.clearRouteRules();
        // Applied after the account, profile and centre exist, so the sign-in is what meets the
        // failure.
        c.breakBackend(fake);

        const std::optional<QString> message = signInMessage(email, c.holdsAnswers);

        // A sign-in that succeeded would leave no message, and the comparison below must not read
        // an empty optional.
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(*message, c.message);
        fake.clearRouteRules();
    }
}
