/*
 * Runs the schedule bloc over real repositories and a fake backend: an event goes in through
 * add(), passes the bloc's clash checks, reaches the repositories, and comes back as a series of
 * states collected in a list. A typical test seeds backend rows, loads one slot, clears what was
 * recorded so far, sends the event under test, then compares the status sequence with what the
 * backend, the local table and the sync queue hold. Events finish asynchronously, so expectations
 * on their outcome follow a wait that keeps the event loop running.
 */
#include "features/schedule/bloc/schedule_bloc.h"

#include "features/groups/data/groups_repository.h"
#include "features/rooms/data/rooms_repository.h"
#include "features/schedule/data/schedule_data_fixture.h"
#include "features/schedule/data/schedule_repository.h"
#include "features/subjects/data/subjects_repository.h"
#include "features/teachers/data/teachers_repository.h"
#include "support/real_time_limit.h"

namespace {

// The timetable's tables with what the groups read embeds, and a bloc over the real
// repositories. The state list records every state the bloc emits.
class ScheduleBlocTest : public ScheduleDataTest
{
protected:
    ScheduleBlocTest()
    {
        for (const char *name : { "teachers", "users" })
            fake.table(name);
        // These relations let the fake answer nested reads: a group brings its course and its
        // teacher, and that teacher brings its user.
        fake.addForeignKey("groups", "course_id", "courses");
        fake.addForeignKey("groups", "teacher_id", "teachers");
        fake.addForeignKey("teachers", "user_id", "users");
        addBackendCourse("math", "Math");
        fake.table("teachers").insert(QJsonObject { { "id", "t-owner" } });
        saveTeacherId("t-owner");
        QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] { states.append(bloc.state()); });
    }

    // Waits until `count` states have been emitted.
    bool reachStates(qsizetype count)
    {
        // The condition is "at least", so a surplus state does not fail the wait. Tests that care
        // about extra states compare the whole list from statuses().
        return QTest::qWaitFor([&] { return states.size() >= count; }, RealTimeLimit::of(5000));
    }

    QList<ScheduleStatus> statuses() const
    {
        QList<ScheduleStatus> list;
        for (const ScheduleState &state : states)
            list.append(state.status);
        return list;
    }

    // Loads the timetable with one slot: day 2, 11:00-12:00, room "R", grade "G", subject "Math".
    void loadOneSlot()
    {
        addBackendSlot("e1",
            QJsonObject { { "start_time", "11:00" }, { "end_time", "12:00" }, { "classroom_id", "R" },
                { "grade_level", "G" } });
        bloc.add(LoadSchedule {});
        // A load that works emits two states, loading and then success, so the wait ends with the
        // result in place.
        ASSERT_TRUE(reachStates(2));
        ASSERT_TRUE(idsOf(bloc.state().sessions).contains("e1"));
        // Dropping the load's own states and requests lets the calling test count from zero: its
        // states[0] is the first state of its own event, and an empty request list means that
        // event sent nothing.
        states.clear();
        fake.clearRequests();
    }

    static Group newGroup(const QString &name)
    {
        Group g;
        g.courseId = "math";
        g.groupName = name;
        return g;
    }

    GroupsRepository groups { NetworkMonitor::instance() };
    RoomsRepository rooms { NetworkMonitor::instance() };
    ScheduleRepository schedule { NetworkMonitor::instance() };
    SubjectsRepository subjects { NetworkMonitor::instance() };
    TeachersRepository teachers;
    // Members are constructed in declaration order, so the bloc must stay below the repositories
    // it is built from.
    ScheduleBloc bloc { groups, rooms, schedule, subjects, teachers };
    QList<ScheduleState> states;
};

using enum ScheduleStatus;
// The message ends with the subject of the slot that holds the room, which is "Math" for the slots
// these tests create. Comparing the full text therefore also checks that the occupying slot still
// has its subject name.
const QString roomClash = "القاعة مشغولة في هذا التوقيت بواسطة Math";

} // namespace

TEST_F(ScheduleBlocTest, LoadsTheTimetableWithEverythingItsDialogOffers)
{
    setOnline(true);
    fake.table("classrooms")
        .insert(QJsonObject { { "id", "R" }, { "name", "Hall" }, { "center_id", centerId } });
    fake.table("groups").insert(QJsonObject { { "id", "g1" }, { "group_name", "Group One" },
        { "course_id", "math" }, { "center_id", centerId }, { "status", "active" } });
    loadOneSlot();
    // Taken as a copy, because the second half of the test moves the bloc on to a failure state.
    const ScheduleState loaded = bloc.state();
    EXPECT_EQ(loaded.status, success);
    EXPECT_EQ(loaded.sessions[0].roomName, "Hall");
    ASSERT_EQ(loaded.subjects.size(), 1);
    ASSERT_EQ(loaded.rooms.size(), 1);
    ASSERT_EQ(loaded.groups.size(), 1);
    EXPECT_TRUE(loaded.teachers.isEmpty());
    EXPECT_TRUE(console.contains("📅 [ScheduleBloc] Sessions fetched: 1"));

    // Offline with nothing cached and a local database that cannot be read: the load fails and
    // keeps the lists on screen.
    setOnline(false);
    // Both fallbacks have to go. With the cached list left in place, or with a readable database,
    // an offline load could still be answered and would end in success.
    schedule.invalidateCache();
    ServiceLocator::instance().registerSingleton<AppDatabase>(unopenableDatabase());
    bloc.add(LoadSchedule {});
    ASSERT_TRUE(reachStates(2));
    EXPECT_EQ(bloc.state().status, failure);
    EXPECT_EQ(idsOf(bloc.state().sessions), QStringList { "e1" });
    EXPECT_TRUE(bloc.state().errorMessage);
}

TEST_F(ScheduleBlocTest, ARoomClashIsRefusedBeforeAnyRepositoryIsCalled)
{
    setOnline(true);
    loadOneSlot();

    // The loaded slot e1 holds room R from 11:00 to 12:00 on day 2, so 10:00-11:30 in the same
    // room shares 11:00-11:30 with it.
    ScheduleSession clashing = slot("c1", "10:00", "11:30");
    bloc.add(AddSession { clashing });
    ASSERT_TRUE(reachStates(2));

    // A refusal emits failure with the message and then success again, so the screen returns to a
    // usable timetable. There is no loading state, since the check runs on the slots already in
    // the bloc.
    EXPECT_EQ(statuses(), (QList<ScheduleStatus> { failure, success }));
    EXPECT_EQ(states[0].errorMessage, roomClash);
    EXPECT_EQ(idsOf(bloc.state().sessions), QStringList { "e1" });
    EXPECT_TRUE(fake.requests().isEmpty());
    EXPECT_FALSE(localRow("c1"));
    EXPECT_TRUE(queued().isEmpty());

    // An edited slot may not move into the room either; its own earlier version does not count.
    states.clear();
    bloc.add(UpdateSession { slot("e1", "10:00", "11:30") });
    // This slot shares 11:30-12:00 with e1 at its loaded time of 11:00-12:00, but only touches
    // e1's new end at 11:30. The refusal expected below therefore rests on the list as it was
    // before the edit's reload came in.
    bloc.add(UpdateSession { slot("other", "11:30", "12:30") });
    // Two events are in flight, so the wait looks for one failure among at least four states
    // instead of a fixed sequence.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return statuses().count(failure) == 1 && statuses().size() >= 4; }, RealTimeLimit::of(5000)));
    EXPECT_EQ(states[0].status, loading) << "e1 moved within its own time: no clash";
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return states.last().errorMessage == roomClash; }, RealTimeLimit::of(5000)));

    // Nor may a new group's first slot; the group is not made then.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bloc.state().status == success && bloc.state().sessions.value(0).startTime == "10:00"; },
        RealTimeLimit::of(5000)));
    // Cleared only once the reload shows e1 at 10:00, so that late states of the edits do not slip
    // into the next count. With e1 now at 10:00-11:30, the new slot's 11:00-11:20 lies wholly
    // inside it.
    states.clear();
    bloc.add(CreateGroupAndSession { newGroup("Evening"), slot("c2", "11:00", "11:20") });
    ASSERT_TRUE(reachStates(2));
    EXPECT_EQ(statuses(), (QList<ScheduleStatus> { failure, success }));
    EXPECT_TRUE(fake.table("groups").findAll("group_name", "Evening").isEmpty());
}

TEST_F(ScheduleBlocTest, ARoomClashWithASlotAddedOfflineNamesItsSubject)
{
    // Offline; the group dialog's save has just dropped the cached slot list.
    bloc.add(LoadSchedule {});
    ASSERT_TRUE(reachStates(2));
    schedule.invalidateCache();
    // The add is followed by its content, not by a number of states: the slot has to appear in a
    // list that is built again after the cache was dropped.
    bloc.add(AddSession { slot("first", "10:00", "11:00") });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bloc.state().status == success && idsOf(bloc.state().sessions).contains("first"); },
        RealTimeLimit::of(5000)));
    EXPECT_EQ(bloc.state().sessions.first().roomName, "Room R");

    states.clear();
    // 10:30-11:30 shares half an hour with "first" in room R. The backend has no part in this, so
    // the "Math" in the message has to come from the name the offline slot was submitted with.
    bloc.add(AddSession { slot("second", "10:30", "11:30") });
    ASSERT_TRUE(reachStates(2));
    EXPECT_EQ(statuses(), (QList<ScheduleStatus> { failure, success }));
    EXPECT_EQ(states[0].errorMessage, roomClash);
}

TEST_F(ScheduleBlocTest, CancellingASlotIsNeverRefusedForItsRoom)
{
    setOnline(true);
    // Placed straight in the backend, "twin" has the same room and hours as e1, so the timetable
    // already holds a clash when it is loaded. Refusing the cancellation would leave no way to
    // resolve such a pair.
    addBackendSlot(
        "twin", QJsonObject { { "start_time", "11:00" }, { "end_time", "12:00" }, { "classroom_id", "R" } });
    loadOneSlot();

    bloc.add(
        UpdateSession { slot("twin", "11:00", "12:00").copyWith({ .status = SessionStatus::cancelled }) });
    ASSERT_TRUE(reachStates(2));

    EXPECT_EQ(statuses(), (QList<ScheduleStatus> { loading, success }));
    EXPECT_EQ(fake.table("schedules").find("id", "twin")->value("status"), "cancelled");
}

TEST_F(ScheduleBlocTest, AGradeClashOnlyWarnsAndTheReloadComesFromTheCache)
{
    setOnline(true);
    loadOneSlot();
    // Room Q keeps the room check out of play. What remains is the grade "G" shared with e1 and a
    // time of 11:15-11:45 inside e1's hour, which is logged as a warning while the add goes
    // through.
    ScheduleSession sameGrade = slot("c1", "11:15", "11:45", "Q");
    sameGrade.gradeLevel = "G";

    bloc.add(AddSession { sameGrade });
    ASSERT_TRUE(reachStates(2));

    // The reload's own loading state equals the add's, so it is not emitted again.
    EXPECT_EQ(statuses(), (QList<ScheduleStatus> { loading, success }));
    EXPECT_EQ(idsOf(bloc.state().sessions), (QStringList { "e1", "c1" }));
    EXPECT_TRUE(console.contains(
        "⚠️ [ScheduleBloc] Validation Warning: يوجد حصة أخرى لنفس المرحلة (Math) في نفس التوقيت"));
    // loadOneSlot cleared the request list, so zero reads here means that the added slot was
    // already in the cached list when the reload ran.
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/schedules").size(), 0)
        << "the reload was answered by the cache";
    EXPECT_TRUE(fake.table("schedules").find("id", "c1"));
}

TEST_F(ScheduleBlocTest, ANewGroupGetsTheSlotAndTheReloadAsksTheBackend)
{
    setOnline(true);
    loadOneSlot();

    // The slot is sent without a group id. The group has to be created first, because its id is
    // what the slot's row must carry in the backend as well as in the local table.
    bloc.add(CreateGroupAndSession { newGroup("Evening"), slot("c1", "14:00", "15:00") });
    ASSERT_TRUE(reachStates(2));
    EXPECT_EQ(statuses(), (QList<ScheduleStatus> { loading, success }));

    const QList<QJsonObject> stored = fake.table("groups").findAll("group_name", "Evening");
    ASSERT_EQ(stored.size(), 1);
    const QString groupId = stored[0].value("id").toString();
    const std::optional<QJsonObject> row = fake.table("schedules").find("id", "c1");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("group_id"), groupId);
    EXPECT_EQ(localRow("c1")->groupId, groupId);
    EXPECT_GE(fake.requestsTo("GET", "/rest/v1/schedules").size(), 1) << "reloaded with a refresh";
    EXPECT_TRUE(idsOf(bloc.state().sessions).contains("c1"));
}

TEST_F(ScheduleBlocTest, ARefusedAddEndsInFailureSayingWhatKindOfRefusal)
{
    setOnline(true);
    loadOneSlot();
    // The refusal comes from the backend, not from a clash: 14:00-15:00 is free, so the event
    // passes the bloc's own checks and reaches the POST.
    fake.failRoute("POST", "/rest/v1/schedules", 403,
        QJsonObject { { "code", "42501" }, { "message", "permission denied for table schedules" } });

    bloc.add(AddSession { slot("c1", "14:00", "15:00") });
    ASSERT_TRUE(reachStates(2));

    // Unlike a room clash, this sequence ends in failure with no success after it. The list stays
    // as loaded, and nothing is queued, since a refused write is not kept for a later retry.
    EXPECT_EQ(statuses(), (QList<ScheduleStatus> { loading, failure }));
    ASSERT_TRUE(bloc.state().errorMessage);
    EXPECT_TRUE(bloc.state().errorMessage->contains("ليست لديك صلاحية لهذا الإجراء."))
        << qPrintable(*bloc.state().errorMessage);
    EXPECT_EQ(idsOf(bloc.state().sessions), QStringList { "e1" });
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(ScheduleBlocTest, TwoEventsSentTogetherRunOneAfterTheOther)
{
    setOnline(true);
    // The read is left unanswered, which holds the load open while the delete is sent.
    fake.stallRoute("GET", "/rest/v1/schedules", FakeBackend::Never, 1);
    bloc.add(LoadSchedule {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !fake.requestsTo("GET", "/rest/v1/schedules").isEmpty(); }, RealTimeLimit::of(5000)));
    bloc.add(DeleteSession { "e1" });
    // A short stretch of real time gives the delete a chance to start, so the empty list checked
    // next shows that it is waiting and not merely that no time has passed.
    QTest::qWait(50);
    EXPECT_TRUE(fake.requestsTo("DELETE", "/rest/v1/schedules").isEmpty()) << "the delete waits for the load";

    // Moving the test clock by 30 seconds reaches the repository's time limit for the read. The
    // load then ends without an answer and the delete gets its turn.
    clock->advance(30'000);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !fake.requestsTo("DELETE", "/rest/v1/schedules").isEmpty(); }, RealTimeLimit::of(5000)));
}
