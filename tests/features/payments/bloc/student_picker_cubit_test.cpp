/*
 * Drives a StudentPickerCubit through a real StudentsRepository whose requests end at the fake
 * backend, and checks its state after loads, searches and grade choices. The state keeps the
 * students read and a shown subset of them; the tests pin when the subset is derived again and
 * which of two overlapping loads may write the state. A load is a coroutine, so its outcome can be
 * checked only once the event loop has run and isLoading has fallen.
 */
#include "features/payments/bloc/student_picker_cubit.h"

#include <QTest>

#include "features/payments/payments_fixture.h"
#include "features/students/data/students_repository.h"
#include "support/fake_students_roster.h"
#include "support/real_time_limit.h"

namespace {

const QString secondaryOne = QStringLiteral("الصف الأول الثانوي");
const QString thirdPreparatory = QStringLiteral("الصف الثالث الإعدادي");

// The payment form's student picker's state holder over the real students repository and the
// backend's roster on the fake backend, online, signed in to centre "c1".
class StudentPickerCubitTest : public PaymentsDataTest
{
protected:
    StudentPickerCubitTest()
    {
        TestEnvironment::setOnline(true);
        // The calls are collected in a member of the fixture, so a test can tell that a list came
        // from the roster procedure.
        FakeStudentsRoster::registerProcedure(fake, rosterCalls);
    }

    void addStudent(const QString &id, const QString &name, const QString &stage, const QString &phone = {})
    {
        FakeStudentsRoster::addStudent(fake, id, name, centerId, QJsonObject { { "grade_level", stage } },
            QJsonObject { { "stage", stage }, { "phone", phone } });
    }

    void load()
    {
        // Starting the coroutine does not wait for it. The wait below works for a second load too,
        // because the cubit raises isLoading again before control returns here.
        Async::start(picker.load());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !picker.state().isLoading; }, RealTimeLimit::of(5000)));
    }

    QStringList shownIds() const { return idsOf(picker.state().shown); }

    QList<QJsonObject> rosterCalls;
    StudentsRepository students { NetworkMonitor::instance() };
    // Built from students, so it has to be declared after it; it is then also destroyed first.
    StudentPickerCubit picker { students };
};

} // namespace

TEST_F(StudentPickerCubitTest, NarrowsTheLoadedStudentsBySearchAndGrade)
{
    addStudent("s1", "Ali Hassan", secondaryOne, "01011112222");
    addStudent("s2", "Mona ALI", thirdPreparatory, "01233334444");
    addStudent("s3", "Omar Said", secondaryOne, "01055556666");
    EXPECT_TRUE(picker.state().isLoading);
    load();
    EXPECT_EQ(idsOf(picker.state().students), (QStringList { "s1", "s2", "s3" }));
    EXPECT_EQ(shownIds(), (QStringList { "s1", "s2", "s3" }));
    ASSERT_FALSE(rosterCalls.isEmpty());

    const struct
    {
        const char *search;
        std::optional<QString> grade;
        QStringList shown;
    } cases[] = {
        { "ali", std::nullopt, { "s1", "s2" } },
        { "0123", std::nullopt, { "s2" } },
        { "ali", secondaryOne, { "s1" } },
        { "", secondaryOne, { "s1", "s3" } },
        { "nobody", std::nullopt, {} },
        { "", std::nullopt, { "s1", "s2", "s3" } },
    };
    // Search and grade both stay set in the picker, so each case sets both. "ali" finds "Mona ALI"
    // as well, as case is ignored, and "0123" is found only in the phone 01233334444.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.search);
        picker.search(c.search);
        picker.chooseGrade(c.grade);
        EXPECT_EQ(shownIds(), c.shown);
    }
}

TEST_F(StudentPickerCubitTest, AFailedLoadIsToldAndARetryShowsEverythingItRead)
{
    addStudent("s1", "Ali Hassan", secondaryOne);
    addStudent("s2", "Mona Ali", thirdPreparatory);
    // With the backend gone and nothing cached, the students come from the local table, which
    // cannot be read.
    fake.goAway();
    database->execute("ALTER TABLE students RENAME TO students_away");
    load();
    ASSERT_TRUE(picker.state().error);
    EXPECT_TRUE(picker.state().students.isEmpty());
    EXPECT_EQ(console.linesStartingWith("❌ Error loading students: ").size(), 1);

    database->execute("ALTER TABLE students_away RENAME TO students");
    fake.comeBack();
    TestEnvironment::setOnline(true);
    picker.search("mona");
    load();
    EXPECT_FALSE(picker.state().error);
    EXPECT_EQ(shownIds(), (QStringList { "s1", "s2" }))
        << "the search typed before the load is applied at its next change";
    picker.search("mon");
    EXPECT_EQ(shownIds(), QStringList { "s2" });
}

TEST_F(StudentPickerCubitTest, OnlyTheNewestLoadsAnswerIsKept)
{
    addStudent("s1", "Ali Hassan", secondaryOne);
    // Only one request is held: the first load waits at the gate while the second passes and
    // finishes.
    const std::shared_ptr<FakeGate> gate = fake.holdRoute("POST", "/rest/v1/rpc/get_students_roster", 1);
    Async::start(picker.load());
    // The second load may start only once the first one's request is held, or the gate could catch
    // the wrong one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting() == 1; }, RealTimeLimit::of(5000)));
    load();
    EXPECT_EQ(shownIds(), QStringList { "s1" });

    addStudent("s2", "Mona Ali", thirdPreparatory);
    gate->release();
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    // No change of state is expected, so there is no condition to wait for; the 50 ms give a late
    // write time to show.
    QTest::qWait(50);
    EXPECT_EQ(shownIds(), QStringList { "s1" }) << "the older answer came last and was dropped";
}
