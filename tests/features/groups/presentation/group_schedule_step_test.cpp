/*
 * Drives the schedule step of the group dialog, where a builder turns chosen days, a start, a
 * duration and a room into planned slots that can then be edited, removed, restored or saved.
 * Tests fill the tables, sign in and open the dialog before moving to the step, because rooms and
 * existing slots are loaded on the way. Clashes are looked for both in the centre's timetable and
 * among the slots planned so far. Days are numbered from Saturday as 0, so Sunday is 1, Tuesday 3
 * and Friday 6.
 */
#include <QAbstractButton>
#include <QComboBox>

#include "core/utils/slot_times.h"
#include "features/groups/presentation/slot_batch_builder.h"
#include "group_dialog_fixture.h"
#include "platform/console.h"

namespace {

using GroupSlots = GroupDialogTest;

// The name of whoever holds the room follows this text: the subject for the group's own planned
// slot, the group's name for another group.
const QString roomTaken = QStringLiteral("القاعة مشغولة في هذا التوقيت بواسطة ");

bool checked(QAbstractButton *button)
{
    return button && button->isChecked();
}

} // namespace

// Nothing is chosen for days or times at first, so the batch uses what the builder starts with:
// Saturday and Tuesday, 16:00 for 90 minutes, ending at 17:30. The rows show this on a 12-hour
// clock while the planned slots keep 24-hour text.
TEST_F(GroupSlots, ABatchPlansEachChosenDayOnceAndARepeatIsRefusedByTheRoom)
{
    addSubject("math", "رياضيات");
    addRoom("r1", "R1", 30);
    // Listed first, so R1 is a choice of the user's.
    addRoom("s2", "S2", 12);
    signIn();
    openDialog();
    basicsThenSchedule();

    choose("roomField", "R1 (سعة: 30 طالب)");
    // Choosing the room also fills the group's capacity from the room's.
    EXPECT_EQ(fieldText("capacityField"), "30");
    EXPECT_EQ(find<QAbstractButton>("addSlotsButton")->text(), "إضافة المواعيد المحددة (2 يوم)");
    addBatch();
    EXPECT_EQ(dialogNotice(), "✅ تم إضافة 2 مواعيد جديدة بنجاح");
    EXPECT_EQ(plannedRows(),
        (QStringList { "السبت | 4:00 م  ➔  5:30 م | R1", "الثلاثاء | 4:00 م  ➔  5:30 م | R1" }));
    for (const ScheduleSession &slot : planned()) {
        EXPECT_EQ(slot.startTime, "16:00");
        EXPECT_EQ(slot.endTime, "17:30");
        EXPECT_EQ(slot.roomId, "r1");
        EXPECT_EQ(slot.subjectId, "math");
    }

    // The same days, times and room again: each day clashes with its own planned slot.
    addBatch();
    EXPECT_EQ(planned().size(), 2);
    EXPECT_EQ(warningLines(),
        (QStringList { "• يوم السبت: " + roomTaken + "رياضيات", "• يوم الثلاثاء: " + roomTaken + "رياضيات" }))
        << "the new group's own slot holds the room, named by its subject";

    // This preset replaces the two starting days with days 0 and 4.
    click("presetChip0");
    EXPECT_TRUE(checked(find<QAbstractButton>("presetChip0")));
    click("dayChip2");
    // A preset is marked only while the chosen days are exactly its own; with day 2 added the
    // choice is 0, 2 and 4, which fits none of them.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(checked(find<QAbstractButton>(QStringLiteral("presetChip%1").arg(i)))) << i;
    EXPECT_EQ(find<QAbstractButton>("addSlotsButton")->text(), "إضافة المواعيد المحددة (3 يوم)");
    EXPECT_EQ(find<QLabel>("selectedDaysBadge")->text(), "3 أيام محددة");

    // Each click turns a chosen day off again, leaving no day, so the batch is refused and the two
    // planned slots stay.
    for (const char *day : { "dayChip0", "dayChip4", "dayChip2" })
        click(QString::fromLatin1(day));
    addBatch();
    EXPECT_EQ(dialogNotice(), "⚠️ يرجى اختيار يوم واحد على الأقل للموعد");
    EXPECT_EQ(planned().size(), 2);

    // Saved, the two slots reach the timetable as planned.
    save();
    EXPECT_TRUE(saved);
    const QList<QJsonObject> rows = rowsOf("schedules");
    ASSERT_EQ(rows.size(), 2);
    for (const QJsonObject &row : rows) {
        // Only hours and minutes are compared, so stored seconds do not matter.
        EXPECT_EQ(row.value("start_time").toString().left(5), "16:00");
        EXPECT_EQ(row.value("end_time").toString().left(5), "17:30");
        EXPECT_EQ(row.value("classroom_id").toString(), "r1");
    }
}

// The end is start plus duration and may reach midnight but not pass it: 23:00 plus 90 minutes
// would be 00:30 and is refused, 22:30 plus 90 is exactly 24:00 and is kept. Written as "24:00",
// the end still sorts after its start, which "00:00" would not.
TEST_F(GroupSlots, ASlotEndsByMidnightWhichIsKeptAs2400)
{
    addSubject("math", "رياضيات");
    addRoom("r1", "R1", 30);
    signIn();
    openDialog();
    basicsThenSchedule();
    click("dayChip3"); // Saturday alone

    const struct
    {
        const char *name;
        QTime start;
        // No value means the batch must be refused. That case runs first, as it expects the list
        // to be empty.
        std::optional<QString> end;
    } cases[] = {
        { "past midnight is refused", QTime(23, 0), std::nullopt },
        { "ending at midnight", QTime(22, 30), QStringLiteral("24:00") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        click("startTimeButton");
        answerTimePicker(c.start);
        click("durationChip90");
        addBatch();
        if (!c.end) {
            EXPECT_EQ(dialogNotice(), SlotTimes::pastMidnightNotice());
            EXPECT_TRUE(planned().isEmpty());
            continue;
        }
        ASSERT_EQ(planned().size(), 1);
        EXPECT_EQ(planned().first().endTime, *c.end);
        EXPECT_EQ(plannedRows(), QStringList { "السبت | 10:30 م  ➔  12:00 ص | R1" });
    }
    EXPECT_EQ(find<QLabel>("endTimeText")->text(), "ينتهي الموعد الساعة: 12:00 ص");

    // An edit whose end wraps past midnight is refused and changes nothing.
    click(rowButton("editSlotButton", 0));
    click("slotStartButton");
    // The picker's opening time is returned, which shows that it starts from the slot's present
    // start.
    EXPECT_EQ(answerTimePicker(QTime(23, 30)), QTime(22, 30));
    click("slotEndButton");
    // A clock time cannot hold 24:00, so the picker opens at 0:00 for an end at midnight.
    EXPECT_EQ(answerTimePicker(QTime(0, 30)), QTime(0, 0));
    click("slotEditSave");
    ASSERT_TRUE(drive([this] { return find<QLabel>("slotEditError")->isVisible(); }));
    EXPECT_EQ(find<QLabel>("slotEditError")->text(), SlotTimes::pastMidnightNotice());
    // The planned slot still has its old start, although the edit dialog stays open holding 23:30.
    EXPECT_EQ(planned().first().startTime, "22:30");
    // Cancelling the picker keeps the time; an end picked as 00:00 is midnight.
    click("slotStartButton");
    answerTimePicker(std::nullopt);
    click("slotEndButton");
    answerTimePicker(QTime(0, 0));
    click("slotEditSave");
    ASSERT_TRUE(drive([this] { return shown("plannedSlotEditDialog") == nullptr; }));
    // 23:30 was picked before the refusal and survived the cancelled picker, so the slot now runs
    // from 23:30 to 24:00.
    EXPECT_EQ(planned().first().startTime, "23:30");
    EXPECT_EQ(planned().first().endTime, "24:00");
}

// The batch asks for 16:00 to 17:30 in R1. On Saturday the other group has R1 from 16:30, so that
// day is refused. On Tuesday it is in R2 until 16:30, which overlaps by half an hour in a
// different room, so the slot is added with a warning about the teacher.
TEST_F(GroupSlots, AnotherGroupHoldingTheRoomRefusesTheDayWhileOtherOverlapsOnlyWarn)
{
    addSubject("math", "رياضيات");
    addRoom("r1", "R1", 30);
    addRoom("r2", "R2", 20);
    addTimetableSlot("other-sat", "g-other", "saturday", "16:30", "18:00", "r1");
    addTimetableSlot("other-tue", "g-other", "tuesday", "15:00", "16:30", "r2");
    // Has the very time and room the Tuesday batch will ask for, but belongs to the edited group
    // and so must not count as a clash.
    addTimetableSlot("own-tue", "g1", "tuesday", "16:00", "17:30", "r1");
    signIn();
    // Gives the clash messages a group name to show.
    fake.table("groups").insert(QJsonObject { { "id", "g-other" }, { "center_id", centre },
        { "course_id", "math" }, { "group_name", "فيزياء - 2ث" }, { "status", "active" } });
    fake.table("groups").insert(QJsonObject { { "id", "g1" }, { "center_id", centre },
        { "course_id", "math" }, { "group_name", "رياضيات - 1ث" }, { "status", "active" } });
    Group group;
    group.id = "g1";
    group.courseId = "math";
    group.groupName = "رياضيات - 1ث";
    group.gradeLevel = QStringLiteral("الصف الأول الثانوي");
    openDialog(group);
    nextStep();
    // The group's slots as the timetable holds them.
    ASSERT_EQ(planned().size(), 1);
    EXPECT_EQ(planned().first().id, "own-tue");

    // Planned afresh: the group's own slot in R1 is what the save replaces, no clash.
    click("clearAllButton");
    choose("roomField", "R1 (سعة: 30 طالب)");
    addBatch();
    EXPECT_EQ(warningLines(),
        (QStringList { "✅ تم إضافة 1 مواعيد بنجاح.", "• يوم السبت: " + roomTaken + "فيزياء - 2ث",
            "• يوم الثلاثاء: المعلم مشغول مع (فيزياء - 2ث)" }));
    ASSERT_EQ(planned().size(), 1);
    EXPECT_EQ(planned().first().dayOfWeek, 3);

    // An edit into the other group's room at its time is refused with the room's message.
    click(rowButton("editSlotButton", 0));
    // Moving the slot to Saturday keeps its time and R1, which meets the other group's slot
    // between 16:30 and 17:30.
    choose("slotDayField", "السبت");
    click("slotEditSave");
    drive([this] { return find<QLabel>("slotEditError")->isVisible(); });
    EXPECT_EQ(find<QLabel>("slotEditError")->text(), roomTaken + "فيزياء - 2ث");
    EXPECT_EQ(planned().first().dayOfWeek, 3);
    choose("slotRoomField", "R2");
    click("slotEditSave");
    drive([this] { return shown("plannedSlotEditDialog") == nullptr; });
    ASSERT_EQ(planned().size(), 1);
    EXPECT_EQ(planned().first().dayOfWeek, 0);
    // The id and the name are both checked, since an edit that changed just one of them would show
    // one room and save another.
    EXPECT_EQ(planned().first().roomId, "r2");
    EXPECT_EQ(planned().first().roomName, "R2");
}

TEST_F(GroupSlots, AnEditIsCheckedAgainstThePlannedSlotsAndARoomlessSlotKeepsItsRoomPairTogether)
{
    addSubject("math", "رياضيات");
    addRoom("r1", "R1", 30);
    signIn();
    Group group;
    group.id = "g2";
    group.courseId = "math";
    group.groupName = "رياضيات";
    group.gradeLevel = QStringLiteral("الصف الأول الثانوي");
    // The timetable has no row for "g2", so this slot can reach the list only through the group's
    // own sessions.
    ScheduleSession roomless;
    roomless.id = "s-roomless";
    roomless.subjectId = "math";
    roomless.dayOfWeek = 1;
    roomless.startTime = "10:00";
    roomless.endTime = "11:00";
    group.sessions = { roomless };
    openDialog(group);
    nextStep();
    addBatch(); // Saturday and Tuesday at 16:00 in R1
    ASSERT_EQ(planned().size(), 3);
    // Rows are ordered by day and not by when they were added: the older Sunday slot now stands
    // between Saturday and Tuesday, at position 1.
    EXPECT_EQ(plannedRows().value(1), "الأحد | 10:00 ص  ➔  11:00 ص | بدون قاعة");

    click(rowButton("editSlotButton", 1));
    EXPECT_EQ(find<QComboBox>("slotRoomField")->currentText(), "بدون قاعة");
    choose("slotDayField", "السبت");
    click("slotStartButton");
    answerTimePicker(QTime(16, 30));
    click("slotEndButton");
    answerTimePicker(QTime(17, 0));
    // 16:30 to 17:00 lies inside Saturday's planned slot in R1, from 16:00 to 17:30, so an edit
    // has to be compared with the unsaved slots too.
    choose("slotRoomField", "R1");
    click("slotEditSave");
    ASSERT_TRUE(drive([this] { return find<QLabel>("slotEditError")->isVisible(); }));
    EXPECT_EQ(find<QLabel>("slotEditError")->text(), roomTaken + "رياضيات");
    // Without a room it fits beside the R1 slot.
    choose("slotRoomField", "بدون قاعة");
    click("slotEditSave");
    drive([this] { return shown("plannedSlotEditDialog") == nullptr; });
    // Within one day the start decides the order, so the edited slot comes after the one at 4:00.
    EXPECT_EQ(plannedRows(),
        (QStringList { "السبت | 4:00 م  ➔  5:30 م | R1", "السبت | 4:30 م  ➔  5:00 م | بدون قاعة",
            "الثلاثاء | 4:00 م  ➔  5:30 م | R1" }));
    EXPECT_EQ(planned().value(1).roomId, "");
}

TEST_F(GroupSlots, UndoPutsARemovedSlotBackWhereItWasOrAtTheEnd)
{
    addSubject("math", "رياضيات");
    addRoom("r1", "R1", 30);
    signIn();
    openDialog();
    basicsThenSchedule();
    addBatch();
    ASSERT_EQ(planned().size(), 2);

    // Removes Saturday from position 0; undoing must put it back before Tuesday, not after it.
    click(rowButton("deleteSlotButton", 0));
    EXPECT_EQ(dialogNotice(), "تم حذف موعد السبت");
    EXPECT_EQ(planned().size(), 1);
    click("snackBarAction");
    ASSERT_EQ(planned().size(), 2);
    EXPECT_EQ(planned().first().dayOfWeek, 0);

    // Tuesday is removed from position 1 and then the rest is cleared, so that position no longer
    // exists when the undo is clicked. The slot must go to the end of the empty list. Clearing
    // leaves the offer to undo standing.
    click(rowButton("deleteSlotButton", 1));
    click("clearAllButton");
    EXPECT_TRUE(planned().isEmpty());
    EXPECT_NE(shown("noSlotsTitle"), nullptr);
    click("snackBarAction");
    ASSERT_EQ(planned().size(), 1);
    EXPECT_EQ(planned().first().dayOfWeek, 3);

    // The offer ends after three seconds.
    click(rowButton("deleteSlotButton", 0));
    // Waits just past the three seconds, after which neither the notice nor the slot may come
    // back.
    settle(3100);
    EXPECT_EQ(dialogNotice(), QString());
    EXPECT_TRUE(planned().isEmpty());
}

TEST_F(GroupSlots, PerDayTimingKeepsEachDaysOwnStartAndRoom)
{
    addSubject("math", "رياضيات");
    addRoom("r1", "R1", 30);
    addRoom("r2", "R2", 12);
    signIn();
    openDialog();
    basicsThenSchedule();
    // Picks a pair whose cards follow the preset's order, with Friday (6) above Saturday (0).
    click("presetChip3"); // Friday, then Saturday
    click("quickTimeChip18");
    click("perDayTimingChip");
    settle();
    ASSERT_NE(shown("perDayCard6"), nullptr);
    ASSERT_NE(shown("perDayCard0"), nullptr);
    EXPECT_LT(shown("perDayCard6")->y(), shown("perDayCard0")->y());

    click("perDayStart0");
    // The card opens at 18:00, the uniform start taken over when the cards were first shown.
    EXPECT_EQ(answerTimePicker(QTime(9, 0)), QTime(18, 0));
    choose("perDayDuration0", "ساعتان");
    choose("perDayRoom0", "R1");
    // A later change of the uniform start does not reach days already shown.
    click("uniformTimingChip");
    // Sets the uniform start to 10:00 while the cards are hidden. Had they been filled afresh on
    // return, Friday would start at 10:00 and Saturday would lose its 9:00.
    click("quickTimeChip10");
    click("perDayTimingChip");
    addBatch();
    ASSERT_EQ(planned().size(), 2);
    // Saturday has its own 9:00 plus two hours and R1; Friday keeps 18:00, 90 minutes and the room
    // it was given. The planned list goes by day number, so Saturday comes first here, unlike in
    // the cards.
    EXPECT_EQ(plannedRows(),
        (QStringList { "السبت | 9:00 ص  ➔  11:00 ص | R1", "الجمعة | 6:00 م  ➔  7:30 م | R2" }));
}

TEST_F(GroupSlots, AFailedOverlapQueryOnlyWritesItsLineAndTheSlotIsAdded)
{
    addSubject("math", "رياضيات");
    addRoom("r1", "R1", 30);
    signIn();
    openDialog();
    basicsThenSchedule();
    // Set only after the dialog has loaded, so that the failure meets the overlap check and not
    // the opening.
    fake.failRoute("GET", "/rest/v1/schedules", 500);
    ConsoleCapture console;
    addBatch();
    // A check that cannot be made counts as no clash: both days are planned and the user sees the
    // usual success notice, with the error going to the console alone.
    EXPECT_EQ(planned().size(), 2);
    EXPECT_EQ(dialogNotice(), "✅ تم إضافة 2 مواعيد جديدة بنجاح");
    EXPECT_FALSE(console.linesStartingWith("⚠️ [checkScheduleConflict] Error: ").isEmpty());
}

TEST_F(GroupSlots, AnIndependentTeacherIsOfferedNoRoom)
{
    addSubject("math", "رياضيات");
    addRoom("r1", "R1", 30);
    // A room exists in the centre, so its absence from the form can come only from this kind of
    // centre.
    signIn(QStringLiteral("independent_teacher"));
    openDialog();
    basicsThenSchedule();
    EXPECT_EQ(shown("roomField"), nullptr);
    addBatch();
    ASSERT_EQ(planned().size(), 2);
    EXPECT_EQ(planned().first().roomId, "");
    // The slot still gets a room name, a fixed word that stands where a room's name would.
    EXPECT_EQ(planned().first().roomName, "مستقل");
    click(rowButton("editSlotButton", 0));
    // The edit dialog must leave out the room as well, or a slot could be given one there.
    EXPECT_EQ(shown("slotRoomField"), nullptr);
    click("slotEditCancel");
}
