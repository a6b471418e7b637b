/*
 * Checks the REST side of the backend client against an in-process fake server: queries, writes,
 * procedures, server functions, error mapping, time limits, closing and token refresh. The fixture
 * seeds three students, and most tests build a query, await it and compare both the answer and the
 * requests the fake recorded. Tests about timeouts and closing instead start a request against a
 * stalled route, wait for it to arrive, and then move the test clock or close the client. The
 * outcome of such a request is kept in a shared slot that can be inspected without awaiting it.
 */
#include "core/supabase/supabase_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/storage/secure_local_storage.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/backend_reachability.h"
#include "core/supabase/functions_client.h"
#include "core/supabase/supabase_exceptions.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/secure_store.h"
#include "support/await.h"
#include "support/fake_auth.h"
#include "support/fake_backend.h"
#include "support/real_time_limit.h"

namespace {

const QDateTime kRestStart(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC);

QStringList idsOf(const QJsonArray &rows)
{
    QStringList ids;
    for (const QJsonValue &row : rows)
        ids << row.toObject().value("id").toString();
    return ids;
}

class SupabaseRestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rows are chosen for the filters: s1 and s2 share centre c1, s2 is soft-deleted
        // through deleted_at, and the codes and names contain commas, backslashes, quotes and
        // parentheses that have a meaning in filter syntax.
        fake.table("students")
            .insert(QJsonArray {
                QJsonObject { { "id", "s1" }, { "center_id", "c1" }, { "full_name", "أحمد علي" },
                    { "student_code", "A,1" }, { "fee", 150 } },
                QJsonObject { { "id", "s2" }, { "center_id", "c1" }, { "full_name", "Mona \"M\" (2)" },
                    { "student_code", "B\\2" }, { "fee", 200.5 }, { "deleted_at", "2026-01-01T00:00:00Z" } },
                QJsonObject { { "id", "s3" }, { "center_id", "c2" }, { "full_name", "Omar" },
                    { "student_code", "x).or(center_id.eq.c2" }, { "fee", 90 } },
            });
    }

    // Starts a request and gives it the time to reach the fake before the test clock moves.
    template<typename T>
    std::shared_ptr<std::optional<std::exception_ptr>> startAndWaitForArrival(QCoro::Task<T> task)
    {
        // Three states in one slot: an empty optional means still running, a null exception
        // pointer means finished normally, and any other pointer is the failure. Assigning nullptr
        // therefore fills the optional; it does not clear it.
        auto outcome = std::make_shared<std::optional<std::exception_ptr>>();
        // Task and slot are passed as parameters and not captured, because a coroutine keeps its
        // parameters in its own frame while this temporary lambda is gone after the statement.
        [](QCoro::Task<T> running, std::shared_ptr<std::optional<std::exception_ptr>> out) -> QCoro::Task<> {
            try {
                co_await std::move(running);
                *out = nullptr;
            } catch (...) {
                *out = std::current_exception();
            }
        }(std::move(task), outcome);
        const int before = int(fake.requests().size());
        // Waits for one request more than were already recorded, so earlier traffic does not count
        // as the arrival. EXPECT and not ASSERT, since ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return fake.requests().size() > before; }, RealTimeLimit::of(5000)));
        return outcome;
    }

    ScopedTestClock clock { kRestStart };
    FakeBackend fake;
    SupabaseClient client { fake.url(), fake.anonKey() };
};

} // namespace

TEST_F(SupabaseRestTest, FindsExactlyTheRowsAFilterNames)
{
    // Two cases traced: in "comparisons", fee above 100 drops s3 (90), the upper bound 200.5 is
    // inclusive and keeps s2, and neq then removes s2, leaving s1. In "range page", the positions
    // are zero-based and inclusive, so 1 to 2 of s1, s2, s3 gives s2 and s3.
    const struct
    {
        const char *name;
        // Building a query sends nothing; the request goes out when rows() is called in the loop.
        // The student code of s3 looks like filter syntax: searched within c1 it must find
        // nothing, and searched alone it must find s3, which shows that it is sent as one quoted
        // value.
        PostgrestBuilder query;
        QStringList ids;
    } cases[] = {
        { "equality, ordered", client.from("students").eq("center_id", "c1").order("id", Qt::DescendingOrder),
            { "s2", "s1" } },
        { "comparisons", client.from("students").gt("fee", 100).lte("fee", 200.5).neq("id", "s2").order("id"),
            { "s1" } },
        { "range page", client.from("students").gte("fee", 0).order("id").range(1, 2), { "s2", "s3" } },
        { "is null", client.from("students").isNull("deleted_at").order("id"), { "s1", "s3" } },
        { "not is null", client.from("students").notFilter("deleted_at", "is", QVariant()), { "s2" } },
        { "Arabic pattern", client.from("students").ilike("full_name", "*أحمد*"), { "s1" } },
        { "a code with a comma, inside alternatives",
            client.from("students")
                .orFilter(
                    { PostgrestCondition::eq("id", "A,1"), PostgrestCondition::eq("student_code", "A,1") }),
            { "s1" } },
        { "a code with a backslash, inside a list",
            client.from("students").inFilter("student_code", QStringList { "B\\2", "none" }), { "s2" } },
        { "a name with quotes and parentheses",
            client.from("students")
                .orFilter({ PostgrestCondition::eq("full_name", "Mona \"M\" (2)"),
                    PostgrestCondition::eq("student_code", "Mona \"M\" (2)") }),
            { "s2" } },
        { "scanned text that tries to widen the search stays one value",
            client.from("students")
                .eq("center_id", "c1")
                .orFilter({ PostgrestCondition::eq("id", "x).or(center_id.eq.c2"),
                    PostgrestCondition::eq("student_code", "x).or(center_id.eq.c2") }),
            {} },
        { "the same text matches its own row",
            client.from("students").inFilter("student_code", QStringList { "x).or(center_id.eq.c2" }),
            { "s3" } },
        { "not in", client.from("students").notFilter("id", "in", QStringList { "s1", "s3" }), { "s2" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison depends on order, which is why each case that expects more than one row
        // also sets an order.
        EXPECT_EQ(idsOf(await(c.query.rows())), c.ids);
    }
}

TEST_F(SupabaseRestTest, EmbedsRelatedRowsUnderTheirAlias)
{
    fake.table("centers").insert(
        QJsonObject { { "id", "c1" }, { "name", "سنتر النور" }, { "is_active", true } });
    fake.table("student_enrollments")
        .insert(QJsonArray {
            QJsonObject { { "id", "e1" }, { "student_user_id", "u1" }, { "center_id", "c1" },
                { "status", "accepted" } },
            QJsonObject { { "id", "e2" }, { "student_user_id", "u1" }, { "center_id", "gone" },
                { "status", "accepted" } },
        });
    // Embedding follows this relation from center_id to centers; e2 points to a centre that does
    // not exist, so it has no related row.
    fake.addForeignKey("student_enrollments", "center_id", "centers");

    // Both enrolments pass the filters. Ordering by id and limiting to one leaves e1, so
    // maybeSingle() does not refuse the result for having two rows.
    const auto row = await(client.from("student_enrollments")
                               .select("center_id, status, center:center_id(id, name, is_active)")
                               .eq("student_user_id", "u1")
                               .eq("status", "accepted")
                               .isNull("deleted_at")
                               .order("id")
                               .limit(1)
                               .maybeSingle());
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value("center").toObject(),
        (QJsonObject { { "id", "c1" }, { "name", "سنتر النور" }, { "is_active", true } }));

    // With !inner, a row without a related row is left out, so e2 disappears; the test relies on
    // its dangling centre for this.
    const QJsonArray inner
        = await(client.from("student_enrollments").select("id, centers!inner(name)").rows());
    EXPECT_EQ(idsOf(inner), QStringList { "e1" });
}

TEST_F(SupabaseRestTest, GivesOneRowAtMostOneRowOrACount)
{
    EXPECT_EQ(await(client.from("students").select("id").eq("id", "s1").single()),
        (QJsonObject { { "id", "s1" } }));
    // No row is a normal answer for maybeSingle(), whereas the same filter with single() is
    // refused in the table below.
    EXPECT_EQ(await(client.from("students").eq("id", "none").maybeSingle()), std::nullopt);
    EXPECT_EQ(await(client.from("students").select("id").eq("id", "s3").maybeSingle()),
        (QJsonObject { { "id", "s3" } }));

    // single() requires exactly one row, and maybeSingle() refuses just the case of more than one.
    // Both refusals arrive as the same code and status, so the details text is what tells zero
    // rows from two.
    const struct
    {
        const char *name;
        PostgrestBuilder query;
        bool maybe;
        const char *details;
    } refusals[] = {
        { "single finds none", client.from("students").eq("id", "none"), false,
            "The result contains 0 rows" },
        { "single finds two", client.from("students").eq("center_id", "c1"), false,
            "The result contains 2 rows" },
        { "at most one finds two", client.from("students").eq("center_id", "c1"), true,
            "The result contains 2 rows" },
    };
    for (const auto &c : refusals) {
        SCOPED_TRACE(c.name);
        try {
            if (c.maybe)
                await(c.query.maybeSingle());
            else
                await(c.query.single());
            ADD_FAILURE() << "no failure";
        } catch (const PostgrestException &error) {
            EXPECT_EQ(error.code(), "PGRST116");
            EXPECT_EQ(error.statusCode(), 406);
            EXPECT_EQ(error.details(), c.details);
        }
    }

    // Two, because the soft-deleted s2 counts as well: the client adds no deleted_at condition by
    // itself.
    EXPECT_EQ(await(client.from("students").select("id").eq("center_id", "c1").count()), 2);
    EXPECT_EQ(await(client.from("students").eq("center_id", "nowhere").count()), 0);
    // The limit cuts the rows to s1, but the count covers all rows that match, here 3.
    const CountedRows page = await(client.from("students").select("id").order("id").limit(1).rowsWithCount());
    EXPECT_EQ(idsOf(page.rows), QStringList { "s1" });
    EXPECT_EQ(page.count, 3);
    // The two count() calls account for both HEAD requests; rowsWithCount() fetches its rows and
    // its total without one.
    EXPECT_EQ(fake.requestsTo("HEAD", "/rest/v1/students").size(), 2) << "a count alone asks for no rows";
}

TEST_F(SupabaseRestTest, WritesRowsAndSaysWhatItTouched)
{
    // The insert below sends no id, so the value that comes back shows that the answer is the row
    // as stored and not an echo of the input.
    fake.table("teachers").setDefault("id", QJsonValue("t-new"));
    const auto inserted = await(
        client.from("teachers").insert(QJsonObject { { "user_id", "u1" } }).select("id").maybeSingle());
    EXPECT_EQ(inserted, (QJsonObject { { "id", "t-new" } }));

    // An update followed by select() returns the rows it changed. Of the two students in c1, s2 is
    // soft-deleted and excluded, so just s1 is changed.
    const QJsonArray matched = await(client.from("students")
                                         .update(QJsonObject { { "fee", 175 } })
                                         .eq("center_id", "c1")
                                         .isNull("deleted_at")
                                         .select("id")
                                         .rows());
    EXPECT_EQ(idsOf(matched), QStringList { "s1" });
    EXPECT_EQ(fake.table("students").find("id", "s1")->value("fee").toInt(), 175);
    // An update that matches nothing is not an error; the empty list is how a caller can tell.
    EXPECT_TRUE(await(
        client.from("students").update(QJsonObject { { "fee", 1 } }).eq("id", "none").select("id").rows())
                    .isEmpty());

    // The upsert names these two columns as its conflict target, so the key has to cover the same
    // pair for the second write to find the first row.
    fake.table("teacher_enrollments").setPrimaryKey({ "teacher_user_id", "center_id" });
    const QJsonObject enrolment { { "teacher_user_id", "u1" }, { "center_id", "c1" },
        { "status", "active" } };
    await(client.from("teacher_enrollments").upsert(enrolment, "teacher_user_id,center_id").execute());
    QJsonObject changed = enrolment;
    changed["status"] = "inactive";
    // Same key pair with another status: the existing row is changed, so the count stays at one.
    await(client.from("teacher_enrollments").upsert(changed, "teacher_user_id,center_id").execute());
    EXPECT_EQ(fake.table("teacher_enrollments").count(), 1);
    EXPECT_EQ(fake.table("teacher_enrollments").rowList().first().value("status").toString(), "inactive");

    // Removes s3, the one student in c2. The soft-deleted s2 is still a stored row, which makes
    // the remaining count 2.
    await(client.from("students").deleteRows().eq("center_id", "c2").execute());
    EXPECT_EQ(fake.table("students").count(), 2);
}

TEST_F(SupabaseRestTest, ABatchWhoseRowsDifferInTheirKeysNamesItsColumns)
{
    FakeTable &payments = fake.table("payments");
    // The column list gives the table a notes and an amount column even for rows that leave them
    // out, and method gets a default that can be told from null.
    payments.setColumns({ "id", "amount", "notes", "method" });
    payments.setDefault("method", QJsonValue("cash"));

    // Rows with the same keys: the server takes the columns from the first row.
    await(client.from("payments")
              .insert(QJsonArray { QJsonObject { { "id", "p1" }, { "amount", 10 } },
                  QJsonObject { { "id", "p2" }, { "amount", 20 } } })
              .execute());
    EXPECT_FALSE(fake.requests().last().hasParam("columns"));

    // One row leaves the notes out, another the amount: every key is named, and what a row leaves
    // out takes the column's default, as a one-row insert would.
    await(client.from("payments")
              .insert(QJsonArray { QJsonObject { { "id", "p3" }, { "amount", 30 } },
                  QJsonObject { { "id", "p4" }, { "notes", "خصم" }, { "method", "visa" } } })
              .execute());
    const FakeRequest sent = fake.requests().last();
    // The union of the keys of both rows, each once, quoted and in alphabetical order: p3 brings
    // amount and id, p4 adds method and notes.
    EXPECT_EQ(sent.param("columns"), "\"amount\",\"id\",\"method\",\"notes\"");
    EXPECT_TRUE(sent.header("Prefer").contains("missing=default")) << sent.header("Prefer").toStdString();
    // Accepts both forms of no value: a stored null, and a key absent from the row, which
    // QJsonObject reports as undefined.
    const auto isNull = [](const QJsonValue &value) { return value.isNull() || value.isUndefined(); };
    // p3 leaves method out and gets "cash", while p4 keeps the "visa" it sent, so the default
    // fills gaps without overwriting.
    EXPECT_EQ(payments.find("id", "p3")->value("method"), "cash");
    EXPECT_TRUE(isNull(payments.find("id", "p3")->value("notes")));
    EXPECT_EQ(payments.find("id", "p4")->value("method"), "visa");
    EXPECT_TRUE(isNull(payments.find("id", "p4")->value("amount")));
}

TEST_F(SupabaseRestTest, CallsProceduresWithTheirParameters)
{
    QJsonObject received;
    fake.registerProcedure("get_my_role", [&](const FakeCall &call) {
        // Filled while the fake handles the call, so it can be compared once the await below has
        // returned.
        received = call.params;
        return FakeReply(QJsonValue("owner"));
    });
    fake.registerProcedure("get_students_roster", [](const FakeCall &) {
        return FakeReply(QJsonArray { QJsonObject { { "id", "s1" } }, QJsonObject { { "id", "s2" } } });
    });
    fake.registerProcedure(
        "get_unread_notifications_count", [](const FakeCall &) { return FakeReply(QJsonValue(3)); });

    EXPECT_EQ(await(client.rpc("get_my_role", { { "p_center_id", "c1" } }).execute()), QJsonValue("owner"));
    EXPECT_EQ(received, (QJsonObject { { "p_center_id", "c1" } }));
    // A procedure that returns a set is read with rows(), one that returns a single value with
    // execute(). The null p_status is passed on purpose as an explicit argument.
    EXPECT_EQ(
        idsOf(await(
            client.rpc("get_students_roster", { { "p_page", 1 }, { "p_status", QJsonValue::Null } }).rows())),
        (QStringList { "s1", "s2" }));
    EXPECT_EQ(await(client.rpc("get_unread_notifications_count").execute()).toInt(), 3);
}

TEST_F(SupabaseRestTest, MapsTheServersRefusalsToTypedErrors)
{
    fake.table("centers").addUniqueKey({ "admin_user_id" }, "centers_admin_user_id_key");
    fake.table("centers").insert(QJsonObject { { "id", "c1" }, { "admin_user_id", "u1" } });
    try {
        // The id is new, so the collision comes from admin_user_id alone.
        await(client.from("centers")
                  .insert(QJsonObject { { "id", "c9" }, { "admin_user_id", "u1" } })
                  .execute());
        ADD_FAILURE() << "the duplicate was accepted";
    } catch (const PostgrestException &error) {
        EXPECT_EQ(error.statusCode(), 409);
        EXPECT_EQ(error.code(), "23505");
        EXPECT_TRUE(error.message().startsWith("duplicate key value violates unique constraint"))
            << error.what();
        EXPECT_FALSE(error.details().isEmpty());
    }

    try {
        // This procedure was not registered with the fake, so the call fails with the code for an
        // unknown function.
        await(client.rpc("update_center_billing_config", { { "p_center_id", "c1" } }).execute());
        ADD_FAILURE() << "a missing procedure answered";
    } catch (const PostgrestException &error) {
        EXPECT_EQ(error.statusCode(), 404);
        EXPECT_EQ(error.code(), "PGRST202");
    }

    fake.failRoute("GET", "/rest/v1/students", 500, QJsonValue("upstream broke"), 1);
    try {
        await(client.from("students").rows());
        ADD_FAILURE() << "a plain-text failure answered";
    } catch (const PostgrestException &error) {
        EXPECT_EQ(error.statusCode(), 500);
        // The body is bare text with no error code in it, so the HTTP status is used as the code.
        EXPECT_EQ(error.code(), "500");
    }
}

TEST_F(SupabaseRestTest, GivesUpWhenTheTimeLimitRunsOut)
{
    fake.stallRoute("GET", "/rest/v1/centers");
    // The stalled route does not answer, so the time limit is the one thing that can end this
    // request.
    auto outcome
        = startAndWaitForArrival(client.from("centers").eq("id", "c1").timeout(30'000).maybeSingle());
    // One millisecond short of the limit; the next step brings the total to exactly 30,000 ms,
    // where the request must end.
    clock->advance(29'999);
    EXPECT_FALSE(outcome->has_value()) << "still waiting before the limit";
    clock->advance(1);
    // Checked straight after the clock step, without running the event loop, so the timeout has to
    // be delivered inside advance(). ASSERT guards the dereference on the next line.
    ASSERT_TRUE(outcome->has_value());
    EXPECT_THROW(std::rethrow_exception(**outcome), TimeoutException);

    // A request in time is not affected by its limit.
    fake.clearRouteRules();
    EXPECT_EQ(await(client.from("students").eq("id", "s1").timeout(30'000).rows()).size(), 1);
}

TEST_F(SupabaseRestTest, ReportsAMissingServerAsASocketError)
{
    fake.goAway();
    try {
        await(client.from("students").rows());
        ADD_FAILURE() << "no failure";
    } catch (const SupabaseNetworkException &error) {
        // The connectivity monitor and the error classifier recognise these words.
        EXPECT_EQ(QString::fromUtf8(error.what()), "SocketException: Connection refused");
    }
    // Here status 0 makes the fake drop the connection instead of answering. The rule is set
    // before the backend returns, so the next request already meets it.
    fake.failRoute("GET", "/rest/v1/students", 0);
    fake.comeBack();
    EXPECT_THROW(await(client.from("students").rows()), SupabaseNetworkException) << "a dropped connection";
}

TEST_F(SupabaseRestTest, SendsTheSignedInUsersTokenAndTheKeyOnEveryRequest)
{
    // Creates the account on the server side alone; the client stays signed out until the explicit
    // sign-in below.
    const QString userId = fake.createUser("owner@center.test", "secret1");
    await(client.from("students").rows());
    EXPECT_EQ(fake.requests().last().userId, QString()) << "nobody signed in: the anonymous key";

    await(client.auth().signInWithPassword("owner@center.test", "secret1"));
    // Repeated so that the token is checked on later requests too, not just on the first one after
    // the sign-in.
    for (int i = 0; i < 3; ++i) {
        await(client.from("students").rows());
        const FakeRequest request = fake.requests().last();
        EXPECT_EQ(request.userId, userId) << "request " << i;
        EXPECT_EQ(request.header("apikey"), fake.anonKey().toUtf8());
    }
}

TEST_F(SupabaseRestTest, CallsServerFunctionsByName)
{
    QJsonValue received;
    fake.registerFunction("process-book", [&](const FakeCall &call) {
        received = call.body;
        return FakeReply(QJsonObject { { "ok", true } });
    });
    // invoke() returns once the fake has run the handler, so the body stored in received is ready
    // for the comparison below.
    const FunctionResponse answer = await(client.functions().invoke(
        "process-book", QJsonObject { { "book_id", "b1" }, { "raw_text", "نص الكتاب" } }));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.data, QJsonValue(QJsonObject { { "ok", true } }));
    EXPECT_EQ(received, QJsonValue(QJsonObject { { "book_id", "b1" }, { "raw_text", "نص الكتاب" } }));

    fake.registerFunction("broken", [](const FakeCall &) {
        FakeReply reply(QJsonObject { { "error", "model offline" } });
        // A reply other than 200 surfaces as a FunctionException, with the status and the body's
        // text kept for the caller.
        reply.status = 500;
        return reply;
    });
    try {
        await(client.functions().invoke("broken", QJsonObject {}));
        ADD_FAILURE() << "no failure";
    } catch (const FunctionException &error) {
        EXPECT_EQ(error.status(), 500);
        EXPECT_TRUE(error.details().contains("model offline"));
    }
}

TEST_F(SupabaseRestTest, ClosingEndsWhatIsInFlightAtOnceAndRefusesLaterRequests)
{
    fake.stallRoute("GET", "/rest/v1/centers");
    // Only the start of the function path is given, and the call to "slow" below is held by it;
    // the function is registered too, so the stall and not a missing function keeps the call open.
    fake.stallRoute("POST", "/functions/v1/");
    fake.registerFunction("slow", [](const FakeCall &) { return FakeReply(QJsonObject {}); });
    auto read = startAndWaitForArrival(client.from("centers").eq("id", "c1").maybeSingle());
    auto call = startAndWaitForArrival(client.functions().invoke("slow", QJsonObject {}));
    // A request built before the close and sent after it.
    PostgrestBuilder late = client.from("students");

    // Attached before close() so that a signal emitted during the call is counted; aborting
    // requests must not look like an outage.
    QSignalSpy unreachable(&BackendReachability::instance(), &BackendReachability::unreachable);
    client.close();
    EXPECT_EQ(unreachable.count(), 0) << "closing says nothing of the backend";
    // No event loop runs between close() and this check, so both callers must have been resumed
    // inside close() itself.
    for (const auto *outcome : { read.get(), call.get() }) {
        ASSERT_TRUE(outcome->has_value()) << "the caller went on before close() returned";
        try {
            std::rethrow_exception(**outcome);
        } catch (const SupabaseNetworkException &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), "SocketException: Connection aborted");
        }
    }

    // Taken after the close; the three attempts below must leave it unchanged, which shows that
    // they fail within the client.
    const qsizetype received = fake.requests().size();
    EXPECT_THROW(await(late.rows()), SupabaseNetworkException);
    EXPECT_THROW(await(client.from("students").rows()), SupabaseNetworkException);
    // Authentication reports the closed connection with its own exception type, unlike the table
    // requests above.
    EXPECT_THROW(
        await(client.auth().signInWithPassword("owner@center.test", "secret1")), AuthRetryableFetchException);
    EXPECT_EQ(fake.requests().size(), received) << "nothing reached the server after the close";
}

// A caller that each abort of the close resumes and that sends again, more often than the close
// aborts in rounds, still ends within the close: none of its requests goes unanswered with the
// manager, which would leave it waiting for ever.
TEST_F(SupabaseRestTest, ACallerThatSendsAgainAfterEveryAbortEndsWithinTheClose)
{
    fake.stallRoute("GET", "/rest/v1/centers");
    auto attempts = std::make_shared<int>(0);
    auto outcome
        = startAndWaitForArrival([](SupabaseClient &backend, std::shared_ptr<int> tried) -> QCoro::Task<> {
              // The first try is held by the stalled route; each abort resumes the loop, which
              // swallows the error and sends again, so the other nine tries all fall within
              // close().
              for (int i = 0; i < 10; ++i) {
                  ++*tried;
                  try {
                      co_await backend.from("centers").rows();
                  } catch (const SupabaseNetworkException &) {
                  }
              }
          }(client, attempts));

    client.close();
    ASSERT_TRUE(outcome->has_value()) << "the caller still waits after close() returned";
    // A null pointer means that the coroutine reached its end, and no exception left the loop.
    EXPECT_EQ(**outcome, nullptr);
    EXPECT_EQ(*attempts, 10);
}

TEST_F(SupabaseRestTest, ATokenTheBackendRefusesIsRefreshedOnceAndTheCallSentAgain)
{
    const QString userId = fake.createUser("owner@center.test", "secret1");
    // A stored session whose access token the backend never issued (tampered, or signed with a key
    // it no longer takes); its refresh token is good or revoked.
    const auto startWith = [&](const QString &refreshToken) {
        QJsonObject session = fake.createSession(userId);
        // The claims name the right user, but the fake did not issue this token, so requests that
        // carry it are refused.
        const QString refused
            = FakeAuth::makeToken(QJsonObject { { "sub", userId }, { "role", "authenticated" } });
        session.insert("access_token", refused);
        if (!refreshToken.isEmpty())
            session.insert("refresh_token", refreshToken);
        // Stored before the client is built, because initialize() is what loads the session from
        // this storage.
        await(SecureLocalStorage().persistSession(
            QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact))));
        auto started = std::make_unique<SupabaseClient>(
            fake.url(), fake.anonKey(), SupabaseClientOptions { std::make_shared<SecureLocalStorage>() });
        await(started->initialize());
        // Drops the traffic of the start-up, so the counts below cover just the calls made by each
        // block.
        fake.clearRequests();
        return std::make_pair(std::move(started), refused);
    };
    const auto refreshes = [&] { return fake.requestsTo("POST", "/auth/v1/token").size(); };

    {
        // An empty argument leaves the session's own refresh token in place, which the backend
        // still accepts.
        auto [signedIn, refused] = startWith({});
        EXPECT_EQ(idsOf(await(signedIn->from("students").eq("id", "s1").rows())), QStringList { "s1" });
        EXPECT_EQ(refreshes(), 1);
        EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/students").size(), 2) << "refused, then sent again";
        EXPECT_EQ(fake.requests().last().userId, userId);
        // The session itself holds a new token, so the retry did not merely succeed by other
        // means.
        EXPECT_NE(signedIn->auth().currentSession()->accessToken, refused);
        // Later calls carry the new token: no second refresh.
        await(signedIn->from("students").rows());
        EXPECT_EQ(refreshes(), 1);
    }
    {
        auto [signedIn, refused] = startWith("revoked-refresh-token");
        try {
            await(signedIn->from("students").rows());
            ADD_FAILURE() << "the refused call answered";
        } catch (const PostgrestException &error) {
            // The caller sees the 401 of its own request and not the failure of the refresh that
            // was tried in between.
            EXPECT_EQ(error.statusCode(), 401);
            EXPECT_EQ(error.code(), "PGRST301");
            EXPECT_FALSE(QString::fromUtf8(error.what()).contains(refused)) << "never the token";
        }
        EXPECT_EQ(refreshes(), 1);
        EXPECT_FALSE(signedIn->auth().currentSession().has_value()) << "the session is over";
        EXPECT_EQ(signedIn->auth().lastEvent()->event, AuthChangeEvent::SignedOut);
        // The persisted copy has to go as well, or the next start would load the same dead session
        // again.
        EXPECT_FALSE(await(SecureStore::instance().read(SecureLocalStorage::sessionKey)).has_value());
    }
    {
        // The backend refuses even the refreshed token: the session ends after the one refresh.
        auto [signedIn, refused] = startWith({});
        // This rule refuses the reads whatever token they carry, so a successful refresh cannot
        // help.
        fake.failRoute("GET", "/rest/v1/students", 401,
            QJsonObject { { "code", "PGRST301" }, { "message", "JWSError JWSInvalidSignature" } });
        EXPECT_THROW(await(signedIn->from("students").rows()), PostgrestException);
        EXPECT_EQ(refreshes(), 1);
        // The first send and one retry. A second refusal ends the session instead of starting
        // another refresh, which keeps the client out of an endless loop.
        EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/students").size(), 2);
        EXPECT_FALSE(signedIn->auth().currentSession().has_value());
        EXPECT_EQ(signedIn->auth().lastEvent()->event, AuthChangeEvent::SignedOut);
    }
}

TEST_F(SupabaseRestTest, AnAnswerThatIsNotJsonIsAFailureNeverAnEmptyList)
{
    // The status is 200, so the failure has to come from reading the body and not from the status
    // code.
    fake.answerWithText("GET", "/rest/v1/students", 200, "<html><body>Captive portal</body></html>");
    // Held as functions so that each request starts in its turn in the loop. The array also keeps
    // the lambdas alive while their coroutines run, which they need because they use captured
    // references after suspending.
    const std::function<QCoro::Task<>()> reads[] = {
        [&]() -> QCoro::Task<> { co_await client.from("students").rows(); },
        [&]() -> QCoro::Task<> { co_await client.from("students").eq("id", "s1").maybeSingle(); },
        [&]() -> QCoro::Task<> { co_await client.from("students").execute(); },
    };
    for (const auto &read : reads) {
        try {
            await(read());
            ADD_FAILURE() << "a page that is not JSON passed for an answer";
        } catch (const PostgrestException &error) {
            EXPECT_EQ(error.message(), "The backend's answer could not be read: it is not JSON");
        }
    }
    fake.clearRouteRules();
    // The same client reads normally once the rule is gone, so an unreadable answer leaves no
    // lasting effect.
    EXPECT_EQ(await(client.from("students").eq("id", "s1").rows()).size(), 1);
}
