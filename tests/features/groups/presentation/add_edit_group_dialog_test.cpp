/*
 * Operates the dialog for adding and editing a group through its widgets and compares what it
 * shows with what it stores. The dialog has two steps, the basics and the timetable; nextButton
 * leads from the first to the second and saves on the second. Subjects and rooms have to be in the
 * fake backend, and the user signed in, before the dialog opens. Results are then read from the
 * backend's rows, the local caches or the sync queue.
 */
#include <QAbstractButton>
#include <QComboBox>

#include "core/sync/sync_service.h"
#include "features/groups/presentation/group_basics_form.h"
#include "features/schedule/data/schedule_local_source.h"
#include "group_dialog_fixture.h"
#include "platform/console.h"

namespace {

using GroupDialog = GroupDialogTest;

// The grades as the picker spells them out; a suggested group name ends in a short form such as
// 1ث.
const QString firstSecondary = QStringLiteral("الصف الأول الثانوي");
const QString secondSecondary = QStringLiteral("الصف الثاني الثانوي");

// Fills many fields that the form does not show, such as teacher, code, description and status, so
// that an edit losing one of them is noticed.
Group suspendedGroup()
{
    Group group;
    group.id = "g-old";
    group.centerId = "c1";
    group.courseId = "math";
    group.groupName = "مجموعة المتفوقين";
    group.gradeLevel = QStringLiteral("الصف الأول الثانوي");
    group.teacherId = "t-9";
    group.teacherName = "أ. سامي";
    group.groupCode = "G-17";
    group.description = "مراجعة نهائية";
    group.status = GroupStatus::suspended;
    group.isActive = false;
    // A capacity of zero appears as an empty field, not as "0".
    group.maxStudents = 0;
    group.currentStudents = 7;
    group.monthlyFee = 150;
    group.courseName = "رياضيات";
    group.createdAt = QDateTime(QDate(2025, 9, 1), QTime(9, 0));
    // The group has a day and times but no sessions, so the dialog has to derive its slot from
    // these three values.
    group.dayOfWeek = 2;
    group.startTime = "17:00";
    group.endTime = "18:30";
    return group;
}

} // namespace

TEST_F(GroupDialog, TheNameFollowsTheSubjectAndGradeUnlessAnEditedGroupHasItsOwn)
{
    addSubject("math", "رياضيات");
    signIn();
    openDialog();
    EXPECT_EQ(find<QLabel>("groupDialogTitle")->text(), "إنشاء مجموعة جديدة");
    EXPECT_EQ(find<QComboBox>("subjectField")->currentText(), "رياضيات");
    EXPECT_EQ(fieldText("groupNameField"), "رياضيات");
    // In a new group a typed name does not last: choosing a grade afterwards replaces it with the
    // suggestion.
    type("groupNameField", "اسمي");
    choose("gradeField", firstSecondary);
    EXPECT_EQ(fieldText("groupNameField"), "رياضيات - 1ث");
    EXPECT_EQ(find<QAbstractButton>("nextButton")->text(), "التالي: المواعيد");
    dialog->close();

    // In an edited group the name is replaced only if it equals the suggestion for its present
    // subject and grade. "رياضيات - 1ث" does, so it moves on to 2ث with the grade.
    const struct
    {
        const char *name;
        QString groupName;
        QString after;
    } cases[] = {
        { "a name of the user's own stays", "مجموعة المتفوقين", "مجموعة المتفوقين" },
        { "a suggested name follows", "رياضيات - 1ث", "رياضيات - 2ث" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Group group = suspendedGroup();
        group.groupName = c.groupName;
        openDialog(group);
        EXPECT_EQ(find<QLabel>("groupDialogTitle")->text(), "تعديل بيانات المجموعة");
        EXPECT_EQ(fieldText("feeField"), "150.0");
        EXPECT_EQ(fieldText("capacityField"), "");
        choose("gradeField", secondSecondary);
        EXPECT_EQ(fieldText("groupNameField"), c.after);
        dialog->close();
    }
}

TEST_F(GroupDialog, APrivateLessonIsForOneStudentBilledBySessionWhateverTheRoom)
{
    addSubject("math", "رياضيات");
    addRoom("r1", "R1", 30);
    addRoom("s2", "S2", 12);
    signIn();
    openDialog();
    EXPECT_EQ(find<QLabel>("feeFieldLabel")->text(), "الاشتراك الشهري (اختياري)");
    choose("groupTypeField", "حصة فردية (طالب واحد)");
    // The field is hidden but still holds the 1 that gets saved, so its text is checked as well.
    EXPECT_EQ(shown("capacityField"), nullptr);
    EXPECT_EQ(fieldText("capacityField"), "1");
    EXPECT_EQ(find<QComboBox>("paymentMethodField")->currentText(), "دفع بالحصة");
    EXPECT_EQ(find<QLabel>("feeFieldLabel")->text(), "سعر الحصة (اختياري)");
    type("feeField", " 80 ");
    basicsThenSchedule();
    // The room seats 30, and the capacity must stay at 1 all the same.
    choose("roomField", "R1 (سعة: 30 طالب)");
    EXPECT_EQ(fieldText("capacityField"), "1");
    addBatch();
    save();
    ASSERT_TRUE(saved);
    const QList<QJsonObject> rows = rowsOf("groups");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("max_students").toInt(), 1);
    // The pickers show Arabic labels, while the rows hold fixed codes for the same choices.
    EXPECT_EQ(rows.first().value("payment_method").toString(), "per_session");
    EXPECT_EQ(rows.first().value("group_type").toString(), "private");
    EXPECT_EQ(rows.first().value("monthly_fee").toDouble(), 80.0);
}

TEST_F(GroupDialog, TheBasicsStepNeedsASubjectAGradeAndANameThatIsNotBlank)
{
    addSubject("math", "رياضيات");
    // A single subject would be chosen on opening, as the first test shows. With two, none is
    // chosen and the subject error can appear.
    addSubject("phys", "فيزياء");
    signIn();
    openDialog();
    type("groupNameField", "   ");
    click("nextButton");
    // Leaves time for a change of step, so that still being on step 0 means refused and not merely
    // slow.
    settle(400);
    EXPECT_EQ(dialog->currentStep(), 0);
    EXPECT_EQ(find<QLabel>("subjectFieldError")->text(), "مطلوب اختيار المادة");
    EXPECT_EQ(find<QLabel>("gradeFieldError")->text(), "مطلوب اختيار المرحلة الدراسية");
    EXPECT_EQ(find<QLabel>("groupNameFieldError")->text(), "مطلوب");
    // A hidden label can hold a text too, so its visibility is checked apart from its wording.
    EXPECT_NE(shown("subjectFieldError"), nullptr);

    choose("subjectField", "فيزياء");
    choose("gradeField", firstSecondary);
    EXPECT_EQ(fieldText("groupNameField"), "فيزياء - 1ث");
    // The error goes away with the choice itself, before nextButton is clicked again.
    EXPECT_EQ(shown("subjectFieldError"), nullptr);
    nextStep();
    EXPECT_EQ(dialog->currentStep(), 1);
    EXPECT_EQ(find<QAbstractButton>("nextButton")->text(), "إتمام وإنشاء");
    click("previousButton");
    settle(400);
    EXPECT_EQ(dialog->currentStep(), 0);
    EXPECT_EQ(shown("previousButton"), nullptr);
}

TEST_F(GroupDialog, SavingANewGroupStoresItWithItsSlotsAndDropsTheTimetableCache)
{
    addSubject("math", "رياضيات");
    addRoom("r1", "R1", 30);
    signIn();
    // Even an empty list gives the timetable cache a time. Without it the check after saving would
    // pass although nothing had been dropped.
    ScheduleLocalSource().saveSessions({});
    openDialog();
    // This name is lost again when the grade is chosen on the way to the timetable. That is why
    // the test goes back afterwards and types it a second time.
    type("groupNameField", "  رياضيات - مسائي  ");
    type("capacityField", " 2 5 ");
    // An unreadable fee does not stop the saving; it is stored as null.
    type("feeField", "abc");
    type("locationField", "  الدور الثاني ");
    basicsThenSchedule();
    EXPECT_EQ(fieldText("groupNameField"), "رياضيات - 1ث");
    click("previousButton");
    settle(400);
    type("groupNameField", "  رياضيات - مسائي  ");
    nextStep();

    // Nothing planned yet.
    click("nextButton");
    settle();
    EXPECT_EQ(dialogNotice(), "⚠️ يجب إضافة موعد واحد على الأقل");
    EXPECT_TRUE(dialog->isVisible());

    addBatch();
    save();
    EXPECT_TRUE(saved);
    // The closed dialog may already have been deleted, so the pointer is tested before it is used.
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    EXPECT_TRUE(snackBarsShown().contains("✅ تم الحفظ بنجاح"));
    EXPECT_EQ(ScheduleLocalSource().getLastCacheTime(), std::nullopt);

    const QList<QJsonObject> rows = rowsOf("groups");
    ASSERT_EQ(rows.size(), 1);
    const QString id = rows.first().value("id").toString();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(rows.first().value("group_name").toString(), "رياضيات - مسائي");
    EXPECT_EQ(rows.first().value("max_students").toInt(), 25);
    EXPECT_TRUE(rows.first().value("monthly_fee").isNull());
    EXPECT_EQ(rows.first().value("location_name").toString(), "الدور الثاني");
    // Compares hours and minutes only, whatever follows them in the stored time.
    EXPECT_EQ(rows.first().value("start_time").toString().left(5), "16:00");
    // One batch plans two slots, and each becomes a row that points to the new group's id.
    EXPECT_EQ(fake.table("schedules").findAll("group_id", id).size(), 2);

    // A second new group gets an id of its own (in the morning: the room is taken at 16:00 now).
    openDialog();
    basicsThenSchedule(secondSecondary);
    click("quickTimeChip10");
    addBatch();
    save();
    const QList<QJsonObject> both = rowsOf("groups");
    ASSERT_EQ(both.size(), 2);
    // Guards against a second group being saved over the first.
    EXPECT_NE(both.at(1).value("id").toString(), id);
}

TEST_F(GroupDialog, AnEditReplacesOnlyWhatTheFormShows)
{
    addSubject("math", "رياضيات");
    addRoom("r1", "R1", 30);
    signIn();
    // The edit needs an existing row on the backend to update. No schedule rows are added for it.
    fake.table("groups").insert(QJsonObject { { "id", "g-old" }, { "center_id", centre },
        { "course_id", "math" }, { "group_name", "مجموعة المتفوقين" }, { "status", "suspended" } });
    openDialog(suspendedGroup());
    nextStep();
    // No slot rows on the backend: the group's own day and times stand for its slot.
    ASSERT_EQ(planned().size(), 1);
    // A slot derived from the group's own day and times carries this placeholder as its subject
    // name.
    EXPECT_EQ(planned().first().subjectName, "مادة غير محددة");
    EXPECT_EQ(plannedRows(), QStringList { "الإثنين | 5:00 م  ➔  6:30 م | بدون قاعة" });
    EXPECT_EQ(find<QAbstractButton>("nextButton")->text(), "حفظ التعديلات");
    save();
    ASSERT_TRUE(saved);

    // The cached copy is read because it also holds the fields that the form does not show.
    const QList<Group> cached = GroupsLocalSource().getGroups();
    ASSERT_EQ(cached.size(), 1);
    const Group &kept = cached.first();
    EXPECT_EQ(kept.id, "g-old");
    EXPECT_EQ(kept.status, GroupStatus::suspended);
    EXPECT_FALSE(kept.isActive);
    EXPECT_EQ(kept.teacherId, "t-9");
    EXPECT_EQ(kept.groupCode, "G-17");
    EXPECT_EQ(kept.description, "مراجعة نهائية");
    EXPECT_EQ(kept.currentStudents, 7);
    EXPECT_EQ(kept.createdAt, QDateTime(QDate(2025, 9, 1), QTime(9, 0)));
    EXPECT_EQ(kept.groupName, "مجموعة المتفوقين");
    EXPECT_EQ(kept.dayOfWeek, 2);
    // There was no slot row before, so saving turned the derived slot into a real one.
    EXPECT_EQ(rowsOf("schedules").size(), 1);
}

TEST_F(GroupDialog, AnEditedGroupsScheduleOpensOnlyWithItsFreshSlots)
{
    addSubject("math", "رياضيات");
    addRoom("r1", "R1", 30);
    signIn();
    fake.table("groups").insert(QJsonObject { { "id", "g-old" }, { "center_id", centre },
        { "course_id", "math" }, { "group_name", "مجموعة المتفوقين" }, { "status", "suspended" } });
    // Thursday at 10:00 differs from the Monday at 17:00 in the group passed in, so the row shown
    // at the end tells which of the two was used.
    addTimetableSlot("fresh-1", "g-old", "thursday", "10:00", "11:00", "r1");
    // Keeps the request for the group waiting until release is called, which makes the time before
    // the fresh slots arrive testable.
    const std::shared_ptr<FakeGate> group = fake.holdRoute("GET", "/rest/v1/groups", 1);
    saved = false;
    dialog = AddEditGroupDialog::ask({ groups, subjects, schedule, centerProvider() }, suspendedGroup(),
        &window, [this] { saved = true; });
    drive([this] { return !dialog->isLoading(); });
    // The form can be seen, but going on now would show slots that may be out of date, so the
    // button stays disabled until the answer is in.
    EXPECT_FALSE(find<QWidget>("nextButton")->isEnabled());
    click("nextButton");
    settle(400);
    EXPECT_EQ(dialog->currentStep(), 0);
    // Confirms that the request really was on hold during the checks above.
    ASSERT_TRUE(drive([&] { return group->waiting() == 1; }));
    group->release();
    drive([this] { return find<QWidget>("nextButton")->isEnabled(); });
    nextStep();
    EXPECT_EQ(plannedRows(), QStringList { "الخميس | 10:00 ص  ➔  11:00 ص | R1" });
}

TEST_F(GroupDialog, AFailedSaveKeepsEverythingEntered)
{
    addSubject("math", "رياضيات");
    addRoom("r1", "R1", 30);
    signIn();
    openDialog();
    basicsThenSchedule();
    addBatch();
    // Set only after the dialog has loaded and the slots are planned, so the saving is the step
    // that fails. 23505 is PostgreSQL's code for a violated unique key.
    fake.failRoute("POST", "/rest/v1/groups", 409,
        QJsonObject { { "code", "23505" }, { "message", "duplicate key value violates unique constraint" } });
    save();
    EXPECT_FALSE(saved);
    // A failed save must leave the dialog alive; the checks below all use it.
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialogNotice(), "❌ خطأ: اسم المجموعة مستخدم بالفعل لهذه المادة");
    EXPECT_EQ(planned().size(), 2);
    EXPECT_EQ(fieldText("groupNameField"), "رياضيات - 1ث");
    // The button has to be usable again, or the user could not correct the name and save once
    // more.
    EXPECT_TRUE(find<QWidget>("nextButton")->isEnabled());
}

TEST_F(GroupDialog, OfflineItWorksFromTheCachesAndQueuesTheNewGroup)
{
    addSubject("math", "رياضيات");
    addRoom("r1", "R1", 30);
    // Another group's slot in the same room. Offline it must not stop the batch added below.
    addTimetableSlot("other-sat", "g-other", "saturday", "16:00", "17:30", "r1");
    signIn();
    // One online opening fills the caches.
    openDialog();
    dialog->close();
    settle();

    setOnline(false);
    // The app counts as offline, and a request sent all the same would fail too, so what the
    // dialog shows has to come from the caches.
    fake.goAway();
    ConsoleCapture console;
    openDialog();
    EXPECT_EQ(find<QComboBox>("subjectField")->currentText(), "رياضيات");
    basicsThenSchedule();
    EXPECT_EQ(find<QComboBox>("roomField")->currentText(), "R1 (سعة: 30 طالب)");
    // No overlap is known offline: only the planned slots are checked.
    addBatch();
    EXPECT_EQ(dialogNotice(), "✅ تم إضافة 2 مواعيد جديدة بنجاح");
    // Counted before saving, so that the check covers only what the save itself adds.
    const int queuedBefore = int(sync->queue().operations().size());
    save();
    EXPECT_TRUE(saved);
    ASSERT_EQ(GroupsLocalSource().getGroups().size(), 1);
    const QList<SyncOperation> queued = sync->queue().operations();
    ASSERT_EQ(int(queued.size()), queuedBefore + 1);
    EXPECT_EQ(queued.last().tableName, "groups");
    // Both slots travel inside the group's own record, so one queued operation covers the group
    // and its timetable.
    EXPECT_EQ(queued.last().data.value("record").toObject().value("sessions").toArray().size(), 2);
}
