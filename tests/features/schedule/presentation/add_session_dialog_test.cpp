/*
 * Exercises the add-session dialog: what it offers, what it refuses and what a submission stores.
 * Most tests seed rows, sign in and open the whole screen, then work the fields by name and read
 * back the stored rows, the snack bars and the cards on the grid. Two tests instead build the
 * dialog on a hand-made ScheduleState and capture the request it hands over. Submissions that
 * should be stored are wrapped in andWaitForTheTimetable, while refused ones are followed by a
 * plain settle, after which the dialog must still be open.
 */
#include <QPushButton>

#include "schedule_screen_fixture.h"

namespace {

using ScheduleAddDialog = ScheduleScreenTest;

const QString firstPrimary = QStringLiteral("الصف الأول الابتدائي");
const QString roomClashMessage = QStringLiteral("القاعة مشغولة في هذا التوقيت بواسطة Math");

Subject subjectOf(const QString &id, const QString &name)
{
    Subject subject;
    subject.id = id;
    subject.name = name;
    return subject;
}

// The subjects are ids such as "math", not display names; the dialog matches them to Subject::id
// when it filters.
Teacher teacherOf(const QString &id, const QString &name, QStringList subjects)
{
    Teacher teacher;
    teacher.id = id;
    teacher.name = name;
    teacher.subjects = std::move(subjects);
    return teacher;
}

} // namespace

TEST(ScheduleSlotEnd, EndsByMidnightOrIsRefused)
{
    // A missing end means the slot is refused. 16:30 plus 1.5 hours is 990 + 90 = 1080 minutes, or
    // 18:00. 22:00 plus two hours lands exactly on 1440, which is allowed and written "24:00", so
    // the end still sorts after the start. 23:00 plus two hours gives 1500 and is refused.
    const struct
    {
        const char *start;
        double hours;
        std::optional<QString> end;
    } cases[] = {
        { "16:30", 1.5, QStringLiteral("18:00") },
        { "08:00", 2, QStringLiteral("10:00") },
        { "21:15", 2.5, QStringLiteral("23:45") },
        { "22:00", 2, QStringLiteral("24:00") },
        { "23:00", 2, std::nullopt },
        { "23:30", 1, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(AddSessionDialog::_getEndTime(QString::fromLatin1(c.start), c.hours), c.end);
    }
}

TEST_F(ScheduleAddDialog, AddsWithTheDefaultsAndWithAPickedTime)
{
    setOnline(true);
    addCourse("math", "Math");
    signIn("independent_teacher");
    openSchedule();

    click("addSessionButton");
    settle();
    // This has to be an ASSERT, since the lines below look up fields and dereference them at once.
    // The button carries no day or time, so the values that follow are the dialog's own defaults.
    ASSERT_NE(addDialog(), nullptr);
    EXPECT_EQ(find<QPushButton>("timeField")->text(), "08:00");
    EXPECT_EQ(label("addSessionWhen"), QStringLiteral("السبت - 8:00 ص"));
    EXPECT_EQ(find<QComboBox>("durationField")->currentText(), QStringLiteral("2 ساعة"));
    EXPECT_EQ(shown("teacherField"), nullptr) << "an independent teacher has no teacher field";
    EXPECT_EQ(shown("roomField"), nullptr);

    // The grade is required.
    choose("subjectField", "Math");
    click("addSessionSubmit");
    settle();
    ASSERT_NE(addDialog(), nullptr);
    // A refusal is shown on a snack bar inside the dialog, which stays open with its choices.
    // Success closes the dialog, so its message is read from snackBarsShown instead.
    EXPECT_EQ(SnackBar::current(addDialog())->text(), QStringLiteral("يرجى ملء جميع الحقول"));

    choose("gradeField", firstPrimary);
    andWaitForTheTimetable([&] { click("addSessionSubmit"); });
    EXPECT_EQ(addDialog(), nullptr);
    EXPECT_EQ(snackBarsShown().last(), QStringLiteral("تم إضافة الحصة بنجاح"));
    QList<QJsonObject> rows = rowsOf("schedules");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("start_time").toString(), "08:00");
    // The untouched default of two hours turns 08:00 into 10:00.
    EXPECT_EQ(rows[0].value("end_time").toString(), "10:00");
    EXPECT_EQ(rows[0].value("grade_level").toString(), firstPrimary);
    // Day columns count from Saturday, so column 0 matches the default day here and column 3 is
    // Tuesday below.
    EXPECT_EQ(cardsIn(cell(0, "08:00")).size(), 1);

    // From an empty cell, a picked time and one and a half hours.
    click(cell(3, "12:00")->findChild<QPushButton *>("emptyCell"));
    settle();
    EXPECT_EQ(find<QPushButton>("timeField")->text(), "12:00");
    EXPECT_EQ(find<QComboBox>("dayField")->currentText(), QStringLiteral("الثلاثاء"));
    click("timeField");
    settle();
    // The helper returns the time the picker was showing before the answer, which proves that it
    // opens on the field's current value.
    EXPECT_EQ(answerTimePicker(QTime(16, 30)), QTime(12, 0));
    EXPECT_EQ(find<QPushButton>("timeField")->text(), "16:30");
    EXPECT_EQ(label("addSessionWhen"), QStringLiteral("الثلاثاء - 4:30 م"));
    click("timeField");
    settle();
    // An empty answer stands for closing the picker without choosing.
    answerTimePicker(std::nullopt);
    EXPECT_EQ(find<QPushButton>("timeField")->text(), "16:30") << "a dismissed picker changes nothing";
    choose("gradeField", firstPrimary);
    choose("subjectField", "Math");
    choose("durationField", QStringLiteral("1.5 ساعة"));
    andWaitForTheTimetable([&] { click("addSessionSubmit"); });
    rows = rowsOf("schedules");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value("day_of_week").toString(), "tuesday");
    EXPECT_EQ(rows[1].value("start_time").toString(), "16:30");
    EXPECT_EQ(rows[1].value("end_time").toString(), "18:00");
    // The grid has no row for the half hour: a slot starting at 16:30 sits in the 16:00 cell.
    EXPECT_EQ(cardsIn(cell(3, "16:00")).size(), 1);
}

TEST_F(ScheduleAddDialog, ASlotEndsByMidnight)
{
    setOnline(true);
    addCourse("math", "Math");
    signIn("independent_teacher");
    openSchedule();

    click("addSessionButton");
    settle();
    choose("gradeField", firstPrimary);
    choose("subjectField", "Math");
    click("timeField");
    settle();
    // The duration stays at its default, so the slot would run from 1380 to 1500 minutes, an hour
    // past the end of the day.
    answerTimePicker(QTime(23, 0));
    click("addSessionSubmit");
    settle();
    ASSERT_NE(addDialog(), nullptr) << "23:00 and two hours would end past midnight";
    EXPECT_EQ(SnackBar::current(addDialog())->text(),
        QStringLiteral("⚠️ لا يمكن أن يمتد الموعد بعد منتصف الليل"));
    // The refusal comes before anything is stored.
    EXPECT_TRUE(rowsOf("schedules").isEmpty());

    // The same dialog is corrected rather than reopened, so the grade and subject chosen earlier
    // must have survived the refusal.
    click("timeField");
    settle();
    answerTimePicker(QTime(22, 0));
    andWaitForTheTimetable([&] { click("addSessionSubmit"); });
    EXPECT_EQ(addDialog(), nullptr);
    const QList<QJsonObject> rows = rowsOf("schedules");
    ASSERT_EQ(rows.size(), 1);
    // Two hours from 22:00 is the latest end that passes, and it is stored as "24:00", not
    // "00:00".
    EXPECT_EQ(rows[0].value("end_time").toString(), "24:00");
}

TEST_F(ScheduleAddDialog, ACentreWithoutTeachersAddsWithoutTeacherOrRoom)
{
    setOnline(true);
    addCourse("math", "Math");
    addRoom("r1", "Hall", 30);
    signIn();
    openSchedule();

    click("addSessionButton");
    settle();
    ASSERT_NE(shown("teacherField"), nullptr);
    // The field is visible but has nothing to offer. In that case the teacher must not be
    // required, unlike in the test where there is one to choose.
    EXPECT_TRUE(itemsOf(find<QComboBox>("teacherField")).isEmpty());
    // A room is listed with its capacity in brackets, after the entry for no room. Tests have to
    // choose it by that full text.
    EXPECT_EQ(itemsOf(find<QComboBox>("roomField")),
        (QStringList { QStringLiteral("بدون قاعة (افتراضي)"), "Hall (30)" }));
    choose("gradeField", firstPrimary);
    choose("subjectField", "Math");
    choose("roomField", QStringLiteral("بدون قاعة (افتراضي)"));
    andWaitForTheTimetable([&] { click("addSessionSubmit"); });
    EXPECT_EQ(addDialog(), nullptr);
    const QList<QJsonObject> rows = rowsOf("schedules");
    ASSERT_EQ(rows.size(), 1);
    // isNull is false for a key that is absent from the object, so these two checks demand the
    // keys to be present with a null value.
    EXPECT_TRUE(rows[0].value("teacher_id").isNull());
    EXPECT_TRUE(rows[0].value("classroom_id").isNull());
    EXPECT_EQ(snackBarsShown().last(), QStringLiteral("تم إضافة الحصة بنجاح"));
}

TEST_F(ScheduleAddDialog, NewGroupsTakeTheirNameAndCapacityFromTheChoices)
{
    setOnline(true);
    addCourse("math", "Math");
    addRoom("r1", "Hall", 30);
    signIn();
    openSchedule();

    // The new group takes the room's capacity, 30 for the hall, and 50 when no room is chosen. The
    // two passes use different days so that the second slot does not overlap the first, which has
    // the same grade.
    const struct
    {
        const char *room;
        int day;
        qint64 capacity;
    } cases[] = { { "Hall (30)", 1, 30 }, { "بدون قاعة (افتراضي)", 2, 50 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.room);
        // Rows from the first pass are still there in the second, so the check is on growth by one
        // and not on a fixed total.
        const qsizetype groupsBefore = rowsOf("groups").size();
        click(cell(c.day, "09:00")->findChild<QPushButton *>("emptyCell"));
        settle();
        choose("gradeField", firstPrimary);
        choose("subjectField", "Math");
        choose("roomField", QString::fromUtf8(c.room));
        choose("groupField", QStringLiteral("إنشاء مجموعة جديدة"));
        andWaitForTheTimetable([&] { click("addSessionSubmit"); });
        EXPECT_EQ(addDialog(), nullptr);
        const QList<QJsonObject> groupRows = rowsOf("groups");
        ASSERT_EQ(groupRows.size(), groupsBefore + 1);
        // The newest row is taken to be the last one, for the group and for its slot alike.
        const QJsonObject group = groupRows.last();
        EXPECT_EQ(group.value("group_name").toString(), QStringLiteral("Math - ") + firstPrimary);
        EXPECT_EQ(group.value("max_students").toInteger(), c.capacity);
        const QJsonObject slot = rowsOf("schedules").last();
        // The slot must point at the group created in the same submission.
        EXPECT_EQ(slot.value("group_id").toString(), group.value("id").toString());
    }
    // The new groups are offered for that subject and grade from now on.
    click("addSessionButton");
    settle();
    choose("gradeField", firstPrimary);
    choose("subjectField", "Math");
    // Both passes produced the same name, and both groups are listed: they are separate rows and
    // are not merged by name. The entry for a new group comes last.
    EXPECT_EQ(itemsOf(find<QComboBox>("groupField")),
        (QStringList { QStringLiteral("Math - ") + firstPrimary, QStringLiteral("Math - ") + firstPrimary,
            QStringLiteral("إنشاء مجموعة جديدة") }));
}

TEST_F(ScheduleAddDialog, ARoomClashKeepsTheDialogAndAGradeClashWarnsAndAdds)
{
    setOnline(true);
    addCourse("math", "Math");
    addRoom("r1", "Hall", 30);
    // Only room and grade are set. Day, hours and course come from the fixture's defaults, and
    // this test depends on them overlapping a 10:30 start on the dialog's default day and on the
    // course being Math.
    addSlot("taken", { { "classroom_id", "r1" }, { "grade_level", firstPrimary } });
    signIn();
    openSchedule();

    click("addSessionButton");
    settle();
    click("timeField");
    settle();
    answerTimePicker(QTime(10, 30));
    // A grade other than the taken slot's leaves the room as the only possible clash.
    choose("gradeField", QStringLiteral("الصف الثاني الابتدائي"));
    choose("subjectField", "Math");
    choose("roomField", "Hall (30)");
    click("addSessionSubmit");
    settle();
    ASSERT_NE(addDialog(), nullptr);
    EXPECT_EQ(SnackBar::current(addDialog())->text(), roomClashMessage);
    // The one row is the seeded slot: a room clash stores nothing.
    EXPECT_EQ(rowsOf("schedules").size(), 1);

    // Without the room, only the grade clashes once the grade is the taken slot's.
    choose("roomField", QStringLiteral("بدون قاعة (افتراضي)"));
    choose("gradeField", firstPrimary);
    // Remembering the count lets the later check look only at messages from this submission.
    const qsizetype before = snackBarsShown().size();
    andWaitForTheTimetable([&] { click("addSessionSubmit"); });
    EXPECT_EQ(addDialog(), nullptr);
    EXPECT_EQ(rowsOf("schedules").size(), 2);
    const QStringList after = snackBarsShown().mid(before);
    // The joined messages are printed when the count is wrong, since the number alone would not
    // show which one is extra or lacking.
    ASSERT_EQ(after.size(), 2) << qPrintable(after.join(" | "));
    // The warning comes first and does not stop the save, so the success message follows it.
    EXPECT_EQ(after[0], QStringLiteral("يوجد حصة أخرى لنفس المرحلة (Math) في نفس التوقيت"));
    EXPECT_EQ(after[1], QStringLiteral("تم إضافة الحصة بنجاح"));
}

TEST_F(ScheduleAddDialog, AChosenTeacherNarrowsTheSubjectsAndGroups)
{
    // Nothing is seeded and no one signs in: all that the dialog offers comes from this state.
    ScheduleState state;
    state.status = ScheduleStatus::success;
    state.subjects
        = { subjectOf("math", "Math"), subjectOf("phys", "Physics"), subjectOf("chem", "Chemistry") };
    state.teachers = { teacherOf("t1", "Mona", { "math", "phys" }), teacherOf("t2", "Omar", { "chem" }) };
    Group mathGroup;
    mathGroup.id = "g1";
    mathGroup.courseId = "math";
    mathGroup.teacherId = "t1";
    mathGroup.groupName = "Math A";
    mathGroup.gradeLevel = firstPrimary;
    // This copy differs from the first group only in id, name and status, so its absence from the
    // list can only be due to being archived.
    Group archived = mathGroup;
    archived.id = "g2";
    archived.groupName = "Math old";
    archived.status = GroupStatus::archived;
    // This one differs in its teacher, and t9 is not among the teachers of the state, so it tests
    // the teacher filter alone.
    Group otherTeacher = mathGroup;
    otherTeacher.id = "g3";
    otherTeacher.groupName = "Math B";
    otherTeacher.teacherId = "t9";
    state.groups = { mathGroup, archived, otherTeacher };

    // Stays empty until the dialog submits, which separates a request that was never sent from one
    // with default values.
    std::optional<NewSessionRequest> sent;
    // The opening presets the grade, day 2 and the start 13:00, as the request at the end
    // confirms; none of them is chosen by hand before submitting, except that the grade is
    // switched away and back.
    AddSessionDialog::Opening opening { state, firstPrimary, 2, QStringLiteral("13:00"), false };
    auto *dialog = new AddSessionDialog(
        opening, [] { return QList<ScheduleSession> {}; },
        [&](NewSessionRequest request) { sent = std::move(request); }, &window);
    // The window is the parent, but the dialog already deletes itself on closing, so the pointer
    // must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    settle();

    EXPECT_EQ(itemsOf(find<QComboBox>("subjectField")), (QStringList { "Math", "Physics", "Chemistry" }));
    EXPECT_FALSE(find<QLabel>("teacherFilterNote")->isVisible());
    choose("teacherField", "Mona");
    // Mona has math and phys, so Chemistry drops out.
    EXPECT_EQ(itemsOf(find<QComboBox>("subjectField")), (QStringList { "Math", "Physics" }));
    choose("subjectField", "Math");
    // The filter also works the other way: with Math chosen, Omar, who has only chem, is no longer
    // offered. The note appears along with this narrowing.
    EXPECT_EQ(itemsOf(find<QComboBox>("teacherField")), QStringList { "Mona" });
    EXPECT_TRUE(find<QLabel>("teacherFilterNote")->isVisible());
    EXPECT_EQ(find<QLabel>("teacherFilterNote")->text(), QStringLiteral("فلترة حسب المادة المختارة"));
    EXPECT_EQ(itemsOf(find<QComboBox>("groupField")),
        (QStringList { "Math A", QStringLiteral("إنشاء مجموعة جديدة") }));

    // A grade the group lacks leaves only a new group.
    choose("gradeField", QStringLiteral("الصف الثاني الابتدائي"));
    EXPECT_EQ(itemsOf(find<QComboBox>("groupField")), QStringList { QStringLiteral("إنشاء مجموعة جديدة") });
    choose("gradeField", firstPrimary);
    choose("groupField", "Math A");
    click("addSessionSubmit");
    settle();
    ASSERT_TRUE(sent);
    // The group member is filled only when a new group is to be created. An existing group travels
    // as id and name inside the session.
    EXPECT_FALSE(sent->group);
    EXPECT_EQ(sent->session.teacherId, "t1");
    EXPECT_EQ(sent->session.teacherName, "Mona");
    EXPECT_EQ(sent->session.groupId, "g1");
    EXPECT_EQ(sent->session.groupName, "Math A");
    EXPECT_EQ(sent->session.dayOfWeek, 2);
    EXPECT_EQ(sent->session.startTime, "13:00");
    EXPECT_EQ(sent->session.endTime, "15:00");
}

TEST_F(ScheduleAddDialog, WithTeachersToChooseFromOneIsRequired)
{
    ScheduleState state;
    // One teacher who has the subject is enough to make the teacher field required.
    state.subjects = { subjectOf("math", "Math") };
    state.teachers = { teacherOf("t1", "Mona", { "math" }) };
    bool sent = false;
    // The day and start are left out, so the dialog falls back on its defaults and the teacher is
    // the one field still to fill besides the subject. The empty list of sessions rules out a
    // clash as the reason for a refusal.
    auto *dialog = new AddSessionDialog(
        { state, firstPrimary, std::nullopt, std::nullopt, false }, [] { return QList<ScheduleSession> {}; },
        [&](NewSessionRequest) { sent = true; }, &window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    settle();
    choose("subjectField", "Math");
    click("addSessionSubmit");
    settle();
    EXPECT_FALSE(sent);
    EXPECT_EQ(SnackBar::current(dialog)->text(), QStringLiteral("يرجى ملء جميع الحقول"));
    // Filling in the teacher is the only change between the two submissions, so it alone must
    // account for the different outcome.
    choose("teacherField", "Mona");
    click("addSessionSubmit");
    settle();
    EXPECT_TRUE(sent);
}
