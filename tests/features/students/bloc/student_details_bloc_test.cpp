#include "features/students/bloc/student_details_bloc.h"

#include <QTest>

#include "../data/students_data_fixture.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/students/data/students_repository.h"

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
        for (const char *name : {"attendance", "student_invoices", "invoice_payments", "teacher_courses"})
            fake.table(name);
        fake.addForeignKey("teacher_courses", "course_id", "courses");
        fake.addForeignKey("attendance", "student_id", "students");
        fake.addForeignKey("invoice_payments", "invoice_id", "student_invoices");
        addBackendStudent("s1", "منى", centerId, {}, QJsonObject{{"phone", "01011112222"}});
        fake.table("courses").insert(QJsonObject{{"id", "math"}, {"name", "رياضيات"}, {"center_id", centerId}});
        fake.table("student_courses")
            .insert(QJsonObject{{"student_id", "s1"}, {"course_id", "math"}, {"center_id", centerId}, {"status", "active"}});
        for (const char *status : {"present", "late", "absent", "present"})
            fake.table("attendance").insert(QJsonObject{{"student_id", "s1"}, {"center_id", centerId},
                                                        {"date", "2026-01-10"}, {"status", status}});
        fake.table("student_invoices")
            .insert(QJsonObject{{"id", "inv1"}, {"student_id", "s1"}, {"center_id", centerId}, {"month", 1}, {"year", 2026}});
        fake.table("invoice_payments")
            .insert(QJsonObject{{"invoice_id", "inv1"}, {"amount", 200}, {"payment_method", "cash"},
                                {"paid_at", "2026-01-10T09:00:00Z"}});
    }

    void load()
    {
        bloc.add(LoadStudentDetails{});
        ASSERT_TRUE(QTest::qWaitFor([this] { return !bloc.state().isLoading; }, 5000));
    }

    StudentsRepository students{NetworkMonitor::instance(), std::make_shared<StudentsRemoteSource>(enroller)};
    AttendanceRepository attendance{NetworkMonitor::instance()};
    PaymentRepository payments{NetworkMonitor::instance()};
    StudentDetailsBloc bloc{students,
                            [this](QString id) { return attendance.getAttendanceByStudent(std::move(id)); },
                            [this](QString id) { return payments.getPaymentsByStudent(std::move(id)); }, "s1"};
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
    EXPECT_EQ(StudentDetailsBloc::attendanceRateOf({}), std::nullopt);
    EXPECT_EQ(StudentDetailsBloc::attendanceRateOf(marks({AttendanceStatus::present, AttendanceStatus::late,
                                                          AttendanceStatus::absent, AttendanceStatus::excused})),
              50.0);
}

TEST_F(StudentDetailsBlocTest, ReadsEverythingAndAFailedLoadIsToldWithWhatWasReadBefore)
{
    load();
    const StudentDetailsState loaded = bloc.state();
    EXPECT_FALSE(loaded.error);
    ASSERT_TRUE(loaded.student);
    EXPECT_EQ(loaded.student->name, "منى");
    ASSERT_EQ(loaded.courseRows.size(), 1);
    EXPECT_EQ(loaded.attendanceRecords.size(), 4);
    EXPECT_DOUBLE_EQ(loaded.attendanceRate, 75.0);
    ASSERT_EQ(loaded.payments.size(), 1);
    EXPECT_DOUBLE_EQ(loaded.payments[0].amount, 200);

    fake.failRoute("GET", "/rest/v1/student_enrollments", 500, QJsonObject{{"message", "boom"}}, 1);
    load();
    const StudentDetailsState failed = bloc.state();
    ASSERT_TRUE(failed.error) << "a failure is shown as one";
    EXPECT_TRUE(failed.error->startsWith("فشل تحميل بيانات الطالب: ")) << qPrintable(*failed.error);
    EXPECT_TRUE(failed.error->contains("boom")) << qPrintable(*failed.error);
    EXPECT_EQ(failed.student, loaded.student) << "what was read before stays";
    EXPECT_EQ(console.linesStartingWith("Error loading student details: ").size(), 1);

    load();
    EXPECT_FALSE(bloc.state().error) << "a retry that reads everything clears the error";
}

TEST_F(StudentDetailsBlocTest, ALoadOvertakenByANewerOneStoresNothing)
{
    const std::shared_ptr<FakeGate> first = fake.holdRoute("GET", "/rest/v1/attendance", 1);
    bloc.add(LoadStudentDetails{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->waiting() == 1; }, 5000));
    fake.table("invoice_payments")
        .insert(QJsonObject{{"invoice_id", "inv1"}, {"amount", 50}, {"payment_method", "cash"},
                            {"paid_at", "2026-01-11T09:00:00Z"}});
    bloc.add(LoadStudentDetails{});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !bloc.state().isLoading; }, 5000));
    EXPECT_EQ(bloc.state().payments.size(), 2);
    QList<StudentDetailsState> later;
    QObject::connect(&bloc, &StateHolderBase::stateChanged, [&] { later.append(bloc.state()); });
    first->release();
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    QTest::qWait(50);
    EXPECT_TRUE(later.isEmpty()) << "the older load ended without a word";
}
