/*
 * Runs enrolment rows through insert, update and select on a real database file. The first test
 * shows that the enrolment date is plain text, neither parsed nor normalised on the way in or out.
 * The second takes one batch of three enrolments through a sync mark and then a withdrawal, each
 * step relying on the rows the step before it left.
 */
#include "core/database/group_enrollments_table.h"

#include <gtest/gtest.h>

#include "core/database/batch.h"
#include "core/database/database_test_fixture.h"

namespace {

// Members not named here stay absent, so the sync mark and the update time are left to the table's
// defaults.
GroupEnrollmentsCompanion enrolment(const QString &id, const QString &studentId, const QString &date)
{
    return GroupEnrollmentsCompanion {
        .id = id, .groupId = "g1", .studentId = studentId, .enrollmentDate = date, .status = "active"
    };
}

} // namespace

TEST_F(DatabaseTest, EnrolmentDateIsKeptAsTheTextWritten)
{
    db.groupEnrollments().insertOrUpdate(enrolment("e1", "st1", "2026-01-15T12:00:00.000"));
    db.groupEnrollments().insertOrUpdate(enrolment("e2", "st2", "2026-01-15T10:00:00.000Z"));
    GroupEnrollment first = db.groupEnrollments().selectOne(GroupEnrollments::id.equals("e1"));
    GroupEnrollment second = db.groupEnrollments().selectOne(GroupEnrollments::id.equals("e2"));
    EXPECT_EQ(first.enrollmentDate, "2026-01-15T12:00:00.000");
    EXPECT_EQ(second.enrollmentDate, "2026-01-15T10:00:00.000Z");
    EXPECT_EQ(second.toJson().value("enrollmentDate").toString(), "2026-01-15T10:00:00.000Z");

    // Rows that name the same instant in two texts are different rows.
    second.id = first.id;
    // With the id, student and update time made equal, the date text is the only difference left
    // for the comparison to find.
    second.studentId = first.studentId;
    second.updatedAt = first.updatedAt;
    EXPECT_NE(first, second);
}

TEST_F(DatabaseTest, WithdrawalMarksEveryEnrolmentOfTheStudentInTheGroup)
{
    db.batch([&](Batch &batch) {
        batch.insert(db.groupEnrollments(), enrolment("e1", "st1", "2026-01-01T10:00:00.000"));
        batch.insert(db.groupEnrollments(), enrolment("e2", "st1", "2026-01-02T10:00:00.000"));
        batch.insert(db.groupEnrollments(), enrolment("e3", "st2", "2026-01-03T10:00:00.000"));
    });
    // All three rows start as synced, so the two unsynced rows counted further down can only come
    // from the withdrawal.
    GroupEnrollmentsCompanion synced;
    synced.isSynced = true;
    db.groupEnrollments().update(synced, GroupEnrollments::id.isIn({ "e1", "e2", "e3" }));

    GroupEnrollmentsCompanion withdrawn;
    withdrawn.status = "withdrawn";
    withdrawn.isSynced = false;
    withdrawn.updatedAt = QDateTime::currentDateTime();
    // e1 and e2 are both st1 in g1, so the update reports 2; e3 belongs to st2 and keeps its
    // status and its sync mark.
    EXPECT_EQ(db.groupEnrollments().update(withdrawn,
                  GroupEnrollments::studentId.equals("st1") && GroupEnrollments::groupId.equals("g1")),
        2);

    const QList<GroupEnrollment> active = db.groupEnrollments().select(
        GroupEnrollments::groupId.equals("g1") && GroupEnrollments::status.equals("active"));
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active.first().studentId, "st2");
    EXPECT_TRUE(active.first().isSynced);
    EXPECT_EQ(db.groupEnrollments().count(GroupEnrollments::isSynced.equals(false)), 2);

    GroupEnrollmentsCompanion missingStatus = enrolment("e4", "st3", "2026-01-04T10:00:00.000");
    // Takes back the status the helper set, leaving it as the only problem to report.
    missingStatus.status = Field<QString>::absent();
    try {
        db.groupEnrollments().insert(missingStatus);
        FAIL() << "the enrolment was stored";
    } catch (const InvalidDataException &error) {
        EXPECT_EQ(error.problems(), QStringList { "status is required but absent" });
    }
}
