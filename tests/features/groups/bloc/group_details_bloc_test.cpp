/*
 * Drives the group page's state holder with events and checks its state, its signals and what
 * reached the fake backend. The fixture's constructor fills the backend and makes a first holder,
 * and makeBloc() connects the holder's signals to the lists and counters of the fixture. A test
 * sends an event through load(), sendAndWait() or add(), waits for the outcome, and then reads the
 * state and the records. The records are not emptied when a new holder is made, so an old entry
 * can end a wait too soon unless the test clears it. Slot changes need an earlier load that
 * brought the backend's slots.
 */
#include "features/groups/bloc/group_details_bloc.h"

#include <QTest>

#include "features/attendance/bloc/group_smart_session.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/groups/data/groups_data_fixture.h"
#include "features/groups/data/groups_repository.h"
#include "features/schedule/bloc/group_timetable.h"
#include "features/schedule/data/schedule_local_source.h"
#include "features/schedule/data/schedule_repository.h"
#include "support/real_time_limit.h"

namespace {

// The group page's state holder over the real repositories, the fake backend and a temporary
// database, signed in to centre "c1": group "g1" of "math" meets on Saturday 16:00-18:00 in room
// "r1", with the members "s1" and "s2"; "g2" and "g3" are groups of the same subject. What the
// holder tells the page is recorded.
class GroupDetailsBlocTest : public GroupsDataTest
{
protected:
    GroupDetailsBlocTest()
    {
        fake.table("attendance_sessions");
        fake.table("classrooms")
            .insert(QJsonObject { { "id", "r1" }, { "name", "قاعة 1" }, { "center_id", centerId } });
        setOnline(true);
        addBackendGroup("g1", { { "group_name", "Algebra" } });
        addBackendGroup("g2", { { "group_name", "Geometry" }, { "status", "full" } });
        // Its course is "physics", unlike that of "g1" and "g2", which keeps it out of the
        // transfer targets.
        addBackendGroup("g3", { { "group_name", "Physics" }, { "course_id", "physics" } });
        addBackendSlot("a", "g1", "saturday", "16:00:00", "18:00:00", "r1");
        for (const char *id : { "s1", "s2" }) {
            addBackendStudent(id, QString("Student ") + id);
            addBackendMembership(id, "g1");
        }
        // The answer is read from `paymentRows` at each call, so the rows may be filled in or
        // changed after the procedure is registered.
        fake.registerProcedure(
            "get_group_payment_status", [this](const FakeCall &) -> FakeReply { return paymentRows; });
        // These three rows leave one entry: the middle one names no student and is skipped, and
        // the last one replaces the first, so "s1" ends as partial with 50 of 150 remaining.
        paymentRows = QJsonArray {
            QJsonObject { { "student_id", "s1" }, { "invoice_status", "pending" }, { "total_amount", 150 },
                { "remaining", 150 } },
            QJsonObject { { "invoice_status", "paid" } },
            // A later row of the same student wins.
            QJsonObject { { "student_id", "s1" }, { "invoice_status", "partial" }, { "total_amount", 150 },
                { "remaining", 50 } },
        };
        makeBloc(handedIn());
    }

    // Builds an equal group at each call, so a test can compare the holder's group with what was
    // handed in.
    static Group handedIn()
    {
        Group group = newGroup("g1", "Algebra");
        group.centerId = centerId;
        return group;
    }

    // Makes a new holder and drops the one before it, along with its connections. Backend rows,
    // repositories and recorded signals stay as they are.
    void makeBloc(const Group &group)
    {
        // The holder reaches the timetable and the smart session through these two links, which
        // are made from the fixture's own repositories.
        GroupDetailsLinks links { .timetable = GroupTimetable::accessOf(schedule),
            .createSmartSession = GroupSmartSession::starterOf(attendance) };
        bloc = std::make_unique<GroupDetailsBloc>(group, groups, std::move(links));
        QObject::connect(
            bloc.get(), &GroupDetailsBloc::notice, [this](GroupDetailsNotice kind, const QString &message) {
                notices.append({ kind, message });
            });
        QObject::connect(
            bloc.get(), &GroupDetailsBloc::slotRefused, [this](const QString &why) { refusals.append(why); });
        QObject::connect(bloc.get(), &GroupDetailsBloc::slotAccepted, [this] { ++accepted; });
        // Keeps the last editor offered; while `editor` is empty, none has been opened.
        QObject::connect(bloc.get(), &GroupDetailsBloc::slotEditorReady,
            [this](const QList<Room> &rooms, std::optional<int> position, const GroupSlotDraft &draft) {
                editor = Editor { rooms, position, draft };
            });
        QObject::connect(bloc.get(), &GroupDetailsBloc::transferTargetsFound,
            [this](const StudentGroupEnrollment &, const QList<Group> &found) { targets = found; });
        QObject::connect(bloc.get(), &GroupDetailsBloc::smartSessionStarted,
            [this](const QString &, const QString &id) { smartSessions.append(id); });
    }

    void addBackendSlot(const QString &id, const QString &groupId, const QString &day, const QString &start,
        const QString &end, const QString &room = {})
    {
        QJsonObject row { { "id", id }, { "center_id", centerId }, { "group_id", groupId },
            { "course_id", "math" }, { "day_of_week", day }, { "start_time", start }, { "end_time", end },
            { "status", "scheduled" } };
        // A slot without a room gets no "classroom_id" key at all, instead of an empty one.
        if (!room.isEmpty())
            row.insert("classroom_id", room);
        fake.table("schedules").insert(row);
    }

    // Waits until neither a load nor a slot check is running, and then for the answers the fake
    // backend still owes. A failed ASSERT here leaves this helper only; the calling test goes on.
    void waitIdle()
    {
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !bloc->state().isLoading() && !bloc->state().isCheckingSlot; },
                RealTimeLimit::of(5000)));
        ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    }

    void load()
    {
        // The load runs until its first wait at once: it is running when add() returns.
        bloc->add(LoadGroupDetails {});
        // Because the load is already running, this cannot mistake the idle state before it for
        // its end.
        waitIdle();
    }

    // Sends `event` and waits until the holder told something.
    void sendAndWait(GroupDetailsEvent event, const std::function<bool()> &told)
    {
        bloc->add(std::move(event));
        // `told` has to be false when the event is sent. A notice left over from an earlier event
        // would end the wait at once, which is why the tests clear their records first.
        ASSERT_TRUE(QTest::qWaitFor(told, RealTimeLimit::of(5000)));
        waitIdle();
    }

    // Sorted, so that a comparison does not depend on the order in which the members were read.
    QStringList memberIds() const
    {
        QStringList ids;
        for (const StudentGroupEnrollment &member : bloc->state()._enrollments)
            ids.append(member.studentId);
        ids.sort();
        return ids;
    }

    // Keeps the order of the group's slots and cuts each start to hours and minutes: "16:00:00"
    // becomes "16:00".
    QStringList slotStarts() const
    {
        QStringList starts;
        for (const ScheduleSession &slot : bloc->state()._group.sessions)
            starts.append(slot.startTime.left(5));
        return starts;
    }

    struct Notice
    {
        GroupDetailsNotice kind;
        QString message;
    };
    struct Editor
    {
        QList<Room> rooms;
        std::optional<int> position;
        GroupSlotDraft draft;
    };

    // The repositories are declared before `bloc`, so they are destroyed after it and the links it
    // holds stay valid for as long as it lives.
    GroupsRepository groups { NetworkMonitor::instance() };
    ScheduleRepository schedule { NetworkMonitor::instance() };
    AttendanceRepository attendance { NetworkMonitor::instance() };
    std::unique_ptr<GroupDetailsBloc> bloc;
    QJsonArray paymentRows;
    QList<Notice> notices;
    QStringList refusals;
    // Counts the slots that passed the holder's own checks, whatever the backend answers
    // afterwards.
    int accepted = 0;
    std::optional<Editor> editor;
    QList<Group> targets;
    QStringList smartSessions;
};

} // namespace

TEST_F(GroupDetailsBlocTest, ALoadBringsTheGroupItsMembersAndTheirPaymentStatus)
{
    EXPECT_EQ(bloc->state()._group, handedIn()) << "the handed-in group until a load ends";
    EXPECT_FALSE(bloc->state().slotsFromBackend);

    load();
    const GroupDetailsState &state = bloc->state();
    EXPECT_EQ(state._group.groupName, "Algebra");
    EXPECT_EQ(slotStarts(), QStringList { "16:00" });
    EXPECT_TRUE(state.slotsFromBackend);
    EXPECT_EQ(memberIds(), (QStringList { "s1", "s2" }));
    EXPECT_FALSE(state._enrollmentsLoadFailed);
    EXPECT_EQ(state._paymentStatusByStudent.keys(), QStringList { "s1" })
        << "a row without a student is skipped";
    EXPECT_EQ(state._paymentStatusByStudent.value("s1"), (GroupPaymentStatus { "s1", "partial", 150, 50 }));
    EXPECT_TRUE(notices.isEmpty());

    // Offline the group comes from the list the groups screen cached, without its slots, and no
    // payment status is read.
    await(groups.getGroups());
    setOnline(false);
    load();
    EXPECT_EQ(bloc->state()._group.groupName, "Algebra");
    EXPECT_FALSE(bloc->state().slotsFromBackend);
    EXPECT_EQ(memberIds(), (QStringList { "s1", "s2" }));
    // The status read by the online load is dropped and not kept as an old value, while the
    // members can still be read offline.
    EXPECT_TRUE(bloc->state()._paymentStatusByStudent.isEmpty());
}

TEST_F(GroupDetailsBlocTest, ALoadThatFailsKeepsTheHandedInGroupAndOffersAReload)
{
    // Only the group and its members fail. The payment procedure has a route of its own and still
    // answers, which shows that one failed read does not stop the others.
    fake.failRoute("GET", "/rest/v1/groups", 500);
    fake.failRoute("GET", "/rest/v1/student_group_enrollments", 500);
    load();

    const GroupDetailsState &state = bloc->state();
    EXPECT_EQ(state._group, handedIn());
    EXPECT_FALSE(state.slotsFromBackend) << "slots cannot change";
    EXPECT_TRUE(state._enrollmentsLoadFailed);
    EXPECT_TRUE(state._enrollments.isEmpty());
    EXPECT_EQ(state._paymentStatusByStudent.keys(), QStringList { "s1" })
        << "the payment status is still read";
    // Two reads failed but the user is told once, about the members; the failed group is only
    // written to the log.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].kind, GroupDetailsNotice::enrollmentsLoadFailed);
    EXPECT_EQ(notices[0].message, "تعذّر تحميل قائمة الطلاب — تحقق من الاتصال وأعد المحاولة");
    EXPECT_FALSE(linesStartingWith("⚠️ [GroupDetails] Failed to refresh group details: ").isEmpty());
    EXPECT_FALSE(linesStartingWith("⚠️ [GroupDetails] Failed to load enrollments: ").isEmpty());

    // The reload clears the failure once the members can be read.
    fake.clearRouteRules();
    load();
    EXPECT_FALSE(bloc->state()._enrollmentsLoadFailed);
    EXPECT_EQ(memberIds(), (QStringList { "s1", "s2" }));
}

TEST_F(GroupDetailsBlocTest, AnAnswerOvertakenByANewerLoadIsDropped)
{
    // Captured by reference, so changing the variable changes what the procedure answers from then
    // on.
    QString statusNow = "pending";
    fake.registerProcedure("get_group_payment_status", [&statusNow](const FakeCall &) -> FakeReply {
        return QJsonArray { QJsonObject { { "student_id", "s1" }, { "invoice_status", statusNow } } };
    });
    // Holds one call: the first load stops at its payment status, and the second load's call goes
    // through.
    const std::shared_ptr<FakeGate> first
        = fake.holdRoute("POST", "/rest/v1/rpc/get_group_payment_status", 1);
    bloc->add(LoadGroupDetails {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->waiting() == 1; }, RealTimeLimit::of(5000)));

    statusNow = "paid";
    // The second load starts while the first is still waiting, and it ends first with "paid".
    bloc->add(LoadGroupDetails {});
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !bloc->state()._paymentStatusByStudent.isEmpty(); }, RealTimeLimit::of(5000)));
    EXPECT_EQ(bloc->state()._paymentStatusByStudent.value("s1").invoiceStatus, "paid");
    EXPECT_FALSE(bloc->state().isLoading());

    // The held call can no longer answer "paid", so its answer would be seen in the state if it
    // were applied.
    statusNow = "stale";
    first->release();
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    // Nothing is signalled when an answer is dropped, so a wrong update gets a moment to show
    // itself before the state is read.
    QTest::qWait(50);
    EXPECT_EQ(bloc->state()._paymentStatusByStudent.value("s1").invoiceStatus, "paid");
    EXPECT_FALSE(bloc->state().isLoading());
}

TEST_F(GroupDetailsBlocTest, ASlotSavedWhileALoadRunsWinsOverTheGroupThatLoadRead)
{
    // A first load is needed, because a slot is refused until the backend's slots are there.
    load();
    // Stops the second load at the members while the slot is saved. When the load goes on, it must
    // not put back a group without the 10:00 slot.
    const std::shared_ptr<FakeGate> members = fake.holdRoute("GET", "/rest/v1/student_group_enrollments", 1);
    bloc->add(LoadGroupDetails {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return members->waiting() == 1; }, RealTimeLimit::of(5000)));
    GroupSlotDraft draft;
    // Days count from Saturday as 0, so 2 is Monday.
    draft.day = 2;
    draft.start = QTime(10, 0);
    bloc->add(SaveGroupSlot { std::nullopt, draft });
    ASSERT_TRUE(QTest::qWaitFor([this] { return !notices.isEmpty(); }, RealTimeLimit::of(5000)));
    members->release();
    waitIdle();
    // A new slot goes after the existing ones; the list is not sorted by time.
    EXPECT_EQ(slotStarts(), (QStringList { "16:00", "10:00" }));
}

TEST_F(GroupDetailsBlocTest, ASlotChangeSavesTheWholeGroupAndTellsItsOutcome)
{
    // One and the same change is sent under three conditions: the backend takes it, refuses it, or
    // cannot be reached.
    const struct
    {
        const char *name;
        bool online;
        bool refused;
        Notice told;
        QStringList startsAfter;
        bool queuedAfter;
    } cases[] = {
        { "saved", true, false, { GroupDetailsNotice::slotSaved, "تم إضافة الميعاد بنجاح" },
            { "16:00", "10:00" }, false },
        { "refused", true, true, { GroupDetailsNotice::slotSaveFailed, "فشل إضافة الميعاد: " }, { "16:00" },
            false },
        // The backend cannot be reached: the change is queued and told as saved.
        { "offline", false, false, { GroupDetailsNotice::slotSaved, "تم إضافة الميعاد بنجاح" },
            { "16:00", "10:00" }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from the same place: no failing routes, the one Saturday slot in the
        // backend and a new holder. Without this, the 10:00 slot saved in the first row would
        // still be there in the next.
        fake.clearRouteRules();
        fake.table("schedules").remove("group_id", "g1");
        addBackendSlot("a", "g1", "saturday", "16:00:00", "18:00:00", "r1");
        setOnline(true);
        makeBloc(handedIn());
        load();
        ASSERT_TRUE(bloc->state().slotsFromBackend);
        // The connection is set for the row only after the load, since a load made offline would
        // leave the slots unconfirmed and the change would be refused before it was sent.
        setOnline(c.online);
        if (c.refused)
            fake.failRoute("PATCH", "/rest/v1/groups", 403,
                QJsonObject { { "code", "42501" }, { "message", "permission denied" } });
        // Stores a timetable before the change, because the row ends by checking that none is
        // stored any more. That holds for the refused change as well.
        ScheduleLocalSource().saveSessions({});
        notices.clear();
        accepted = 0;
        // Compared by growth, so operations that are already in the queue do not matter.
        const qsizetype queuedBefore = queued().size();

        GroupSlotDraft draft;
        draft.day = 2;
        draft.start = QTime(10, 0);
        draft.duration = 120;
        sendAndWait(SaveGroupSlot { std::nullopt, draft }, [this] { return !notices.isEmpty(); });

        // The slot counts as accepted in the refused row too: it passed the holder's own checks,
        // and the backend's refusal arrives later as a notice.
        EXPECT_EQ(accepted, 1);
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].kind, c.told.kind);
        EXPECT_TRUE(notices[0].message.startsWith(c.told.message)) << qPrintable(notices[0].message);
        // The notice begins with what failed and ends with the reason, here the text for a missing
        // permission.
        if (c.refused) {
            EXPECT_TRUE(notices[0].message.endsWith("ليست لديك صلاحية لهذا الإجراء."))
                << qPrintable(notices[0].message);
        }
        // After a refusal the group is back to its 16:00 slot alone; offline the new slot stays,
        // as the change waits in the queue.
        EXPECT_EQ(slotStarts(), c.startsAfter);
        EXPECT_EQ(queued().size() > queuedBefore, c.queuedAfter);
        EXPECT_FALSE(ScheduleLocalSource().hasSessions()) << "the timetable is read afresh";
        EXPECT_FALSE(bloc->state().isSavingSlot);
    }
}

TEST_F(GroupDetailsBlocTest, ASlotIsRefusedBeforeTheSlotsAreLoadedPastMidnightOrInATakenRoom)
{
    // Another group takes room "r1" on Monday from 10:00 to 11:00, which is what the third case
    // below runs into.
    addBackendGroup("g4", { { "group_name", "Other" } });
    addBackendSlot("b", "g4", "monday", "10:00:00", "11:00:00", "r1");
    GroupSlotDraft draft;
    draft.day = 2;
    draft.start = QTime(10, 30);

    bloc->add(SaveGroupSlot { std::nullopt, draft });
    ASSERT_TRUE(QTest::qWaitFor([this] { return !refusals.isEmpty(); }, RealTimeLimit::of(5000)));
    // Takes the refusal out of the list as well, so that it does not count for the cases below.
    EXPECT_EQ(refusals.takeFirst(), GroupDetailsBloc::slotsNotLoadedNotice());
    load();

    // On Saturday 16:30 falls inside the group's own 16:00-18:00, and on Monday 10:30 falls inside
    // 10:00-11:00, both in "r1". Monday 12:00 begins after that slot has ended. The start at 23:30
    // is refused because the slot would run into the next day.
    const struct
    {
        const char *name;
        qint64 day;
        QTime start;
        bool refused;
    } cases[] = {
        { "past midnight", 1, QTime(23, 30), true },
        // The group's own Saturday slot in "r1" is what the save replaces on the timetable, but a
        // second slot over it in the same room clashes with it.
        { "over its own slot", 0, QTime(16, 30), true },
        { "over another group's slot", 2, QTime(10, 30), true },
        { "the room free", 2, QTime(12, 0), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        refusals.clear();
        notices.clear();
        draft.day = c.day;
        draft.start = c.start;
        draft.roomId = "r1";
        draft.roomName = "قاعة 1";
        fake.clearRequests();
        // A slot ends in either a refusal or a notice, so the wait has to accept both; waiting for
        // the expected one alone would time out on a wrong outcome.
        sendAndWait(SaveGroupSlot { std::nullopt, draft },
            [this] { return !refusals.isEmpty() || !notices.isEmpty(); });
        EXPECT_EQ(!refusals.isEmpty(), c.refused);
        // A refused slot sends nothing. An accepted one goes out as a single PATCH of the group,
        // although the slots have a table of their own.
        EXPECT_EQ(fake.requestsTo("PATCH", "/rest/v1/groups").size(), c.refused ? 0 : 1);
    }
    EXPECT_EQ(slotStarts(), (QStringList { "16:00", "12:00" }));
}

TEST_F(GroupDetailsBlocTest, TheEditorOpensWithTheRoomsAndTheSlotsValues)
{
    bloc->add(OpenGroupSlotEditor {});
    // An event that is ignored gives no signal to wait for, so the test allows a short time and
    // then checks that no editor came.
    QTest::qWait(50);
    EXPECT_FALSE(editor) << "not before the slots are the backend's";
    load();

    // The position is an index into the group's slots. The first runs from 16:00 to 18:00, so the
    // draft gets a duration of 120 minutes.
    bloc->add(OpenGroupSlotEditor { 0 });
    ASSERT_TRUE(QTest::qWaitFor([this] { return editor.has_value(); }, RealTimeLimit::of(5000)));
    EXPECT_EQ(editor->position, 0);
    EXPECT_EQ(editor->rooms.size(), 1);
    EXPECT_EQ(editor->draft.start, QTime(16, 0));
    EXPECT_EQ(editor->draft.duration, 120);
    EXPECT_EQ(editor->draft.roomId, "r1");

    // Deleting the slot leaves the group without slots.
    sendAndWait(
        DeleteGroupSlot { bloc->state()._group.sessions.at(0).id }, [this] { return !notices.isEmpty(); });
    EXPECT_EQ(notices.last().message, "تم حذف الموعد بنجاح");
    EXPECT_TRUE(slotStarts().isEmpty());
    // The row has to be gone from the backend too, not just from the state.
    EXPECT_TRUE(fake.table("schedules").findAll("group_id", "g1").isEmpty());
}

TEST_F(GroupDetailsBlocTest, WithdrawalAndTransferTellTheirOutcomeAndOnlyASuccessReloads)
{
    load();
    // The rows share one holder and build on each other: the refused withdrawal leaves both
    // members, the next one takes "s1" away, and the transfer takes "s2", the last one.
    const struct
    {
        const char *name;
        GroupDetailsEvent event;
        bool online;
        const char *failRoute;
        Notice told;
        QStringList membersAfter;
    } cases[] = {
        { "withdraw refused", WithdrawGroupStudent { "s1" }, true, "/rest/v1/student_group_enrollments",
            { GroupDetailsNotice::withdrawFailed, "فشل سحب الطالب: " }, { "s1", "s2" } },
        { "withdrawn", WithdrawGroupStudent { "s1" }, true, nullptr,
            { GroupDetailsNotice::withdrawn, "تم سحب الطالب بنجاح" }, { "s2" } },
        { "transferred offline", TransferGroupStudent { "s2", "g2" }, false, nullptr,
            { GroupDetailsNotice::transferred, "تم نقل الطالب بنجاح" }, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setOnline(c.online);
        fake.clearRouteRules();
        // The refusal is set for PATCH alone, so the members can still be read.
        if (c.failRoute)
            fake.failRoute("PATCH", c.failRoute, 403,
                QJsonObject { { "code", "42501" }, { "message", "permission denied" } });
        notices.clear();
        fake.clearRequests();
        sendAndWait(c.event, [this] { return !notices.isEmpty(); });
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].kind, c.told.kind);
        EXPECT_TRUE(notices[0].message.startsWith(c.told.message)) << qPrintable(notices[0].message);
        // Read once the holder is idle again, so a reload that follows a success has already
        // ended.
        EXPECT_EQ(memberIds(), c.membersAfter);
    }
}

TEST_F(GroupDetailsBlocTest, TransferTargetsAreTheOtherGroupsOfTheSubject)
{
    StudentGroupEnrollment member;
    member.studentId = "s1";
    bloc->add(FindTransferTargets { member });
    ASSERT_TRUE(QTest::qWaitFor([this] { return !targets.isEmpty(); }, RealTimeLimit::of(5000)));
    // Of the three groups "g2" alone remains: "g1" is the member's own group and "g3" has another
    // course.
    ASSERT_EQ(targets.size(), 1);
    EXPECT_EQ(targets[0].id, "g2") << "a full group is a target too; another subject's is not";

    // With "g2" moved to another course, "g1" has no other group of its subject left.
    fake.table("groups").update("id", "g2", QJsonObject { { "course_id", "physics" } });
    targets.clear();
    makeBloc(handedIn());
    // The groups are read again after the change, so that the search works with the new course of
    // "g2".
    await(groups.getGroups(GroupFilters {}, true));
    sendAndWait(FindTransferTargets { member }, [this] { return !notices.isEmpty(); });
    EXPECT_TRUE(targets.isEmpty());
    EXPECT_EQ(notices[0].kind, GroupDetailsNotice::noTransferTarget);
    EXPECT_EQ(notices[0].message, "لا توجد مجموعات أخرى لنفس المادة");
}

TEST_F(GroupDetailsBlocTest, ASmartSessionOpensOnlyWhenTheBackendMadeIt)
{
    // This is a Thursday, while the group meets on Saturday: a smart session can be started on a
    // day without a slot.
    clock->setNow(QDateTime(QDate(2026, 1, 15), QTime(16, 0)));
    sendAndWait(StartSmartAttendance {}, [this] { return !smartSessions.isEmpty(); });
    const QList<QJsonObject> rows = fake.table("attendance_sessions").rowList();
    ASSERT_EQ(rows.size(), 1);
    // The id told to the page is that of the row the backend holds, so the page opens a session
    // that exists.
    EXPECT_EQ(smartSessions, QStringList { rows[0].value("id").toString() });
    EXPECT_EQ(rows[0].value("group_id"), "g1");
    EXPECT_FALSE(bloc->state().isStartingSmart);

    // First without a connection and then with one, but with a backend that fails the insert. Both
    // give the same notice, and the list of started sessions stays at the one from above.
    for (const bool online : { false, true }) {
        SCOPED_TRACE(online ? "refused" : "offline");
        setOnline(online);
        fake.failRoute("POST", "/rest/v1/attendance_sessions", 500);
        notices.clear();
        sendAndWait(StartSmartAttendance {}, [this] { return !notices.isEmpty(); });
        EXPECT_EQ(notices[0].kind, GroupDetailsNotice::smartSessionFailed);
        EXPECT_EQ(
            notices[0].message, "فشل بدء الحضور الذكي: لا يمكن بدء جلسة حضور مباشرة بدون اتصال بالإنترنت");
        EXPECT_EQ(smartSessions.size(), 1);
    }
}

TEST_F(GroupDetailsBlocTest, DeletingTheGroupTellsItsOutcome)
{
    load();
    // The rule holds for one call, so the second deletion below succeeds without clearing it.
    fake.failRoute("POST", "/rest/v1/rpc/safe_delete_group", 400,
        QJsonObject { { "code", "P0001" }, { "message", "group has invoices" } }, 1);
    sendAndWait(DeleteDetailedGroup {}, [this] { return !notices.isEmpty(); });
    EXPECT_EQ(notices[0].kind, GroupDetailsNotice::deleteFailed);
    EXPECT_TRUE(notices[0].message.startsWith("فشل حذف المجموعة: ")) << qPrintable(notices[0].message);
    // The backend's own message, "group has invoices", is not shown; the user gets a general text
    // that points to the system log.
    EXPECT_TRUE(notices[0].message.endsWith("رفض الخادم هذا الطلب، وسببه مكتوب في سجل النظام."))
        << qPrintable(notices[0].message);

    // Without this, the notice of the failed attempt would end the next wait at once.
    notices.clear();
    sendAndWait(DeleteDetailedGroup {}, [this] { return !notices.isEmpty(); });
    EXPECT_EQ(notices[0].kind, GroupDetailsNotice::deleted);
    EXPECT_EQ(notices[0].message, "تم حذف المجموعة بنجاح");
    EXPECT_EQ(deleteCalls.size(), 1) << "the refused call never reached the procedure";
}
