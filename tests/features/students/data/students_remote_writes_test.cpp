/*
 * Runs the remote students source against the fake backend and then reads the fake's tables to see
 * which rows each write left. An add stores the student row before the enrolment row, so the tests
 * also stop it between the two and repeat it. Updates and deletes run on a student enrolled in two
 * centres, which shows a write that reaches past the signed-in one. Failures come from route rules
 * on the fake, or from signing out before the call.
 */
#include "features/students/data/students_remote_source.h"

#include <QRegularExpression>

#include "core/error/app_exceptions.h"
#include "core/supabase/transient_failure.h"
#include "features/students/data/students_data_fixture.h"

namespace {

class StudentsRemoteWritesTest : public StudentsDataTest
{
protected:
    static Student newStudent(const QString &id = "s1")
    {
        Student student;
        student.id = id;
        student.name = "منى";
        student.phone = "01000000001";
        student.stage = "الصف الأول الثانوي";
        student.email = "";
        student.parentPhone = "01222222222";
        student.discountType = "fixed";
        student.discountValue = 50;
        return student;
    }

    StudentsRemoteSource remote { enroller };
};

// Anchored, so the whole text has to match: three digits of milliseconds and a zone are both
// required. "2026-01-15T09:00:00.000Z" passes, the same text without its Z does not.
const QRegularExpression zonedTime(
    QRegularExpression::anchoredPattern(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d))"));

} // namespace

TEST_F(StudentsRemoteWritesTest, AddsTheStudentRowAndItsEnrolmentAndGivesTheInvitationCodes)
{
    Student student = newStudent();
    // With no code on the student, the STD- code checked below has to come from the add itself.
    student.studentCode.reset();
    student.subjectIds = { "math" };
    const AddedStudent added = await(remote.addStudent(student));

    const QJsonObject row = *fake.table("students").find("id", "s1");
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(R"(STD-\d{8})"))
                    .match(row.value("student_code").toString())
                    .hasMatch())
        << row.value("student_code").toString().toStdString();
    EXPECT_TRUE(row.value("email").isNull()) << "an empty e-mail is stored as null";
    EXPECT_EQ(row.value("academic_year").toString(), "الصف الأول الثانوي");
    EXPECT_EQ(row.value("guardian_phone").toString(), "01222222222");
    EXPECT_EQ(row.value("discount_value").toDouble(), 50);
    EXPECT_TRUE(zonedTime.match(row.value("created_at").toString()).hasMatch())
        << "times are sent with their zone";

    const QJsonObject enrollment = *fake.table("student_enrollments").find("student_id", "s1");
    EXPECT_EQ(enrollment.value("center_id").toString(), "c1");
    EXPECT_EQ(enrollment.value("status").toString(), "accepted");
    EXPECT_EQ(enrollment.value("grade_level").toString(), "الصف الأول الثانوي");
    EXPECT_EQ(fake.table("student_courses").count(), 1);

    EXPECT_EQ(added.codes.studentCode, enrollment.value("invitation_code").toString())
        << "the invitation code, not the student's own code";
    EXPECT_EQ(added.codes.parentCode, enrollment.value("parent_invitation_code").toString());
    EXPECT_EQ(added.studentId, "s1");
    EXPECT_FALSE(added.offline);
}

TEST_F(StudentsRemoteWritesTest, AnAddThatFailedAfterItsStudentRowSucceedsWhenRepeated)
{
    // The rule holds for one request only: the student row gets through, its enrolment fails, and
    // the repeat below succeeds without the rule being cleared.
    fake.failRoute("POST", "/rest/v1/student_enrollments", 503, {}, 1);
    const std::exception_ptr failure = failureOf(remote.addStudent(newStudent()));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(errorText(failure).startsWith("فشل في إضافة الطالب: "));
    EXPECT_TRUE(isTransientFailure(failure)) << "the wrapped failure keeps its kind";
    EXPECT_EQ(fake.table("students").count(), 1) << "the student row stays";

    // The repeat sends the same id, so it has to accept the student row that is already there
    // instead of failing on it or storing a second one.
    EXPECT_NO_THROW(await(remote.addStudent(newStudent())));
    EXPECT_EQ(fake.table("students").count(), 1);
    EXPECT_EQ(fake.table("student_enrollments").count(), 1);
    EXPECT_NO_THROW(await(remote.addStudent(newStudent()))) << "a third time changes nothing either";
    EXPECT_EQ(fake.table("student_enrollments").count(), 1);
}

TEST_F(StudentsRemoteWritesTest, RefusesAnAddWithoutACentre)
{
    // The centre comes from the signed-in user, so signing out leaves the add without one. The
    // empty table at the end shows that this is found before the first row is written.
    await(SupabaseClientManager::auth().signOut());
    try {
        await(remote.addStudent(newStudent()));
        ADD_FAILURE() << "added without a centre";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "فشل في إضافة الطالب: Center ID is not available");
    }
    EXPECT_EQ(fake.table("students").count(), 0);
}

TEST_F(StudentsRemoteWritesTest, UpdatesTheRowsOfThisCentreWithTheEnrolmentStatus)
{
    // One student with two enrolments: the c2 row is the control that no update may touch. The
    // link to user "u1" lets the test see the new name reach the users table too.
    addBackendStudent("s1", "منى", centerId, { { "student_user_id", "u1" } });
    addBackendStudent("s1", "منى", "c2", { { "status", "accepted" } });
    fake.table("users").insert(QJsonObject { { "id", "u1" }, { "full_name", "منى" } });

    // Overdue has no enrolment status of its own and is written as accepted, like active. Active
    // comes last, after suspended, so its "accepted" is a real change and not a value left from
    // the start.
    const struct
    {
        StudentStatus status;
        const char *written;
    } cases[] = {
        { StudentStatus::overdue, "accepted" },
        { StudentStatus::inactive, "rejected" },
        { StudentStatus::suspended, "suspended" },
        { StudentStatus::active, "accepted" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        Student student = newStudent();
        student.name = "منى أحمد";
        student.status = c.status;
        await(remote.updateStudent(student));
        // Each centre has one row, so each string ends up with that row's status. A lost row would
        // leave its string empty and fail the comparison.
        QString thisCentre, otherCentre;
        for (const QJsonObject &row : fake.table("student_enrollments").rowList())
            (row.value("center_id") == "c1" ? thisCentre : otherCentre) = row.value("status").toString();
        EXPECT_EQ(thisCentre, c.written);
        EXPECT_EQ(otherCentre, "accepted");
    }
    const QJsonObject row = *fake.table("students").find("id", "s1");
    EXPECT_EQ(row.value("full_name").toString(), "منى أحمد");
    EXPECT_EQ(row.value("email").toString(), "") << "an update writes the e-mail as it is";
    EXPECT_EQ(row.value("discount_type").toString(), "fixed");
    EXPECT_EQ(fake.table("users").find("id", "u1")->value("full_name").toString(), "منى أحمد");

    // The updates above sent PATCH requests, so the log is emptied first. The empty path then asks
    // about PATCH requests to every route.
    fake.clearRequests();
    EXPECT_NO_THROW(await(remote.updateStudent(newStudent("elsewhere"))));
    EXPECT_TRUE(fake.requestsTo("PATCH", "").isEmpty()) << "a student of no enrolment here is left alone";
}

TEST_F(StudentsRemoteWritesTest, DeletingEndsOnlyThisCentresEnrolment)
{
    // The student row has to outlive the delete, because the c2 enrolment still refers to it.
    addBackendStudent("s1", "منى", centerId);
    addBackendStudent("s1", "منى", "c2");
    await(remote.deleteStudent("s1"));
    const QList<QJsonObject> left = fake.table("student_enrollments").rowList();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].value("center_id").toString(), "c2");
    EXPECT_EQ(fake.table("students").count(), 1);
}
