/*
 * Drives a fake REST backend over HTTP and checks that its answers carry the statuses, error
 * codes, headers and row shapes expected from PostgREST over PostgreSQL. A new fixture is filled
 * for each test with four linked tables; a test then sends requests through a raw client and
 * compares the answer, the stored rows, or both. Some tests also change tables directly in C++, so
 * both routes must see the same rows and keys. Many expected lists rest on the fixture's exact
 * values, so a changed fixture row can alter the result of distant tests.
 */
#include "support/fake_backend.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <stdexcept>

#include "support_tests/raw_http.h"

namespace {

// Keeps the order of the rows, so callers can check sorting as well as membership. A value that is
// not an array, such as an error object, gives an empty list, and a row without a text id gives an
// empty string.
QStringList idsOf(const QJsonValue &rows)
{
    QStringList ids;
    for (const QJsonValue &row : rows.toArray())
        ids << row.toObject().value("id").toString();
    return ids;
}

// GoogleTest builds a new instance for each test, so keys, defaults, rows and procedures added in
// one test do not reach the next.
class FakeRestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The four rows differ where the filters need it: s1 has a phone that starts with a plus,
        // s2 a name with a comma, quotes and parentheses, s3 nulls in three columns, and s4
        // another centre. The s1 time is 07:00 in UTC, earlier than the 08:30 of s2, although its
        // text sorts later.
        fake.table("students")
            .insert(QJsonArray {
                QJsonObject { { "id", "s1" }, { "full_name", "أحمد علي" }, { "age", 12 },
                    { "phone", "+201001" }, { "center_id", "c1" }, { "course_id", "k1" }, { "active", true },
                    { "joined_at", "2026-01-10T09:00:00+02:00" } },
                QJsonObject { { "id", "s2" }, { "full_name", "Sara, \"the\" (best)" }, { "age", 15 },
                    { "phone", "0102" }, { "center_id", "c1" }, { "course_id", "k2" }, { "active", false },
                    { "joined_at", "2026-01-10T08:30:00Z" } },
                QJsonObject { { "id", "s3" }, { "full_name", "omar" }, { "age", QJsonValue::Null },
                    { "phone", QJsonValue::Null }, { "center_id", "c1" }, { "course_id", QJsonValue::Null },
                    { "active", true }, { "joined_at", "2026-01-11T00:00:00Z" } },
                QJsonObject { { "id", "s4" }, { "full_name", "Other centre" }, { "age", 9 },
                    { "phone", "0103" }, { "center_id", "c2" }, { "course_id", "k1" }, { "active", true },
                    { "joined_at", "2026-01-09T00:00:00Z" } },
            });
        // Student s1 and s4 share k1 while s2 has k2, which gives the embedding tests one course
        // with two students and one with a single student.
        fake.table("courses").insert(QJsonArray {
            QJsonObject { { "id", "k1" }, { "name", "رياضيات" }, { "fee", 150 }, { "teacher_id", "t1" } },
            QJsonObject { { "id", "k2" }, { "name", "Physics" }, { "fee", 200.5 }, { "teacher_id", "t2" } },
        });
        fake.table("teachers")
            .insert(QJsonArray {
                QJsonObject { { "id", "t1" }, { "user_id", "u1" } },
                QJsonObject { { "id", "t2" }, { "user_id", "u2" } },
            });
        fake.table("users").insert(QJsonArray {
            QJsonObject { { "id", "u1" }, { "full_name", "Mona" } },
            QJsonObject { { "id", "u2" }, { "full_name", "Hany" } },
        });
        // These keys form the chain students, courses, teachers, users. Embeddings are resolved
        // along it, in both directions, so removing one link breaks the nested selects below.
        fake.addForeignKey("students", "course_id", "courses");
        fake.addForeignKey("courses", "teacher_id", "teachers");
        fake.addForeignKey("teachers", "user_id", "users");
    }

    // Sends the filters between a fixed select and a fixed order by id, so the result does not
    // depend on storage order. Cases that test ordering build their own query instead, because
    // this one already carries an order.
    QStringList selectIds(const QueryItems &filters)
    {
        QueryItems query { { "select", "id" } };
        query << filters;
        query << QPair<QString, QString> { "order", "id" };
        const RawAnswer answer = http.send("GET", "/rest/v1/students", query);
        // A refused request has an error object as its body, which idsOf turns into an empty list.
        // Without this check, a case that expects no rows would pass on an error.
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return idsOf(answer.json());
    }

    // The client below is built from this backend, and members are initialized in declaration
    // order, so the backend has to stay first.
    FakeBackend fake;
    RawHttp http { fake };
};

// Each case states a filter and the ids that must survive it. Null never satisfies a comparison:
// with course_id neq.k1, s1 and s4 hold k1 and s3 holds null, so s2 alone is left. The same holds
// for not.in.
TEST_F(FakeRestTest, FiltersRowsAsTheDatabaseWould)
{
    // Several cases separate typed comparison from text comparison. For age lt.10, s4 with 9
    // matches as a number, while the text "9" sorts after "10". For joined_at before 08:00 UTC, s1
    // matches because 09:00 at +02:00 is 07:00 UTC. In the nested case, s4 matches by id and s1 by
    // age 12 and active, while s2 fails on active.
    const struct
    {
        const char *name;
        QueryItems filters;
        // Listed in ascending id order, since selectIds sorts that way and the lists are compared
        // element by element.
        QStringList ids;
    } cases[] = {
        { "no filter", {}, { "s1", "s2", "s3", "s4" } },
        { "eq on text", { { "center_id", "eq.c2" } }, { "s4" } },
        { "eq on Arabic text", { { "full_name", "eq.أحمد علي" } }, { "s1" } },
        { "neq leaves out nulls", { { "course_id", "neq.k1" } }, { "s2" } },
        { "gt on numbers", { { "age", "gt.9" } }, { "s1", "s2" } },
        { "gte and lte together", { { "age", "gte.9" }, { "age", "lte.12" } }, { "s1", "s4" } },
        { "lt compares numbers, not texts", { { "age", "lt.10" } }, { "s4" } },
        { "timestamps compare as instants across zones", { { "joined_at", "lt.2026-01-10T08:00:00Z" } },
            { "s1", "s4" } },
        { "like with star wildcards", { { "full_name", "like.*\"the\"*" } }, { "s2" } },
        { "like is case sensitive", { { "full_name", "like.OMAR" } }, {} },
        { "ilike ignores case", { { "full_name", "ilike.OM*" } }, { "s3" } },
        { "ilike on Arabic", { { "full_name", "ilike.*علي" } }, { "s1" } },
        { "is null", { { "phone", "is.null" } }, { "s3" } },
        { "not is null", { { "course_id", "not.is.null" } }, { "s1", "s2", "s4" } },
        { "is true", { { "active", "is.true" } }, { "s1", "s3", "s4" } },
        { "is false", { { "active", "is.false" } }, { "s2" } },
        { "eq on a boolean", { { "active", "eq.false" } }, { "s2" } },
        { "in with plain values", { { "id", "in.(s1,s3)" } }, { "s1", "s3" } },
        { "in with a quoted value holding comma, quotes and parentheses",
            { { "full_name", "in.(\"Sara, \\\"the\\\" (best)\",omar)" } }, { "s2", "s3" } },
        { "in with Arabic", { { "full_name", "in.(\"أحمد علي\")" } }, { "s1" } },
        { "not in leaves out nulls", { { "course_id", "not.in.(k1)" } }, { "s2" } },
        { "a literal plus encoded as %2B", { { "phone", "eq.+201001" } }, { "s1" } },
        { "or over two columns", { { "or", "(full_name.ilike.*omar*,phone.eq.0102)" } }, { "s2", "s3" } },
        { "or with a quoted value holding a comma and a dot",
            { { "or", "(full_name.eq.\"Sara, \\\"the\\\" (best)\",phone.eq.0.0)" } }, { "s2" } },
        { "or with an Arabic value", { { "or", "(full_name.eq.\"أحمد علي\",id.eq.s4)" } }, { "s1", "s4" } },
        { "or with a nested and", { { "or", "(id.eq.s4,and(age.gt.10,active.is.true))" } }, { "s1", "s4" } },
        { "or with in inside", { { "or", "(id.in.(s1,s2),age.is.null)" } }, { "s1", "s2", "s3" } },
        { "not.or", { { "not.or", "(id.eq.s1,id.eq.s2)" } }, { "s3", "s4" } },
        { "or and a column filter both hold", { { "or", "(id.eq.s1,id.eq.s4)" }, { "center_id", "eq.c1" } },
            { "s1" } },
    };
    for (const auto &c : cases) {
        // Puts the case name into a failure message; without it, a failure in the loop would not
        // tell which case broke.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectIds(c.filters), c.ids);
    }
}

TEST_F(FakeRestTest, AnUnencodedPlusReadsAsABlank)
{
    // The gateway decodes '+' as a blank: a client that forgets to encode it finds nothing.
    const RawAnswer answer = http.send("GET", "/rest/v1/students?select=id&phone=eq.+201001");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(idsOf(answer.json()), QStringList());
    // Shows that the blank came from decoding on the backend's side: the recorded parameter holds
    // a blank where the plus was, and no stored phone equals that.
    EXPECT_EQ(fake.requests().last().param("phone"), "eq. 201001");
}

// A filter that cannot be read has to fail with 400 and not match nothing, or a typing error in a
// client would look like an empty table. Syntax errors share one code, while "twelve" is
// well-formed syntax that fails later, when it is compared with a numeric column, and so carries
// PostgreSQL's own code.
TEST_F(FakeRestTest, RefusesFiltersItCannotParse)
{
    const struct
    {
        const char *name;
        QueryItems query;
        const char *code;
    } cases[] = {
        { "unknown operator", { { "age", "about.12" } }, "PGRST100" },
        { "in without parentheses", { { "id", "in.s1,s2" } }, "PGRST100" },
        { "broken logic tree", { { "or", "(id.eq.s1" } }, "PGRST100" },
        { "a text where a number is stored", { { "age", "gt.twelve" } }, "22P02" },
        { "bad order", { { "order", "age.sideways" } }, "PGRST100" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RawAnswer answer = http.send("GET", "/rest/v1/students", c.query);
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.json()["code"].toString(), c.code);
    }
}

// Nulls count as larger than every value unless the query says otherwise. Ages are 12, 15, null
// and 9 for s1 to s4, so ascending gives s4, s1, s2, s3 and descending starts with s3; nullslast
// moves s3 to the end and leaves the rest as it was.
TEST_F(FakeRestTest, OrdersLimitsAndCounts)
{
    const struct
    {
        const char *name;
        QueryItems query;
        // Here the order is the thing under test. With limit 2 and offset 1, the sorted ids s1 to
        // s4 lose the first and stop after two, which leaves s2 and s3. In the case with two
        // columns, c2 comes before c1, so s4 leads and the rows of c1 follow by descending id.
        QStringList ids;
    } cases[] = {
        { "ascending puts nulls last", { { "order", "age.asc" } }, { "s4", "s1", "s2", "s3" } },
        { "descending puts nulls first", { { "order", "age.desc" } }, { "s3", "s2", "s1", "s4" } },
        { "descending with nulls last", { { "order", "age.desc.nullslast" } }, { "s2", "s1", "s4", "s3" } },
        { "two columns", { { "order", "center_id.desc,id.desc" } }, { "s4", "s3", "s2", "s1" } },
        { "limit and offset", { { "order", "id" }, { "limit", "2" }, { "offset", "1" } }, { "s2", "s3" } },
        { "timestamps in order across zones", { { "order", "joined_at" } }, { "s4", "s1", "s2", "s3" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QueryItems query { { "select", "id" } };
        query << c.query;
        EXPECT_EQ(idsOf(http.send("GET", "/rest/v1/students", query).json()), c.ids);
    }

    // The undefined JSON value fills the body argument so that headers can be passed after it.
    // Centre c1 has three students and the limit lets two through, so the answer is partial:
    // status 206, with a range that counts from zero and ends inclusively, 0-1 of 3.
    const RawAnswer counted = http.send("GET", "/rest/v1/students",
        { { "select", "id" }, { "center_id", "eq.c1" }, { "limit", "2" } }, QJsonValue(QJsonValue::Undefined),
        { { "Prefer", "count=exact" } });
    EXPECT_EQ(counted.status, 206);
    EXPECT_EQ(counted.header("Content-Range"), "0-1/3");

    // When no count is requested the total is a star, and the status stays 200.
    const RawAnswer uncounted = http.send("GET", "/rest/v1/students", { { "select", "id" } });
    EXPECT_EQ(uncounted.status, 200);
    EXPECT_EQ(uncounted.header("Content-Range"), "0-3/*");

    // HEAD gives the same range header as a GET would, but no body. All three rows of c1 fit, so
    // this is 200 and not 206.
    const RawAnswer head
        = http.send("HEAD", "/rest/v1/students", { { "select", "id" }, { "center_id", "eq.c1" } },
            QJsonValue(QJsonValue::Undefined), { { "Prefer", "count=exact" } });
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Content-Range"), "0-2/3");
    EXPECT_TRUE(head.body.isEmpty());

    // With no rows there is no first or last index to report, so the range itself becomes a star
    // and the total is 0.
    const RawAnswer none
        = http.send("HEAD", "/rest/v1/students", { { "select", "id" }, { "center_id", "eq.zz" } },
            QJsonValue(QJsonValue::Undefined), { { "Prefer", "count=exact" } });
    EXPECT_EQ(none.header("Content-Range"), "*/0");
}

TEST_F(FakeRestTest, ShapesRowsByTheSelectList)
{
    // Covers blanks and a line break inside the select list, a renamed column and a cast in one
    // request. Row s3 is used because its age is null: the cast to text must leave it null and not
    // produce a text.
    const RawAnswer answer = http.send(
        "GET", "/rest/v1/students", { { "select", "id, name:full_name,\n  age::text" }, { "id", "eq.s3" } });
    ASSERT_EQ(answer.status, 200);
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(answer.json().toArray().first().toObject(),
        (QJsonObject { { "id", "s3" }, { "name", "omar" }, { "age", QJsonValue::Null } }));
}

TEST_F(FakeRestTest, EmbedsRelatedRowsThroughForeignKeys)
{
    // The same foreign key is followed twice, once by table name and once by column name under the
    // alias course, so both spellings must resolve. The second goes on through teachers to users:
    // s2 leads to k2, then t2, then u2.
    const RawAnswer answer = http.send("GET", "/rest/v1/students",
        { { "select", "id,courses(name),course:course_id(id,fee,teachers(users(full_name)))" },
            { "order", "id" } });
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    const QJsonArray rows = answer.json().toArray();
    // Stops the test here if rows are missing, because the checks below index into the array.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toObject().value("courses").toObject(), (QJsonObject { { "name", "رياضيات" } }));
    EXPECT_EQ(rows[1].toObject().value("course").toObject(),
        (QJsonObject { { "id", "k2" }, { "fee", 200.5 },
            { "teachers", QJsonObject { { "users", QJsonObject { { "full_name", "Hany" } } } } } }));
    // Student s3 has no course; a to-one embedding is then null and the student itself stays in
    // the result.
    EXPECT_TRUE(rows[2].toObject().value("courses").isNull());

    // Read from the other end of the key, the embedding is an array. The order is prefixed with
    // the embedded table's name, so it sorts the students inside the course: k1 has s1 and s4,
    // which come out as s4, s1.
    const RawAnswer many = http.send("GET", "/rest/v1/courses",
        { { "select", "id,students(id,full_name)" }, { "students.order", "id.desc" }, { "id", "eq.k1" } });
    ASSERT_EQ(many.status, 200) << many.body.toStdString();
    EXPECT_EQ(
        idsOf(many.json().toArray().first().toObject().value("students")), (QStringList { "s4", "s1" }));

    // An embedded count replaces the rows by an array holding one object; for k1 it counts s1 and
    // s4.
    const RawAnswer counted
        = http.send("GET", "/rest/v1/courses", { { "select", "id,students(count)" }, { "id", "eq.k1" } });
    EXPECT_EQ(counted.json().toArray().first().toObject().value("students").toArray(),
        (QJsonArray { QJsonObject { { "count", 2 } } }));
}

TEST_F(FakeRestTest, InnerEmbeddingDropsRowsWithoutAMatch)
{
    // A filter on an embedded column reaches the parent rows through !inner. Course k2 is the one
    // named Physics and s2 is the one student who takes it, so the other three are dropped.
    const RawAnswer inner = http.send("GET", "/rest/v1/students",
        { { "select", "id,courses!inner(name)" }, { "courses.name", "eq.Physics" } });
    ASSERT_EQ(inner.status, 200) << inner.body.toStdString();
    EXPECT_EQ(idsOf(inner.json()), QStringList { "s2" });

    // Without !inner the filter only empties the embedding.
    const RawAnswer outer = http.send("GET", "/rest/v1/students",
        { { "select", "id,courses(name)" }, { "courses.name", "eq.Physics" }, { "order", "id" } });
    const QJsonArray rows = outer.json().toArray();
    // All four students remain, including s1, whose course exists but does not pass the filter and
    // therefore reads as null.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].toObject().value("courses").isNull());
    EXPECT_EQ(rows[1].toObject().value("courses").toObject().value("name").toString(), "Physics");
}

TEST_F(FakeRestTest, RefusesEmbeddingsItCannotResolve)
{
    // Gives students a second key to courses, after which the bare table name no longer identifies
    // one relationship. No row needs to hold the new column, since the choice is made from the
    // declared keys.
    fake.addForeignKey("students", "second_course_id", "courses");
    const RawAnswer ambiguous = http.send("GET", "/rest/v1/students", { { "select", "id,courses(name)" } });
    EXPECT_EQ(ambiguous.status, 300);
    EXPECT_EQ(ambiguous.json()["code"].toString(), "PGRST201");

    // Naming the key column after the exclamation mark picks one of the two relationships, so the
    // embedding works again with both keys still declared.
    const RawAnswer hinted
        = http.send("GET", "/rest/v1/students", { { "select", "id,courses!course_id(name)" } });
    EXPECT_EQ(hinted.status, 200);

    // No foreign key links students and rooms, which is a different error from having too many to
    // choose from.
    const RawAnswer unrelated = http.send("GET", "/rest/v1/students", { { "select", "id,rooms(name)" } });
    EXPECT_EQ(unrelated.status, 400);
    EXPECT_EQ(unrelated.json()["code"].toString(), "PGRST200");
}

TEST_F(FakeRestTest, GivesOneObjectOrRefusesWith406)
{
    // This media type asks for a bare object instead of an array, and is accepted when the result
    // is exactly one row.
    const HeaderItems single { { "Accept", "application/vnd.pgrst.object+json" } };
    const RawAnswer one = http.send("GET", "/rest/v1/students", { { "select", "id" }, { "id", "eq.s1" } },
        QJsonValue(QJsonValue::Undefined), single);
    EXPECT_EQ(one.status, 200);
    EXPECT_EQ(one.json().toObject(), (QJsonObject { { "id", "s1" } }));

    const struct
    {
        const char *name;
        QueryItems query;
        // The number in the text is taken after the limit. Centre c1 has three students, but with
        // limit 2 the message speaks of 2 rows.
        const char *details;
    } cases[] = {
        { "no row", { { "id", "eq.none" } }, "The result contains 0 rows" },
        { "two rows", { { "center_id", "eq.c1" }, { "limit", "2" } }, "The result contains 2 rows" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RawAnswer answer
            = http.send("GET", "/rest/v1/students", c.query, QJsonValue(QJsonValue::Undefined), single);
        EXPECT_EQ(answer.status, 406);
        EXPECT_EQ(answer.json()["code"].toString(), "PGRST116");
        EXPECT_EQ(answer.json()["details"].toString(), c.details);
    }
}

TEST_F(FakeRestTest, InsertsWithDefaultsAndReturnsTheChosenColumns)
{
    // Without a Prefer header the answer has no body, so the new row is looked up in the table
    // itself. The request sent no id, and the stored row must have been given one of 36
    // characters.
    const RawAnswer minimal
        = http.send("POST", "/rest/v1/courses", {}, QJsonObject { { "name", "Chemistry" } });
    EXPECT_EQ(minimal.status, 201);
    EXPECT_TRUE(minimal.body.isEmpty());
    const auto stored = fake.table("courses").find("name", "Chemistry");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->value("id").toString().size(), 36);

    // The select list shapes the returned rows just as in a read, including embeddings: the new
    // rows follow teacher_id to t1 and t2, and come back in the order they were sent.
    const RawAnswer returned
        = http.send("POST", "/rest/v1/courses", { { "select", "name,teachers(user_id)" } },
            QJsonArray { QJsonObject { { "name", "A" }, { "teacher_id", "t1" } },
                QJsonObject { { "name", "B" }, { "teacher_id", "t2" } } },
            { { "Prefer", "return=representation" } });
    EXPECT_EQ(returned.status, 201);
    EXPECT_EQ(returned.json().toArray(),
        (QJsonArray { QJsonObject { { "name", "A" }, { "teachers", QJsonObject { { "user_id", "u1" } } } },
            QJsonObject { { "name", "B" }, { "teachers", QJsonObject { { "user_id", "u2" } } } } }));

    // Combines returning the row with the single-object form, so the body is an object and its
    // name can be read directly.
    const RawAnswer single
        = http.send("POST", "/rest/v1/courses", { { "select", "id,name" } }, QJsonObject { { "name", "C" } },
            { { "Prefer", "return=representation" }, { "Accept", "application/vnd.pgrst.object+json" } });
    EXPECT_EQ(single.status, 201);
    EXPECT_EQ(single.json()["name"].toString(), "C");
}

TEST_F(FakeRestTest, RefusesBadInserts)
{
    // Added before the cases run, since the second one depends on it. The constraint name in the
    // error is built from the table and the column, courses_name_key, while a clash on the primary
    // key reports courses_pkey.
    fake.table("courses").addUniqueKey({ "name" });
    // Each row breaks one rule alone, so the expected message is unambiguous: k1 is sent with an
    // unused name, and Physics without an id. For the missing table, "cources" must stay a name
    // that no table has.
    const struct
    {
        const char *name;
        QString table;
        QJsonValue body;
        int status;
        const char *code;
        const char *message;
    } cases[] = {
        { "duplicate primary key", "courses", QJsonObject { { "id", "k1" }, { "name", "New" } }, 409, "23505",
            "duplicate key value violates unique constraint \"courses_pkey\"" },
        { "duplicate unique key", "courses", QJsonObject { { "name", "Physics" } }, 409, "23505",
            "duplicate key value violates unique constraint \"courses_name_key\"" },
        { "duplicate inside one batch", "courses",
            QJsonArray { QJsonObject { { "id", "n1" }, { "name", "X" } },
                QJsonObject { { "id", "n1" }, { "name", "Y" } } },
            409, "23505", "duplicate key value violates unique constraint \"courses_pkey\"" },
        { "batch rows with different keys", "courses",
            QJsonArray { QJsonObject { { "name", "X" } }, QJsonObject { { "name", "Y" }, { "fee", 1 } } },
            400, "PGRST102", "All object keys must match" },
        { "a table that does not exist", "cources", QJsonObject { { "name", "X" } }, 404, "PGRST205",
            "Could not find the table 'public.cources' in the schema cache" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each case and compared after the request. It matters most for the batch
        // that uses n1 twice: its first row would be valid alone, yet must not stay behind when
        // the second is refused.
        const int before = fake.table("courses").count();
        const RawAnswer answer = http.send("POST", "/rest/v1/" + c.table, {}, c.body);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.json()["code"].toString(), c.code);
        EXPECT_EQ(answer.json()["message"].toString(), c.message);
        EXPECT_EQ(fake.table("courses").count(), before);
    }
}

TEST_F(FakeRestTest, ABatchNamingItsColumnsFillsWhatARowLeavesOut)
{
    // The default of 100 lets the two requests be told apart: the same left-out fee ends as null
    // in the first and as 100 in the second.
    fake.table("courses").setDefault("fee", QJsonValue(100));
    // Builds two rows with different keys on purpose of the columns parameter: the first lacks
    // fee, the second has one key too many. Without the parameter such a batch is refused, as
    // RefusesBadInserts shows. The ids are arguments because the second request would otherwise
    // clash with the first.
    const auto rows = [](const QString &first, const QString &second) {
        return QJsonArray { QJsonObject { { "id", first }, { "name", "X" } },
            QJsonObject { { "id", second }, { "name", "Y" }, { "fee", 1 }, { "extra", "not named" } } };
    };
    // The column names are sent in double quotes, which the backend must strip before it matches
    // them to the keys of the rows.
    const QList<QPair<QString, QString>> named { { "columns", "\"id\",\"name\",\"fee\"" } };
    EXPECT_EQ(http.send("POST", "/rest/v1/courses", named, rows("m1", "m2")).status, 201);
    EXPECT_EQ(fake.table("courses").find("id", "m1")->value("fee"), QJsonValue::Null)
        << "a left-out column is null";
    EXPECT_EQ(fake.table("courses").find("id", "m2")->value("fee"), 1);
    EXPECT_FALSE(fake.table("courses").find("id", "m2")->contains("extra")) << "keys not named are ignored";

    EXPECT_EQ(
        http.send("POST", "/rest/v1/courses", named, rows("m3", "m4"), { { "Prefer", "missing=default" } })
            .status,
        201);
    EXPECT_EQ(fake.table("courses").find("id", "m3")->value("fee"), 100) << "or its default when asked";
}

TEST_F(FakeRestTest, DeclaredColumnsMakeUnknownOnesAnError)
{
    // Once columns are declared, a key outside the list is refused. The other tests set no such
    // list on their tables.
    fake.table("rooms").setColumns({ "id", "name", "capacity" });
    const RawAnswer insert
        = http.send("POST", "/rest/v1/rooms", {}, QJsonObject { { "name", "A" }, { "capcity", 3 } });
    EXPECT_EQ(insert.status, 400);
    EXPECT_EQ(insert.json()["code"].toString(), "PGRST204");

    http.send("POST", "/rest/v1/rooms", {}, QJsonObject { { "name", "A" } });
    const RawAnswer read = http.send("GET", "/rest/v1/rooms", { { "select", "*" } });
    // The insert gave just a name, yet the row read back shows every declared column. QJsonObject
    // returns its keys sorted, hence the alphabetical order here and not the declared one.
    EXPECT_EQ(read.json().toArray().first().toObject().keys(), (QStringList { "capacity", "id", "name" }));
    // Reading an unknown column gives PostgreSQL's code, unlike the write above, which is refused
    // with a PostgREST code.
    EXPECT_EQ(http.send("GET", "/rest/v1/rooms", { { "select", "nam" } }).json()["code"].toString(), "42703");
}

TEST_F(FakeRestTest, UpsertsMergeOrIgnoreOnTheConflictTarget)
{
    FakeTable &marks = fake.table("attendance");
    // Takes away the primary key, so the pair of student and date is the one key left. The rows
    // here carry no id, and the exact comparison below would fail if one were filled in.
    marks.setPrimaryKey({});
    marks.addUniqueKey({ "student_id", "session_date" });
    marks.insert({ { "student_id", "s1" }, { "session_date", "2026-01-15" }, { "status", "absent" },
        { "notes", "x" } });

    // The first row meets the stored one on both key columns and is merged; the second has no
    // counterpart and is inserted. Two rows go in, two come back and two are stored.
    const RawAnswer merged = http.send("POST", "/rest/v1/attendance",
        { { "on_conflict", "student_id,session_date" } },
        QJsonArray {
            QJsonObject { { "student_id", "s1" }, { "session_date", "2026-01-15" }, { "status", "present" } },
            QJsonObject { { "student_id", "s2" }, { "session_date", "2026-01-15" }, { "status", "late" } } },
        { { "Prefer", "resolution=merge-duplicates,return=representation" } });
    EXPECT_EQ(merged.status, 201);
    EXPECT_EQ(merged.json().toArray().size(), 2);
    ASSERT_EQ(marks.count(), 2);
    // A merge writes the columns that were sent and keeps the others: status becomes present,
    // while notes still holds x.
    EXPECT_EQ(marks.rowList()[0],
        (QJsonObject { { "student_id", "s1" }, { "session_date", "2026-01-15" }, { "status", "present" },
            { "notes", "x" } }));

    // With ignore-duplicates a row that meets a stored one is skipped, and the returned list
    // leaves it out, so it is empty here and the status stays present.
    const RawAnswer ignored
        = http.send("POST", "/rest/v1/attendance", { { "on_conflict", "student_id,session_date" } },
            QJsonObject { { "student_id", "s1" }, { "session_date", "2026-01-15" }, { "status", "excused" } },
            { { "Prefer", "resolution=ignore-duplicates,return=representation" } });
    EXPECT_EQ(ignored.json().toArray(), QJsonArray());
    EXPECT_EQ(marks.rowList()[0].value("status").toString(), "present");

    // The conflict target has to match a whole unique key. The key covers student and date, so
    // student_id alone is refused.
    const RawAnswer noTarget = http.send("POST", "/rest/v1/attendance", { { "on_conflict", "student_id" } },
        QJsonObject { { "student_id", "s1" } }, { { "Prefer", "resolution=merge-duplicates" } });
    EXPECT_EQ(noTarget.status, 400);
    EXPECT_EQ(noTarget.json()["code"].toString(), "42P10");

    // Without on_conflict the primary key is the target.
    const RawAnswer byKey = http.send("POST", "/rest/v1/courses", {},
        QJsonObject { { "id", "k1" }, { "fee", 175 } }, { { "Prefer", "resolution=merge-duplicates" } });
    EXPECT_EQ(byKey.status, 201);
    // The fee goes from 150 to 175 and the name, which was not sent, is unchanged.
    EXPECT_EQ(fake.table("courses").find("id", "k1")->value("fee").toInt(), 175);
    EXPECT_EQ(fake.table("courses").find("id", "k1")->value("name").toString(), "رياضيات");
}

// Follows one table through direct changes and requests in turn. The steps build on each other,
// since each expects the keys that the previous ones left taken or free. Two keys apply: the id,
// and the pair of centre and name.
TEST_F(FakeRestTest, KeysStayUniqueThroughEveryKindOfChange)
{
    FakeTable &rooms = fake.table("rooms");
    rooms.addUniqueKey({ "center_id", "name" });
    rooms.insert({ { "id", "r1" }, { "center_id", "c1" }, { "name", "A" } });
    // A direct insert reports a taken key by throwing std::logic_error, where a request would get
    // a 409. The lambda turns that into false; any other exception type escapes and fails the
    // test. A successful call stores the row, so later steps must count it.
    const auto inserts = [&](const QJsonObject &row) {
        try {
            rooms.insert(row);
            return true;
        } catch (const std::logic_error &) {
            return false;
        }
    };

    // A key changed in place frees the old one and holds the new one.
    rooms.update("id", "r1", { { "name", "B" } });
    // After the rename r1 holds (c1, B), so (c1, A) is free for r2 and (c1, B) is refused to r3.
    EXPECT_TRUE(inserts({ { "id", "r2" }, { "center_id", "c1" }, { "name", "A" } }));
    EXPECT_FALSE(inserts({ { "id", "r3" }, { "center_id", "c1" }, { "name", "B" } }));
    EXPECT_FALSE(inserts({ { "id", "r1" }, { "center_id", "c2" }, { "name", "Z" } }))
        << "the primary key too";
    // A removed row frees its keys.
    rooms.remove("id", "r1");
    // Takes back both the id r1 and the pair (c1, B), which shows that removal released the two
    // keys together.
    EXPECT_TRUE(inserts({ { "id", "r1" }, { "center_id", "c1" }, { "name", "B" } }));

    // A write through the gateway is seen by the next insert, and the other way round.
    const RawAnswer renamed
        = http.send("PATCH", "/rest/v1/rooms", { { "id", "eq.r2" } }, QJsonObject { { "name", "C" } });
    EXPECT_EQ(renamed.status, 204) << renamed.body.toStdString();
    EXPECT_FALSE(inserts({ { "id", "r4" }, { "center_id", "c1" }, { "name", "C" } }));
    EXPECT_TRUE(inserts({ { "id", "r4" }, { "center_id", "c1" }, { "name", "A" } }));
    // Before this request r1, r2 and r4 are stored. Its first row merges into r4, the second adds
    // r5, and the third merges into the r5 added just before, which makes four rows with r5 ending
    // as F.
    const RawAnswer merged = http.send("POST", "/rest/v1/rooms", {},
        QJsonArray { QJsonObject { { "id", "r4" }, { "center_id", "c1" }, { "name", "D" } },
            QJsonObject { { "id", "r5" }, { "center_id", "c1" }, { "name", "E" } },
            QJsonObject { { "id", "r5" }, { "center_id", "c1" }, { "name", "F" } } },
        { { "Prefer", "resolution=merge-duplicates" } });
    EXPECT_EQ(merged.status, 201) << merged.body.toStdString();
    ASSERT_EQ(rooms.count(), 4) << "a stored row and a row of the same request were merged into";
    EXPECT_EQ(rooms.find("id", "r4")->value("name").toString(), "D");
    EXPECT_EQ(rooms.find("id", "r5")->value("name").toString(), "F");
    // The name D belongs to r4 since the merge above. The id r6 is new, so the refusal can come
    // from the pair alone.
    const RawAnswer clash = http.send(
        "POST", "/rest/v1/rooms", {}, QJsonObject { { "id", "r6" }, { "center_id", "c1" }, { "name", "D" } });
    EXPECT_EQ(clash.status, 409);
    EXPECT_EQ(clash.json()["code"].toString(), "23505");

    // Rows replaced wholesale are checked against as they are now.
    rooms.setRows(QJsonArray { QJsonObject { { "id", "x1" }, { "center_id", "c1" }, { "name", "A" } } });
    EXPECT_TRUE(inserts({ { "id", "r1" }, { "center_id", "c1" }, { "name", "B" } }));
    EXPECT_FALSE(inserts({ { "id", "x1" }, { "center_id", "c9" }, { "name", "Q" } }));
}

TEST_F(FakeRestTest, ALargeFixtureFillsAndKeepsItsUniqueKey)
{
    // Each insert once compared the row with every stored one: this took minutes, past the test
    // program's time limit.
    FakeTable &marks = fake.table("attendance");
    marks.addUniqueKey({ "student_id", "session_id" });
    // The remainder and the quotient by 400 give 400 students in each of 100 sessions, so all
    // 40,000 pairs differ. Row 1207, for example, is student 7 in session 3.
    for (int i = 0; i < 40'000; ++i)
        marks.insert({ { "id", QString::number(i) }, { "student_id", QString::number(i % 400) },
            { "session_id", i / 400 } });
    EXPECT_EQ(marks.count(), 40'000);
    // Student 7 and session 3 are already held by row 1207. No id is sent, so the pair is the key
    // that clashes. The session is a number here as in the stored rows.
    EXPECT_THROW(marks.insert({ { "student_id", "7" }, { "session_id", 3 } }), std::logic_error);

    const RawAnswer upsert
        = http.send("POST", "/rest/v1/attendance", { { "on_conflict", "student_id,session_id" } },
            QJsonObject { { "student_id", "7" }, { "session_id", 3 }, { "status", "late" } },
            { { "Prefer", "resolution=merge-duplicates" } });
    EXPECT_EQ(upsert.status, 201) << upsert.body.toStdString();
    // The count is unchanged because the upsert merged into the stored row, found by its pair
    // although the request did not send its id.
    EXPECT_EQ(marks.count(), 40'000);
    EXPECT_EQ(marks.find("id", "1207")->value("status").toString(), "late");
}

TEST_F(FakeRestTest, UpdatesAndDeletesTheMatchedRows)
{
    // Filters combine with and: s1 and s2 are 12 and 15, while s3 has a null age and does not
    // match. The returned rows show the new age.
    const RawAnswer updated = http.send("PATCH", "/rest/v1/students",
        { { "center_id", "eq.c1" }, { "age", "gte.12" }, { "select", "id,age" } },
        QJsonObject { { "age", 30 } }, { { "Prefer", "return=representation" } });
    EXPECT_EQ(updated.status, 200);
    EXPECT_EQ(updated.json().toArray(),
        (QJsonArray {
            QJsonObject { { "id", "s1" }, { "age", 30 } }, QJsonObject { { "id", "s2" }, { "age", 30 } } }));
    // Student s4 is in the other centre, so its age has to survive the update.
    EXPECT_EQ(fake.table("students").find("id", "s4")->value("age").toInt(), 9);

    // An update that matches nothing is not an error: the returned list is empty.
    const RawAnswer nothing = http.send("PATCH", "/rest/v1/students", { { "id", "eq.none" } },
        QJsonObject { { "age", 1 } }, { { "Prefer", "return=representation" } });
    EXPECT_EQ(nothing.json().toArray(), QJsonArray());

    // Without return=representation a successful update answers 204, so the stored row is checked
    // instead. The age of s3 was null until now.
    const RawAnswer minimal
        = http.send("PATCH", "/rest/v1/students", { { "id", "eq.s3" } }, QJsonObject { { "age", 7 } });
    EXPECT_EQ(minimal.status, 204);
    EXPECT_EQ(fake.table("students").find("id", "s3")->value("age").toInt(), 7);

    // A delete can return the rows it removed, which are then gone from the table: four students
    // become three.
    const RawAnswer removed = http.send("DELETE", "/rest/v1/students", { { "center_id", "eq.c2" } },
        QJsonValue(QJsonValue::Undefined), { { "Prefer", "return=representation" } });
    EXPECT_EQ(removed.status, 200);
    EXPECT_EQ(idsOf(removed.json()), QStringList { "s4" });
    EXPECT_EQ(fake.table("students").count(), 3);
}

TEST_F(FakeRestTest, RefusesWritesThatWouldBreakTheTable)
{
    // A change without any filter would hit the whole table. Both DELETE and PATCH must refuse it,
    // even though neither request is malformed.
    const RawAnswer everything = http.send("DELETE", "/rest/v1/students");
    EXPECT_EQ(everything.status, 400);
    EXPECT_EQ(everything.json()["code"].toString(), "21000");
    EXPECT_EQ(
        http.send("PATCH", "/rest/v1/students", {}, QJsonObject { { "age", 1 } }).json()["code"].toString(),
        "21000");

    // Renaming s2 to s1 meets the primary key. The row must still be found under its old id
    // afterwards, so a refused update may not leave the change half done.
    const RawAnswer duplicate
        = http.send("PATCH", "/rest/v1/students", { { "id", "eq.s2" } }, QJsonObject { { "id", "s1" } });
    EXPECT_EQ(duplicate.status, 409);
    EXPECT_EQ(duplicate.json()["code"].toString(), "23505");
    EXPECT_TRUE(fake.table("students").find("id", "s2").has_value());

    // Asking for one object back when two rows match rolls the change back.
    const RawAnswer twoRows = http.send("PATCH", "/rest/v1/students",
        { { "center_id", "eq.c1" }, { "active", "is.true" } }, QJsonObject { { "age", 99 } },
        { { "Prefer", "return=representation" }, { "Accept", "application/vnd.pgrst.object+json" } });
    EXPECT_EQ(twoRows.status, 406);
    // The filter matches s1 and s3, too many for the single-object form. An age of 12 shows that
    // the 99 was not kept, although the mismatch concerns the answer and not the data.
    EXPECT_EQ(fake.table("students").find("id", "s1")->value("age").toInt(), 12);

    // Declaring a foreign key is enough for embeddings; references are checked on writes once this
    // is switched on. The id nope names no course, so the insert is refused.
    fake.setEnforceForeignKeys(true);
    const RawAnswer dangling
        = http.send("POST", "/rest/v1/students", {}, QJsonObject { { "id", "s9" }, { "course_id", "nope" } });
    EXPECT_EQ(dangling.status, 409);
    EXPECT_EQ(dangling.json()["code"].toString(), "23503");
}

TEST_F(FakeRestTest, CallsRegisteredProceduresWithTheCaller)
{
    // The token belongs to a real session of this user, so the backend can map the bearer back to
    // the user id that the procedure is given.
    const QString userId = fake.createUser("a@b.co", "secret1");
    const QString token = fake.createSession(userId).value("access_token").toString();
    QJsonObject seenParams;
    // Starts with a text that is neither a user id nor empty, so a procedure that never ran cannot
    // be mistaken for one that saw an anonymous caller.
    QString seenUser = "unset";
    // The lambda holds references to the two locals above, so it may be called just while this
    // test body runs. Its plain JSON value is converted to a reply by the declared return type.
    fake.registerProcedure("get_my_role", [&](const FakeCall &call) -> FakeReply {
        seenParams = call.params;
        seenUser = call.userId;
        return QJsonValue("center_admin");
    });

    RawHttp signedIn(fake);
    signedIn.bearer = token;
    const RawAnswer role
        = signedIn.send("POST", "/rest/v1/rpc/get_my_role", {}, QJsonObject { { "p_center_id", "c1" } });
    EXPECT_EQ(role.status, 200);
    EXPECT_EQ(role.json().toString(), "center_admin");
    EXPECT_EQ(seenParams, (QJsonObject { { "p_center_id", "c1" } }));
    EXPECT_EQ(seenUser, userId);

    // The shared client is not signed in. The variable held the user id from the call before, so
    // an empty value proves that the procedure ran again without a user.
    http.send("POST", "/rest/v1/rpc/get_my_role", {}, QJsonObject());
    EXPECT_EQ(seenUser, QString());

    // The message lists the names of the arguments that were sent, because a function is looked up
    // by its name together with its parameters.
    const RawAnswer missing
        = http.send("POST", "/rest/v1/rpc/get_my_rol", {}, QJsonObject { { "p_center_id", "c1" } });
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.json()["code"].toString(), "PGRST202");
    EXPECT_EQ(missing.json()["message"].toString(),
        "Could not find the function public.get_my_rol(p_center_id) in the schema cache");

    // A procedure can also answer with an error, whose status and message must reach the client
    // unchanged, Arabic text included.
    fake.registerProcedure(
        "fails", [](const FakeCall &) { return FakeReply::error(400, "P0001", "لا يمكن"); });
    const RawAnswer failed = http.send("POST", "/rest/v1/rpc/fails", {}, QJsonObject());
    EXPECT_EQ(failed.status, 400);
    EXPECT_EQ(failed.json()["message"].toString(), "لا يمكن");
}

TEST_F(FakeRestTest, FiltersAndShapesTheRowsOfAProcedure)
{
    fake.registerProcedure("roster", [](const FakeCall &) -> FakeReply {
        return QJsonArray { QJsonObject { { "id", "a" }, { "n", 1 } },
            QJsonObject { { "id", "b" }, { "n", 2 } }, QJsonObject { { "id", "c" }, { "n", 3 } } };
    });
    // Query items shape a procedure's result as they do a table's. From n of 1, 2 and 3 the filter
    // keeps b and c, and the order puts c first. Filtering and sorting use n although the select
    // list drops it.
    const RawAnswer rows = http.send("POST", "/rest/v1/rpc/roster",
        { { "select", "id" }, { "n", "gte.2" }, { "order", "n.desc" } }, QJsonObject());
    EXPECT_EQ(
        rows.json().toArray(), (QJsonArray { QJsonObject { { "id", "c" } }, QJsonObject { { "id", "b" } } }));

    // Filtered down to one row, the result can be requested as a single object. There is no select
    // list, so both columns are present.
    const RawAnswer one = http.send("POST", "/rest/v1/rpc/roster", { { "id", "eq.b" } }, QJsonObject(),
        { { "Accept", "application/vnd.pgrst.object+json" } });
    EXPECT_EQ(one.json().toObject(), (QJsonObject { { "id", "b" }, { "n", 2 } }));
}

TEST_F(FakeRestTest, RecordsEveryRequest)
{
    http.send("POST", "/rest/v1/courses", { { "select", "id" } }, QJsonObject { { "name", "نحو" } },
        { { "Prefer", "return=representation" } });
    // Rows inserted by the fixture go straight into the tables and are not requests, so exactly
    // one is expected.
    const QList<FakeRequest> requests = fake.requestsTo("POST", "/rest/v1/courses");
    ASSERT_EQ(requests.size(), 1);
    // A reference into the local list above, which has to outlive it; the size is asserted first
    // because the first element of an empty list must not be read.
    const FakeRequest &request = requests.first();
    EXPECT_EQ(request.param("select"), "id");
    // Header names are matched without regard to case: the header was sent as Prefer.
    EXPECT_EQ(request.header("PREFER"), "return=representation");
    EXPECT_EQ(request.header("apikey"), fake.anonKey().toUtf8());
    EXPECT_EQ(request.json().toObject(), (QJsonObject { { "name", "نحو" } }));
    EXPECT_EQ(request.query.queryItemValue("select"), "id");
    EXPECT_EQ(request.userId, QString());
}

// The API key is required, while the bearer may be absent but must be valid when present. Each
// case has its own client, so one changed setting does not affect the next.
TEST_F(FakeRestTest, ChecksTheApiKeyAndTheBearer)
{
    RawHttp noKey(fake);
    noKey.sendApiKey = false;
    const RawAnswer missing = noKey.send("GET", "/rest/v1/students");
    EXPECT_EQ(missing.status, 401);
    EXPECT_EQ(missing.json()["message"].toString(), "No API key found in request");

    RawHttp wrongKey(fake);
    wrongKey.apiKey = "not-the-key";
    EXPECT_EQ(wrongKey.send("GET", "/rest/v1/students").json()["message"].toString(), "Invalid API key");

    // The API key is left at its valid default, so the 401 can come from the bearer alone.
    RawHttp strangeBearer(fake);
    strangeBearer.bearer = "made.up.token";
    EXPECT_EQ(strangeBearer.send("GET", "/rest/v1/students").status, 401);

    RawHttp noBearer(fake);
    noBearer.bearer.clear();
    EXPECT_EQ(noBearer.send("GET", "/rest/v1/students").status, 200);
}

} // namespace
