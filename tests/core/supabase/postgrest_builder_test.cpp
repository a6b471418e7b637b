/*
 * Checks how PostgrestBuilder turns a chain of calls into an HttpRequest; nothing is sent. A chain
 * starts with from() on an offline context and ends with request(), and queryOf() takes the
 * finished URL apart again for comparison. The first test goes through the kinds of query, the
 * ones after it through quoting: values inside lists and alternatives are quoted, a value standing
 * alone is not. The last test covers the text form of the values themselves.
 */
#include "core/supabase/postgrest_builder.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Items = QList<std::pair<QString, QString>>;

// Only the address and the key are filled in; request() manages with these two.
PostgrestContext offlineContext()
{
    return PostgrestContext { {}, nullptr, QUrl(QStringLiteral("https://project.example/rest/v1")),
        QStringLiteral("anon-key") };
}

PostgrestBuilder from(const QString &table)
{
    return PostgrestBuilder(offlineContext(), table);
}

// Gives a list and not a map, so the comparison covers the order of the parameters and would
// notice a repeated name. Full decoding undoes the percent encoding, which lets the tables hold
// plain text.
Items queryOf(const HttpRequest &request)
{
    return QUrlQuery(request.url).queryItems(QUrl::FullyDecoded);
}

QString json(const QByteArray &body)
{
    return QString::fromUtf8(body);
}

} // namespace

// The Shape chosen at the end decides how a read is sent: rows use GET, a bare count uses HEAD,
// which brings no rows back. For writes the verb comes from the chain instead: insert and upsert
// give POST, update gives PATCH, deleteRows gives DELETE. A procedure is a POST to rpc/ and its
// name.
TEST(PostgrestBuilder, BuildsTheRequestOfEachKindOfQuery)
{
    using Shape = PostgrestBuilder::Shape;
    // The requests are built while this table is initialized, so an exception from a builder would
    // end the test before SCOPED_TRACE can name the case.
    const struct
    {
        const char *name;
        HttpRequest request;
        QByteArray method;
        QString path;
        // `select` comes first even where it is called last, as in the update case, and blanks in
        // column lists are dropped. A read without select() asks for "*", a write without it has
        // no such parameter. range(20, 39) includes both ends: the limit is 39 - 20 + 1 = 20 and
        // the offset 20. Two order() calls join into one parameter, where the false of the first
        // becomes "nullslast". An invalid QVariant is written as null.
        Items query;
        // "count=exact" belongs to the two counting shapes. A write asks for
        // "return=representation" only if select() is in its chain; the upsert without one asks
        // just for duplicates to be merged.
        QByteArray prefer;
        // MaybeSingle asks for one object in place of an array; the other shapes take plain JSON.
        QByteArray accept;
        // QJsonObject sorts its keys, so the upsert's body starts with center_id although the code
        // names teacher_user_id first.
        QString body;
    } cases[] = {
        { "embedded relation under an alias, equality and is-null filters, limit",
            from("student_enrollments")
                .select("center_id, status, center:center_id(id, name, is_active)")
                .eq("student_user_id", "u1")
                .eq("status", "accepted")
                .isNull("deleted_at")
                .limit(1)
                .request(Shape::MaybeSingle),
            "GET", "/rest/v1/student_enrollments",
            { { "select", "center_id,status,center:center_id(id,name,is_active)" },
                { "student_user_id", "eq.u1" }, { "status", "eq.accepted" }, { "deleted_at", "is.null" },
                { "limit", "1" } },
            "", "application/vnd.pgrst.object+json", "" },
        { "inner embedding, comparisons, patterns, negations, order and a page",
            from("groups")
                .select("id, courses!inner(name)")
                .neq("status", "dropped")
                .gt("max_students", 0)
                .gte("fee", 150.0)
                .lt("day_of_week", 6)
                .lte("price", 99.5)
                .like("group_name", "*A*")
                .ilike("name", "%math%")
                .isFilter("is_active", true)
                .notFilter("teacher_id", "is", QVariant())
                .notFilter("id", "in", QStringList { "g1", "g2" })
                .order("created_at", Qt::DescendingOrder, false)
                .order("name")
                .range(20, 39)
                .request(Shape::Rows),
            "GET", "/rest/v1/groups",
            { { "select", "id,courses!inner(name)" }, { "status", "neq.dropped" }, { "max_students", "gt.0" },
                { "fee", "gte.150" }, { "day_of_week", "lt.6" }, { "price", "lte.99.5" },
                { "group_name", "like.*A*" }, { "name", "ilike.%math%" }, { "is_active", "is.true" },
                { "teacher_id", "not.is.null" }, { "id", "not.in.(\"g1\",\"g2\")" },
                { "order", "created_at.desc.nullslast,name.asc" }, { "limit", "20" }, { "offset", "20" } },
            "", "application/json", "" },
        { "exact count without rows",
            from("student_group_enrollments")
                .select("id")
                .eq("group_id", "g1")
                .eq("status", "active")
                .request(Shape::Count),
            "HEAD", "/rest/v1/student_group_enrollments",
            { { "select", "id" }, { "group_id", "eq.g1" }, { "status", "eq.active" } }, "count=exact",
            "application/json", "" },
        { "rows with their exact count", from("courses").eq("center_id", "c1").request(Shape::RowsWithCount),
            "GET", "/rest/v1/courses", { { "select", "*" }, { "center_id", "eq.c1" } }, "count=exact",
            "application/json", "" },
        { "insert returning chosen columns",
            from("teachers")
                .insert(QJsonObject { { "user_id", "u1" } })
                .select("id")
                .request(Shape::MaybeSingle),
            "POST", "/rest/v1/teachers", { { "select", "id" } }, "return=representation",
            "application/vnd.pgrst.object+json", R"({"user_id":"u1"})" },
        { "insert of several rows without an answer",
            from("student_courses")
                .insert(QJsonArray {
                    QJsonObject { { "course_id", "k1" } }, QJsonObject { { "course_id", "k2" } } })
                .request(Shape::Rows),
            "POST", "/rest/v1/student_courses", {}, "", "application/json",
            R"([{"course_id":"k1"},{"course_id":"k2"}])" },
        { "upsert on conflict columns",
            from("teacher_enrollments")
                .upsert(QJsonObject { { "teacher_user_id", "u1" }, { "center_id", "c1" } },
                    "teacher_user_id, center_id")
                .request(Shape::Rows),
            "POST", "/rest/v1/teacher_enrollments", { { "on_conflict", "teacher_user_id,center_id" } },
            "resolution=merge-duplicates", "application/json",
            R"({"center_id":"c1","teacher_user_id":"u1"})" },
        { "update that reports the rows it matched",
            from("groups")
                .update(QJsonObject { { "teacher_id", "t1" } })
                .eq("center_id", "c1")
                .isNull("teacher_id")
                .select("id")
                .request(Shape::Rows),
            "PATCH", "/rest/v1/groups",
            { { "select", "id" }, { "center_id", "eq.c1" }, { "teacher_id", "is.null" } },
            "return=representation", "application/json", R"({"teacher_id":"t1"})" },
        { "delete", from("student_enrollments").deleteRows().eq("student_id", "s1").request(Shape::Rows),
            "DELETE", "/rest/v1/student_enrollments", { { "student_id", "eq.s1" } }, "", "application/json",
            "" },
        { "procedure with a parameter map",
            PostgrestBuilder::procedure(
                offlineContext(), "get_my_role", QJsonObject { { "p_center_id", "c1" } })
                .request(Shape::Rows),
            "POST", "/rest/v1/rpc/get_my_role", {}, "", "application/json", R"({"p_center_id":"c1"})" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.request.method, c.method);
        EXPECT_EQ(c.request.url.path(), c.path);
        EXPECT_EQ(queryOf(c.request), c.query);
        EXPECT_EQ(c.request.header("Prefer"), c.prefer);
        EXPECT_EQ(c.request.header("Accept"), c.accept);
        EXPECT_EQ(json(c.request.body), c.body);
        EXPECT_EQ(c.request.header("apikey"), "anon-key");
        // With no more than the key in the context, the key also serves as the bearer token.
        EXPECT_EQ(c.request.header("Authorization"), "Bearer anon-key");
        // The content type is given only along with a body; reads and deletes have none.
        EXPECT_EQ(c.request.header("Content-Type"), c.body.isEmpty() ? "" : "application/json");
    }
}

TEST(PostgrestBuilder, KeepsTypedOrScannedTextAsOneValueInsideListsAndAlternatives)
{
    const struct
    {
        const char *name;
        QString value;
        // The value in double quotes, with a backslash put before each double quote and backslash
        // inside it. Everything else stays as typed. Unquoted, the value "x).or(status.eq.active"
        // would close the list of alternatives early and add a condition of its own.
        QString quoted;
    } cases[] = {
        { "comma and dot", "a,b.c", R"("a,b.c")" },
        { "a closing parenthesis that tries to end the alternatives", "x).or(status.eq.active",
            R"("x).or(status.eq.active")" },
        { "double quotes and a backslash", R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")" },
        { "Arabic text with a colon and blanks", "أحمد: محمد (الأول)", R"q("أحمد: محمد (الأول)")q" },
        { "URL delimiters", "a&status=eq.x#y+z%20", R"("a&status=eq.x#y+z%20")" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same value goes through orFilter() and inFilter(), which have to quote alike, while
        // the plain eq() between them stays unquoted.
        const HttpRequest request = from("students")
                                        .select("id")
                                        .eq("center_id", "c1")
                                        .orFilter({ PostgrestCondition::eq("id", c.value),
                                            PostgrestCondition::eq("student_code", c.value) })
                                        .inFilter("id", QStringList { c.value, "plain" })
                                        .request();
        // "plain" has no special character and is quoted all the same: inside a list, quoting does
        // not depend on the content.
        const Items expected {
            { "select", "id" },
            { "center_id", "eq.c1" },
            { "or", "(id.eq." + c.quoted + ",student_code.eq." + c.quoted + ")" },
            { "id", "in.(" + c.quoted + ",\"plain\")" },
        };
        EXPECT_EQ(queryOf(request), expected);
    }
}

TEST(PostgrestBuilder, SendsAPlainValueWhole)
{
    // Outside lists the value is the whole rest of the query value: URL encoding alone keeps
    // "&", "=" and "#" from starting another parameter.
    const QString value = "x&status=eq.active#frag";
    const HttpRequest request
        = from("students").eq("student_code", value).ilike("full_name", "*أحمد*").request();
    EXPECT_EQ(queryOf(request),
        (Items { { "select", "*" }, { "student_code", "eq." + value }, { "full_name", "ilike.*أحمد*" } }));
    // Looks at the encoded URL, because once decoded an escaped "&" and a real separator can no
    // longer be told apart.
    EXPECT_FALSE(request.url.toEncoded().contains("&status="));
}

TEST(PostgrestBuilder, OtherConditionsInsideAlternativesKeepTheirGrammar)
{
    const HttpRequest request = from("students")
                                    .orFilter({ PostgrestCondition::isNull("deleted_at"),
                                        PostgrestCondition::in("status", QStringList { "active", "late" }),
                                        PostgrestCondition::ilike("phone", "*010*").negate(),
                                        PostgrestCondition::gte("balance", 12.5) })
                                    .request();
    // Index 0 is the default select, and all four conditions share the one "or" parameter after
    // it. Values are quoted here, even 12.5, which stands bare in a filter of its own; the null of
    // "is" stays a bare word. negate() puts "not" before the operator. Should the parameter be
    // missing, value(1) gives an empty pair and the test fails without reading past the end.
    EXPECT_EQ(queryOf(request).value(1),
        std::make_pair(QString("or"),
            QString(
                R"((deleted_at.is.null,status.in.("active","late"),phone.not.ilike."*010*",balance.gte."12.5"))")));
}

TEST(PostgrestBuilder, RefusesAnIsFilterThatIsNotAFixedWord)
{
    // An "is" filter writes its word unquoted, so quoting cannot keep a comma from starting
    // another condition. isFilter() throws by itself, before any request() is made; letter case
    // does not matter.
    EXPECT_THROW(from("students").isFilter("deleted_at", "null,id.eq.1"), std::invalid_argument);
    EXPECT_NO_THROW(from("students").isFilter("deleted_at", "NULL"));
}

TEST(PostgrestEncoding, WritesValuesInTheirPlainTextForm)
{
    const struct
    {
        // Whole doubles lose their fraction, so 150.0 and 8.0 become "150" and "8", and 0.1 keeps
        // its short form. The large integer must come out digit by digit, since an exponent form
        // could lose its last digits. A QJsonValue inside the QVariant is unwrapped first, so a
        // value taken from a JSON row can be used in a filter directly.
        QVariant value;
        QString text;
    } cases[] = {
        { QVariant(), "null" },
        { true, "true" },
        { 150.0, "150" },
        { 0.1, "0.1" },
        { qint64(1'700'000'000'123), "1700000000123" },
        { QVariant::fromValue(QJsonValue("نص")), "نص" },
        { QVariant::fromValue(QJsonValue(8.0)), "8" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(PostgrestEncoding::valueText(c.value), c.text);
}
