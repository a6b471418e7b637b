/*
 * Checks the reading side of StudentsRemoteSource against the fake backend: the roster, one
 * student, a scanned code, invitation codes and courses. The roster has two paths: the procedure
 * get_students_roster when a test has called registerRoster, and otherwise a fallback that joins
 * enrolments, users and students and does its own filtering and paging. Most tests also add rows
 * for centre "c2", to show that a read keeps to the signed-in centre. Without a centre, the roster
 * read gives an empty list while the course read throws.
 */
#include "features/students/data/students_remote_source.h"

#include "core/error/record_not_found_exception.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/transient_failure.h"
#include "features/students/data/students_data_fixture.h"
#include "platform/key_value_store.h"

namespace {

class StudentsRemoteReadsTest : public StudentsDataTest
{
protected:
    StudentsRemoteSource remote { enroller };
};

} // namespace

TEST_F(StudentsRemoteReadsTest, TakesTheWholeRosterPageByPageUntilAPageComesBackShort)
{
    // Without this call the source would take the fallback path and rosterCalls would stay empty.
    registerRoster();
    // Ids are padded to three digits, "s000" to "s500", so text order equals number order. With
    // 501 students the second page is not full, which ends the reading after two calls.
    for (int i = 0; i < 501; ++i)
        addBackendStudent(
            QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("طالب %1").arg(i));
    addBackendStudent("other", "من مركز آخر", "c2");

    const QList<Student> all = await(remote.getStudents());
    EXPECT_EQ(all.size(), 501);
    ASSERT_EQ(rosterCalls.size(), 2);
    EXPECT_EQ(rosterCalls[0].value("p_page").toInt(), 1);
    EXPECT_EQ(rosterCalls[1].value("p_page").toInt(), 2);
    EXPECT_EQ(rosterCalls[0].value("p_center_id").toString(), "c1");

    // Either field of the query switches to a single page, and the other gets a default. Page 3 at
    // 20 rows covers students 41 to 60, so with 501 students it comes back full.
    const struct
    {
        const char *name;
        StudentsQuery query;
        int page;
        int limit;
    } cases[] = {
        { "a limit alone asks for page 1", { .limit = 5 }, 1, 5 },
        { "a page alone asks for 20 rows", { .page = 3 }, 3, 20 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the count of one shows that a paged query is not followed by further
        // pages, although its page came back full.
        rosterCalls.clear();
        const QList<Student> page = await(remote.getStudents(c.query));
        ASSERT_EQ(rosterCalls.size(), 1);
        EXPECT_EQ(rosterCalls[0].value("p_page").toInt(), c.page);
        EXPECT_EQ(rosterCalls[0].value("p_limit").toInt(), c.limit);
        EXPECT_EQ(rosterCalls[0].value("p_search_query").toString(), "");
        EXPECT_TRUE(rosterCalls[0].value("p_status").isNull());
        EXPECT_EQ(page.size(), c.limit);
    }

    await(SupabaseClientManager::auth().signOut());
    // Cleared after the sign-out, so that the check sees what getStudents sends: without a centre
    // it must not ask for any rows.
    fake.clearRequests();
    EXPECT_TRUE(await(remote.getStudents()).isEmpty()) << "no centre";
    EXPECT_TRUE(fake.requestsTo("", "/rest/v1").isEmpty());
}

TEST_F(StudentsRemoteReadsTest, WithoutTheProcedureJoinsEnrolmentsUsersAndStudents)
{
    // The account is linked to "s1" by student_user_id. Its name, phone and picture win over the
    // students row, while the discount still comes from that row.
    fake.table("users").insert(QJsonObject { { "id", "u1" }, { "full_name", "سارة من الحساب" },
        { "phone", "0111" }, { "avatar_url", "https://img/u1.png" } });
    addBackendStudent("s1", "سارة من الجدول", centerId,
        { { "student_user_id", "u1" }, { "status", "ACCEPTED" } },
        { { "discount_type", "percentage" }, { "discount_value", 10 }, { "discount_reason", "أخوة" } });
    // Has no account, so name, phone and picture come from the students row. "Rejected" maps to
    // inactive and "ACCEPTED" above to active, whatever the case of the letters.
    addBackendStudent("s2", "عمر", centerId, { { "status", "Rejected" } },
        { { "phone", "0122" }, { "avatar_url", "https://img/s2.png" } });
    // An enrolment with no students row still gives a student, named "Unknown" with an empty phone
    // and no picture. The unknown status "frozen" reads as active.
    fake.table("student_enrollments")
        .insert(QJsonObject { { "student_id", "s3" }, { "center_id", centerId }, { "status", "frozen" } });
    addBackendStudent("x1", "من مركز آخر", "c2");

    const QList<Student> students = await(remote.getStudents());
    ASSERT_EQ(idsOf(students), (QStringList { "s1", "s2", "s3" }));
    const struct
    {
        QString name;
        QString phone;
        std::optional<QString> photo;
        StudentStatus status;
    } expected[] = {
        { "سارة من الحساب", "0111", "https://img/u1.png", StudentStatus::active },
        { "عمر", "0122", "https://img/s2.png", StudentStatus::inactive },
        { "Unknown", "", std::nullopt, StudentStatus::active },
    };
    // Safe to index, as the ASSERT above has fixed the ids and their order.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(students[i].id.toStdString());
        EXPECT_EQ(students[i].name, expected[i].name);
        EXPECT_EQ(students[i].phone, expected[i].phone);
        EXPECT_EQ(students[i].imageUrl, expected[i].photo);
        EXPECT_EQ(students[i].status, expected[i].status);
    }
    EXPECT_EQ(students[0].discountType, "percentage");
    EXPECT_EQ(students[0].discountValue, 10);
    EXPECT_TRUE(console.contains("⚠️ [StudentsRemote] RPC Failed - Fallback to Legacy Query: "));
}

TEST_F(StudentsRemoteReadsTest, AFailedUsersReadOfTheFallbackEndsTheStudentsReadBeforeItIsPassedOn)
{
    fake.table("users").insert(QJsonObject { { "id", "u1" }, { "full_name", "سارة" } });
    for (int i = 1; i <= 3; ++i)
        addBackendStudent(QStringLiteral("s%1").arg(i), QStringLiteral("طالب %1").arg(i), centerId,
            { { "student_user_id", "u1" } });
    // Just the users read fails; the students read is left to succeed and may still be under way
    // at that moment.
    fake.failRoute(
        "GET", "/rest/v1/users", 500, QJsonObject { { "code", "XX000" }, { "message", "users down" } });

    try {
        await(remote.getStudents());
        ADD_FAILURE() << "a roster was answered without its users";
    } catch (const std::exception &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("users down")) << error.what();
    }
    // The error must be passed on only once the other read has ended, or a request would outlive
    // the call that started it.
    EXPECT_FALSE(SupabaseClientManager::sharedClient()->hasRunningRequests())
        << "the students read still runs after the failure was passed on";
}

TEST_F(StudentsRemoteReadsTest, TheFallbackRosterIsFilteredAndPagedHere)
{
    // Odd numbers get the long form of one grade and even numbers another, "1ث", so a grade filter
    // keeps every second student.
    for (int i = 1; i <= 25; ++i)
        addBackendStudent(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("Student %1").arg(i), centerId,
            { { "grade_level", i % 2 ? "الصف الثاني الابتدائي" : "1ث" } });

    // Of 25 students, page 2 at 20 rows holds the last five and page 3 none.
    const QList<Student> page2 = await(remote.getStudents({ .page = 2, .limit = 20 }));
    EXPECT_EQ(idsOf(page2), (QStringList { "s21", "s22", "s23", "s24", "s25" }));
    EXPECT_TRUE(await(remote.getStudents({ .page = 3, .limit = 20 })).isEmpty()) << "paging ends";

    // The search ignores case and matches part of the name: "student 1" fits 1 and 10 to 19. The
    // short code "2ب" stands for the long form given to the odd numbers, which leaves 1, 11, 13,
    // 15, 17 and 19.
    const QList<Student> found
        = await(remote.getStudents({ .searchQuery = "student 1", .gradeLevel = "2ب" }));
    EXPECT_EQ(idsOf(found), (QStringList { "s01", "s11", "s13", "s15", "s17", "s19" }));
}

TEST_F(StudentsRemoteReadsTest, ReadsOneStudentOfThisCentre)
{
    // The same student is enrolled in two centres with different grades; the "c2" rows go in
    // first, so taking the first match would give "1ث".
    addBackendStudent("s1", "منى", "c2", { { "grade_level", "1ث" } });
    addBackendStudent("s1", "منى", centerId, { { "grade_level", "2ث" }, { "status", "suspended" } });

    const Student student = await(remote.getStudent("s1"));
    EXPECT_EQ(student.name, "منى");
    EXPECT_EQ(student.stage, "2ث") << "the grade of this centre's enrolment";
    EXPECT_EQ(student.status, StudentStatus::suspended);

    try {
        await(remote.getStudent("nobody"));
        ADD_FAILURE() << "a missing student was found";
    } catch (const RecordNotFoundException &error) {
        // An id without a student has its own exception type, apart from the connection failure
        // below.
        EXPECT_STREQ(error.what(), "فشل في جلب الطالب: الطالب غير موجود");
    }

    fake.goAway();
    try {
        await(remote.getStudent("s1"));
        ADD_FAILURE() << "read without a backend";
    } catch (...) {
        // A lost connection must stay recognisable as transient and not turn into a missing
        // student. The exception is examined inside the handler, where current_exception still
        // refers to it.
        EXPECT_TRUE(isTransientFailure(std::current_exception()));
    }
}

TEST_F(StudentsRemoteReadsTest, MatchesAScannedCodeAsOneWholeValue)
{
    // The code holds a comma, dots and parentheses, which are syntax in a PostgREST filter, so it
    // has to be sent as one quoted value.
    addBackendStudent("s1", "منى", centerId, {}, { { "student_code", "A,1.(2)" } });
    addBackendStudent("s2", "عمر", centerId, {}, { { "student_code", "B2" } });
    addBackendStudent(
        "s3", "ليلى", centerId, { { "student_user_id", "user-3" } }, { { "student_code", "C3" } });
    addBackendStudent("s4", "هدى", "c2", {}, { { "student_code", "D4" } });

    // Spaces around a code are trimmed, and part of a code finds nothing. A student's own id or
    // account id works as well as the code, but "D4" belongs to "c2" and is not found.
    const struct
    {
        const char *code;
        std::optional<QString> id;
    } cases[] = {
        { "  A,1.(2) ", "s1" },
        { "A,1", std::nullopt },
        { "x).or(id.neq.0", std::nullopt },
        { "s2", "s2" },
        { "user-3", "s3" },
        { "D4", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const std::optional<Student> found = await(remote.getStudentByBarcode(c.code));
        // Reduces the result to an optional id, so that found and not found are compared in the
        // same way.
        EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, c.id);
    }
}

TEST_F(StudentsRemoteReadsTest, GivesTheInvitationCodesAndCoursesOfThisCentre)
{
    // The other centre's codes go in first, so a read that ignored the centre could return
    // "OTHER".
    addBackendStudent(
        "s1", "منى", "c2", { { "invitation_code", "OTHER" }, { "parent_invitation_code", "OTHER-P" } });
    addBackendStudent(
        "s1", "منى", centerId, { { "invitation_code", "INV" }, { "parent_invitation_code", "PAR" } });
    EXPECT_EQ(await(remote.getInvitationCodes("s1")), (InvitationCodes { "INV", "PAR" }));
    // An unknown student gives empty codes here, not an exception as getStudent does.
    EXPECT_EQ(await(remote.getInvitationCodes("nobody")), InvitationCodes {});

    fake.table("courses").insert(QJsonObject { { "id", "math" }, { "name", "رياضيات" }, { "fee", 150 } });
    // The same course is listed once per centre; a read that ignored the centre would return
    // "math" twice.
    fake.table("student_courses")
        .insert(QJsonArray {
            QJsonObject { { "student_id", "s1" }, { "course_id", "math" }, { "center_id", centerId },
                { "status", "active" } },
            QJsonObject { { "student_id", "s1" }, { "course_id", "math" }, { "center_id", "c2" },
                { "status", "active" } },
        });
    EXPECT_EQ(await(remote.getStudentSubjectIds("s1")), (QStringList { "math" }));
    const StudentCourses courses = await(remote.getStudentSubjectsWithTeachers("s1"));
    ASSERT_EQ(courses.size(), 1);
    // No teacher names were set up, so the list at the end is empty.
    EXPECT_EQ(courses[0], (StudentCourse { true, "math", QStringLiteral("رياضيات"), 150, true, {} }));

    await(SupabaseClientManager::auth().signOut());
    try {
        await(remote.getStudentSubjectIds("s1"));
        ADD_FAILURE() << "no centre";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "Center ID not found");
    }
}
