/*
 * Checks how the planner turns chosen days into planned slots, which clashes it refuses or only
 * warns about, and how planned slots are edited, removed and put back. Events go in through add;
 * the answers come back as signals that the fixture gathers in told, outcomes and removed, while
 * the plan itself is read from the state as short text. Batches and edits look at the timetable
 * first, so they go through send, which waits for their signal. Removing, restoring, clearing and
 * setting are checked right after add, with no wait. The rows seeded by the fixture decide which
 * clashes are expected.
 */
#include "features/groups/bloc/slot_plan_bloc.h"

#include <QTest>

#include "core/utils/slot_times.h"
#include "features/groups/data/groups_data_fixture.h"
#include "features/schedule/bloc/group_timetable.h"
#include "features/schedule/data/schedule_repository.h"
#include "support/real_time_limit.h"

namespace {

// The tests append who holds the room: the subject's name for a slot of the plan itself, the
// group's name for a slot of another group's timetable.
const QString roomTaken = QStringLiteral("القاعة مشغولة في هذا التوقيت بواسطة ");

// The group dialog's slot planner for the edited group "g1" over the real timetable repository and
// the fake backend, signed in to centre "c1" with room "r1"; "g2" ("Geometry") holds "r1" on
// Monday 10:00-11:00 and meets without a room on Wednesday 16:00-17:00. What the planner tells is
// recorded.
class SlotPlanBlocTest : public GroupsDataTest
{
protected:
    SlotPlanBlocTest()
    {
        fake.table("classrooms")
            .insert(QJsonObject { { "id", "r1" }, { "name", "R1" }, { "center_id", centerId } });
        setOnline(true);
        addBackendGroup("g1", { { "group_name", "Algebra" } });
        addBackendGroup("g2", { { "group_name", "Geometry" } });
        // "own" and "other" fill the same room at the same hour, so a warning that names only
        // Geometry shows that the edited group's own row was passed over.
        addTimetableSlot("own", "g1", "monday", "10:00:00", "11:00:00", "r1");
        addTimetableSlot("other", "g2", "monday", "10:00:00", "11:00:00", "r1");
        addTimetableSlot("roomless", "g2", "wednesday", "16:00:00", "17:00:00", {});
        QObject::connect(
            &plan, &SlotPlanBloc::batchRefused, [this](const QString &why) { told.append(why); });
        QObject::connect(&plan, &SlotPlanBloc::batchPlanned, [this](int added, const QStringList &warnings) {
            outcomes.append({ added, warnings });
        });
        // Refusals of batches and edits and the word "accepted" share one list, so a test can
        // compare all that was told with a single expected entry.
        QObject::connect(&plan, &SlotPlanBloc::editRefused, [this](const QString &why) { told.append(why); });
        QObject::connect(&plan, &SlotPlanBloc::editAccepted, [this] { told.append("accepted"); });
        QObject::connect(&plan, &SlotPlanBloc::slotRemoved, [this](const ScheduleSession &slot, int index) {
            removed = { slot, index };
        });
    }

    void addTimetableSlot(const QString &id, const QString &groupId, const QString &day, const QString &start,
        const QString &end, const QString &room)
    {
        QJsonObject row { { "id", id }, { "center_id", centerId }, { "group_id", groupId },
            { "course_id", "math" }, { "day_of_week", day }, { "start_time", start }, { "end_time", end },
            { "status", "scheduled" } };
        // A slot without a room has no classroom_id at all, rather than an empty one that would
        // have to match a classroom row.
        if (!room.isEmpty())
            row.insert("classroom_id", room);
        fake.table("schedules").insert(row);
    }

    // A batch at `start` for 60 minutes in room "r1" on the days given.
    static PlanSlotBatch batchOn(QList<int> days, QTime start)
    {
        PlanSlotBatch batch;
        batch.settings.selectedDays = std::move(days);
        batch.settings.startTime = start;
        batch.settings.durationMinutes = 60;
        batch.settings.selectedRoomId = "r1";
        batch.settings.selectedRoomName = "R1";
        batch.rooms = { Room { .id = "r1", .name = "R1" } };
        batch.subjectId = "math";
        batch.subjectName = "رياضيات";
        batch.groupName = "Algebra";
        return batch;
    }

    // Sends `event` and waits until the planner told something.
    void send(SlotPlanEvent event)
    {
        // Counted before add, so that an answer given while add still runs is noticed too.
        const qsizetype before = told.size() + outcomes.size();
        plan.add(std::move(event));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return told.size() + outcomes.size() > before; }, RealTimeLimit::of(5000)));
        // The busy flags must be down by the time the answer is told.
        ASSERT_FALSE(plan.state().isAddingBatch);
        ASSERT_FALSE(plan.state().isCheckingEdit);
    }

    // Gives each slot as "day start-end" in the plan's own order, so comparisons check the order
    // as well. Days count from Saturday as 0: Monday is 2, Wednesday 4 and Friday 6.
    QStringList planned() const
    {
        QStringList shown;
        for (const ScheduleSession &slot : plan.state().planned)
            shown.append(QString::number(slot.dayOfWeek) + ' ' + slot.startTime + '-' + slot.endTime);
        return shown;
    }

    struct Outcome
    {
        int added;
        QStringList warnings;
    };

    ScheduleRepository schedule { NetworkMonitor::instance() };
    // Declared after the repository it reads through, because members are built in the order of
    // their declaration.
    SlotPlanBloc plan { QStringLiteral("g1"), GroupTimetable::accessOf(schedule) };
    QStringList told;
    QList<Outcome> outcomes;
    // Holds the last removal only; a test that needs an earlier one must copy it first.
    std::optional<std::pair<ScheduleSession, int>> removed;
};

} // namespace

TEST_F(SlotPlanBlocTest, ABatchPlansEachDayThatFitsAndIsFreeInDayOrder)
{
    // Tuesday first as chosen, Saturday after: the plan is kept in day order.
    send(batchOn({ 3, 0 }, QTime(16, 0)));
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes[0].added, 2);
    EXPECT_TRUE(outcomes[0].warnings.isEmpty());
    EXPECT_EQ(planned(), (QStringList { "0 16:00-17:00", "3 16:00-17:00" }));
    EXPECT_EQ(plan.state().planned[0].roomId, "r1");
    EXPECT_EQ(plan.state().planned[0].subjectId, "math");
    EXPECT_EQ(*plan.state().planned[0].groupName, "Algebra");

    // The cases run in turn on one plan that already holds Saturday and Tuesday 16:00-17:00, so
    // their order matters. The first asks for 16:30-17:30, which overlaps both by half an hour.
    const struct
    {
        const char *name;
        PlanSlotBatch batch;
        int added;
        QStringList warnings;
    } cases[] = {
        // Each day clashes with its own planned slot.
        { "the same again", batchOn({ 0, 3 }, QTime(16, 30)), 0,
            { "يوم السبت: " + roomTaken + "رياضيات", "يوم الثلاثاء: " + roomTaken + "رياضيات" } },
        // The group's own timetable slot is what the save replaces; another group's holds the room.
        { "another group's room", batchOn({ 2 }, QTime(10, 0)), 0,
            { "يوم الإثنين: " + roomTaken + "Geometry" } },
        // A group met without a room only warns.
        { "a group without a room", batchOn({ 4 }, QTime(16, 0)), 1,
            { "يوم الأربعاء: المعلم مشغول مع (Geometry)" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        send(c.batch);
        ASSERT_EQ(outcomes.size(), 1);
        EXPECT_EQ(outcomes[0].added, c.added);
        EXPECT_EQ(outcomes[0].warnings, c.warnings);
    }
    // Of the three cases only the Wednesday one added a slot; the refused days left the plan as it
    // was.
    EXPECT_EQ(planned(), (QStringList { "0 16:00-17:00", "3 16:00-17:00", "4 16:00-17:00" }));
}

TEST_F(SlotPlanBlocTest, ABatchWithoutADayOrPastMidnightIsRefusedBeforeTheTimetableIsAsked)
{
    PlanSlotBatch noDay = batchOn({}, QTime(16, 0));
    // 23:30 plus 60 minutes ends at 00:30 on the next day.
    PlanSlotBatch late = batchOn({ 0 }, QTime(23, 30));
    for (const auto &[batch, reason] :
        { std::pair {
              noDay, QString("⚠️ يرجى اختيار يوم واحد على الأقل للموعد") },
            std::pair { late, SlotTimes::pastMidnightNotice() } }) {
        told.clear();
        // Forgets earlier requests, so the check below sees only what this batch caused.
        fake.clearRequests();
        send(batch);
        EXPECT_EQ(told, QStringList { reason });
        EXPECT_TRUE(outcomes.isEmpty());
        EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/schedules").isEmpty());
    }

    // Timed per day, a late day only warns and the others are planned.
    PlanSlotBatch perDay = batchOn({ 0, 1 }, QTime(16, 0));
    // With this flag on, the notice that refuses a whole batch above becomes a warning that starts
    // with the day's name.
    perDay.settings.usePerDayConfig = true;
    perDay.settings.perDay(1).startTime = QTime(23, 30);
    perDay.settings.perDay(1).roomId = "r1";
    send(perDay);
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes[0].added, 1);
    EXPECT_EQ(outcomes[0].warnings, QStringList { "يوم الأحد: " + SlotTimes::pastMidnightNotice() });
}

TEST_F(SlotPlanBlocTest, AFailedTimetableReadOnlyWritesItsLineAndTheSlotIsPlanned)
{
    // The batch below takes Monday 10:00 in "r1", which Geometry holds. With the timetable
    // unreadable that clash goes unseen, and the slot is added.
    fake.failRoute("GET", "/rest/v1/schedules", 500);
    send(batchOn({ 2 }, QTime(10, 0)));
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes[0].added, 1);
    EXPECT_FALSE(linesStartingWith("⚠️ [checkScheduleConflict] Error: ").isEmpty());
}

TEST_F(SlotPlanBlocTest, AnEditIsCheckedLikeANewSlotAndKeptInDayOrder)
{
    send(batchOn({ 0, 3 }, QTime(16, 0)));
    // Index 1 is Tuesday because the plan is in day order. The id stays valid through the edits,
    // so each case addresses the same slot.
    const QString tuesday = plan.state().planned[1].id;

    // An edit gives the day, the start and end in minutes since midnight, and the room. 24 * 60 +
    // 30 is 1470, past the day's 1440 minutes and refused; the last case ends at exactly 1440,
    // which is accepted and shown as 24:00.
    const struct
    {
        const char *name;
        SlotEdit edit;
        QString told;
    } cases[] = {
        { "past midnight", { 3, 23 * 60, 24 * 60 + 30, "r1", "R1" }, SlotTimes::pastMidnightNotice() },
        { "over Saturday's slot", { 0, 16 * 60 + 30, 17 * 60 + 30, "r1", "R1" }, roomTaken + "رياضيات" },
        { "over another group's", { 2, 10 * 60, 11 * 60, "r1", "R1" }, roomTaken + "Geometry" },
        { "moved to Friday", { 6, 9 * 60, 24 * 60, "r1", "R1" }, "accepted" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, since send only appends and the comparison expects a single
        // entry.
        told.clear();
        send(EditPlannedSlot { tuesday, c.edit });
        EXPECT_EQ(told, QStringList { c.told });
    }
    // Had a refused edit changed anything, Tuesday's slot would not have reached Friday by the
    // last case alone.
    EXPECT_EQ(planned(), (QStringList { "0 16:00-17:00", "6 09:00-24:00" }));
}

TEST_F(SlotPlanBlocTest, ARemovedSlotComesBackWhereItWasOrAtTheEnd)
{
    send(batchOn({ 0, 1, 3 }, QTime(16, 0)));
    // Sent straight to the planner: removing tells neither list that send watches, and the result
    // is there when add returns.
    plan.add(RemovePlannedSlot { 1 });
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->second, 1);
    EXPECT_EQ(planned(), (QStringList { "0 16:00-17:00", "3 16:00-17:00" }));
    plan.add(RestorePlannedSlot { removed->second, removed->first });
    EXPECT_EQ(planned(), (QStringList { "0 16:00-17:00", "1 16:00-17:00", "3 16:00-17:00" }));

    // The list shrank below the slot's place since: it goes to the end.
    plan.add(RemovePlannedSlot { 2 });
    // Copied, because the next removal overwrites the recorded one. Tuesday was at index 2; after
    // Saturday goes too, the list holds one slot, so index 2 lies beyond its end.
    const auto tuesday = *removed;
    plan.add(RemovePlannedSlot { 0 });
    plan.add(RestorePlannedSlot { tuesday.second, tuesday.first });
    EXPECT_EQ(planned(), (QStringList { "1 16:00-17:00", "3 16:00-17:00" }));

    plan.add(ClearPlannedSlots {});
    EXPECT_TRUE(planned().isEmpty());
    // Replaces the plan with ready slots, without a timetable check being waited for.
    plan.add(SetPlannedSlots { { slot(5, "08:00", "09:00") } });
    EXPECT_EQ(planned(), QStringList { "5 08:00-09:00" });
}
