/*
 * Checks the controls a test has over the fake backend: failing, dropping, delaying, holding or
 * losing answers, going offline, and running server functions. Each test sets a rule, sends real
 * requests, then looks at both the answer and the stored rows. The rows matter because some rules
 * stop a request before its work is done while another lets the work happen and hides only the
 * answer. A status of 0 stands for no HTTP answer at all.
 */
#include "support/fake_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include "support/real_time_limit.h"
#include "support_tests/raw_http.h"

namespace {

class FakeControlTest : public ::testing::Test
{
protected:
    // Each test starts with this one row, so a count of 1 later means that nothing was added.
    void SetUp() override { fake.table("students").insert({ { "id", "s1" }, { "name", "Ali" } }); }

    FakeBackend fake;
    RawHttp http { fake };
};

TEST_F(FakeControlTest, FailsARouteOnceOrUntilCleared)
{
    // The last argument limits the rule to one request, so the second GET passes without anything
    // being cleared.
    fake.failRoute("GET", "/rest/v1/students", 503, QJsonObject { { "message", "down for a moment" } }, 1);
    const RawAnswer failed = http.send("GET", "/rest/v1/students");
    EXPECT_EQ(failed.status, 503);
    EXPECT_EQ(failed.json()["message"].toString(), "down for a moment");
    EXPECT_EQ(http.send("GET", "/rest/v1/students").status, 200);

    // An empty method matches GET and POST alike, and the path matches by its beginning. With no
    // count given, the rule lasts until clearRouteRules().
    fake.failRoute({}, "/rest/v1/", 500);
    EXPECT_EQ(http.send("GET", "/rest/v1/students").status, 500);
    EXPECT_EQ(http.send("POST", "/rest/v1/students", {}, QJsonObject { { "name", "B" } }).status, 500);
    // The failed POST must not have stored its row: the rule answers in place of the work.
    EXPECT_EQ(fake.table("students").count(), 1);
    // Outside the /rest/v1/ prefix, so the rule leaves it alone.
    EXPECT_EQ(http.send("POST", "/auth/v1/recover", {}, QJsonObject { { "email", "a@b.co" } }).status, 200);
    fake.clearRouteRules();
    EXPECT_EQ(http.send("GET", "/rest/v1/students").status, 200);
}

TEST_F(FakeControlTest, FailsRequestsAPredicatePicks)
{
    // The predicate sees the parsed request, so a failure can depend on the body: two POSTs to one
    // route end differently by name alone.
    fake.failWhere([](const FakeRequest &request) { return request.json()["name"].toString() == "Bad"; }, 409,
        QJsonObject { { "code", "23505" }, { "message", "duplicate key value violates unique constraint" } });
    EXPECT_EQ(http.send("POST", "/rest/v1/students", {}, QJsonObject { { "name", "Bad" } }).status, 409);
    EXPECT_EQ(http.send("POST", "/rest/v1/students", {}, QJsonObject { { "name", "Good" } }).status, 201);
}

TEST_F(FakeControlTest, DropsTheConnectionWithoutAnAnswer)
{
    // Status 0 closes the connection instead of answering, which the client sees as a network
    // error without a status.
    fake.failRoute("GET", "/rest/v1/students", 0);
    const RawAnswer dropped = http.send("GET", "/rest/v1/students");
    EXPECT_EQ(dropped.status, 0);
    EXPECT_EQ(dropped.error, QNetworkReply::RemoteHostClosedError);
}

TEST_F(FakeControlTest, AnswersLateOrNever)
{
    // Late by 150 ms, for one request; the work is done and answered as usual.
    fake.stallRoute("GET", "/rest/v1/students", 150, 1);
    const RawAnswer late = http.send("GET", "/rest/v1/students");
    EXPECT_EQ(late.status, 200);

    fake.stallRoute("POST", "/rest/v1/students");
    // The rule above has no delay and so gives no answer at all. Without this limit the client
    // would have nothing to end its wait.
    http.transferTimeoutMs = 300;
    const RawAnswer never = http.send("POST", "/rest/v1/students", {}, QJsonObject { { "id", "s2" } });
    EXPECT_EQ(never.status, 0);
    EXPECT_NE(never.error, QNetworkReply::NoError);
    // A stalled request is recorded on arrival but not carried out: the row is missing while the
    // request is listed.
    EXPECT_FALSE(fake.table("students").find("id", "s2").has_value());
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/students").size(), 1);
}

TEST_F(FakeControlTest, HoldsRequestsAtAGateUntilTheTestReleasesThem)
{
    const std::shared_ptr<FakeGate> gate = fake.holdRoute("POST", "/rest/v1/students", 2);
    // start() hands back a task without waiting for the answer, unlike send(), so both requests
    // can be at the gate together.
    QCoro::Task<RawAnswer> first
        = http.start("POST", "/rest/v1/students", {}, QJsonObject { { "id", "s2" } });
    QCoro::Task<RawAnswer> second
        = http.start("POST", "/rest/v1/students", {}, QJsonObject { { "id", "s3" } });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting() == 2; }, RealTimeLimit::of(5000)));
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/students").size(), 2) << "recorded when they arrive";
    EXPECT_EQ(fake.table("students").count(), 1) << "nothing carried out while held";
    EXPECT_EQ(http.send("GET", "/rest/v1/students").status, 200) << "other routes pass";

    gate->release();
    // The checks from here to the stored rows run without awaiting a reply, so release() must have
    // carried out the held work before it returns.
    EXPECT_EQ(gate->waiting(), 0);
    // The two requests may reach the server in either order, so the stored rows are compared with
    // the recorded order of arrival and not with the order of sending. If s3 came first, the
    // expected rows are s1, s3, s2.
    QStringList arrived;
    for (const FakeRequest &request : fake.requestsTo("POST", "/rest/v1/students"))
        arrived << request.json()["id"].toString();
    QStringList stored;
    for (const QJsonObject &row : fake.table("students").rowList())
        stored << row["id"].toString();
    EXPECT_EQ(stored, QStringList { "s1" } + arrived) << "carried out in the order they came";
    // A task can be moved but not copied, so it is handed over to await() and not used again.
    EXPECT_EQ(await(std::move(first)).status, 201);
    EXPECT_EQ(await(std::move(second)).status, 201);
    EXPECT_EQ(http.send("POST", "/rest/v1/students", {}, QJsonObject { { "id", "s4" } }).status, 201)
        << "the rule held two requests, the third passes";
}

TEST_F(FakeControlTest, LosesTheAnswerOfWorkItCarriedOut)
{
    // The reverse of a stall: the insert happens and only its answer is lost, so the client cannot
    // tell it from a failure.
    fake.loseReply("POST", "/rest/v1/students", 1);
    http.transferTimeoutMs = 300;
    const RawAnswer lost = http.send("POST", "/rest/v1/students", {}, QJsonObject { { "id", "s2" } });
    EXPECT_EQ(lost.status, 0);
    EXPECT_NE(lost.error, QNetworkReply::NoError);
    EXPECT_TRUE(fake.table("students").find("id", "s2").has_value());
    // Repeating the request, as a client would after a timeout, meets the row already stored and
    // gets a conflict instead of a second s2.
    EXPECT_EQ(http.send("POST", "/rest/v1/students", {}, QJsonObject { { "id", "s2" } }).status, 409);
}

TEST_F(FakeControlTest, GoesAwayAndComesBackOnTheSamePort)
{
    EXPECT_EQ(http.send("GET", "/rest/v1/students").json().toArray(),
        (QJsonArray { QJsonObject { { "id", "s1" }, { "name", "Ali" } } }));
    // Kept to compare after the return: the address includes the port, and clients configured with
    // it must still reach the backend.
    const QString url = fake.url();
    fake.goAway();
    const RawAnswer refused = http.send("GET", "/rest/v1/students");
    EXPECT_EQ(refused.error, QNetworkReply::ConnectionRefusedError);
    EXPECT_TRUE(fake.isAway());

    fake.comeBack();
    EXPECT_EQ(fake.url(), url);
    EXPECT_EQ(http.send("GET", "/rest/v1/students").status, 200);
}

TEST_F(FakeControlTest, RunsServerFunctionsWithTheCaller)
{
    const QString userId = fake.createUser("a@b.co", "secret1");
    const QString token = fake.createSession(userId)["access_token"].toString();
    // The function gets the JSON body as params and the user found from the bearer token: 21 pages
    // come back as 42, along with the caller's id.
    fake.registerFunction("process-book", [](const FakeCall &call) -> FakeReply {
        return QJsonObject { { "pages", call.params["pages"].toInt() * 2 }, { "user", call.userId } };
    });

    RawHttp signedIn(fake);
    signedIn.bearer = token;
    const RawAnswer answer
        = signedIn.send("POST", "/functions/v1/process-book", {}, QJsonObject { { "pages", 21 } });
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.json().toObject(), (QJsonObject { { "pages", 42 }, { "user", userId } }));

    // Sent with a good token, so the 404 comes from the unknown name and not from missing rights.
    EXPECT_EQ(signedIn.send("POST", "/functions/v1/missing", {}, QJsonObject()).status, 404);
    // A new client starts with a bearer already set, so it has to be cleared to send none. The
    // function exists, which leaves the absent bearer as the reason for the 401.
    RawHttp noBearer(fake);
    noBearer.bearer.clear();
    EXPECT_EQ(noBearer.send("POST", "/functions/v1/process-book", {}, QJsonObject()).status, 401);
}

} // namespace
