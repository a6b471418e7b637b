/*
 * Checks what updateStudentSubjects does when a student's course list changes: a new course leads
 * to a search for a group that fits by grade, free day and free seat, and a course no longer
 * listed is dropped with its groups. Tests set up courses, groups and memberships in the fake
 * backend, call the update for student "s1", then compare the returned report with the rows left
 * behind and the calls the enroller recorded. The enroller stands between the search and the
 * enrolment, so a test can make it refuse or let it write a membership.
 */
#include "features/students/data/students_remote_source.h"

#include "features/students/data/students_data_fixture.h"

namespace {

// The long form of the grade that some rows give as "1ث"; placement has to treat the two as equal.
const QString firstSecondary = QStringLiteral("الصف الأول الثانوي");

class StudentsDistributionTest : public StudentsDataTest
{
protected:
    // The base constructor has already run, so the tables exist and the owner is signed in. Only
    // "math" and "physics" are known courses; "ghost", used below, is left out on purpose of the
    // unknown-course case.
    StudentsDistributionTest()
    {
        fake.table("courses").insert(QJsonArray { QJsonObject { { "id", "math" }, { "name", "رياضيات" } },
            QJsonObject { { "id", "physics" }, { "name", "فيزياء" } } });
    }

    // An active group of `course` in this centre.
    static QJsonObject group(const QString &id, const QJsonValue &grade,
        const QJsonValue &day = QJsonValue::Null, const QJsonValue &capacity = QJsonValue::Null,
        const QString &course = "math")
    {
        // A null day means the group cannot clash with another, and a null capacity means it has
        // no limit. The name is derived from the id, so "g2" becomes "مجموعة g2" in the expected
        // reports.
        return QJsonObject { { "id", id }, { "group_name", "مجموعة " + id }, { "course_id", course },
            { "center_id", "c1" }, { "status", "active" }, { "grade_level", grade }, { "day_of_week", day },
            { "max_students", capacity } };
    }

    void addMembership(const QString &studentId, const QString &groupId)
    {
        // Writes the row straight to the backend, past the enroller, so setup does not show up
        // among the recorded calls.
        fake.table("student_group_enrollments")
            .insert(QJsonObject { { "student_id", studentId }, { "group_id", groupId }, { "center_id", "c1" },
                { "status", "active" } });
    }

    StudentsRemoteSource remote { enroller };
};

} // namespace

TEST_F(StudentsDistributionTest, PlacesTheStudentIntoTheFirstFittingGroupOfANewCourse)
{
    const QJsonValue none = QJsonValue::Null;
    // In each case "s1" asks for one course while already in a group that meets on day 2, and "g1"
    // already has one member. So "g1" with capacity 1 is full and the search moves on to "g2", but
    // with capacity 0 it still takes the student. "g1" on day 2 clashes and, with no other group,
    // the placement fails.
    const struct
    {
        const char *name;
        QJsonArray groups;
        QJsonValue stage;
        // When not empty, the text the enroller refuses with; the reason in the report carries it
        // after a prefix.
        QString refusal;
        QString courseId;
        // Holds just the keys that matter for the outcome. A key left out, such as reason on
        // success, reads as empty text when the expected entry is built.
        QJsonObject report;
        QStringList enrolledIn;
    } cases[] = {
        { "the first group full, the second assigned",
            { group("g1", firstSecondary, none, 1), group("g2", firstSecondary) }, firstSecondary, {}, "math",
            { { "status", "assigned" }, { "course_name", "رياضيات" }, { "group_name", "مجموعة g2" } },
            { "g2" } },
        { "a group on a busy day", { group("g1", firstSecondary, 2) }, firstSecondary, {}, "math",
            { { "status", "failed" }, { "course_name", "رياضيات" },
                { "reason", "No suitable group found (Schedule Conflict)" } },
            {} },
        { "a group without a day never conflicts", { group("g1", firstSecondary) }, firstSecondary, {},
            "math", { { "status", "assigned" }, { "course_name", "رياضيات" }, { "group_name", "مجموعة g1" } },
            { "g1" } },
        { "no capacity is never full", { group("g1", firstSecondary, 4, 0) }, firstSecondary, {}, "math",
            { { "status", "assigned" }, { "course_name", "رياضيات" }, { "group_name", "مجموعة g1" } },
            { "g1" } },
        { "a short code of the same grade", { group("g1", "1ث") }, firstSecondary, {}, "math",
            { { "status", "assigned" }, { "course_name", "رياضيات" }, { "group_name", "مجموعة g1" } },
            { "g1" } },
        { "another grade", { group("g1", "الصف الثاني الثانوي") }, firstSecondary, {}, "math",
            { { "status", "failed" }, { "course_name", "رياضيات" },
                { "reason", "No suitable group found (Stage mismatch)" } },
            {} },
        { "a student without a grade", { group("g1", firstSecondary) }, none, {}, "math",
            { { "status", "failed" }, { "course_name", "رياضيات" },
                { "reason", "No suitable group found (Stage mismatch)" } },
            {} },
        { "the enrolment refuses", { group("g1", firstSecondary) }, firstSecondary,
            "الطالب مسجل بالفعل في هذه المجموعة.", "math",
            { { "status", "failed" }, { "course_name", "رياضيات" },
                { "reason", "فشل أثناء التسكين: الطالب مسجل بالفعل في هذه المجموعة." } },
            {} },
        { "a course the backend does not know", {}, firstSecondary, {}, "ghost",
            { { "status", "failed" }, { "course_name", "مادة غير معروفة" },
                { "reason", "No suitable group found (Stage mismatch)" } },
            {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, or its memberships and courses would change the
        // outcome of this one. The courses table stays, as all cases share it.
        for (const char *name :
            { "groups", "student_group_enrollments", "student_enrollments", "student_courses" })
            fake.table(name).clear();
        enroller = std::make_shared<RecordingGroupEnroller>();
        // The source has to be rebuilt with the new enroller; otherwise it would go on using the
        // previous one, with its old calls and refusal.
        remote = StudentsRemoteSource(enroller);
        if (!c.refusal.isEmpty())
            enroller->refuse(c.refusal);
        // Not a candidate, as it teaches another course in another centre, yet its day counts as
        // taken: the student's days are gathered beyond the centre "c1".
        fake.table("groups").insert(QJsonObject { { "id", "busy" }, { "group_name", "مسائية" },
            { "course_id", "chem" }, { "center_id", "c2" }, { "status", "active" }, { "day_of_week", 2 } });
        addMembership("s1", "busy");
        fake.table("groups").insert(c.groups);
        // Takes one seat in "g1", which is what makes a capacity of 1 full.
        addMembership("other", "g1");
        // The grade is taken from this enrolment, so a null stage here is the student without a
        // grade, who matches no group.
        fake.table("student_enrollments")
            .insert(QJsonObject { { "student_id", "s1" }, { "center_id", "c1" }, { "status", "accepted" },
                { "grade_level", c.stage } });

        const PlacementReport report = await(remote.updateStudentSubjects("s1", { c.courseId }));
        // The entry's fields in order are whether the student was placed, the course name, the
        // group name and the reason.
        const PlacementEntry expected { c.report.value("status") == "assigned",
            c.report.value("course_name").toString(), c.report.value("group_name").toString(),
            c.report.value("reason").toString() };
        EXPECT_EQ(report, (PlacementReport { expected }));
        QStringList enrolledIn;
        for (const RecordingGroupEnroller::Call &call : enroller->calls) {
            // With a refusal the recorded calls are passed over, so that case expects an empty
            // list whether or not the recorder keeps a refused call.
            if (!c.refusal.isEmpty())
                continue;
            enrolledIn.append(call.groupId);
            EXPECT_EQ(call.studentId, "s1");
            EXPECT_EQ(call.notes, "تم التسكين تلقائياً عبر نظام التوزيع الذكي");
        }
        EXPECT_EQ(enrolledIn, c.enrolledIn);
        EXPECT_EQ(fake.table("student_courses").count(), 1)
            << "the course row is added whatever the placement";
    }
}

TEST_F(StudentsDistributionTest, EachPlacementSeesTheDaysTakenByTheOnesBefore)
{
    fake.table("student_enrollments")
        .insert(QJsonObject { { "student_id", "s1" }, { "center_id", "c1" }, { "status", "accepted" },
            { "grade_level", "1ث" } });
    // "m1" takes day 3, so "p1" on day 3 no longer fits and "p2" on day 5 is chosen, though "p1"
    // comes first.
    fake.table("groups").insert(QJsonArray { group("m1", firstSecondary, 3),
        group("p1", firstSecondary, 3, QJsonValue::Null, "physics"),
        group("p2", firstSecondary, 5, QJsonValue::Null, "physics") });
    // Turns each enrolment into a membership row in the fake backend, so that the days are there
    // to be read when the next course is placed.
    enroller->onEnrolled
        = [&](const RecordingGroupEnroller::Call &call) { addMembership(call.studentId, call.groupId); };

    const PlacementReport report = await(remote.updateStudentSubjects("s1", { "math", "physics" }));
    // An ASSERT, because the entries are read by index next.
    ASSERT_EQ(report.size(), 2);
    EXPECT_EQ(report[0].groupName, "مجموعة m1");
    EXPECT_EQ(report[1].groupName, "مجموعة p2") << "p1 meets on the day m1 took";
}

TEST_F(StudentsDistributionTest, DropsTheCoursesNoLongerListedAndTheirGroups)
{
    fake.table("student_enrollments")
        .insert(QJsonObject { { "student_id", "s1" }, { "center_id", "c1" }, { "grade_level", "1ث" } });
    // Both courses are active from the start, so neither update below has a new course to place
    // and both reports stay empty.
    fake.table("student_courses")
        .insert(QJsonArray {
            QJsonObject { { "student_id", "s1" }, { "course_id", "math" }, { "center_id", "c1" },
                { "status", "active" } },
            QJsonObject { { "student_id", "s1" }, { "course_id", "physics" }, { "center_id", "c1" },
                { "status", "active" } },
        });
    fake.table("groups").insert(
        QJsonArray { group("m1", "1ث"), group("p1", "1ث", QJsonValue::Null, QJsonValue::Null, "physics") });
    addMembership("s1", "m1");
    addMembership("s1", "p1");

    // Forgets the requests made so far, so the check below sees just those of the update.
    fake.clearRequests();
    EXPECT_TRUE(await(remote.updateStudentSubjects("s1", { "math", "physics" })).isEmpty());
    EXPECT_TRUE(fake.requestsTo("PATCH", "").isEmpty()) << "the same courses change nothing";

    // Leaving "physics" out marks its course row and the membership in "p1" as dropped. Neither
    // row is deleted, and "math" with "m1" stays active.
    EXPECT_TRUE(await(remote.updateStudentSubjects("s1", { "math" })).isEmpty());
    QStringList statuses;
    for (const QJsonObject &row : fake.table("student_courses").rowList())
        statuses << row.value("course_id").toString() + "=" + row.value("status").toString();
    EXPECT_EQ(statuses, (QStringList { "math=active", "physics=dropped" }));
    QStringList memberships;
    for (const QJsonObject &row : fake.table("student_group_enrollments").rowList())
        memberships << row.value("group_id").toString() + "=" + row.value("status").toString();
    EXPECT_EQ(memberships, (QStringList { "m1=active", "p1=dropped" }));
    // Covers both updates: keeping or dropping a course never enrols the student anywhere.
    EXPECT_TRUE(enroller->calls.isEmpty());
}

TEST_F(StudentsDistributionTest, FailsWithoutACentreOrWhenTheReadsBeforePlacingFail)
{
    // A failed read has to reach the caller as an exception and leave a console line, not come
    // back as an empty report.
    fake.failRoute("GET", "/rest/v1/student_enrollments", 503);
    EXPECT_ANY_THROW(await(remote.updateStudentSubjects("s1", { "math" })));
    EXPECT_TRUE(console.contains("❌ [updateStudentSubjects] Error: "));

    await(SupabaseClientManager::auth().signOut());
    try {
        await(remote.updateStudentSubjects("s1", { "math" }));
        // Without this the test would pass silently if the call returned normally.
        ADD_FAILURE() << "placed without a centre";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "Center ID not found");
    }
}
