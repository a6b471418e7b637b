/*
 * Runs the reports repository against a fake backend and checks both ends: the requests it sends,
 * and the rows, failures and console lines that come out. The tests seed tables or procedures,
 * start a read through report(), await or failureOf, and compare. For the students report,
 * enrolments supply the ids with which the users and students tables are asked, and the rows are
 * joined into one list sorted by name. The fake's requests and the console lines pile up during a
 * test, so a test that looks at one read among several clears them first or takes the last.
 */
#include "features/reports/data/reports_repository.h"

#include <QJsonArray>
#include <QSet>
#include <QTimeZone>

#include <functional>

#include "core/error/app_exceptions.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/reports/reports_data_fixture.h"

namespace {

using StudentsReportRead = ReportsDataTest;
using AuditAndProfitabilityRead = ReportsDataTest;

// A null pointer means that the read succeeded. It becomes a fixed text, so success and failure
// can both be compared as strings, and a mismatch prints the error itself.
QString failureTextOf(std::exception_ptr failure)
{
    return failure ? errorText(failure) : QStringLiteral("(no failure)");
}

// The ids of an "in.(...)" filter, as the gateway splits them (the ids here hold no quotes).
QStringList idsInFilter(const FakeRequest &request)
{
    // Four characters open the list and one closes it: "in.(s1,s2)" has 10, so mid(4, 5) leaves
    // "s1,s2".
    QString list = request.param(QStringLiteral("id"));
    list = list.mid(4, list.size() - 5); // in.( ... )
    return list.split(QLatin1Char(','));
}

} // namespace

TEST_F(StudentsReportRead, ACentreWithoutEnrolmentsGivesAnEmptyReportWithoutReadingUsersOrStudents)
{
    // Both rows are bait: the enrolment belongs to another centre, and its student exists, so a
    // read that ignored the centre would have someone to report.
    fake.table("student_enrollments")
        .insert(QJsonObject { { "center_id", "another" }, { "student_id", "s1" } });
    addStudentRow("s1", "Ali");

    EXPECT_TRUE(report().isEmpty());
    // Asserted, not expected, because first() on the next line needs a list that is not empty.
    ASSERT_EQ(readsOf("student_enrollments").size(), 1);
    const FakeRequest read = readsOf("student_enrollments").first();
    EXPECT_EQ(read.param("center_id"), "eq.c1");
    EXPECT_EQ(read.param("deleted_at"), "is.null");
    // With no status filter the condition is left out of the request altogether.
    EXPECT_FALSE(read.hasParam("status"));
    EXPECT_TRUE(readsOf("users").isEmpty());
    EXPECT_TRUE(readsOf("students").isEmpty());
}

// Identity comes from the user row when there is one, else from the students row; the address
// only from the students row; the grade, status and time from the enrolment.
TEST_F(StudentsReportRead, JoinsEachEnrolmentWithItsUserOrStudentsRow)
{
    // This student has both rows, with different names and phones, so the result shows which one
    // wins: the user's "Badr User" and "0111" over "Badr Row" and "0999".
    addUser({ { "id", "u1" }, { "full_name", "Badr User" }, { "phone", "0111" }, { "email", "b@x.test" },
        { "avatar_url", "https://img/b.png" } });
    addStudentRow("s1", "Badr Row", "0999", { { "address", "Giza" } });
    enrol("s1", "u1", { { "enrolled_at", "2025-10-02T09:30:00Z" } });
    addUser({ { "id", "u2" }, { "phone", "0222" } }); // no full name
    // Without a student id the report takes the user's id, "u2", and with no name to be found it
    // shows "Unknown Student".
    enrol(std::nullopt, "u2", { { "grade_level", QJsonValue::Null }, { "status", "suspended" } });
    addStudentRow("s3", "Camilia", "0333");
    // The time cannot be parsed, so createdAt falls back to the clock's now; "rejected" is read
    // back as inactive.
    enrol("s3", std::nullopt, { { "enrolled_at", "not a time" }, { "status", "rejected" } });
    // Dropped from the report, unlike the enrolment above, whose user row exists and merely lacks
    // a name.
    enrol("s-gone", "u-gone"); // neither row exists
    // Its students row is added on the next line, so its absence from the report comes from
    // deleted_at and not from a missing row.
    enrol("s-deleted", std::nullopt, { { "deleted_at", "2025-12-01T00:00:00Z" } });
    addStudentRow("s-deleted", "Deleted");

    const QList<Student> students = report();

    // Three names from five enrolments, in name order and not in the order they were added.
    ASSERT_EQ(namesOf(students), (QStringList { "Badr User", "Camilia", "Unknown Student" }));
    const Student &badr = students.at(0);
    EXPECT_EQ(badr.id, "s1");
    EXPECT_EQ(badr.phone, "0111");
    EXPECT_EQ(badr.email, "b@x.test");
    EXPECT_EQ(badr.imageUrl, "https://img/b.png");
    EXPECT_EQ(badr.address, "Giza");
    EXPECT_EQ(badr.stage, "الصف الأول الثانوي");
    EXPECT_EQ(badr.gradeLevel, "الصف الأول الثانوي");
    EXPECT_EQ(badr.status, StudentStatus::active);
    EXPECT_EQ(badr.createdAt, QDateTime(QDate(2025, 10, 2), QTime(9, 30), Qt::UTC));
    // Nothing passed in above sets these three; the report gives them an empty list, zero and
    // "none".
    EXPECT_TRUE(badr.subjectIds.isEmpty());
    EXPECT_EQ(badr.walletBalance, 0);
    EXPECT_EQ(badr.discountType, "none");

    const Student &camilia = students.at(1);
    EXPECT_EQ(camilia.phone, "0333");
    EXPECT_EQ(camilia.status, StudentStatus::inactive);
    EXPECT_EQ(camilia.createdAt, clock->now());

    const Student &unknown = students.at(2);
    EXPECT_EQ(unknown.id, "u2");
    EXPECT_EQ(unknown.phone, "0222");
    EXPECT_EQ(unknown.address, "");
    // The same null grade reads back in two ways: stage becomes an empty text, gradeLevel stays
    // without a value.
    EXPECT_EQ(unknown.stage, "");
    EXPECT_EQ(unknown.gradeLevel, std::nullopt);
    EXPECT_EQ(unknown.status, StudentStatus::suspended);
}

TEST_F(StudentsReportRead, AStatusFilterAsksForTheMatchingEnrolmentsAndTheirStatusIsReadBack)
{
    enrolStudent("s1", "Accepted", "01", { { "status", "accepted" } });
    enrolStudent("s2", "Rejected", "02", { { "status", "rejected" } });
    enrolStudent("s3", "Suspended", "03", { { "status", "suspended" } });
    // The filter is translated before it is sent, and the status shown comes from the row. Two
    // filters share "accepted", so asking for overdue students returns them as active: the filter
    // value is not copied into the result.
    const struct
    {
        const char *name;
        std::optional<StudentStatus> filter;
        const char *sent; // nullptr: no status condition
        QStringList names;
        StudentStatus shown;
    } cases[] = {
        { "active", StudentStatus::active, "eq.accepted", { "Accepted" }, StudentStatus::active },
        { "overdue asks for accepted ones, shown active", StudentStatus::overdue, "eq.accepted",
            { "Accepted" }, StudentStatus::active },
        { "inactive asks for rejected ones, shown inactive", StudentStatus::inactive, "eq.rejected",
            { "Rejected" }, StudentStatus::inactive },
        { "suspended", StudentStatus::suspended, "eq.suspended", { "Suspended" }, StudentStatus::suspended },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Makes first() below this case's own enrolment read instead of the first case's.
        fake.clearRequests();
        const QList<Student> students = report({ .status = c.filter });
        EXPECT_EQ(readsOf("student_enrollments").first().param("status"), QString::fromLatin1(c.sent));
        EXPECT_EQ(namesOf(students), c.names);
        ASSERT_FALSE(students.isEmpty());
        EXPECT_EQ(students.first().status, c.shown);
    }
    // Without a filter the same table gives all three, so the cases above were narrowed by their
    // filter.
    EXPECT_EQ(report().size(), 3);
}

TEST_F(StudentsReportRead, SearchesNameOrPhoneIgnoringCaseAndMatchesTheGradeExactly)
{
    enrolStudent("s1", "Omar Adel", "01012345678", { { "grade_level", "الصف الأول الثانوي" } });
    enrolStudent("s2", "Mona", "01234500000", { { "grade_level", "1ث" } });
    enrolStudent("s3", "OMAR Said", "01111111111", { { "grade_level", "الصف الثاني الثانوي" } });
    // "2345" is inside 01012345678 and 01234500000 but not in 01111111111, hence Mona and Omar
    // Adel. "OMAR Said" stands before "Omar Adel" because the names differ first at M and m, and
    // capitals sort before small letters.
    const struct
    {
        const char *name;
        StudentsReportFilters filters;
        QStringList names;
    } cases[] = {
        { "digits keep the phone matches", { .searchText = QStringLiteral("2345") },
            { "Mona", "Omar Adel" } },
        { "Latin letters in any case", { .searchText = QStringLiteral("omar") },
            { "OMAR Said", "Omar Adel" } },
        { "an empty search is none", { .searchText = QString() }, { "Mona", "OMAR Said", "Omar Adel" } },
        { "the full grade name does not match a short code",
            { .gradeLevel = QStringLiteral("الصف الأول الثانوي") }, { "Omar Adel" } },
        { "search and grade together",
            { .gradeLevel = QStringLiteral("الصف الثاني الثانوي"), .searchText = QStringLiteral("OMAR") },
            { "OMAR Said" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(namesOf(report(c.filters)), c.names);
    }
}

// Code point by code point, with no collation: capitals before small letters, Latin before
// Arabic, and a letter beyond U+FFFF after the Arabic presentation forms (UTF-16 order would put
// it first).
TEST_F(StudentsReportRead, SortsByNameCodePointByCodePoint)
{
    // In UTF-16 this letter is the pair D835 DC9C. Compared unit by unit, D835 is below FE8D and
    // the letter would come before the presentation form; as the code point 1D49C it comes after.
    const QString mathA = QString::fromUcs4(U"\U0001D49C");
    const QString alefForm = QString::fromUcs4(U"\uFE8D");
    // Entered out of order, with the name expected last in first place, so rows left in insertion
    // order would fail.
    const QStringList names { mathA, "عمر", "ali", alefForm, "Zed", "أحمد", "Ali" };
    for (int i = 0; i < names.size(); ++i)
        enrolStudent(QStringLiteral("s%1").arg(i), names.at(i));

    EXPECT_EQ(namesOf(report()), (QStringList { "Ali", "Zed", "ali", "أحمد", "عمر", alefForm, mathA }));
}

TEST_F(StudentsReportRead, LongIdListsGoInPiecesOfAHundredAndAllRowsAreJoined)
{
    QJsonArray users;
    // 250 ids at no more than 100 a request make three reads per table: 100, 100 and 50.
    for (int i = 0; i < 250; ++i) {
        // Padded so that the order by name is the order by number; unpadded, "User 10" would come
        // before "User 2" and the first and last names below would not mark the two ends.
        const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        addStudentRow(QStringLiteral("s") + n, QStringLiteral("Student ") + n);
        users.append(
            QJsonObject { { "id", QStringLiteral("u") + n }, { "full_name", QStringLiteral("User ") + n } });
        enrol(QStringLiteral("s") + n, QStringLiteral("u") + n);
    }
    fake.table("users").insert(users);

    const QList<Student> students = report();

    ASSERT_EQ(students.size(), 250);
    // "User" and not "Student": both rows exist for this enrolment and the user's name wins. With
    // the last name below, this covers both ends of the list.
    EXPECT_EQ(students.first().name, "User 000");
    EXPECT_EQ(students.last().name, "User 249");
    for (const QString table : { "users", "students" }) {
        SCOPED_TRACE(table.toStdString());
        const QList<FakeRequest> reads = readsOf(table);
        ASSERT_EQ(reads.size(), 3);
        // A set, so that an id asked for twice counts once. Its size of 250 shows that no id was
        // lost where the list was cut.
        QSet<QString> asked;
        for (const FakeRequest &read : reads) {
            EXPECT_LE(idsInFilter(read).size(), 100);
            for (const QString &id : idsInFilter(read))
                asked.insert(id);
        }
        EXPECT_EQ(asked.size(), 250);
    }
}

// An id is quoted inside the in list: a quote, a comma or a parenthesis in it cannot end the value
// or the list and ask for other rows.
TEST_F(StudentsReportRead, AnIdWithQuotesCommasAndParenthesesReachesTheBackendAsOneValue)
{
    // The id is a","b) as plain text. Put between quotes without escaping, it would read as two
    // values, "a" and "b)", and those are the ids of the two other students added here.
    const QString odd = QStringLiteral("a\",\"b)");
    addStudentRow(odd, "Odd Id");
    addStudentRow("a", "Only A");
    addStudentRow("b)", "Only B");
    enrol(odd);

    const QList<Student> students = report();

    EXPECT_EQ(namesOf(students), QStringList { "Odd Id" });
    EXPECT_EQ(students.first().id, odd);
    // The whole id sits in one pair of quotes, and each quote inside it has a backslash before it;
    // the comma and the parenthesis need none there.
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/students").first().param("id"), "in.(\"a\\\",\\\"b)\")");
}

TEST_F(StudentsReportRead, EveryFailureIsPrintedAndPassedOn)
{
    enrolStudent("s1", "Ali");
    // A number where text is expected. The row goes straight into the table, since the helper
    // takes a name as text, and the enrolment on the next line makes the report read it.
    fake.table("students").insert(QJsonObject { { "id", "s2" }, { "full_name", 7 } });
    enrol("s2");
    EXPECT_EQ(failureTextOf(failureOf(repository.getStudentsReport({}))),
        "\"full_name\" must be text, not a number");

    // From here on the users table answers with an error. The malformed student stays in place,
    // yet the text expected below is the backend's.
    fake.failRoute(
        "GET", "/rest/v1/users", 500, QJsonObject { { "code", "XX000" }, { "message", "users down" } });
    // Carries a user id, so there is a users row to ask for and the failing route is reached.
    enrol(std::nullopt, "u1");
    const QString backendFailure = failureTextOf(failureOf(repository.getStudentsReport({})));
    EXPECT_TRUE(backendFailure.contains("users down")) << backendFailure.toStdString();
    // Asked before the reset below, because the client comes from the manager that the reset
    // clears.
    EXPECT_FALSE(SupabaseClientManager::sharedClient()->hasRunningRequests())
        << "the students read still runs after the failure was passed on";

    // Leaves the repository without a client. That failure comes back through the same result as
    // the others and is printed like them.
    SupabaseClientManager::reset();
    const QString notInitialized = failureTextOf(failureOf(repository.getStudentsReport({})));
    EXPECT_EQ(notInitialized, "❌ Supabase not initialized. Call SupabaseClientManager.initialize() first.");
    // One line for each of the three failed reads, in order, with the same text the caller
    // received.
    EXPECT_EQ(console.linesStartingWith("Error fetching students report: "),
        (QStringList { "Error fetching students report: \"full_name\" must be text, not a number",
            "Error fetching students report: " + backendFailure,
            "Error fetching students report: " + notInitialized }));
}

TEST_F(AuditAndProfitabilityRead, TheAuditTrailIsTheCentresNewestFiftyWithTheActingUsersName)
{
    addUser({ { "id", "u1" }, { "full_name", "Mona Adel" } });
    QJsonArray rows;
    // One entry an hour from 1 January 08:00 UTC, inserted oldest first: log-i is i hours after
    // the start. The newest fifty of sixty are therefore log-59 down to log-10.
    for (int i = 0; i < 60; ++i) {
        // Just the newest entry, i = 59, has no user; it must still be listed, with no name.
        QJsonObject row { { "id", QStringLiteral("log-%1").arg(i) }, { "center_id", centre },
            { "action_type", "UPDATE" }, { "table_name", "course_prices" },
            { "created_at",
                QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(3600 * i).toString(Qt::ISODate) },
            { "old_data", QJsonObject { { "price", 100 } } },
            { "new_data", QJsonObject { { "price", 120 } } },
            { "user_id", i == 59 ? QJsonValue(QJsonValue::Null) : QJsonValue("u1") } };
        rows.append(row);
    }
    // Newer than all the others, so it would head the list if the centre were not part of the
    // question.
    rows.append(QJsonObject {
        { "id", "other-centre" }, { "center_id", "c2" }, { "created_at", "2026-02-01T00:00:00Z" } });
    fake.table("audit_logs").insert(rows);

    const QList<AuditLogEntry> entries = await(repository.getRecentAuditLogs());

    ASSERT_EQ(entries.size(), 50);
    EXPECT_EQ(entries.first().id, "log-59");
    EXPECT_EQ(entries.last().id, "log-10");
    EXPECT_EQ(entries.first().userFullName, std::nullopt);
    const AuditLogEntry &second = entries.at(1);
    EXPECT_EQ(second.userFullName, "Mona Adel");
    EXPECT_EQ(second.actionType, "UPDATE");
    EXPECT_EQ(second.tableName, "course_prices");
    // The second entry is log-58: 58 hours are two days and ten hours, and 1 January 08:00 plus
    // that is 3 January 18:00.
    EXPECT_EQ(second.createdAt, QDateTime(QDate(2026, 1, 3), QTime(18, 0), Qt::UTC));
    EXPECT_EQ(second.oldData, QVariant(QVariantMap { { "price", 100 } }));
    EXPECT_EQ(second.newData, QVariant(QVariantMap { { "price", 120 } }));
    const FakeRequest read = fake.requestsTo("GET", "/rest/v1/audit_logs").first();
    EXPECT_EQ(read.param("center_id"), "eq.c1");
    // The order has to go with the limit. A limit alone would let the backend pick which fifty
    // rows to return.
    EXPECT_EQ(read.param("order"), "created_at.desc");
    EXPECT_EQ(read.param("limit"), "50");
}

TEST_F(AuditAndProfitabilityRead, TheProfitabilityRowsComeInTheProceduresOrder)
{
    fake.registerProcedure("get_student_profitability", [](const FakeCall &call) -> FakeReply {
        // The parameters are compared as a whole, so a wrong centre or an extra parameter gets the
        // empty answer and fails the size check below.
        if (call.params != QJsonObject { { "p_center_id", "c1" } })
            return QJsonArray {};
        return QJsonArray {
            QJsonObject { { "student_id", "s2" }, { "student_name", "Mona" }, { "total_paid", 1500 },
                { "total_invoiced", 2000 }, { "active_courses_count", 2 }, { "payment_reliability", 87.26 },
                { "status", "good" } },
            QJsonObject { { "total_paid", "750.5" }, { "payment_reliability", "n/a" } },
        };
    });

    const QList<StudentProfitability> rows = await(repository.getStudentProfitabilityReport());

    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0), (StudentProfitability { "s2", "Mona", 1500, 2000, 2, 87.26, "good" }));
    // The second row is nearly bare. The text "750.5" is read as a number, "n/a" is not one and
    // gives no value, and absent fields have no value either, so an unknown amount is not shown as
    // zero.
    EXPECT_EQ(rows.at(1),
        (StudentProfitability {
            std::nullopt, std::nullopt, 750.5, std::nullopt, std::nullopt, std::nullopt, std::nullopt }));
}

// Passed on after the console line, so that the screens can tell a failed read from a quiet
// centre.
TEST_F(AuditAndProfitabilityRead, AFailedReadIsPrintedAndPassedOn)
{
    fake.failRoute(
        "GET", "/rest/v1/audit_logs", 500, QJsonObject { { "code", "XX000" }, { "message", "audit down" } });
    const QString auditFailure = failureTextOf(failureOf(repository.getRecentAuditLogs()));
    EXPECT_TRUE(auditFailure.contains("audit down")) << auditFailure.toStdString();
    EXPECT_EQ(console.linesStartingWith("Error fetching audit logs: "),
        QStringList { "Error fetching audit logs: " + auditFailure });

    // No procedure is registered yet, so the call fails. Its wording belongs to the fake, so the
    // test checks that there is a failure and reuses the text below.
    const QString missing = failureTextOf(failureOf(repository.getStudentProfitabilityReport()));
    EXPECT_NE(missing, "(no failure)");
    // An answer that arrives but is an object, not a list. It has to count as a failure, since
    // reading it as no rows would look like a centre without students.
    fake.registerProcedure(
        "get_student_profitability", [](const FakeCall &) { return FakeReply(QJsonObject {}); });
    EXPECT_EQ(failureTextOf(failureOf(repository.getStudentProfitabilityReport())),
        "get_student_profitability did not answer a list");
    EXPECT_EQ(console.linesStartingWith("Error fetching student profitability (get_student_profitability): "),
        (QStringList { "Error fetching student profitability (get_student_profitability): " + missing,
            "Error fetching student profitability (get_student_profitability): "
            "get_student_profitability did not answer a list" }));
}

// Each read asks for the centre chosen on this machine, read when the read starts; with none
// chosen and nobody signed in, each fails with its own text before asking anything or printing.
TEST_F(AuditAndProfitabilityRead, EachReadFollowsTheCentreChosenOnThisMachine)
{
    // The procedure writes its parameters here by reference, and the last entry of the table below
    // reads them.
    QJsonObject profitabilityParams;
    fake.registerProcedure("get_student_profitability", [&](const FakeCall &call) -> FakeReply {
        profitabilityParams = call.params;
        return QJsonArray {};
    });
    enrolStudent("s1", "Ali");
    // Takes the last read, as the requests of one case may follow those of another. With no read
    // it gives a text of its own, so the comparison fails readably instead of last() running on an
    // empty list.
    const auto centreOfLastRead = [&](const QString &table) {
        const QList<FakeRequest> reads = readsOf(table);
        return reads.isEmpty() ? QStringLiteral("(no read)") : reads.last().param("center_id");
    };
    // Pairs each read with the way to learn which centre it asked for. Two send it as a filter on
    // a table; the procedure gets the bare id, so "eq." is put in front to let one expectation
    // serve all three.
    const struct
    {
        const char *name;
        std::function<std::exception_ptr()> read;
        std::function<QString()> centreAsked;
    } reads[] = {
        { "students report", [&] { return failureOf(repository.getStudentsReport({})); },
            [&] { return centreOfLastRead("student_enrollments"); } },
        { "audit trail", [&] { return failureOf(repository.getRecentAuditLogs()); },
            [&] { return centreOfLastRead("audit_logs"); } },
        { "profitability", [&] { return failureOf(repository.getStudentProfitabilityReport()); },
            [&] { return "eq." + profitabilityParams.value("p_center_id").toString(); } },
    };
    for (const auto &r : reads) {
        SCOPED_TRACE(r.name);
        // Chosen after the repository exists and different from the c1 seen in the other tests, so
        // a centre remembered from earlier would show up here.
        selectCentre(QStringLiteral("c2"));
        EXPECT_EQ(failureTextOf(r.read()), "(no failure)");
        EXPECT_EQ(r.centreAsked(), "eq.c2");

        selectCentre(std::nullopt);
        // Cleared after the successful read, so what is found below belongs to the read without a
        // centre.
        fake.clearRequests();
        console.clear();
        EXPECT_EQ(failureTextOf(r.read()), ReportsRepository::missingCentre);
        EXPECT_TRUE(fake.requests().isEmpty());
        // Unlike the failures in the tests above, this one leaves no console line; the caller
        // alone learns of it.
        EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join('\n').toStdString();
    }
}
