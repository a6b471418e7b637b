/*
 * Checks which students the fee picker offers before, during and after a search. The fixture seeds
 * a fake roster that the real repository reads, and each test builds its cubits from that
 * repository, an optional grade and the ids to leave out. Control normally runs through load,
 * which fetches the roster, and then search, which narrows the loaded list; the second test types
 * while the roster request is still held. Results are read from the cubit's state and compared by
 * name.
 */
#include "features/payments/bloc/quick_student_picker_cubit.h"

#include <QTest>

#include "features/payments/payments_fixture.h"
#include "features/students/data/students_repository.h"
#include "support/fake_students_roster.h"
#include "support/real_time_limit.h"

namespace {

const QString firstSecondary = QStringLiteral("الصف الأول الثانوي");
const QString secondSecondary = QStringLiteral("الصف الثاني الثانوي");

// The fee desk picker's holder over the real students repository, online against the fake
// backend's get_students_roster: Ali and Omar are of the first secondary grade, Sara of the second,
// Hany of the first and has already paid.
class QuickStudentPickerCubitTest : public PaymentsDataTest
{
protected:
    QuickStudentPickerCubitTest()
    {
        FakeStudentsRoster::registerProcedure(fake, rosterCalls);
        addStudent("s1", "Ali", firstSecondary, "01012345678");
        addStudent("s2", "Sara", secondSecondary, "01198765432");
        addStudent("s3", "Omar", firstSecondary, "01234000000");
        addStudent("s4", "Hany", firstSecondary, "01555555555");
        TestEnvironment::setOnline(true);
    }

    void addStudent(const QString &id, const QString &name, const QString &grade, const QString &phone)
    {
        FakeStudentsRoster::addStudent(fake, id, name, centerId, QJsonObject { { "grade_level", grade } },
            QJsonObject { { "phone", phone } });
    }

    static QStringList names(const QList<Student> &students)
    {
        QStringList found;
        for (const Student &student : students)
            found << student.name;
        return found;
    }

    // Shared by the cubits a test builds, so it grows from case to case and the newest call is the
    // last one.
    QList<QJsonObject> rosterCalls;
    StudentsRepository students { NetworkMonitor::instance() };
};

} // namespace

TEST_F(QuickStudentPickerCubitTest, OpensOnThePricesGradeAndSearchesEveryGradeOnceSomethingIsTyped)
{
    const struct
    {
        const char *name;
        std::optional<QString> grade;
        QStringList opening;
        QStringList afterEmptying;
    } cases[] = {
        { "no grade", std::nullopt, { "Ali", "Sara", "Omar" }, { "Ali", "Sara", "Omar" } },
        { "a grade with students", firstSecondary, { "Ali", "Omar" }, { "Ali", "Omar" } },
        // Nobody of that grade: everyone at first, nobody once the field was emptied again.
        { "a grade without students", QStringLiteral("الصف الثالث الثانوي"), { "Ali", "Sara", "Omar" }, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QuickStudentPickerCubit cubit { students, c.grade, QSet<QString> { "s4" } };
        EXPECT_TRUE(cubit.state().isLoading);
        await(cubit.load());
        EXPECT_FALSE(cubit.state().isLoading);
        EXPECT_EQ(cubit.state().errorMessage, std::nullopt);
        EXPECT_EQ(names(cubit.state().allStudents), (QStringList { "Ali", "Sara", "Omar" }))
            << "Hany has paid";
        EXPECT_EQ(names(cubit.state().filteredStudents), c.opening);
        ASSERT_FALSE(rosterCalls.isEmpty());
        EXPECT_EQ(rosterCalls.last().value("p_limit").toInt(), 1000);

        // Sara and Omar match only through a lower-case "a", and Sara is outside the first
        // secondary grade, so typed text lifts the grade filter.
        cubit.search("A");
        EXPECT_EQ(names(cubit.state().filteredStudents), (QStringList { "Ali", "Sara", "Omar" }))
            << "any case, any grade";
        // Only Sara's 01198765432 holds 0119, and no name does, so the match has to come from the
        // phone.
        cubit.search("0119");
        EXPECT_EQ(names(cubit.state().filteredStudents), QStringList { "Sara" });
        cubit.search("");
        EXPECT_EQ(names(cubit.state().filteredStudents), c.afterEmptying);
    }
}

TEST_F(QuickStudentPickerCubitTest, KeysTypedWhileTheListLoadsAreAppliedToIt)
{
    const std::shared_ptr<FakeGate> gate = fake.holdRoute("POST", "/rest/v1/rpc/get_students_roster", 1);
    QuickStudentPickerCubit cubit { students, firstSecondary, {} };
    bool loaded = false;
    // The closure is named so that it stays alive while the coroutine runs: a coroutine lambda
    // reaches its captures through the closure object, which a temporary would not keep.
    const auto loading = [&]() -> QCoro::Task<> {
        co_await cubit.load();
        loaded = true;
    };
    Async::start(loading());
    // Typing starts only once the request is held at the gate; otherwise the roster might already
    // be in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting() == 1; }, RealTimeLimit::of(5000)));
    cubit.search("2345");
    EXPECT_TRUE(cubit.state().isLoading);
    EXPECT_TRUE(cubit.state().filteredStudents.isEmpty());

    gate->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, RealTimeLimit::of(5000)));
    EXPECT_EQ(cubit.state().searchText, "2345");
    // 2345 occurs in Ali's 01012345678 but not in Omar's 01234000000, so the text typed earlier
    // was applied when the list came.
    EXPECT_EQ(names(cubit.state().filteredStudents), QStringList { "Ali" });
}
