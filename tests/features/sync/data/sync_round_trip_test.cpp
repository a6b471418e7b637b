/*
 * Carries offline changes through the repositories into the queue and from there to the fake
 * backend, then compares both sides. The constructor seeds two backend students and goes offline,
 * a test changes data through a repository, and reconnectAndSync goes online and runs the engine
 * to its end. Among the checks are that a change arrives once, that a local row takes over the id
 * the backend gave it, and that finished operations leave the queue.
 */
#include "core/sync/sync_queue_runner.h"

#include "features/groups/data/groups_repository.h"
#include "features/payments/data/expenses_local_source.h"
#include "features/payments/data/expenses_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/schedule/data/schedule_repository.h"
#include "features/students/data/students_repository.h"
#include "features/sync/data/sync_stages_fixture.h"

// Changes made offline through the repositories, then a run once the backend is reachable.
namespace {

class SyncRoundTripTest : public SyncStagesTest
{
protected:
    SyncRoundTripTest()
    {
        addBackendStudent("s1", "منى");
        addBackendStudent("s2", "سارة");
        setOnline(false);
    }

    // Operations that fail wait for their retries on the test clock, so the run is stepped on a
    // second at a time; simply awaiting it would wait for a clock that nobody moves.
    void reconnectAndSync()
    {
        setOnline(true);
        runSyncLettingRetriesPass();
    }

    static Student newStudent(const QString &id)
    {
        Student s;
        s.id = id;
        s.name = "يوسف";
        s.phone = "01012345678";
        s.stage = "الصف الأول الثانوي";
        s.createdAt = QDateTime(QDate(2026, 1, 14), QTime(9, 0));
        return s;
    }

    // Returns memberships of every status, so a withdrawn or transferred one still counts. The
    // group is compared here because the fake table is searched by one column.
    QList<QJsonObject> membershipsOf(const QString &studentId, const QString &groupId)
    {
        QList<QJsonObject> found;
        for (const QJsonObject &row :
            fake.table("student_group_enrollments").findAll("student_id", studentId)) {
            if (row.value("group_id") == groupId)
                found.append(row);
        }
        return found;
    }

    GroupsRepository groups { NetworkMonitor::instance() };
};

} // namespace

TEST_F(SyncRoundTripTest, InsertsASlotAndAPaymentMadeOfflineOnceAndMarksThemSynced)
{
    ScheduleRepository schedule { NetworkMonitor::instance() };
    ScheduleSession newSlot = slot(2, "14:00", "15:30");
    newSlot.id = "slot-new";
    await(schedule.addSession(newSlot));

    // A December fee recorded on this January day, by a method of its own.
    PaymentRepository payments { NetworkMonitor::instance() };
    Payment payment;
    payment.id = "pay-new";
    payment.studentId = "s1";
    payment.amount = 300;
    payment.paidAmount = 300;
    payment.status = PaymentStatus::paid;
    payment.method = PaymentMethod::instaPay;
    // The invoice id checked below takes its month from this paid date: 28 December 2025 gives
    // "inv-s1-2025-12", not the month in which the run happens.
    payment.paidDate = QDateTime(QDate(2025, 12, 28), QTime(18, 0));
    await(payments.addPayment(payment));

    reconnectAndSync();

    EXPECT_TRUE(fake.table("schedules").find("id", "slot-new"));
    EXPECT_TRUE(database->sessions().selectOne(Sessions::id.equals("slot-new")).isSynced);
    ASSERT_EQ(invoices.addCalls.size(), 1) << "the queued creation sends it; the table push finds it synced";
    EXPECT_EQ(invoices.addCalls.first().value("p_invoice_id"), "inv-s1-2025-12");
    EXPECT_EQ(invoices.addCalls.first().value("p_method"), "instaPay");
    EXPECT_TRUE(database->payments().selectOne(Payments::id.equals("pay-new")).isSynced);
    EXPECT_TRUE(sync->queue().operations().isEmpty());
}

TEST_F(SyncRoundTripTest, SendsAStudentAddedThenEditedOfflineOnceWithTheEdit)
{
    StudentsRepository students { NetworkMonitor::instance(),
        std::make_shared<StudentsRemoteSource>(enroller) };
    Student student = newStudent("s-new");
    await(students.addStudent(student));
    // Puts a second between the creation and the edit, so the two changes carry different times.
    clock->advance(1'000);
    student.discountType = "percentage";
    student.discountValue = 15;
    await(students.updateStudent(student));
    // The edit is queued as an operation of its own and not merged into the waiting creation, so
    // the run has to keep the second one from inserting the student again.
    ASSERT_EQ(sync->queue().operations().size(), 2);

    reconnectAndSync();

    const QList<QJsonObject> rows = fake.table("students").findAll("id", "s-new");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("discount_type"), "percentage");
    EXPECT_EQ(rows.first().value("discount_value").toDouble(), 15);
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/students").size(), 1);
    EXPECT_TRUE(sync->queue().operations().isEmpty());
    EXPECT_TRUE(database->students().selectOne(Students::id.equals("s-new")).isSynced);
}

TEST_F(SyncRoundTripTest, KeepsTheWeeklySlotsOfAGroupEditedOffline)
{
    addBackendGroup("g1");
    // This slot is put into the backend alone, and the offline edit knows nothing of it. Sending
    // the edit as if the group had no slots would delete it.
    fake.table("schedules")
        .insert(QJsonObject { { "id", "g1-slot" }, { "center_id", centerId }, { "group_id", "g1" },
            { "course_id", "math" }, { "day_of_week", 3 }, { "start_time", "16:00" }, { "end_time", "17:00" },
            { "status", "scheduled" } });
    await(groups.updateGroup(newGroup("g1", "الاسم الجديد")));

    reconnectAndSync();

    EXPECT_EQ(fake.table("groups").find("id", "g1")->value("group_name"), "الاسم الجديد");
    EXPECT_TRUE(fake.table("schedules").find("id", "g1-slot"));
    EXPECT_TRUE(database->groups().selectOne(Groups::id.equals("g1")).isSynced);
}

TEST_F(SyncRoundTripTest, EnrolsAndWithdrawsAStudentOffline)
{
    addBackendGroup("g1", QJsonObject { { "max_students", 10 } });
    // Offline the repository makes up an id of its own for the membership and returns it. The
    // backend gives another one, so after the run the row under the local id has to be gone, or
    // the student would appear twice in the group.
    const QString localId = await(groups.enrollStudentInGroup("g1", "s1"));

    reconnectAndSync();

    const QList<QJsonObject> enrolled = membershipsOf("s1", "g1");
    ASSERT_EQ(enrolled.size(), 1);
    EXPECT_EQ(enrolled.first().value("status"), "active");
    EXPECT_FALSE(database->groupEnrollments().selectOneOrNone(GroupEnrollments::id.equals(localId)));
    const auto kept = database->groupEnrollments().selectOneOrNone(
        GroupEnrollments::id.equals(enrolled.first().value("id").toString()));
    ASSERT_TRUE(kept) << "the membership is kept under the backend's id";
    EXPECT_TRUE(kept->isSynced);

    setOnline(false);
    await(groups.withdrawStudentFromGroup("g1", "s1"));
    reconnectAndSync();

    // Withdrawing changes the status of the row and does not remove it, so the first membership
    // found is still the one from above.
    EXPECT_EQ(membershipsOf("s1", "g1").first().value("status"), "withdrawn");
    EXPECT_TRUE(sync->queue().operations().isEmpty());
}

TEST_F(SyncRoundTripTest, TransfersAStudentOffline)
{
    addBackendGroup("g1");
    addBackendGroup("g2");
    // Gives both sides the same membership under the backend's id and marked synced, the state a
    // finished sync leaves, so the transfer is the one open change.
    const QJsonObject old = addBackendMembership("s1", "g1");
    database->groupEnrollments().insert(
        GroupEnrollment { old.value("id").toString(), "g1", "s1", "2026-01-02", "active", true, updatedAt });
    await(groups.transferStudentToGroup("g1", "s1", "g2"));

    reconnectAndSync();

    // A transfer has two halves: the old membership stays as "transferred" and a new one is opened
    // in g2. The new row's id comes from the backend, as after an enrolment.
    EXPECT_EQ(membershipsOf("s1", "g1").first().value("status"), "transferred");
    const QList<QJsonObject> moved = membershipsOf("s1", "g2");
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.first().value("status"), "active");
    const auto kept = database->groupEnrollments().selectOneOrNone(
        GroupEnrollments::id.equals(moved.first().value("id").toString()));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->isSynced);
    EXPECT_TRUE(sync->queue().operations().isEmpty());
}

TEST_F(SyncRoundTripTest, DropsAnEnrolmentIntoAGroupThatFilledMeanwhileWithOneWarning)
{
    addBackendGroup("g1", QJsonObject { { "max_students", 1 } });
    const QString localId = await(groups.enrollStudentInGroup("g1", "s1"));
    // Takes the one place after the offline enrolment was accepted locally: 0 of 1 was taken then,
    // 1 of 1 is taken when the queued enrolment arrives.
    addBackendMembership("s2", "g1");

    reconnectAndSync();

    EXPECT_TRUE(membershipsOf("s1", "g1").isEmpty());
    EXPECT_FALSE(database->groupEnrollments().selectOneOrNone(GroupEnrollments::id.equals(localId)));
    const QStringList lines
        = console.linesStartingWith("⚠️ [SyncService] Enrollment refused by the server: ");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains("ممتلئة"));
    // The refusal is counted in the log as well as on the console, so neither a retry nor a later
    // stage has reported it again.
    EXPECT_EQ(warnings().filter("Enrollment refused by the server").size(), 1);
    EXPECT_TRUE(sync->queue().operations().isEmpty()) << "a refused enrolment is not tried again";
}

TEST_F(SyncRoundTripTest, DeletesAGroupAndRecordsAnExpenseMadeOffline)
{
    addBackendGroup("g1");
    database->groups().insert(GroupData { "g1", centerId, "math", "مجموعة g1", {}, {}, {}, 20, 0, 150.0,
        "active", true, {}, "group", "monthly", true, updatedAt });
    await(groups.deleteGroup("g1"));
    ExpensesRepository expenses { NetworkMonitor::instance() };
    Expense expense;
    expense.id = "e-local";
    expense.title = "كهرباء";
    expense.amount = 450;
    expense.category = ExpenseCategory::utilities;
    expense.date = QDateTime(QDate(2026, 1, 14), QTime(12, 0));
    expense.createdAt = expense.date;
    await(expenses.addExpense(expense));

    reconnectAndSync();

    ASSERT_EQ(deleteCalls.size(), 1);
    EXPECT_EQ(deleteCalls.first().value("p_group_id"), "g1");
    ASSERT_EQ(fake.table("expenses").count(), 1);
    // The id is read back from the backend instead of being taken as "e-local". The cache must
    // then hold that id alone, since the local copy left beside it would show the expense twice.
    const QString storedId = fake.table("expenses").rowList().first().value("id").toString();
    const QStringList cachedIds = idsOf(ExpensesLocalSource().getExpenses());
    EXPECT_EQ(cachedIds, QStringList { storedId }) << "the stored expense replaced the cached copy";
    EXPECT_TRUE(sync->queue().operations().isEmpty());
}

TEST_F(SyncRoundTripTest, AStudentDeletedOfflineIsNotPulledBackAndItsDeleteIsTriedAgainNextRun)
{
    StudentsRepository students { NetworkMonitor::instance(),
        std::make_shared<StudentsRemoteSource>(enroller) };
    database->students().insert(StudentData {
        "s1", centerId, "منى", "01000000001", {}, {}, {}, "", "", "active", updatedAt, {}, true, updatedAt });
    await(students.deleteStudent("s1"));
    // Fails three times, the number of attempts one run gives an operation (at once, after 2 s and
    // after 4 s). The first run therefore ends with the delete failed, and the second one finds
    // the route working.
    fake.failRoute("DELETE", "/rest/v1/student_enrollments", 400,
        QJsonObject { { "code", "42501" }, { "message", "not now" } }, 3);

    reconnectAndSync();

    EXPECT_FALSE(database->students().selectOneOrNone(Students::id.equals("s1")))
        << "a pending delete is not undone";
    ASSERT_EQ(sync->queue().operations().size(), 1);
    EXPECT_EQ(sync->queue().operations().first().status, SyncOperationStatus::Failed);

    runSyncLettingRetriesPass();

    EXPECT_TRUE(fake.table("student_enrollments").findAll("student_id", "s1").isEmpty());
    EXPECT_FALSE(database->students().selectOneOrNone(Students::id.equals("s1")));
    EXPECT_TRUE(sync->queue().operations().isEmpty());
}
