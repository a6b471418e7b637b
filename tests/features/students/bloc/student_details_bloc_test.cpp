/*
 * Drives the student details holder through its three events and checks the state, the subject
 * choice and the notices that come out. A load gathers the student, courses, attendance and
 * payments into one state; managing subjects emits a choice for a dialog; saving a changed choice
 * writes it and then loads the page again. Most tests call load() first, then record(), so that
 * the recorded lists hold only what their own events cause. Where nothing is expected to happen, a
 * test waits a short fixed time, as there is no condition to wait for.
 */
#include "features/students/bloc/student_details_bloc.h"

#include <QTest>

#include "../data/students_data_fixture.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/students/data/students_repository.h"
#include "features/subjects/data/subjects_repository.h"
#include "support/real_time_limit.h"

namespace {

// The details screen's state holder for student "s1" (منى) over the real repositories of three
// areas, the fake backend and a temporary database, online, signed in to centre "c1".
class StudentDetailsBlocTest : public StudentsDataTest
{
protected:
    StudentDetailsBlocTest()
    {
        setOnline(true);
        registerRoster();
        for (const char *name : { "attendance", "student_invoices", "invoice_payments", "teacher_courses" })
            fake.table(name);
        fake.addForeignKey("teacher_courses", "course_id", "courses");
        fake.addForeignKey("attendance", "student_id", "students");
        fake.addForeignKey("invoice_payments", "invoice_id", "student_invoices");
        addBackendStudent("s1", "منى", centerId, {}, QJsonObject { { "phone", "01011112222" } });
        fake.table("courses").insert(
            QJsonObject { { "id", "math" }, { "name", "رياضيات" }, { "center_id", centerId } });
        fake.table("student_courses")
            .insert(QJsonObject { { "student_id", "s1" }, { "course_id", "math" }, { "center_id", centerId },
                { "status", "active" } });
        // Two present and one late out of four marks give the rate of 75 that the load test
        // expects, 3 / 4 * 100.
        for (const char *status : { "present", "late", "absent", "present" })
            fake.table("attendance")
                .insert(QJsonObject { { "student_id", "s1" }, { "center_id", centerId },
                    { "date", "2026-01-10" }, { "status", status } });
        fake.table("student_invoices")
            .insert(QJsonObject { { "id", "inv1" }, { "student_id", "s1" }, { "center_id", centerId },
                { "month", 1 }, { "year", 2026 } });
        // The payment names only its invoice, so it belongs to s1 through inv1 in
        // student_invoices.
        fake.table("invoice_payments")
            .insert(QJsonObject { { "invoice_id", "inv1" }, { "amount", 200 }, { "payment_method", "cash" },
                { "paid_at", "2026-01-10T09:00:00Z" } });
    }

    // Records every state, subject choice and notice from here on.
    void record()
    {
        QObject::connect(
            &bloc, &StateHolderBase::stateChanged, &bloc, [this] { states.append(bloc.state()); });
        QObject::connect(&bloc, &StudentDetailsBloc::subjectChoiceReady, &bloc,
            [this](const QList<Subject> &offered, const QStringList &selected) {
                // Subjects are cut down to their ids, in the order offered, so that a choice
                // compares as two plain string lists.
                choices.append({ idsOf(offered), selected });
            });
        QObject::connect(&bloc, &StudentDetailsBloc::subjectsNotice, &bloc,
            [this](const QString &message, bool isFailure) {
                notices.append({ message, isFailure });
            });
    }

    void load()
    {
        bloc.add(LoadStudentDetails {});
        // Relies on add() having raised isLoading before it returns. Otherwise a second call would
        // find the flag still down from the previous load and end at once with the old state.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !bloc.state().isLoading; }, RealTimeLimit::of(5000)));
    }

    StudentsRepository students { NetworkMonitor::instance(),
        std::make_shared<StudentsRemoteSource>(enroller) };
    AttendanceRepository attendance { NetworkMonitor::instance() };
    PaymentRepository payments { NetworkMonitor::instance() };
    SubjectsRepository subjects { NetworkMonitor::instance() };
    // Attendance and payments reach the holder as functions of the student id, not as
    // repositories. The lambdas use the members above, which are declared first and so outlive the
    // holder.
    StudentDetailsBloc bloc { students, subjects,
        [this](QString id) { return attendance.getAttendanceByStudent(std::move(id)); },
        [this](QString id) { return payments.getPaymentsByStudent(std::move(id)); }, "s1" };
    QList<StudentDetailsState> states;
    // In each pair, first holds the ids offered and second the ids already ticked.
    QList<std::pair<QStringList, QStringList>> choices;
    // The flag is true for a failure.
    QList<std::pair<QString, bool>> notices;
};

} // namespace

TEST(StudentDetailsAttendanceRate, CountsPresentAndLateMarksOverAll)
{
    const auto marks = [](QList<AttendanceStatus> statuses) {
        QList<AttendanceRecord> records;
        for (AttendanceStatus status : statuses) {
            AttendanceRecord record;
            record.status = status;
            records.append(record);
        }
        return records;
    };
    // No marks gives no rate at all, which is different from a rate of 0.
    EXPECT_EQ(StudentDetailsBloc::attendanceRateOf({}), std::nullopt);
    // Present and late count as attended, and an excused mark still counts in the total: 2 of 4
    // gives 50.
    EXPECT_EQ(StudentDetailsBloc::attendanceRateOf(marks({ AttendanceStatus::present, AttendanceStatus::late,
                  AttendanceStatus::absent, AttendanceStatus::excused })),
        50.0);
}

TEST_F(StudentDetailsBlocTest, ReadsEverythingAndAFailedLoadIsToldWithWhatWasReadBefore)
{
    load();
    // A copy, kept to compare with the state after the failed load.
    const StudentDetailsState loaded = bloc.state();
    EXPECT_FALSE(loaded.error);
    ASSERT_TRUE(loaded.student);
    EXPECT_EQ(loaded.student->name, "منى");
    ASSERT_EQ(loaded.courses.size(), 1);
    EXPECT_EQ(loaded.courses[0].courseName, QStringLiteral("رياضيات"));
    EXPECT_EQ(loaded.attendanceRecords.size(), 4);
    EXPECT_DOUBLE_EQ(loaded.attendanceRate, 75.0);
    ASSERT_EQ(loaded.payments.size(), 1);
    EXPECT_DOUBLE_EQ(loaded.payments[0].amount, 200);

    // A refusal, told in the program's words (a failure on the way would leave the kept copy).
    fake.failRoute("GET", "/rest/v1/student_enrollments", 400, QJsonObject { { "message", "boom" } }, 1);
    load();
    const StudentDetailsState failed = bloc.state();
    ASSERT_TRUE(failed.error) << "a failure is shown as one";
    EXPECT_TRUE(failed.error->startsWith("فشل تحميل بيانات الطالب: ")) << qPrintable(*failed.error);
    // The text ends in the general wording for a refused request; the server's own "boom" is not
    // what the user reads last.
    EXPECT_TRUE(failed.error->endsWith("رفض الخادم هذا الطلب، وسببه مكتوب في سجل النظام."))
        << qPrintable(*failed.error);
    EXPECT_EQ(failed.student, loaded.student) << "what was read before stays";
    EXPECT_EQ(console.linesStartingWith("Error loading student details: ").size(), 1);

    // Nothing is cleared before this retry: the refusal above was set for one request only.
    load();
    EXPECT_FALSE(bloc.state().error) << "a retry that reads everything clears the error";
}

TEST_F(StudentDetailsBlocTest, ALoadOvertakenByANewerOneStoresNothing)
{
    // Holds the first load at its attendance read, so that it is still under way when the second
    // one starts.
    const std::shared_ptr<FakeGate> first = fake.holdRoute("GET", "/rest/v1/attendance", 1);
    bloc.add(LoadStudentDetails {});
    // The first load must have reached the gate before the second is sent; otherwise the gate
    // could catch the newer load instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->waiting() == 1; }, RealTimeLimit::of(5000)));
    // Added between the two loads, so two payments in the state show that it came from the newer
    // one.
    fake.table("invoice_payments")
        .insert(QJsonObject { { "invoice_id", "inv1" }, { "amount", 50 }, { "payment_method", "cash" },
            { "paid_at", "2026-01-11T09:00:00Z" } });
    bloc.add(LoadStudentDetails {});
    // The newer load must finish while the older is still held, so isLoading cannot depend on both
    // having ended.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !bloc.state().isLoading; }, RealTimeLimit::of(5000)));
    EXPECT_EQ(bloc.state().payments.size(), 2);
    QList<StudentDetailsState> later;
    // Connected after the newer load has ended, so any entry here would come from the older one.
    QObject::connect(&bloc, &StateHolderBase::stateChanged, [&] { later.append(bloc.state()); });
    first->release();
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    // Gives the released load time to act on its answer, since a change that must not happen
    // cannot be waited for.
    QTest::qWait(50);
    EXPECT_TRUE(later.isEmpty()) << "the older load ended without a word";
}

TEST_F(StudentDetailsBlocTest, OffersTheCentresSubjectsAndSavesOnlyAChangedChoice)
{
    // A subject of the centre that s1 is not enrolled in, so the offered and the ticked lists
    // differ.
    fake.table("courses").insert(
        QJsonObject { { "id", "phys" }, { "name", "فيزياء" }, { "center_id", centerId } });
    load();
    record();

    bloc.add(ManageStudentSubjects {});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !choices.isEmpty(); }, RealTimeLimit::of(5000)));
    EXPECT_EQ(choices[0].first, (QStringList { "math", "phys" }));
    EXPECT_EQ(choices[0].second, (QStringList { "math" })) << "the enrolled subjects are ticked";
    EXPECT_TRUE(states.isEmpty()) << "offering the subjects changes nothing shown";

    // Empties the request log, so the single POST counted at the end belongs to the changed
    // choice.
    fake.clearRequests();
    bloc.add(SaveStudentSubjects { { "math" } });
    QTest::qWait(50);
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(fake.requestsTo("POST", "/rest/v1/student_courses").isEmpty())
        << "an unchanged choice sends nothing";

    bloc.add(SaveStudentSubjects { { "math", "phys" } });
    ASSERT_TRUE(QTest::qWaitFor([this] { return !notices.isEmpty(); }, RealTimeLimit::of(5000)));
    // The notice can come before the new load has finished. Asking for two courses as well as a
    // lowered isLoading keeps the wait from ending on the state between the save and the load.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !bloc.state().isLoading && bloc.state().courses.size() == 2; },
            RealTimeLimit::of(5000)));
    EXPECT_EQ(notices, (QList<std::pair<QString, bool>> { { "تم تحديث المواد بنجاح", false } }));
    // At least four changes: saving on, saving off, loading on, and the loaded page.
    ASSERT_GE(states.size(), 4);
    EXPECT_TRUE(states[0].isSavingSubjects);
    EXPECT_FALSE(states[1].isSavingSubjects);
    EXPECT_TRUE(states[2].isLoading) << "a saved choice loads the page again";
    EXPECT_EQ(bloc.state().courseIds(), (QStringList { "math", "phys" }));
    // Counted over both saves: the unchanged choice adds none, and the changed one takes a single
    // request.
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/student_courses").size(), 1);
}

TEST_F(StudentDetailsBlocTest, ARefusedOrOfflineSaveAndAFailedReadOfTheSubjects)
{
    fake.table("courses").insert(
        QJsonObject { { "id", "phys" }, { "name", "فيزياء" }, { "center_id", centerId } });
    load();
    record();

    // Refused: the courses stay as they were and nothing is read again.
    fake.failRoute(
        "GET", "/rest/v1/student_enrollments", 403, QJsonObject { { "message", "permission denied" } }, 1);
    // Saving reads the student's enrolments from the backend, so refusing that one read is enough
    // to make the whole save fail.
    bloc.add(SaveStudentSubjects { { "math", "phys" } });
    ASSERT_TRUE(QTest::qWaitFor([this] { return !notices.isEmpty(); }, RealTimeLimit::of(5000)));
    EXPECT_TRUE(notices[0].second);
    EXPECT_TRUE(notices[0].first.startsWith("فشل تحديث المواد: ")) << qPrintable(notices[0].first);
    EXPECT_TRUE(notices[0].first.endsWith("ليست لديك صلاحية لهذا الإجراء.")) << qPrintable(notices[0].first);
    // Exactly two changes, saving on and off; a third would mean that the page was loaded again
    // after a failure.
    ASSERT_EQ(states.size(), 2);
    EXPECT_TRUE(states[0].isSavingSubjects);
    EXPECT_FALSE(states[1].isSavingSubjects);
    EXPECT_EQ(states[1].courseIds(), (QStringList { "math" }));

    // Offline: the choice is kept for the sync engine and counts as saved.
    await(students.getStudents());
    setOnline(false);
    // Emptied before each new part, as the waits end as soon as there is any notice.
    notices.clear();
    bloc.add(SaveStudentSubjects { { "math", "phys" } });
    ASSERT_TRUE(QTest::qWaitFor([this] { return !notices.isEmpty(); }, RealTimeLimit::of(5000)));
    EXPECT_EQ(notices[0], (std::pair<QString, bool> { "تم تحديث المواد بنجاح", false }));
    // The load that follows the save must also come to an end without a connection.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !bloc.state().isLoading; }, RealTimeLimit::of(5000)));
    EXPECT_FALSE(sync->queue().operations().isEmpty()) << "queued for the sync engine";

    // No subjects to choose from, neither from the backend nor from the local copy: said, no choice.
    setOnline(true);
    notices.clear();
    fake.failRoute("GET", "/rest/v1/courses", 500, QJsonObject { { "message", "boom" } });
    // Takes away the local copy that could otherwise stand in for the failed request.
    database->execute(QStringLiteral("DROP TABLE subjects"));
    bloc.add(ManageStudentSubjects {});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !notices.isEmpty(); }, RealTimeLimit::of(5000)));
    EXPECT_TRUE(notices[0].second);
    EXPECT_TRUE(notices[0].first.startsWith("فشل تحديث المواد: ")) << qPrintable(notices[0].first);
    // Holds for the whole test, as choices is recorded from the start and not emptied between the
    // parts.
    EXPECT_TRUE(choices.isEmpty());
}

TEST_F(StudentDetailsBlocTest, APressWhileTheSubjectsAreReadOffersThemOnce)
{
    load();
    record();
    const std::shared_ptr<FakeGate> held = fake.holdRoute("GET", "/rest/v1/courses", 1);
    bloc.add(ManageStudentSubjects {});
    // The first read has to be under way before the second press, or the test would not cover two
    // presses during one read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->waiting() == 1; }, RealTimeLimit::of(5000)));
    bloc.add(ManageStudentSubjects {});
    held->release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !choices.isEmpty(); }, RealTimeLimit::of(5000)));
    // Leaves time for a second choice to turn up; without it the count would be taken right after
    // the first.
    QTest::qWait(50);
    EXPECT_EQ(choices.size(), 1) << "one dialog, not two";
}
