/*
 * Checks the requests that the remote source sends and the rows they leave in the fake backend,
 * going through the real client. The fixture signs in a user of centre "c1", and courses of "c2"
 * are planted beside it to show that reads, updates and deletes stay inside the signed-in centre.
 * Failures are checked by kind as well as by text, since callers have to tell a missing course or
 * a refusal from a connection that may recover.
 */
#include "features/subjects/data/subjects_remote_source.h"

#include "core/error/record_not_found_exception.h"
#include "core/supabase/transient_failure.h"
#include "features/subjects/data/subjects_data_fixture.h"

namespace {

class SubjectsRemoteSourceTest : public SubjectsDataTest
{
protected:
    // Pass QJsonValue::Undefined to leave the status field out of the row altogether, which is
    // different from storing a null.
    void linkStudent(const QString &courseId, const QJsonValue &status)
    {
        QJsonObject link { { "course_id", courseId }, { "student_id", "s" } };
        if (!status.isUndefined())
            link.insert("status", status);
        fake.table("student_courses").insert(link);
    }

    // With no matching request the result is an empty object, so callers can look up fields
    // without checking first; last() on an empty list would not be allowed.
    QJsonObject lastBody(const QString &method, const QString &path) const
    {
        const QList<FakeRequest> sent = fake.requestsTo(method, path);
        return sent.isEmpty() ? QJsonObject() : sent.last().json().toObject();
    }

    SubjectsRemoteSource remote;
};

} // namespace

TEST_F(SubjectsRemoteSourceTest, ListsTheCentresCoursesWithTheirActiveStudents)
{
    addBackendCourse("math", "Math");
    addBackendCourse("physics", "Physics", centerId, QJsonObject { { "student_count", 40 } });
    addBackendCourse("chemistry", "Chemistry", "c2");
    // Three links for one course: "active" and the one without a status give 2, while "inactive"
    // adds to the total of 3 that is logged.
    linkStudent("math", "active");
    linkStudent("math", QJsonValue::Undefined);
    linkStudent("math", "inactive");
    linkStudent("chemistry", "active");

    const QList<Subject> subjects = await(remote.getSubjects());

    ASSERT_EQ(idsOf(subjects), (QStringList { "math", "physics" }));
    EXPECT_EQ(subjects[0].studentCount, 2) << "active and no status count, inactive does not";
    EXPECT_EQ(subjects[1].studentCount, 0) << "the backend's own count is replaced";
    EXPECT_EQ(subjects[0].fee, 300);
    EXPECT_TRUE(console.contains("📥 [getSubjects] Fetching from courses for center: c1"));
    EXPECT_TRUE(console.contains("📥 [getSubjects] Data Loaded: 2"));
    EXPECT_TRUE(console.contains("   📚 Math: student_courses=3, active=2"));
}

TEST_F(SubjectsRemoteSourceTest, WithoutACentreNothingIsAskedOfTheBackend)
{
    await(SupabaseClientManager::auth().signOut());
    // Signing out sends its own traffic, so the record is emptied afterwards and before the calls
    // under test.
    fake.clearRequests();
    const auto expectNoCenter = [&](std::exception_ptr failure) {
        // Rethrowing a null exception_ptr is undefined behaviour, so this has to stop the lambda
        // when the call did not fail.
        ASSERT_TRUE(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            EXPECT_STREQ(error.what(), "Center ID غير موجود");
        }
    };
    expectNoCenter(failureOf(remote.getSubjects()));
    expectNoCenter(failureOf(remote.addSubject(subject("s1"))));
    expectNoCenter(failureOf(remote.updateSubject(subject("s1"))));
    expectNoCenter(failureOf(remote.deleteSubject("s1")));
    EXPECT_TRUE(fake.requestsTo("", "/rest/v1/courses").isEmpty());
    // A missing centre is reported through the exception alone; no error line is logged for it.
    EXPECT_TRUE(linesStartingWith("❌").isEmpty());
}

TEST_F(SubjectsRemoteSourceTest, AnAddWritesANewCodeAndLinksTheAddingTeacherWhenThereIsOne)
{
    const struct
    {
        const char *name;
        const char *teacherId; // none: the user has no teacher record and none can be made
        const char *subjectId;
    } cases[] = {
        { "a teacher", "t1", "math" },
        { "no teacher record", nullptr, "physics" },
        { "an empty id is left to the backend", "t1", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture. Without this reset, "t1" from the first case would still be
        // saved when the case without a teacher runs.
        KeyValueStore::instance().remove("current_teacher_id");
        if (c.teacherId)
            saveTeacherId(c.teacherId);
        fake.table("teacher_courses").clear();

        const Subject stored = await(remote.addSubject(subject(c.subjectId, "Math 1")));

        const QJsonObject sent = lastBody("POST", "/rest/v1/courses");
        // An empty id is left out of the body instead of being sent as an empty string; the stored
        // subject must still come back with an id.
        EXPECT_EQ(sent.contains("id"), QString(c.subjectId) != "");
        // The name "Math 1" gives a code that begins with "MAT-"; what follows the prefix is left
        // open here.
        EXPECT_TRUE(sent.value("code").toString().startsWith("MAT-"));
        EXPECT_EQ(sent.value("center_id"), "c1");
        EXPECT_FALSE(stored.id.isEmpty());
        // Looks at the first character, which is the terminating zero for the empty id; in that
        // case the returned id cannot be known beforehand.
        if (*c.subjectId) {
            EXPECT_EQ(stored.id, c.subjectId);
        }
        const std::optional<QJsonObject> row = fake.table("courses").find("id", stored.id);
        ASSERT_TRUE(row);
        const QList<QJsonObject> links = fake.table("teacher_courses").rowList();
        // The teacher is recorded twice, in the course row itself and as a link row, and both must
        // name the same teacher.
        if (c.teacherId) {
            EXPECT_EQ(row->value("teacher_id"), c.teacherId);
            ASSERT_EQ(links.size(), 1);
            EXPECT_EQ(links[0].value("teacher_id"), c.teacherId);
            EXPECT_EQ(links[0].value("course_id"), stored.id);
        } else {
            EXPECT_FALSE(sent.contains("teacher_id"));
            EXPECT_TRUE(links.isEmpty());
        }
    }
}

TEST_F(SubjectsRemoteSourceTest, AnUpdateKeepsTheCodeAndTheTeacherAndStaysInTheCentre)
{
    addBackendCourse(
        "math", "Math", centerId, QJsonObject { { "code", "MAT-11111" }, { "teacher_id", "t-other" } });
    addBackendCourse("bio", "Biology", "c2", QJsonObject { { "code", "BIO-22222" } });
    // Differs from the course's "t-other", so an update that wrote the current user's teacher into
    // the row would show up below.
    saveTeacherId("t-owner");

    await(remote.updateSubject(subject("math", "Algebra", 400)));
    clock->advance(1000);
    await(remote.updateSubject(subject("math", "Algebra II", 450)));
    // This completes without an exception: a course of another centre is not matched, so nothing
    // is changed and nothing is reported.
    await(remote.updateSubject(subject("bio", "Stolen", 1)));

    for (const FakeRequest &patch : fake.requestsTo("PATCH", "/rest/v1/courses")) {
        EXPECT_FALSE(patch.json().toObject().contains("code"));
        EXPECT_FALSE(patch.json().toObject().contains("teacher_id"));
    }
    const QJsonObject math = *fake.table("courses").find("id", "math");
    EXPECT_EQ(math.value("name"), "Algebra II");
    EXPECT_EQ(math.value("fee"), 450);
    EXPECT_EQ(math.value("code"), "MAT-11111");
    EXPECT_EQ(math.value("teacher_id"), "t-other");
    const QJsonObject bio = *fake.table("courses").find("id", "bio");
    EXPECT_EQ(bio.value("name"), "Biology");
    EXPECT_EQ(bio.value("center_id"), "c2");
}

TEST_F(SubjectsRemoteSourceTest, ReadingOneCourseTellsAMissingCourseFromAFailedRequest)
{
    addBackendCourse("math", "Math", centerId, QJsonObject { { "grade_level", "الصف الأول الثانوي" } });
    addBackendCourse("bio", "Biology", "c2");

    const Subject math = await(remote.getSubject("math"));
    EXPECT_EQ(math.name, "Math");
    EXPECT_EQ(math.gradeLevel, "الصف الأول الثانوي");

    // The first id exists nowhere and the second belongs to "c2"; both have to look equally
    // missing from this centre.
    for (const char *id : { "nothing-here", "bio" }) {
        SCOPED_TRACE(id);
        try {
            await(remote.getSubject(id));
            ADD_FAILURE() << "a course this centre lacks was read";
        } catch (const RecordNotFoundException &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("فشل في جلب المادة: ")) << error.what();
        }
    }

    // Now the course exists but the backend cannot be reached. The message begins with the same
    // words as for a missing course, so the exception type and isTransientFailure are what tell
    // the two apart.
    fake.goAway();
    const std::exception_ptr failure = failureOf(remote.getSubject("math"));
    EXPECT_TRUE(isTransientFailure(failure));
    try {
        std::rethrow_exception(failure);
    } catch (const RecordNotFoundException &) {
        ADD_FAILURE() << "a failed request read as a missing course";
    } catch (const std::exception &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("فشل في جلب المادة: ")) << error.what();
    }
}

TEST_F(SubjectsRemoteSourceTest, DeletesOnlyThisCentresCourseAndPassesRefusalsOn)
{
    addBackendCourse("math", "Math");
    addBackendCourse("bio", "Biology", "c2");

    await(remote.deleteSubject("math"));
    // Deleting another centre's course also ends quietly, with the row left in place.
    await(remote.deleteSubject("bio"));
    EXPECT_FALSE(fake.table("courses").find("id", "math"));
    EXPECT_TRUE(fake.table("courses").find("id", "bio"));

    // A refusal for a row that is still referenced. It must not pass as transient, because sending
    // the same delete again would not help.
    fake.failRoute("DELETE", "/rest/v1/courses", 409,
        QJsonObject { { "code", "23503" }, { "message", "still referenced" } });
    const std::exception_ptr failure = failureOf(remote.deleteSubject("bio"));
    EXPECT_FALSE(isTransientFailure(failure));
    // One line for three deletes: the one that matched no row logged no error.
    EXPECT_EQ(linesStartingWith("❌ [deleteSubject] Error: ").size(), 1);
}
