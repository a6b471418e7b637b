/*
 * Runs enrolment, withdrawal, transfer and member listing against a fake backend and a local
 * database, and checks what each leaves behind. The tests seed backend rows, call the repository
 * or the remote source directly, then compare the backend tables, the local membership rows and
 * the queue of pending operations. Two outcomes must stay apart: a refusal by the backend goes to
 * the caller and is not queued, while a call that cannot reach the backend is kept locally as
 * unsynced and queued. The network state is therefore set before the repository is called wherever
 * the online path is wanted. Expected dates and months are constants, so they hold only with the
 * fixture's fixed clock.
 */
#include "features/groups/data/groups_repository.h"

#include "core/database/app_database.h"
#include "features/groups/data/groups_data_fixture.h"
#include "features/students/data/students_remote_source.h"
#include "shared/data/group_enroller.h"

namespace {

class GroupsEnrollmentTest : public GroupsDataTest
{
protected:
    // Selects by student alone, so withdrawn and transferred rows and rows of other groups are
    // returned too. It reads the table directly, which shows what was stored and not what the
    // repository would merge.
    QList<GroupEnrollment> localMemberships(const QString &studentId)
    {
        return database->groupEnrollments().select(GroupEnrollments::studentId.equals(studentId));
    }

    // Gives one "group:status" text per backend row, for example "from:transferred". The lists are
    // compared in row order, so the order of the inserts is part of what is expected.
    QStringList backendStatuses(const QString &studentId)
    {
        QStringList statuses;
        for (const QJsonObject &row : rowsOf("student_group_enrollments", "student_id", studentId))
            statuses.append(row.value("group_id").toString() + ":" + row.value("status").toString());
        return statuses;
    }

    GroupsRemoteSource remote;
    GroupsRepository repository { NetworkMonitor::instance() };
};

} // namespace

TEST_F(GroupsEnrollmentTest, EveryRefusalReachesTheCallerAndLeavesNothingLocal)
{
    // Offline, the repository would queue these enrolments and no refusal would come back.
    setOnline(true);
    // The key makes the fake reject a second row for the same student and group. The withdrawn
    // member below depends on it.
    fake.table("student_group_enrollments")
        .addUniqueKey({ "student_id", "group_id" }, "sge_student_group_key");
    // The group sits exactly on its limit: 20 members against a maximum of 20. The next student
    // must be refused, which pins the boundary.
    addBackendGroup("full", { { "max_students", 20 } });
    for (int i = 0; i < 20; ++i)
        addBackendMembership(QStringLiteral("m%1").arg(i), "full");
    addBackendGroup("paused", { { "status", "suspended" }, { "group_name", "المتوقفة" } });
    addBackendGroup("old", { { "status", "archived" }, { "group_name", "القديمة" } });
    // This group exists, but in centre "c2". The caller gets the same text as for a missing group,
    // so nothing tells that another centre has it.
    addBackendGroup("foreign", {}, "c2");
    addBackendGroup("open");
    addBackendMembership("member", "open");
    addBackendMembership("left", "open", "withdrawn");

    const struct
    {
        const char *group;
        const char *student;
        const char *refusal;
    } cases[] = {
        { "full", "s1", "عذراً، المجموعة ممتلئة (20/20). يرجى اختيار مجموعة أخرى." },
        { "paused", "s1", "لا يمكن التسجيل في مجموعة معطلة أو مؤرشفة (المتوقفة)" },
        { "old", "s1", "لا يمكن التسجيل في مجموعة معطلة أو مؤرشفة (القديمة)" },
        { "missing", "s1", "المجموعة غير موجودة على السيرفر بعد (يرجى المزامنة أولاً)." },
        { "foreign", "s1", "المجموعة غير موجودة على السيرفر بعد (يرجى المزامنة أولاً)." },
        { "open", "member", "الطالب مسجل بالفعل في هذه المجموعة." },
        // The backend's own rule: one row per student and group.
        { "open", "left", "الطالب مسجل بالفعل في هذه المجموعة." },
    };
    for (const auto &c : cases) {
        // One operand has to be a std::string, as two plain character pointers cannot be added.
        SCOPED_TRACE(c.group + std::string(" / ") + c.student);
        EXPECT_EQ(
            failureOf(repository.enrollStudentInGroup(c.group, c.student)), QString::fromUtf8(c.refusal));
        // This holds for "member" and "left" too: their memberships were put on the backend only,
        // and a refusal must not copy them here.
        EXPECT_TRUE(localMemberships(c.student).isEmpty());
    }
    // A refusal is final. Were it queued, a later sync would send the same enrolment again.
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_EQ(rowsOf("student_group_enrollments", "group_id", "full").size(), 20);
}

TEST_F(GroupsEnrollmentTest, AGroupWithoutCapacityTakesEveryone)
{
    setOnline(true);
    // A maximum of 0 means no limit. With 25 members already in, comparing the count with 0 would
    // refuse the 26th student.
    addBackendGroup("open", { { "max_students", 0 } });
    for (int i = 0; i < 25; ++i)
        addBackendMembership(QStringLiteral("m%1").arg(i), "open");

    // The returned id is the one of the backend's row, so it can be used to look that row up.
    const QString id = await(repository.enrollStudentInGroup("open", "s1"));

    const QJsonObject row = *fake.table("student_group_enrollments").find("id", id);
    EXPECT_EQ(row.value("status"), "active");
    EXPECT_EQ(row.value("enrollment_date"), "2026-01-15");
    EXPECT_EQ(row.value("center_id"), centerId);
    // Stored locally under the backend's id: a later read of the members finds one row.
    const QList<GroupEnrollment> local = localMemberships("s1");
    // An assertion, not an expectation, because the lines after it index the first element.
    ASSERT_EQ(local.size(), 1);
    EXPECT_EQ(local[0].id, id);
    EXPECT_TRUE(local[0].isSynced);
    // The student becomes an active student of the subject.
    const QList<QJsonObject> courses = rowsOf("student_courses", "student_id", "s1");
    ASSERT_EQ(courses.size(), 1);
    EXPECT_EQ(courses[0].value("course_id"), "math");
    EXPECT_EQ(courses[0].value("status"), "active");
}

TEST_F(GroupsEnrollmentTest, AGroupWithAFeeAsksForThisMonthsInvoiceOnce)
{
    setOnline(true);
    const struct
    {
        const char *name;
        // Held as a JSON value so that one column can carry a number and a null.
        QJsonValue fee;
        int invoiceCalls;
    } cases[] = {
        { "a fee of 150", 150, 1 },
        { "no fee", 0, 0 },
        { "a fee never set", QJsonValue::Null, 0 },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded calls live in the fixture and outlast one pass of the loop. Without
        // clearing, the call made for the fee of 150 would be counted again in the next case.
        invoiceCalls.clear();
        // A new group for each case, g1 to g3, because the same student is enrolled each time and
        // a second enrolment in one group would be refused.
        const QString group = QStringLiteral("g%1").arg(++n);
        addBackendGroup(group, { { "monthly_fee", c.fee } });
        await(remote.enrollStudentInGroup(group, "s1"));
        ASSERT_EQ(invoiceCalls.size(), c.invoiceCalls);
        // Without a call there is no first element to read.
        if (c.invoiceCalls) {
            // The call carries the student, the centre and the month, but neither the group nor
            // the fee.
            EXPECT_EQ(invoiceCalls[0],
                (QJsonObject { { "p_student_id", "s1" }, { "p_center_id", centerId }, { "p_month", 1 },
                    { "p_year", 2026 } }));
        }
    }
}

TEST_F(GroupsEnrollmentTest, TellsTheStudentAndTheTeacherWhenTheyHaveUserAccounts)
{
    setOnline(true);
    fake.table("users").insert(
        QJsonArray { QJsonObject { { "id", "u-teacher" }, { "full_name", "أ. هالة" } } });
    // A teacher is told through the user account: the group names t-hala, whose user_id leads to
    // u-teacher, and the notice is addressed to that user.
    fake.table("teachers").insert(QJsonObject { { "id", "t-hala" }, { "user_id", "u-teacher" } });
    addBackendGroup("g1", { { "teacher_id", "t-hala" }, { "group_name", "الأولى" } });
    addBackendGroup("g2", { { "group_name", "الثانية" } });
    addBackendStudent("s1", "منى", centerId, {}, { { "user_id", "u-mona" } });
    // No user_id here and no teacher on g2, so neither side of that enrolment has an account to
    // write to.
    addBackendStudent("s2", "عمر");

    await(remote.enrollStudentInGroup("g1", "s1"));
    // The student's notice comes first and the teacher's second; the checks below rely on that
    // order.
    const QList<QJsonObject> notices = fake.table("notifications").rowList();
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[0].value("user_id"), "u-mona");
    EXPECT_EQ(notices[0].value("title"), "تم إضافتك لمجموعة الأولى");
    EXPECT_EQ(notices[0].value("body"), "تم إضافتك لمجموعة الأولى في مادة رياضيات");
    EXPECT_EQ(notices[0].value("target_app"), "student");
    EXPECT_EQ(notices[0].value("sender_id"), ownerId);
    EXPECT_EQ(notices[0].value("data_payload"), (QJsonObject { { "route", "/groups" } }));
    EXPECT_EQ(notices[1].value("user_id"), "u-teacher");
    EXPECT_EQ(notices[1].value("body"), "تم إضافة الطالب منى إلى مجموعة الأولى");
    EXPECT_EQ(notices[1].value("target_app"), "teacher");

    // Nobody to tell: no notice, and the enrolment stands.
    fake.table("notifications").clear();
    EXPECT_FALSE(await(remote.enrollStudentInGroup("g2", "s2")).isEmpty());
    EXPECT_EQ(fake.table("notifications").count(), 0);

    // Withdrawn: the student hears of it.
    await(remote.withdrawStudentFromGroup("g1", "s1"));
    const QJsonObject removed = fake.table("notifications").rowList().value(0);
    EXPECT_EQ(removed.value("title"), "تم إزالتك من مجموعة الأولى");
    // The payload must be present and empty. A missing key would read as undefined, which does not
    // equal an empty object.
    EXPECT_EQ(removed.value("data_payload"), QJsonObject());
}

TEST_F(GroupsEnrollmentTest, AnEnrolmentThatCannotReachTheBackendIsKeptAndQueued)
{
    // The two cases fail at different points: in the first the network is known to be down, in the
    // second the call is tried and finds the backend gone. Both must leave the same local row and
    // the same queue entry. In neither can the group's capacity or status be looked up first.
    const struct
    {
        const char *name;
        bool online;
    } cases[] = { { "offline", false }, { "the backend gone", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setOnline(c.online);
        if (c.online)
            fake.goAway();
        console.clear();
        // A student of their own for each case, such as "s-offline", since local rows stay between
        // the passes and exactly one is expected.
        const QString student = QStringLiteral("s-") + c.name;

        const QString id = await(repository.enrollStudentInGroup("g1", student));

        const QList<GroupEnrollment> local = localMemberships(student);
        ASSERT_EQ(local.size(), 1);
        EXPECT_EQ(local[0].id, id);
        EXPECT_EQ(local[0].status, "active");
        EXPECT_FALSE(local[0].isSynced);
        EXPECT_TRUE(console.contains(
            "🔄 [GroupsRepo] Queued SyncOperationType.create operation for group_enrollments (" + id + ")"));
        // The queue keeps the entry of the first case, so the newest one is taken.
        const SyncOperation operation = queued().last();
        EXPECT_EQ(operation.recordId, id);
        // The whole object is compared: only the two ids are queued, without the status or the
        // date of the local row.
        EXPECT_EQ(operation.data.value("record").toObject(),
            (QJsonObject { { "group_id", "g1" }, { "student_id", student } }));
        // Undoes goAway, so that the fake can be reached again after this case.
        if (c.online)
            fake.comeBack();
    }
}

TEST_F(GroupsEnrollmentTest, ABulkEnrolmentCountsRefusalsAsFailedAndQueuesOnlyWhatCouldNotBeSent)
{
    setOnline(true);
    addBackendGroup("g1");
    addBackendMembership("member", "g1");

    // The result reads total, succeeded, failed. Of three students, s1 and s2 get in and "member"
    // is refused as already enrolled, which gives 3, 2, 1. One refusal does not stop the students
    // after it.
    EXPECT_EQ(await(repository.bulkEnrollStudents("g1", { "s1", "member", "s2" })),
        (SmartEnrollmentResult { 3, 2, 1 }));
    EXPECT_EQ(backendStatuses("s1"), (QStringList { "g1:active" }));
    EXPECT_TRUE(localMemberships("member").isEmpty());
    EXPECT_TRUE(queued().isEmpty());

    // The backend gone: asked once, the rest queued straight away.
    fake.goAway();
    console.clear();
    // Queued students count as succeeded, hence 3, 3, 0 although nothing was sent.
    EXPECT_EQ(await(repository.bulkEnrollStudents("g1", { "s3", "s4", "s5" })),
        (SmartEnrollmentResult { 3, 3, 0 }));
    // One such line for three students is the proof that s4 and s5 were not tried against the
    // backend.
    EXPECT_EQ(linesStartingWith("⚠️ [GroupsRepo] Online enrollment failed, queued: ").size(), 1);
    EXPECT_EQ(queued().size(), 3);
    for (const char *student : { "s3", "s4", "s5" })
        EXPECT_FALSE(localMemberships(student).value(0).isSynced);
}

TEST_F(GroupsEnrollmentTest, WithdrawsOnTheBackendOrMarksTheLocalRowsAndQueues)
{
    setOnline(true);
    addBackendGroup("g1");
    const QString id = await(repository.enrollStudentInGroup("g1", "s1"));

    await(repository.withdrawStudentFromGroup("g1", "s1"));
    const QJsonObject row = *fake.table("student_group_enrollments").find("id", id);
    EXPECT_EQ(row.value("status"), "withdrawn");
    EXPECT_EQ(row.value("withdrawal_date"), "2026-01-15");
    EXPECT_EQ(row.value("withdrawal_reason"), "سحب يدوي من قبل المسؤول");
    // The local row follows the backend's and stays synced, because the withdrawal has already
    // been sent.
    EXPECT_EQ(localMemberships("s1").value(0).status, "withdrawn");
    EXPECT_TRUE(localMemberships("s1").value(0).isSynced);

    setOnline(false);
    // Writes the local row directly, as if an earlier sync had left it. It starts as synced, the
    // last argument, so the false expected below can only come from the withdrawal.
    repository._saveEnrollmentToDrift("local-1", "g2", "s2", clock->now(), "active", true);
    await(repository.withdrawStudentFromGroup("g2", "s2"));
    EXPECT_EQ(localMemberships("s2").value(0).status, "withdrawn");
    EXPECT_FALSE(localMemberships("s2").value(0).isSynced);
    // The single entry is the offline withdrawal; the online one before it queued nothing.
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0].type, SyncOperationType::Update);
    EXPECT_EQ(queued()[0].tableName, "group_enrollments");
    // The operation is keyed by group and student, "g2-s2", and not by the row's own id "local-1".
    EXPECT_EQ(queued()[0].recordId, "g2-s2");
    EXPECT_EQ(queued()[0].data.value("record").toObject(),
        (QJsonObject { { "group_id", "g2" }, { "student_id", "s2" } }));
}

TEST_F(GroupsEnrollmentTest, ATransferChecksTheNewGroupBeforeTouchingTheOldMembership)
{
    setOnline(true);
    addBackendGroup("from");
    // One place and one member, so the transfer is refused at 1 of 1.
    addBackendGroup("full", { { "max_students", 1 } });
    addBackendGroup("to");
    addBackendMembership("other", "full");
    const QString id = await(repository.enrollStudentInGroup("from", "s1"));

    EXPECT_EQ(failureOf(repository.transferStudentToGroup("from", "s1", "full")),
        "عذراً، المجموعة ممتلئة (1/1). يرجى اختيار مجموعة أخرى.");
    // Were the old membership closed before the check, the refused student would now be in no
    // group.
    EXPECT_EQ(backendStatuses("s1"), (QStringList { "from:active" }));
    EXPECT_EQ(localMemberships("s1").size(), 1);
    EXPECT_TRUE(queued().isEmpty());

    // An enrolment the backend refuses after the checks puts the old membership back.
    fake.failRoute("POST", "/rest/v1/student_group_enrollments", 400,
        QJsonObject { { "code", "23514" }, { "message", "check violation" } }, 1);
    // Goes to the remote source directly, so the exception itself is seen and the local rows play
    // no part.
    EXPECT_THROW(await(remote.transferStudentToGroup("from", "s1", "to")), BackendException);
    EXPECT_EQ(backendStatuses("s1"), (QStringList { "from:active" }));
    // Putting the membership back restores more than the status: the reason must be null again, or
    // an active row would carry a leftover of the move.
    EXPECT_TRUE(fake.table("student_group_enrollments").find("id", id)->value("withdrawal_reason").isNull());

    await(repository.transferStudentToGroup("from", "s1", "to"));
    // A move does not rewrite the group of the old row. That row stays as "transferred" and a new
    // active one is added.
    EXPECT_EQ(backendStatuses("s1"), (QStringList { "from:transferred", "to:active" }));
    QStringList local;
    for (const GroupEnrollment &row : localMemberships("s1"))
        local.append(row.groupId + ":" + row.status);
    EXPECT_EQ(local, (QStringList { "from:transferred", "to:active" }));
}

TEST_F(GroupsEnrollmentTest, AnOfflineTransferMarksTheOldMembershipAndQueuesTheMove)
{
    // The network state is not set here, so the test relies on the fixture starting offline.
    // Online, the transfer would be refused, as the test adds no group "to" to the backend.
    repository._saveEnrollmentToDrift("m-old", "from", "s1", clock->now(), "active", true);

    await(repository.transferStudentToGroup("from", "s1", "to"));

    const QList<GroupEnrollment> local = localMemberships("s1");
    ASSERT_EQ(local.size(), 2);
    EXPECT_EQ(local[0].status, "transferred");
    EXPECT_EQ(local[1].groupId, "to");
    EXPECT_EQ(local[1].status, "active");
    EXPECT_FALSE(local[1].isSynced);
    // The move is one operation naming both groups, not a withdrawal and an enrolment that could
    // be sent apart. Its record id is the one of the new local row.
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0].tableName, "group_enrollments_transfer");
    EXPECT_EQ(queued()[0].recordId, local[1].id);
    EXPECT_EQ(queued()[0].data.value("record").toObject(),
        (QJsonObject { { "student_id", "s1" }, { "from_group_id", "from" }, { "to_group_id", "to" } }));
    EXPECT_TRUE(console.contains("🔄 [GroupsRepo] Transfer queued offline for student s1 → group to"));
}

TEST_F(GroupsEnrollmentTest, ListsTheBackendsMembersThenTheUnsyncedLocalOnes)
{
    setOnline(true);
    addBackendGroup("g1");
    addBackendStudent("s1", "منى");
    addBackendMembership("s1", "g1");
    // The right group but another centre, so this row must not be listed; the log line below
    // counts one remote row.
    addBackendMembership("s3", "g1", "active", "c2");
    // Not on the backend yet. Without the merge, this student would vanish from the list until the
    // next sync.
    repository._saveEnrollmentToDrift("local-1", "g1", "s4", clock->now(), "active", false);

    const QList<StudentGroupEnrollment> members = await(repository.getGroupEnrollments("g1"));

    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].studentId, "s1");
    EXPECT_EQ(members[0].studentName, "منى");
    EXPECT_EQ(members[1].id, "local-1");
    EXPECT_TRUE(console.contains("✅ [GroupsRepo] Merged enrollments: 2 (remote: 1, unsynced-local: 1)"));

    setOnline(false);
    QStringList offline;
    for (const StudentGroupEnrollment &e : await(repository.getGroupEnrollments("g1")))
        offline.append(e.studentId);
    // The order is that of local storage: s4 was saved first, and s1 arrived when the online read
    // stored the backend's row.
    EXPECT_EQ(offline, (QStringList { "s4", "s1" })) << "the local rows, the backend's kept at the last read";
}

TEST_F(GroupsEnrollmentTest, AMembershipRowThatCannotBeReadFailsTheReadAndTheLocalRowsStandIn)
{
    setOnline(true);
    addBackendGroup("g1");
    addBackendStudent("s1", "منى");
    addBackendMembership("s1", "g1");
    // The intact row is kept so that each case damages a new copy and the faults do not add up.
    const QJsonObject readable = addBackendMembership("s2", "g1");
    const struct
    {
        const char *name;
        QStringList missing;
        QJsonObject changed;
    } cases[] = {
        { "without its creation time", { "created_at" }, {} },
        { "without its time stamps", { "created_at", "updated_at" }, {} },
        { "with an enrolment date that is no date", {}, { { "enrollment_date", "yesterday" } } },
        { "without its student", { "student_id" }, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject broken = readable;
        for (const QString &key : c.missing)
            broken.remove(key);
        for (auto it = c.changed.begin(); it != c.changed.end(); ++it)
            broken.insert(it.key(), it.value());
        QJsonArray rows;
        // Only the row of s2 is replaced and s1 stays readable. One bad row must fail the whole
        // read, not be dropped silently from the list. The id is never removed, so the next case
        // finds the row again.
        for (const QJsonObject &row : fake.table("student_group_enrollments").rowList())
            rows.append(row.value("id") == readable.value("id") ? broken : row);
        fake.table("student_group_enrollments").setRows(rows);
        // Clears the "kept" row of the previous case; with it in place, the read below would fall
        // back and not fail.
        database->groupEnrollments().deleteAll();

        EXPECT_NE(failureOf(remote.getGroupEnrollments("g1")), "(no failure)");
        EXPECT_NE(failureOf(repository.getGroupEnrollments("g1")), "(no failure)")
            << "nothing kept here: the read fails rather than show an empty group";

        // Saved as synced. The fallback shows local rows whatever their sync state, whereas the
        // merge after a good read adds only the unsynced ones.
        repository._saveEnrollmentToDrift("kept", "g1", "s1", clock->now(), "active", true);
        const QList<StudentGroupEnrollment> members = await(repository.getGroupEnrollments("g1"));
        ASSERT_EQ(members.size(), 1);
        EXPECT_EQ(members[0].id, "kept");
    }
}

TEST_F(GroupsEnrollmentTest, PaymentStatusIsThisMonthsAndEmptyOffline)
{
    setOnline(true);
    const QList<GroupPaymentStatus> rows = await(repository.getGroupPaymentStatus("g1"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], (GroupPaymentStatus { "s1", "paid", 150, 0 }));
    EXPECT_EQ(paymentStatusCalls.value(0),
        (QJsonObject {
            { "p_group_id", "g1" }, { "p_center_id", centerId }, { "p_month", 1 }, { "p_year", 2026 } }));

    // No count is given, so the route keeps failing. A server error gives an empty list, the same
    // as being offline.
    fake.failRoute("POST", "/rest/v1/rpc/get_group_payment_status", 500);
    EXPECT_TRUE(await(repository.getGroupPaymentStatus("g1")).isEmpty());
    setOnline(false);
    EXPECT_TRUE(await(repository.getGroupPaymentStatus("g1")).isEmpty());
    // Still the one call from the start: the failing route never got to the procedure, and offline
    // nothing was sent.
    EXPECT_EQ(paymentStatusCalls.size(), 1);
}

TEST_F(GroupsEnrollmentTest, PaymentStatusRowsReadTheirAmountsAsNumbersOrTextsAndDefaultToPending)
{
    setOnline(true);
    // Takes the place of the fixture's own answer for this procedure, which the test before this
    // one reads.
    fake.registerProcedure("get_group_payment_status", [](const FakeCall &) -> FakeReply {
        return QJsonArray {
            QJsonObject { { "student_id", "s1" }, { "invoice_status", "partial" }, { "total_amount", "300" },
                { "remaining", 120.4 } },
            QJsonObject {
                { "student_id", "s2" }, { "total_amount", QJsonValue::Null }, { "remaining", "many" } },
            QJsonObject { { "student_id", 7 }, { "invoice_status", 1 }, { "total_amount", 50 } },
        };
    });
    const QList<GroupPaymentStatus> rows = await(repository.getGroupPaymentStatus("g1"));
    // Traced by row: the text "300" becomes 300; null and the text "many" become 0, and a missing
    // status is "pending"; a numeric id becomes empty text, a numeric status "pending", and an
    // absent remainder 0.
    EXPECT_EQ(rows,
        (QList<GroupPaymentStatus> {
            { "s1", "partial", 300, 120.4 }, { "s2", "pending", 0, 0 }, { "", "pending", 50, 0 } }));
}

TEST_F(GroupsEnrollmentTest, TheStudentsPlacementEnrolsThroughTheRegisteredEnroller)
{
    // The students' side reaches groups only through the GroupEnroller interface, so an
    // implementation must be registered before the placement runs.
    ServiceLocator::instance().registerLazySingleton<GroupEnroller>(
        [] { return std::make_shared<GroupsRemoteSource>(); });
    addBackendStudent("s1", "منى", centerId, { { "grade_level", "الصف الأول الثانوي" } });
    // The group writes the grade in its short form and the student in full. The placement has to
    // see both as the same grade to assign g1.
    addBackendGroup("g1", { { "grade_level", "1ث" }, { "max_students", 10 }, { "monthly_fee", 200 } });

    StudentsRemoteSource students;
    const PlacementReport report = await(students.updateStudentSubjects("s1", { "math" }));

    ASSERT_EQ(report.size(), 1);
    EXPECT_TRUE(report[0].assigned);
    EXPECT_EQ(backendStatuses("s1"), (QStringList { "g1:active" }));
    // The fee of 200 leads to an invoice call, which shows that the placement runs the ordinary
    // enrolment and not a bare insert.
    EXPECT_EQ(invoiceCalls.size(), 1);
}
