/*
 * Checks the parts of the group page around its tabs: header, capacity and fee figures, editing,
 * deleting, and loads that fail or overlap. The tests fill the fake backend, open the page and
 * read its labels by object name. Load failures are made by refusing or holding a route, by
 * leaving the group's row out, or by renaming the device's own members table. What was renamed or
 * refused has to be restored before a retry can succeed.
 */
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>

#include "core/theme/tone_colors.h"
#include "features/groups/presentation/add_edit_group_dialog.h"
#include "features/groups/presentation/group_details/group_details_fixture.h"

namespace {

using GroupDetailsFrame = GroupDetailsTest;

TEST_F(GroupDetailsFrame, FiguresFollowTheGroupsCapacityAndFee)
{
    // Each case gives capacity, students and fee, then the texts and bar expected from them.
    const struct
    {
        const char *name;
        // A capacity of 0 means no limit: the chip gives the count alone, the percentage is a dash
        // and the bar is empty. Otherwise the free places are max less current and may go below
        // zero, 12 - 13 giving -1.
        qint64 max, current;
        // No fee hides the revenue card, while a fee of 0 shows it with "0.0 ج".
        std::optional<double> fee;
        QString chip, maxText, freeText, percent;
        // The bar counts in thousandths, cut down and capped, while the text is rounded and not
        // capped. 2 of 3 is 666 on the bar and "67%" in the text; 13 of 12 is 1000 and "108%".
        int barPermille;
        bool red;
        // The monthly figure is the fee times the current students: 150 x 10 gives 1500.0.
        QString monthly, perStudent;
    } cases[] = {
        { "no limit", 0, 12, std::nullopt, "12 طالب", "بدون حد", "غير محدود", "—", 0, false, {}, {} },
        { "over capacity", 12, 13, std::nullopt, "13/12", "12", "-1", "108%", 1000, true, {}, {} },
        { "two of three", 3, 2, std::nullopt, "2/3", "3", "1", "67%", 666, false, {}, {} },
        { "a fee for ten", 20, 10, 150, "10/20", "20", "10", "50%", 500, false, "1500.0 ج", "150.0 ج" },
        { "a fee of nothing", 20, 10, 0, "10/20", "20", "10", "50%", 500, false, "0.0 ج", "0.0 ج" },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has an id of its own, s1 to s5, so no case reads the row of an earlier one.
        const Group group = mathGroup(QStringLiteral("s%1").arg(++n), c.max, c.current, c.fee);
        addGroup(group);
        openPage(group);
        showTab(2);
        EXPECT_EQ(label("groupCountChip"), c.chip);
        EXPECT_EQ(label("statCurrent"), QString::number(c.current));
        EXPECT_EQ(label("statMax"), c.maxText);
        EXPECT_EQ(label("statFree"), c.freeText);
        EXPECT_EQ(label("statPercent"), c.percent);
        auto *bar = find<QProgressBar>("capacityBar");
        EXPECT_EQ(bar->value(), c.barPermille);
        EXPECT_EQ(bar->property("tone").toInt(), int(c.red ? Tone::red : Tone::green));
        EXPECT_EQ(shown("revenueCard") != nullptr, c.fee.has_value());
        EXPECT_EQ(label("revenueMonthly"), c.monthly);
        EXPECT_EQ(label("revenuePerStudent"), c.perStudent);
        // Closed before the next case opens, so a label looked up by name belongs to that case's
        // page.
        router->pop();
        settle();
    }
}

TEST_F(GroupDetailsFrame, TheHeaderShowsTheNameStudentsAndTeacher)
{
    Group withoutTeacher = mathGroup("g2");
    // Without a teacher the chip is left out, not shown empty.
    withoutTeacher.teacherName.reset();
    addGroup(mathGroup());
    addGroup(withoutTeacher);

    openPage(mathGroup());
    EXPECT_EQ(label("groupTitle"), "مجموعة g1");
    EXPECT_EQ(label("groupCountChip"), "2/20");
    EXPECT_EQ(label("groupTeacherChip"), "أ. سامي");
    auto *tabs = find<QTabWidget>("groupTabs");
    EXPECT_EQ(tabs->tabText(0), "الطلاب");
    EXPECT_EQ(tabs->tabText(1), "الجدول");
    EXPECT_EQ(tabs->tabText(2), "الإحصائيات");
    EXPECT_TRUE(shown("enrollStudentButton"));
    router->pop();
    settle();

    openPage(withoutTeacher);
    EXPECT_EQ(shown("groupTeacherChip"), nullptr);
    // The back control closes the page.
    click("backButton");
    // The page may be hidden before it is deleted, so either state counts as closed.
    EXPECT_TRUE(drive([&] { return page.isNull() || !page->isVisible(); }));
}

TEST_F(GroupDetailsFrame, AnEditShowsTheNewNameCapacityAndFee)
{
    addGroup(mathGroup());
    openPage(mathGroup());
    click("editGroupButton");
    auto *dialog = qobject_cast<AddEditGroupDialog *>(waitFor("addEditGroupDialog"));
    ASSERT_NE(dialog, nullptr);
    // The fields are filled only once the dialog has finished loading and lets the user go on.
    drive([&] { return !dialog->isLoading() && find<QWidget>("nextButton")->isEnabled(); });
    type("groupNameField", "مجموعة المتفوقين");
    type("capacityField", "25");
    type("feeField", "200");
    // mathGroup sets no grade, so one is picked here before moving on.
    choose("gradeField", "الصف الأول الثانوي");
    click("nextButton");
    // The move to the second step takes pageMoveMs; 100 ms are added so that it has ended before
    // the step is read. Steps count from 0.
    settle(AddEditGroupDialog::pageMoveMs + 100);
    ASSERT_EQ(dialog->currentStep(), 1);
    drive([&] { return find<QWidget>("nextButton")->isEnabled(); });
    // On the second step the same button saves and closes the dialog.
    click("nextButton");
    drive([&] { return shown("addEditGroupDialog") == nullptr; });
    waitUntilLoaded();

    // The page was opened with the old values, so these come from the save. The 2 students stay
    // and only the capacity changes, giving 2/25.
    EXPECT_EQ(label("groupTitle"), "مجموعة المتفوقين");
    EXPECT_EQ(label("groupCountChip"), "2/25");
    showTab(2);
    EXPECT_EQ(label("statMax"), "25");
    EXPECT_EQ(label("revenuePerStudent"), "200.0 ج");
}

TEST_F(GroupDetailsFrame, DeletingAsksFirstThenClosesThePage)
{
    addGroup(mathGroup());
    // Deleting only stamps deleted_at and keeps the row, so the checks below look for a text in
    // that column, not for a missing row.
    fake.registerProcedure("safe_delete_group", [this](const FakeCall &call) -> FakeReply {
        fake.table("groups").update(
            "id", call.params.value("p_group_id"), QJsonObject { { "deleted_at", "2026-01-15T08:00:00Z" } });
        return QJsonValue(true);
    });
    openPage(mathGroup());
    // Taken with the page open, and expected unchanged after it closes: the page is pushed over a
    // location without changing it.
    const QString before = router->location();

    click("groupOptionsButton");
    click(waitFor("optionDeleteGroup"));
    auto *question = qobject_cast<QLabel *>(waitFor("deleteGroupQuestion"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(),
        "هل أنت متأكد من حذف مجموعة \"مجموعة g1\"؟\nسيتم حذف جميع البيانات والمواعيد المرتبطة بها.");
    // Cancelling must leave both the page and the row as they were, and the question must come
    // again the next time.
    click("deleteGroupCancel");
    settle();
    EXPECT_FALSE(page.isNull());
    EXPECT_FALSE(fake.table("groups").find("id", "g1")->value("deleted_at").isString());

    click("groupOptionsButton");
    click(waitFor("optionDeleteGroup"));
    const QString notice = noticeAfter([&] { click(waitFor("deleteGroupConfirm")); });
    EXPECT_EQ(notice, "تم حذف المجموعة بنجاح");
    drive([&] { return page.isNull() || !page->isVisible(); });
    EXPECT_EQ(router->location(), before);
    EXPECT_TRUE(fake.table("groups").find("id", "g1")->value("deleted_at").isString());
}

TEST_F(GroupDetailsFrame, AFailedStudentsReadShowsTheFailureAndRetryRecovers)
{
    addGroup(mathGroup());
    addMember("s1", "أحمد");
    // Neither the backend nor this device can give the members.
    fake.failRoute("GET", "/rest/v1/student_group_enrollments", 500);
    // Renaming the table makes the local read fail as well; with the backend alone failing, the
    // device could still give the members.
    database->execute("ALTER TABLE group_enrollments RENAME TO group_enrollments_away");
    openPage(mathGroup());

    // The failure shows twice, as a message with an action and in the tab itself with a retry
    // button, so the user is not left with an empty list that looks like a group without students.
    EXPECT_EQ(snackBarText(), "تعذّر تحميل قائمة الطلاب — تحقق من الاتصال وأعد المحاولة");
    EXPECT_TRUE(shown("snackBarAction"));
    EXPECT_EQ(label("studentsFailureTitle"), "تعذّر تحميل قائمة الطلاب");
    EXPECT_TRUE(cards().isEmpty());
    EXPECT_FALSE(console.filter("⚠️ [GroupDetails] Failed to load enrollments: ").isEmpty());

    // Both sources are back before the retry, which has to clear the failure and show the member.
    database->execute("ALTER TABLE group_enrollments_away RENAME TO group_enrollments");
    fake.clearRouteRules();
    click("retryButton");
    waitUntilLoaded();
    EXPECT_EQ(cardNames(), QStringList { "أحمد" });
    EXPECT_EQ(shown("studentsFailure"), nullptr);
}

TEST_F(GroupDetailsFrame, AGroupThatCannotBeReadStillFillsTheTabs)
{
    // Neither on the backend nor cached here: the page keeps the group it was handed.
    addMember("s1", "أحمد");
    openPage(mathGroup());
    // A failed refresh of the group is written to the console, and the members are still read and
    // shown.
    EXPECT_FALSE(console.filter("⚠️ [GroupDetails] Failed to refresh group details: ").isEmpty());
    EXPECT_EQ(label("groupTitle"), "مجموعة g1");
    EXPECT_EQ(cardNames(), QStringList { "أحمد" });
    showTab(1);
    // Day and hours are those of the group handed over: day 0, 16:00 to 18:00. The slots
    // themselves never came, so adding one stays locked.
    EXPECT_EQ(label("groupDay"), "السبت");
    EXPECT_EQ(label("groupTime"), "4:00 م - 6:00 م");
    EXPECT_EQ(label("slotsNotice"), "لا يمكن تعديل المواعيد قبل تحميلها من الخادم");
    EXPECT_FALSE(find<QWidget>("addSlotButton")->isEnabled());
}

TEST_F(GroupDetailsFrame, ASlowLoadFinishingAfterANewerOneChangesNothing)
{
    addGroup(mathGroup());
    addMember("s1", "أحمد");
    // The first load cannot read the members (this device's table is away) and then waits long
    // for the payments.
    const std::shared_ptr<FakeGate> firstPayments
        = fake.holdRoute("POST", "/rest/v1/rpc/get_group_payment_status", 1);
    database->execute("ALTER TABLE group_enrollments RENAME TO group_enrollments_away");
    // Not waited for: this load stays open until its held payments request is released.
    openPage(mathGroup(), false);
    // Both must hold before going on: the first load has already failed on the members and is now
    // stopped at the payments.
    drive([&] { return shown("snackBarAction") != nullptr && firstPayments->waiting() == 1; });
    database->execute("ALTER TABLE group_enrollments_away RENAME TO group_enrollments");

    // The message's reload starts a second load, which ends first.
    click("snackBarAction");
    // Only one request is held, so the second load's payments pass and it ends while the first
    // still waits.
    drive([&] { return !page->state().isLoading(); });
    EXPECT_EQ(cardNames(), QStringList { "أحمد" });
    firstPayments->release();
    // The late answer must have arrived before the checks; otherwise they would pass just because
    // nothing had happened yet.
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    settle();
    // The first load carries a failed members read. Applied now, it would replace the good list
    // with the failure.
    EXPECT_EQ(cardNames(), QStringList { "أحمد" });
    EXPECT_FALSE(page->state()._enrollmentsLoadFailed);

    EXPECT_EQ(shown("studentsFailure"), nullptr);
}

} // namespace
