/*
 * Checks the state behind the smart enrolment dialog: which candidates it loads, how search and
 * selection act on them, and what follows an enrolment. Events go to the bloc, which loads through
 * the real repository; tests wait for the loading and enrolling flags to drop, then read the
 * state, the recorded notices and the log lines. Search and selection work on the candidates
 * already loaded, while starting, switching between the subject's and all students, and enrolling
 * reach the repository. The enrolment test builds a new bloc for each case, since the outcome
 * changes its state.
 */
#include "features/groups/bloc/smart_enrollment_bloc.h"

#include <QTest>

#include "features/groups/data/groups_data_fixture.h"
#include "features/groups/data/groups_repository.h"
#include "features/groups/smart_enrollment_scenario.h"
#include "support/real_time_limit.h"

namespace {

const QString saturdayGrade = QStringLiteral("الصف الأول الثانوي");

// The smart enrolment's state holder for the group "target" (Saturday 16:00-17:30, the first
// secondary grade) over the real repository, the fake backend and a temporary database: "member"
// is in the group already and "adam" attends another Saturday group. Its notices and enrolments
// are recorded.
class SmartEnrollmentBlocTest : public GroupsDataTest
{
protected:
    SmartEnrollmentBlocTest()
    {
        setOnline(true);
        fake.addForeignKey("student_group_enrollments", "student_id", "students");
        fake.addForeignKey("student_enrollments", "student_id", "students");
        addBackendGroup("target",
            { { "day_of_week", 0 }, { "start_time", "16:00" }, { "end_time", "17:30" },
                { "grade_level", saturdayGrade } });
        // Starts at 10:00, well before the target's 16:00, yet on the same weekday: that alone
        // makes Adam a conflict, which selecting all leaves out.
        addBackendGroup("morning", { { "day_of_week", 0 }, { "start_time", "10:00" } });
        SmartEnrollmentScenario::addCandidates(fake, centerId);
        addBackendMembership("adam", "morning");
        addBackendMembership("member", "target");
        // The subject's only active student is in the group already.
        addCourseStudent("member");
        QObject::connect(
            &bloc, &SmartEnrollmentBloc::notice, [this](SmartEnrollmentNotice kind, const QString &message) {
                notices.append({ kind, message });
            });
        QObject::connect(&bloc, &SmartEnrollmentBloc::enrolled, [this] { ++enrolments; });
    }

    void addCourseStudent(const QString &studentId)
    {
        fake.table("student_courses")
            .insert(QJsonObject { { "student_id", studentId }, { "course_id", "math" },
                { "status", "active" }, { "center_id", centerId } });
    }

    // Static, because it is called to initialise the bloc member before the constructor's body
    // runs. Its id, day and grade must agree with the "target" row in the backend.
    static Group target()
    {
        Group group = newGroup("target", QStringLiteral("مجموعة السبت"));
        group.gradeLevel = saturdayGrade;
        group.dayOfWeek = 0;
        return group;
    }

    // Sends `event` and waits until no load nor enrolment runs.
    void send(SmartEnrollmentEvent event)
    {
        bloc.add(std::move(event));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !bloc.state()._isLoading && !bloc.state()._isEnrolling; },
            RealTimeLimit::of(5000)));
    }

    QStringList shownNames() const
    {
        QStringList names;
        for (const SmartStudentOption &option : bloc.state()._filteredStudents)
            names.append(option.fullName);
        return names;
    }

    struct Notice
    {
        SmartEnrollmentNotice kind;
        QString message;
    };

    GroupsRepository groups { NetworkMonitor::instance() };
    // Keeps working with the repository declared above it, which therefore has to be built first
    // and destroyed last.
    SmartEnrollmentBloc bloc { target(), groups };
    QList<Notice> notices;
    int enrolments = 0;
};

} // namespace

TEST_F(SmartEnrollmentBlocTest, ASubjectWithoutCandidatesWidensToEveryStudentAndNarrowingWidensAgain)
{
    // False starts with the subject's students; the state still ends on every student because that
    // search came back empty.
    send(StartSmartEnrollment { false });
    EXPECT_TRUE(bloc.state()._showAllStudents);
    EXPECT_EQ(shownNames(), (QStringList { "Alice", "bob", "سارة", "Adam" }));
    EXPECT_EQ(linesStartingWith("🔍 [SmartEnrollmentDialog] Fallback fetch returned"),
        QStringList { "🔍 [SmartEnrollmentDialog] Fallback fetch returned 4 students" });

    // Back to the subject's students: still none, so every student again; the choice is emptied.
    send(ToggleCandidate { "alice" });
    send(ToggleAllCandidates {});
    EXPECT_TRUE(bloc.state()._showAllStudents);
    EXPECT_TRUE(bloc.state()._selectedStudentIds.isEmpty());
    // One line from the start and one from the switch back, so the second search widened by itself
    // as well.
    EXPECT_EQ(linesStartingWith("🔍 [SmartEnrollmentDialog] Fallback fetch returned").size(), 2);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(SmartEnrollmentBlocTest, AnIndependentTeacherStartsOnEveryStudentAndTheSelectionOutlivesTheSearch)
{
    send(StartSmartEnrollment { true });
    EXPECT_TRUE(bloc.state()._showAllStudents);
    EXPECT_EQ(linesStartingWith("   - _showAllStudents initial value: "),
        QStringList { "   - _showAllStudents initial value: true" });
    EXPECT_EQ(linesStartingWith("🔍 [SmartEnrollmentDialog] Calling").size(), 1)
        << "every student at once, no widening";

    // From here on any request would come from searching or ticking.
    fake.clearRequests();
    // The steps build on each other. Selecting all takes three of the four shown and canSelectMore
    // turns false, so Adam's conflict does not count as something left to pick. A later search
    // narrows what is shown but not what is selected, and unticking Sara keeps her in view because
    // only the text decides that.
    const struct
    {
        const char *name;
        SmartEnrollmentEvent event;
        QStringList shown;
        QStringList selected;
        bool canSelectMore;
    } steps[] = {
        { "select all but the conflict", SelectAllCandidates {}, { "Alice", "bob", "سارة", "Adam" },
            { "alice", "bob", "sara" }, false },
        { "search by name", SearchCandidates { "B" }, { "bob" }, { "alice", "bob", "sara" }, false },
        { "search by phone", SearchCandidates { "0100333" }, { "سارة" }, { "alice", "bob", "sara" }, false },
        { "untick the shown one", ToggleCandidate { "sara" }, { "سارة" }, { "alice", "bob" }, true },
        { "the text cleared", SearchCandidates { "" }, { "Alice", "bob", "سارة", "Adam" }, { "alice", "bob" },
            true },
        { "cleared", ClearCandidateSelection {}, { "Alice", "bob", "سارة", "Adam" }, {}, true },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        send(step.event);
        EXPECT_EQ(shownNames(), step.shown);
        EXPECT_EQ(bloc.state()._selectedStudentIds, step.selected);
        EXPECT_EQ(bloc.state().canSelectMore(), step.canSelectMore);
    }
    EXPECT_TRUE(fake.requests().isEmpty()) << "the search and the choice stay in memory";
}

TEST_F(SmartEnrollmentBlocTest, AnEnrolmentEndsTheDialogReloadsOrKeepsTheChoiceByItsOutcome)
{
    // "member" already holds one seat of the target. A capacity of 3 leaves two seats for three
    // students, giving 2 of 3; a capacity of 1 leaves none, giving 0 of 3. A partial success
    // empties the selection, while a complete failure keeps it for another try.
    const struct
    {
        const char *name;
        bool online;
        int capacity; // of the backend's group; 0 is none
        Notice told;
        int enrolled;
        bool finished;
        QStringList selectionAfter;
    } cases[] = {
        // The dialog closes as it is.
        { "all enrolled", true, 0, { SmartEnrollmentNotice::allEnrolled, "تم تسجيل 3 طالب بنجاح! ✅" }, 1,
            true, { "sara", "alice", "bob" } },
        { "the third refused as full", true, 3, { SmartEnrollmentNotice::partlyEnrolled, "تم تسجيل 2 من 3" },
            1, false, {} },
        { "none enrolled", true, 1, { SmartEnrollmentNotice::partlyEnrolled, "تم تسجيل 0 من 3" }, 0, false,
            { "sara", "alice", "bob" } },
        // Offline every enrolment is queued and counts as made.
        { "offline", false, 0, { SmartEnrollmentNotice::allEnrolled, "تم تسجيل 3 طالب بنجاح! ✅" }, 1, true,
            { "sara", "alice", "bob" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setOnline(true);
        // Drops the enrolments made by the case before, then puts the two starting memberships
        // back, so each case counts seats from one taken.
        fake.table("student_group_enrollments").clear();
        addBackendMembership("adam", "morning");
        addBackendMembership("member", "target");
        fake.table("groups").update("id", "target", QJsonObject { { "max_students", c.capacity } });
        notices.clear();
        enrolments = 0;
        // A new bloc has neither the finished mark nor the selection of the previous case.
        SmartEnrollmentBloc fresh { target(), groups };
        QObject::connect(
            &fresh, &SmartEnrollmentBloc::notice, [this](SmartEnrollmentNotice kind, const QString &message) {
                notices.append({ kind, message });
            });
        QObject::connect(&fresh, &SmartEnrollmentBloc::enrolled, [this] { ++enrolments; });
        // Returns the result instead of asserting inside, since a fatal assertion needs a function
        // returning void and would leave only the helper, not the test.
        const auto sendFresh = [&fresh](SmartEnrollmentEvent event) {
            fresh.add(std::move(event));
            return QTest::qWaitFor(
                [&fresh] { return !fresh.state()._isLoading && !fresh.state()._isEnrolling; },
                RealTimeLimit::of(5000));
        };
        ASSERT_TRUE(sendFresh(StartSmartEnrollment { true }));
        for (const char *id : { "sara", "alice", "bob" })
            ASSERT_TRUE(sendFresh(ToggleCandidate { id }));
        // Switched only now, so that the candidates are loaded and ticked online in the offline
        // case too.
        setOnline(c.online);
        // The queue is not emptied between cases, so only its growth is compared: three entries
        // offline, none online.
        const qsizetype queuedBefore = queued().size();

        ASSERT_TRUE(sendFresh(EnrollSelectedCandidates {}));

        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].kind, c.told.kind);
        EXPECT_EQ(notices[0].message, c.told.message);
        EXPECT_EQ(enrolments, c.enrolled);
        EXPECT_EQ(fresh.state().finished, c.finished);
        EXPECT_EQ(fresh.state()._selectedStudentIds, c.selectionAfter);
        EXPECT_EQ(queued().size() - queuedBefore, c.online ? 0 : 3);
    }
}

TEST_F(SmartEnrollmentBlocTest, AnAnswerOvertakenByANewerLoadIsDropped)
{
    // Gives the subject two candidates, so its load does not widen to every student.
    addCourseStudent("alice");
    addCourseStudent("bob");
    // The first load (every student) answers only after the subject's load has ended.
    const std::shared_ptr<FakeGate> first = fake.holdRoute("GET", "/rest/v1/student_enrollments", 1);
    // Not through send, which would wait for a load that the gate is holding.
    bloc.add(StartSmartEnrollment { true });
    // The older load must be at the gate before the newer one starts; otherwise the newer request
    // could be the one held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->waiting() == 1; }, RealTimeLimit::of(5000)));
    send(ToggleAllCandidates {});
    ASSERT_FALSE(bloc.state()._showAllStudents);
    const QStringList subjectStudents = shownNames();
    ASSERT_FALSE(subjectStudents.isEmpty());
    // Adam does not take the subject, so his name would betray the older answer.
    ASSERT_FALSE(subjectStudents.contains("Adam"));

    first->release();
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    // A dropped answer gives no sign to wait for, so the event loop gets a moment to deliver it
    // before the list is compared again.
    QTest::qWait(50);
    EXPECT_EQ(shownNames(), subjectStudents);
    EXPECT_FALSE(bloc.state()._showAllStudents);
    EXPECT_FALSE(bloc.state()._isLoading);
}
