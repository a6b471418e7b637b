/*
 * Drives the groups list as a user would and checks both what it shows and what it asks of the
 * fake backend. A test adds its rows first, signs in, opens the screen, often clears the recorded
 * requests, then acts and waits before it compares cards, chips, figures and reads. The waits
 * matter, since loads, snack bars and recounts end after the click that caused them. One test
 * without the fixture checks the timing curve of the card entrance, and the last one checks that
 * curve on real cards.
 */
#include <QDialog>
#include <QProgressBar>
#include <QToolButton>

#include "core/sync/sync_service.h"
#include "core/theme/tone_colors.h"
#include "features/groups/presentation/groups_management/card_entrance.h"
#include "groups_screen_fixture.h"
#include "platform/async.h"
#include "platform/console.h"
#include "support/qt_printers.h"

namespace {

using GroupsScreenFlow = GroupsScreenTest;

// The grade name as the backend stores it in grade_level; the chips shorten it to 1ث.
const QString secondary1 = QStringLiteral("الصف الأول الثانوي");
// The success text is the same for a delete the backend carried out and for one queued offline.
const QString deleted = QStringLiteral("تم حذف المجموعة بنجاح");

// A text edited in the field as a user types it.
void typeInto(QLineEdit *field, const QString &text)
{
    // Sends one key event per character, so the field reports edits letter by letter, which
    // setText would not do. The text goes in at the cursor and replaces nothing, so a filled field
    // has to be cleared first. Key_unknown is enough because the event's text carries the
    // character.
    field->setFocus();
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

TEST_F(GroupsScreenFlow, CardsShowTheirStateChipsAndOccupancy)
{
    addCourse("math", QStringLiteral("رياضيات"));
    addTeacher("t1", "Ahmed");
    addGroup("g1", "One of eight",
        { { "current_students", 1 }, { "max_students", 8 }, { "monthly_fee", 150.9 }, { "course_id", "math" },
            { "teacher_id", "t1" }, { "grade_level", secondary1 }, { "day_of_week", 0 },
            { "start_time", "16:00" }, { "end_time", "17:30" } },
        5);
    addGroup("g2", "Over",
        { { "current_students", 12 }, { "max_students", 10 }, { "monthly_fee", 0 }, { "status", "full" } },
        4);
    addGroup(
        "g3", "Open", { { "current_students", 12 }, { "start_time", "16:00" }, { "end_time", "17:00" } }, 3);
    signInToCentre(centre);
    openGroups();

    EXPECT_EQ(cardNames(), (QStringList { "One of eight", "Over", "Open" }));
    const QColor green = ToneColors::of(Tone::green).strong;
    const QColor red = ToneColors::of(Tone::red).strong;

    GroupCard *oneOfEight = card("One of eight");
    ASSERT_NE(oneOfEight, nullptr);
    EXPECT_EQ(requiredChild<QLabel>(oneOfEight, "occupancyValue")->text(), "13%") << "12.5 rounds half up";
    EXPECT_EQ(oneOfEight->occupancyColor(), green);
    // The bar counts in thousandths: 1 of 8 is 0.125, so 125, which keeps the half percent that
    // the label rounds away.
    EXPECT_EQ(requiredChild<QProgressBar>(oneOfEight, "occupancyBar")->value(), 125);
    EXPECT_EQ(chipText(oneOfEight, "studentsChip"), "1/8");
    EXPECT_EQ(chipText(oneOfEight, "feeChip"), QStringLiteral("150 ج")) << "the fraction is cut, not rounded";
    EXPECT_EQ(chipText(oneOfEight, "gradeChip"), QStringLiteral("1ث"));
    EXPECT_EQ(chipText(oneOfEight, "teacherChip"), "Ahmed");
    // Day 0 is Saturday, and 16:00 to 17:30 is shown on a twelve-hour clock.
    EXPECT_EQ(chipText(oneOfEight, "scheduleChip"), QStringLiteral("السبت 4:00 م - 5:30 م"));
    EXPECT_EQ(requiredChild<QLabel>(oneOfEight, "groupStatusText")->text(), QStringLiteral("نشطة"));

    GroupCard *over = card("Over");
    ASSERT_NE(over, nullptr);
    // The label is not capped, 12 of 10 being 120%, while the bar stops at its maximum.
    EXPECT_EQ(requiredChild<QLabel>(over, "occupancyValue")->text(), "120%");
    EXPECT_EQ(over->occupancyColor(), red);
    QProgressBar *bar = requiredChild<QProgressBar>(over, "occupancyBar");
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(chipText(over, "feeChip"), QString()) << "a fee of 0 has no chip";
    EXPECT_EQ(requiredChild<QLabel>(over, "groupStatusText")->text(), QStringLiteral("ممتلئة"));

    GroupCard *open = card("Open");
    ASSERT_NE(open, nullptr);
    // With max_students left at 0 the group has no limit to measure against: the chip gives the
    // bare count and the occupancy section is not built.
    EXPECT_EQ(chipText(open, "studentsChip"), QStringLiteral("12 طالب"));
    EXPECT_EQ(open->findChild<QWidget *>("occupancySection"), nullptr);
    EXPECT_EQ(chipText(open, "feeChip"), QString()) << "no fee, no chip";
    // Start and end times alone are not enough for a schedule chip; this group has both but no
    // day.
    EXPECT_EQ(chipText(open, "scheduleChip"), QString()) << "a group without a day reads غير محدد";
    EXPECT_EQ(chipText(open, "teacherChip"), QString());
}

TEST_F(GroupsScreenFlow, ChipsToggleReplaceAndReloadWithTheirFiltersKeepingTheSearch)
{
    addCourse("math", QStringLiteral("رياضيات"));
    addGroup("a", "Algebra", { { "course_id", "math" }, { "grade_level", secondary1 } });
    addGroup("f", "Full one", { { "status", "full" } });
    signInToCentre(centre);
    openGroups();

    // Every stage of a centre that names none is enabled.
    EXPECT_EQ(chipLabels("gradeChip").size(), 12);
    // The row starts with the chip for all groups, then the two status chips, then the grades.
    EXPECT_EQ(chipLabels().mid(0, 4),
        (QStringList { QStringLiteral("الكل"), QStringLiteral("✅ نشطة"), QStringLiteral("🔴 ممتلئة"),
            QStringLiteral("🎓 1ب") }));
    EXPECT_EQ(chipLabels("subjectChip"), QStringList { QStringLiteral("📚 رياضيات") });
    EXPECT_EQ(selectedChips(), QStringList { QStringLiteral("الكل") });

    // The letter l occurs in both Algebra and Full one, so the search hides neither group and the
    // chips alone decide what is read.
    typeInto(find<QLineEdit>("groupsSearchField"), "l");
    fake.clearRequests();
    // The taps build on each other: full replaces active, the grade joins full, a second tap on
    // full drops it and leaves the grade, the subject joins the grade, and الكل clears them all.
    const struct
    {
        const char *chip;
        // Expected in the form groupReads() gives, without the centre and ordering parameters;
        // nullptr leaves the reads of that tap unchecked.
        const char *query;
        QStringList selected;
    } taps[] = {
        { "✅ نشطة", "status=eq.active", { "✅ نشطة" } },
        { "🔴 ممتلئة", "status=eq.full", { "🔴 ممتلئة" } },
        { "🎓 1ث", "status=eq.full&grade_level=eq.الصف الأول الثانوي", { "🔴 ممتلئة", "🎓 1ث" } },
        { "🔴 ممتلئة", "grade_level=eq.الصف الأول الثانوي", { "🎓 1ث" } },
        { "📚 رياضيات", "course_id=eq.math&grade_level=eq.الصف الأول الثانوي", { "🎓 1ث", "📚 رياضيات" } },
        { "الكل", nullptr, { "الكل" } },
    };
    for (const auto &tap : taps) {
        SCOPED_TRACE(tap.chip);
        // Counted before the tap, so that a tap causing two reads, or none, fails.
        const qsizetype before = groupReads().size();
        clickChip(QString::fromUtf8(tap.chip));
        waitUntilLoaded();
        QStringList selected;
        for (const QString &label : tap.selected)
            selected.append(label);
        EXPECT_EQ(selectedChips(), selected);
        if (tap.query) {
            ASSERT_EQ(groupReads().size(), before + 1);
            EXPECT_EQ(groupReads().last(), QString::fromUtf8(tap.query));
        }
        // Checked on the screen and in the field, since a reload could lose the text in either
        // place.
        EXPECT_EQ(screen()->searchText(), "l");
        EXPECT_EQ(find<QLineEdit>("groupsSearchField")->text(), "l");
    }
    EXPECT_EQ(cardNames(), (QStringList { "Algebra", "Full one" }))
        << "the search narrows the unfiltered list again";

    // The grade chips follow the centre's stages.
    fake.table("centers").update(
        "id", centre, QJsonObject { { "primary_stage_enabled", false }, { "prep_stage_enabled", false } });
    // The row was changed directly in the fake table, so the provider has to load it again before
    // the chips can follow.
    await(centerProvider().loadCenterData());
    settle();
    EXPECT_EQ(chipLabels("gradeChip"),
        (QStringList { QStringLiteral("🎓 1ث"), QStringLiteral("🎓 2ث"), QStringLiteral("🎓 3ث") }));
    // Primary and prep are already off, so this turns off the last stage.
    fake.table("centers").update("id", centre, QJsonObject { { "secondary_stage_enabled", false } });
    await(centerProvider().loadCenterData());
    settle();
    EXPECT_EQ(chipLabels("gradeChip").size(), 12) << "no enabled stage shows every grade";
}

TEST_F(GroupsScreenFlow, AChipClickedWhileASlowLoadRunsEndsWithTheNewerFiltersGroups)
{
    addGroup("a", "Active one");
    addGroup("f", "Full one", { { "status", "full" } });
    signInToCentre(centre);
    openGroups();

    // The active list answers late, after the full list that was asked for later.
    const std::shared_ptr<FakeGate> active = fake.holdWhere(
        [](const FakeRequest &request) { return request.param("status") == u"eq.active"; }, 1);
    clickChip(QStringLiteral("✅ نشطة"));
    // No time passes: only the rebuilt chips are shown.
    QCoreApplication::processEvents();
    clickChip(QStringLiteral("🔴 ممتلئة"));
    waitUntilLoaded();
    EXPECT_EQ(cardNames(), QStringList { "Full one" });
    // The three reads are the first list, the active one and the full one. The active request must
    // really be waiting at the gate, or releasing it would prove nothing.
    ASSERT_TRUE(drive([&] { return groupReads().size() >= 3 && active->waiting() == 1; }));
    active->release();
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    // Gives the late answer time to reach the screen; only then does an unchanged list show that
    // it was dropped.
    settle();
    EXPECT_EQ(cardNames(), QStringList { "Full one" });
    EXPECT_EQ(selectedChips(), QStringList { QStringLiteral("🔴 ممتلئة") });
    // The dropped answer must not leave the loading state switched on either.
    EXPECT_FALSE(screen()->isLoading());
}

TEST_F(GroupsScreenFlow, SearchNarrowsTheLoadedGroupsWithoutAskingTheBackend)
{
    addCourse("phys", "Physics");
    addTeacher("t1", "Ahmed");
    addGroup("g1", "Morning", { { "teacher_id", "t1" }, { "current_students", 3 } }, 3);
    addGroup(
        "g2", "Evening", { { "course_id", "phys" }, { "current_students", 4 }, { "status", "full" } }, 2);
    addGroup("g3", "Weekend", { { "current_students", 5 } }, 1);
    signInToCentre(centre);
    openGroups();
    fake.clearRequests();

    EXPECT_FALSE(find<QToolButton>("clearSearchButton")->isVisible());
    // In turn these match a teacher's name and a course without regard to case, then a piece in
    // the middle of two group names. The leading space in the last one is not trimmed, so it finds
    // nothing.
    const struct
    {
        const char *text;
        QStringList names;
    } searches[] = {
        { "ahmed", { "Morning" } },
        { "PHYS", { "Evening" } },
        { "ning", { "Morning", "Evening" } },
        { " morning", {} },
    };
    for (const auto &search : searches) {
        SCOPED_TRACE(search.text);
        auto *field = find<QLineEdit>("groupsSearchField");
        // typeInto() adds to what is there, so the previous search has to go first.
        field->clear();
        typeInto(field, QString::fromUtf8(search.text));
        settle();
        EXPECT_EQ(cardNames(), search.names);
        EXPECT_TRUE(find<QToolButton>("clearSearchButton")->isVisible());
    }
    // Nothing matches: the empty state, while the figures still count every loaded group.
    ASSERT_NE(shown("groupsEmptyState"), nullptr);
    EXPECT_EQ(find<QLabel>("groupsEmptyTitle")->text(), QStringLiteral("لا توجد مجموعات بعد"));
    EXPECT_EQ(find<QAbstractButton>("emptyCreateButton")->text(), QStringLiteral("إنشاء مجموعة جديدة"));
    // The figures ignore the search: three groups, one of them full, and 3 + 4 + 5 = 12 students.
    EXPECT_EQ(figure("totalFigure"), "3");
    EXPECT_EQ(figure("fullFigure"), "1");
    EXPECT_EQ(figure("studentsFigure"), "12");
    // Holds for all four searches, since the requests were cleared before the first of them.
    EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/groups").isEmpty());

    click("clearSearchButton");
    settle();
    EXPECT_EQ(find<QLineEdit>("groupsSearchField")->text(), QString());
    EXPECT_FALSE(find<QToolButton>("clearSearchButton")->isVisible());
    EXPECT_EQ(cardNames(), (QStringList { "Morning", "Evening", "Weekend" }));
}

TEST_F(GroupsScreenFlow, FiguresAndInsightsFollowTheLoadedGroupsAndTheirActionsAct)
{
    // At 19 of 20 this group is 95% occupied but suspended, which tells counting by status apart
    // from counting by occupancy.
    addGroup(
        "s", "Paused", { { "status", "suspended" }, { "current_students", 19 }, { "max_students", 20 } }, 3);
    addGroup("b", "Best", { { "current_students", 8 }, { "max_students", 10 } }, 2);
    addGroup("l", "Low", { { "current_students", 1 }, { "max_students", 10 } }, 1);
    signInToCentre(centre);
    openGroups();

    EXPECT_EQ(figure("totalFigure"), "3");
    EXPECT_EQ(figure("activeFigure"), "2");
    EXPECT_EQ(figure("fullFigure"), "0") << "the figure counts the status alone";
    // The suspended group's students count as well: 19 + 8 + 1 = 28.
    EXPECT_EQ(figure("studentsFigure"), "28");
    EXPECT_EQ(find<QLabel>("insightsTitle")->text(), QStringLiteral("رؤى ذكية 🧠"));
    EXPECT_EQ(find<QLabel>("insightsSubtitle")->text(), QStringLiteral("تحليل ذكي لمجموعاتك"));
    EXPECT_EQ(find<QLabel>("aiBadgeText")->text(), "AI");
    // Paused counts as full here by its 95%, although the full figure above is 0. The best group
    // is Best with 8 of 10, or 80%, because the suspended one is passed over in spite of its
    // higher share. Low, at 10%, is the one that needs students.
    EXPECT_EQ(insights(),
        (QStringList {
            QStringLiteral("1 مجموعة ممتلئة | قد تحتاج لإنشاء مجموعات جديدة لاستيعاب المزيد من الطلاب"),
            QStringLiteral("أفضل مجموعة: Best | نسبة إشغال 80% - أداء ممتاز!"),
            QStringLiteral("1 مجموعة تحتاج طلاب | يمكنك تسجيل طلاب جدد في هذه المجموعات") }));

    // "عرض المجموعات" shows the active groups.
    fake.clearRequests();
    // Hidden buttons are left out, so the three that remain stand in the order of the insights
    // above and the last belongs to the group that needs students.
    QList<QPushButton *> actions;
    for (QPushButton *button : screen()->findChildren<QPushButton *>("insightAction")) {
        if (button->isVisible())
            actions.append(button);
    }
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[2]->text(), QStringLiteral("عرض المجموعات"));
    click(actions[2]);
    waitUntilLoaded();
    EXPECT_EQ(groupReads(), QStringList { "status=eq.active" });
    EXPECT_EQ(selectedChips(), QStringList { QStringLiteral("✅ نشطة") });
    EXPECT_EQ(cardNames(), (QStringList { "Best", "Low" }));
    // The figures now cover the filtered load, in which both groups are active.
    EXPECT_EQ(figure("activeFigure"), "2");

    // "عرض التفاصيل" opens the best group.
    for (QPushButton *button : screen()->findChildren<QPushButton *>("insightAction")) {
        if (button->isVisible() && button->text() == QStringLiteral("عرض التفاصيل")) {
            click(button);
            break;
        }
    }
    settle();
    ASSERT_NE(shown("groupDetailsScreen"), nullptr);
    EXPECT_TRUE(find<QLabel>("groupTitle")->text().endsWith("Best"));

    // No insight panel over an empty list.
    click("backButton");
    waitUntilLoaded();
    fake.table("groups").clear();
    // Started without waiting for its result; the wait for the loaded state comes right after.
    Async::start(screen()->refresh());
    waitUntilLoaded();
    EXPECT_EQ(shown("insightsPanel"), nullptr);
    EXPECT_NE(shown("groupsEmptyState"), nullptr);
}

TEST_F(GroupsScreenFlow, DeleteAsksThenDeletesReloadsRecountsOrShowsTheError)
{
    addGroup("g1", "Algebra", {}, 2);
    addGroup("g2", "Geometry", {}, 1);
    signInToCentre(centre);
    openGroups();

    // Cancelled: nothing happens.
    chooseFromMenu(card("Algebra"), "deleteAction");
    ASSERT_NE(shown("deleteGroupDialog"), nullptr);
    EXPECT_EQ(find<QLabel>("deleteGroupQuestion")->text(),
        QStringLiteral("هل أنت متأكد من حذف مجموعة \"Algebra\"؟\n\nسيتم حذف جميع البيانات المرتبطة بها."));
    EXPECT_EQ(find<QAbstractButton>("confirmDeleteButton")->text(), QStringLiteral("حذف"));
    fake.clearRequests();
    click("cancelDeleteButton");
    settle();
    EXPECT_EQ(shown("deleteGroupDialog"), nullptr);
    EXPECT_TRUE(deleteCalls.isEmpty());
    // Stricter than looking at the deletes alone: cancelling must cause no request of any kind.
    EXPECT_TRUE(fake.requests().isEmpty());

    // Refused by the backend: the error, and no reload.
    fake.failRoute("POST", "/rest/v1/rpc/safe_delete_group", 400,
        QJsonObject { { "code", "P0001" }, { "message", "group has payments" } }, 1);
    chooseFromMenu(card("Algebra"), "deleteAction");
    click("confirmDeleteButton");
    drive([this] { return snackBarText().startsWith(QStringLiteral("خطأ: ")); });
    // The backend's own words, "group has payments", are not shown; the user gets a general
    // sentence that points to the system log.
    EXPECT_TRUE(snackBarText().endsWith("رفض الخادم هذا الطلب، وسببه مكتوب في سجل النظام."))
        << qPrintable(snackBarText());
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    settle();
    // The requests were last cleared before the cancel, so this covers both the cancelled and the
    // refused delete.
    EXPECT_TRUE(groupReads().isEmpty());
    EXPECT_EQ(cardNames(), (QStringList { "Algebra", "Geometry" }));

    // Confirmed: gone, reloaded from the backend, the centre recounted.
    ConsoleCapture console;
    fake.clearRequests();
    chooseFromMenu(card("Algebra"), "deleteAction");
    click("confirmDeleteButton");
    drive([this] { return snackBarText() == deleted; });
    EXPECT_EQ(snackBarKind(), SnackBarKind::success);
    // A single entry, although the delete was confirmed twice: the refused call never reached the
    // procedure that records it.
    EXPECT_EQ(deleteCalls, QStringList { "g1" });
    waitUntilLoaded();
    drive([&] { return console.contains(QStringLiteral("✅ [CenterProvider] Counts refreshed")); });
    EXPECT_EQ(groupReads().size(), 1) << "the reload skips the cache";
    EXPECT_EQ(cardNames(), QStringList { "Geometry" });
}

TEST_F(GroupsScreenFlow, DialogsReloadOnlyAfterASaveAndTheDetailsPageAlways)
{
    addGroup("g1", "Algebra", {}, 2);
    signInToCentre(centre);
    openGroups();
    ConsoleCapture console;
    fake.clearRequests();

    // Closing the add dialog without saving changes nothing.
    for (const char *opener : { "addGroupButton", "newGroupFab" }) {
        SCOPED_TRACE(opener);
        click(QString::fromLatin1(opener));
        settle();
        auto *dialog = qobject_cast<QDialog *>(shown("addEditGroupDialog"));
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
        // The longer wait gives an unwanted reload or recount time to show up before the checks
        // that there was none.
        settle(1000);
    }
    EXPECT_TRUE(groupReads().isEmpty());
    EXPECT_FALSE(console.contains(QStringLiteral("Counts refreshed")));

    // A dialog that saved: the add reloads and recounts, the edit only reloads.
    click("addGroupButton");
    settle();
    // The form is left empty and accept() is called directly, so the dialog's result alone tells
    // the screen that something was saved.
    required(qobject_cast<QDialog *>(shown("addEditGroupDialog")), QStringLiteral("the group dialog"))
        ->accept();
    waitUntilLoaded();
    drive([&] { return console.contains(QStringLiteral("✅ [CenterProvider] Counts refreshed")); });
    EXPECT_EQ(groupReads().size(), 1);

    // Without this the recount line left by the add would be taken for one caused by the edit.
    console.clear();
    chooseFromMenu(card("Algebra"), "editAction");
    auto *edit = qobject_cast<QDialog *>(shown("addEditGroupDialog"));
    ASSERT_NE(edit, nullptr);
    edit->accept();
    waitUntilLoaded();
    // waitUntilLoaded() may return before the reload has begun, so the second read is awaited by
    // count; the settle after it leaves room for a wrong third read or a recount.
    ASSERT_TRUE(drive([&] { return groupReads().size() >= 2; }));
    settle(1000);
    EXPECT_EQ(groupReads().size(), 2);
    EXPECT_FALSE(console.contains(QStringLiteral("Counts refreshed")));

    // The details page: whatever it hands back, the list is read again when it closes.
    QTest::mouseClick(card("Algebra"), Qt::LeftButton);
    settle();
    ASSERT_NE(shown("groupDetailsScreen"), nullptr);
    EXPECT_EQ(find<QLabel>("groupTitle")->text(), QStringLiteral("Algebra"));
    // The new name is written straight into the table, so the list can only learn it by reading
    // again. The clock then moves on by 6 * 60 * 1000 ms, six minutes, before the page is closed.
    fake.table("groups").update("id", "g1", QJsonObject { { "group_name", "Algebra II" } });
    clock->advance(6 * 60 * 1000);
    click("backButton");
    // The list is read again once the page has handed back, a turn or more after it closed; the
    // list page may show no card for a moment before that.
    EXPECT_TRUE(drive([&] {
        // screen() is null while the details page is still shown, so it is tested before it is
        // used.
        return screen() && !screen()->isLoading() && cardNames() == QStringList { "Algebra II" };
    })) << "the list shows "
        << cardNames().join(u", ").toStdString();
}

TEST_F(GroupsScreenFlow, QrButtonsOpenTheCentreCodeAndTheGroupsLiveSession)
{
    addGroup("g1", "Algebra");
    signInToCentre(centre);
    openGroups();

    click("centreQrButton");
    EXPECT_TRUE(drive([&] { return shown("universalQrScreen") != nullptr; }));
    // Returns to the list first, since the card used next can be found only while its screen is
    // shown.
    router->pop();
    settle();

    chooseFromMenu(card("Algebra"), "attendanceAction");
    ASSERT_TRUE(drive([&] { return shown("qrAttendanceScreen") != nullptr; }));
    QWidget *session = shown("qrAttendanceScreen");
    ASSERT_NE(session, nullptr);
    QStringList texts;
    for (QLabel *label : session->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("حضور Algebra"))) << qPrintable(texts.join(" | "));
    // The page starts the group's live session itself.
    drive([this] { return !fake.requestsTo("POST", "/rest/v1/rpc/start_attendance_session").isEmpty(); });
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/rpc/start_attendance_session")
                  .first()
                  .json()
                  .toObject()
                  .value("p_group_id"),
        "g1");
}

TEST_F(GroupsScreenFlow, F5ReloadsFromTheBackend)
{
    addGroup("g1", "Algebra");
    signInToCentre(centre);
    openGroups();
    fake.clearRequests();
    // Order 9 dates the new group 10 January and the default 0 dates Algebra 1 January, so Biology
    // must come first. It is added after the load, so only a new read can bring it in.
    addGroup("g2", "Biology", {}, 9);
    // The key event is meant for the screen itself, so the focus must not stay in the search
    // field.
    screen()->setFocus();
    QTest::keyClick(screen(), Qt::Key_F5);
    waitUntilLoaded();
    EXPECT_EQ(groupReads().size(), 1);
    EXPECT_EQ(cardNames(), (QStringList { "Biology", "Algebra" }));
}

TEST_F(GroupsScreenFlow, OfflineTheCachesServeTheListAndADeleteIsQueued)
{
    addCourse("math", QStringLiteral("رياضيات"));
    addGroup("g1", "Algebra", { { "course_id", "math" } }, 2);
    addGroup("g2", "Geometry", { { "course_id", "math" } }, 1);
    signInToCentre(centre);
    openGroups();
    // Leaving the page makes the later openGroups() load the list anew, this time without a
    // backend.
    router->go(QStringLiteral("/students"));
    settle();

    setOnline(false);
    fake.goAway();
    openGroups();
    EXPECT_EQ(cardNames(), (QStringList { "Algebra", "Geometry" }));
    drive([this] { return !chipLabels("subjectChip").isEmpty(); });
    EXPECT_EQ(chipLabels("subjectChip"), QStringList { QStringLiteral("📚 رياضيات") });

    chooseFromMenu(card("Algebra"), "deleteAction");
    click("confirmDeleteButton");
    drive([this] { return snackBarText() == deleted; });
    waitUntilLoaded();
    EXPECT_EQ(cardNames(), QStringList { "Geometry" });
    // Looks for the operation by table and record, so other entries in the queue do not disturb
    // the check.
    bool queued = false;
    for (const SyncOperation &operation : sync->queue().operations())
        queued = queued || (operation.tableName == u"groups" && operation.recordId == u"g1");
    EXPECT_TRUE(queued);

    chooseFromMenu(card("Geometry"), "attendanceAction");
    drive([this] { return shown("qrSessionOffline") != nullptr; });
}

// In these cases a card starts a tenth of the run after the one before it and takes three tenths,
// both ends cut off at 1: index 3 runs from 0.3 to 0.6, index 7 from 0.7 to 1, and from index 10
// on nothing is left but the end point.
TEST(CardEntrance, EachCardComesInOverItsOwnPartOfTheRun)
{
    const struct
    {
        int index;
        double begin;
        double end;
    } cases[] = { { 0, 0, 0.3 }, { 3, 0.3, 0.6 }, { 7, 0.7, 1 }, { 10, 1, 1 }, { 25, 1, 1 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        const CardEntrance::Interval part = CardEntrance::intervalOf(c.index);
        EXPECT_DOUBLE_EQ(part.begin, c.begin);
        EXPECT_DOUBLE_EQ(part.end, c.end);
    }
    EXPECT_DOUBLE_EQ(CardEntrance::valueAt(0, 0), 0);
    EXPECT_DOUBLE_EQ(CardEntrance::valueAt(0, 0.3), 1);
    EXPECT_GT(CardEntrance::valueAt(0, 0.2), 1) << "the curve overshoots a little";
    EXPECT_DOUBLE_EQ(CardEntrance::valueAt(3, 0.3), 0);
    // An interval without length acts as a step: still 0 at 0.99 and 1 as soon as the run ends.
    EXPECT_DOUBLE_EQ(CardEntrance::valueAt(10, 0.99), 0);
    EXPECT_DOUBLE_EQ(CardEntrance::valueAt(10, 1), 1);
}

TEST_F(GroupsScreenFlow, CardsRiseIntoPlaceOnTheClockAfterEachLoad)
{
    // The order falls from 20 to 9, so Group 0 is the newest and is listed first.
    for (int i = 0; i < 12; ++i)
        addGroup(QStringLiteral("g%1").arg(i), QStringLiteral("Group %1").arg(i), {}, 20 - i);
    signInToCentre(centre);
    // openGroups() is not used here because it settles for a while after the load, and the cards
    // must be caught at the start of their run.
    open(QStringLiteral("/groups"));
    drive([this] { return screen() && !screen()->isLoading(); });
    const QList<EntranceSlot *> entering = screen()->findChildren<EntranceSlot *>();
    ASSERT_EQ(entering.size(), 12);
    // Halfway through the run the first card is in, the eleventh not yet.
    clock->advance(CardEntrance::durationMs / 2);
    // At 0.5 of the run the first card's part, 0 to 0.3, is over, while the part of index 10
    // starts only at 1.
    EXPECT_GE(entering[0]->value(), 1);
    EXPECT_EQ(entering[10]->value(), 0);
    // A waiting card sits below its place by no more than the rise distance; the added 1 lets it
    // be exactly that far down.
    EXPECT_LT(entering[10]->content()->y(), 0 + CardEntrance::riseDistance + 1);
    EXPECT_GT(entering[10]->content()->y(), 0);
    // Half a run has passed already, so a full one more goes beyond the end, and values must rest
    // at 1 without overshooting.
    clock->advance(CardEntrance::durationMs);
    for (EntranceSlot *entry : entering) {
        EXPECT_EQ(entry->value(), 1);
        EXPECT_EQ(entry->content()->y(), 0);
        // The effect used on the way in has to be gone from a card that has arrived.
        EXPECT_EQ(entry->content()->graphicsEffect(), nullptr);
    }
}
