/*
 * Plays a user's steps on the enrolment dialog and checks the cards, labels, selection and backend
 * requests that follow. The suites are aliases of one fixture, so each test starts from the same
 * seeded centre and only the reported suite name differs. Loading and enrolling end later than the
 * click that starts them, so the tests wait for the dialog's state or its disappearance before
 * they judge the result. Where the moment in between matters, a gate holds the request until the
 * test releases it.
 */
#include "smart_enrollment_dialog_fixture.h"

namespace {

using SmartEnrollmentLoading = SmartEnrollmentDialogTest;
using SmartEnrollmentSelection = SmartEnrollmentDialogTest;
using SmartEnrollmentEnrolment = SmartEnrollmentDialogTest;
using SmartEnrollmentView = SmartEnrollmentDialogTest;

} // namespace

TEST_F(SmartEnrollmentLoading, AnIndependentTeacherStartsOnAllStudentsAndNarrowingWidensAgain)
{
    ASSERT_TRUE(centerProvider().isIndependentTeacher());
    openDialog();

    EXPECT_TRUE(console.contains("   - isIndependentTeacher: true"));
    EXPECT_TRUE(console.contains("   - _showAllStudents initial value: true"));
    // The first such line belongs to the load that opening the dialog started.
    EXPECT_EQ(console.linesStartingWith("   - filterType: StudentFilterType").first(),
        "   - filterType: StudentFilterType.all");
    EXPECT_TRUE(isShown("smartEnrollmentAllNotice"));
    // Five students are seeded and "member" is in the group already, which leaves four. Adam
    // counts although his grade differs and his morning group clashes.
    EXPECT_EQ(text("smartEnrollmentCount"), "4 طالب (جميع الطلاب)");

    // "إلغاء" on the notice asks for the subject's students; there are none left to add, so the
    // dialog widens again by itself.
    console.clear();
    click("smartEnrollmentNarrow");
    waitForList();
    // The console was cleared before the click, so these lines come from the narrowing and not
    // from the first load.
    EXPECT_TRUE(console.contains("   - filterType: StudentFilterType.sameCourse"));
    EXPECT_TRUE(
        console.contains("🔍 [SmartEnrollmentDialog] 0 students returned with sameCourse filter. Triggering "
                         "fallback to StudentFilterType.all..."));
    EXPECT_TRUE(isShown("smartEnrollmentAllNotice"));
    EXPECT_EQ(cardNames(), (QStringList { "Alice", "bob", "سارة", "Adam" }));
}

// Reaches the same widening without a click: in a centre with staff the first load already asks
// for the subject's students, and "member" is the only one.
TEST_F(SmartEnrollmentLoading, ASubjectWithoutCandidatesWidensToAllAndAFullGroupSaysSo)
{
    becomeCentre();
    openDialog();

    EXPECT_TRUE(console.contains("   - isIndependentTeacher: false"));
    EXPECT_TRUE(
        console.contains("🔍 [SmartEnrollmentDialog] 0 students returned with sameCourse filter. Triggering "
                         "fallback to StudentFilterType.all..."));
    EXPECT_TRUE(console.contains("🔍 [SmartEnrollmentDialog] Fallback fetch returned 4 students"));
    EXPECT_TRUE(console.contains("✅ [SmartEnrollmentDialog] State updated with 4 students"));
    EXPECT_TRUE(isShown("smartEnrollmentAllNotice"));
    EXPECT_EQ(cardNames(), (QStringList { "Alice", "bob", "سارة", "Adam" }));
    // Deleted before the next openDialog takes over the pointer. The new dialog loads afresh and
    // so sees the memberships added below.
    delete dialog.data();

    // Everyone is in the group already.
    for (const char *id : { "alice", "bob", "sara", "adam" })
        addMembership(QString::fromLatin1(id), "target");
    openDialog();
    // With these four and "member" all five students are in the group, so even the wide list is
    // empty. It shows everyone already, which leaves no button for widening.
    EXPECT_EQ(text("smartEnrollmentEmptyMessage"), "جميع الطلاب مسجلون بالفعل في المجموعة");
    EXPECT_FALSE(isShown("smartEnrollmentShowAll"));
    EXPECT_FALSE(isShown("smartEnrollmentEmptyExplanation"));
}

TEST_F(SmartEnrollmentLoading, TheSubjectsStudentsComeFirstWithTheirCountLine)
{
    becomeCentre();
    // The subject now has three students: "member" is in the group, Adam is in another grade, and
    // Alice stays because her "1ث" counts as the group's grade. One result is enough to prevent
    // the fallback.
    addCourseStudent("alice");
    addCourseStudent("adam");
    openDialog();

    EXPECT_FALSE(console.contains("Triggering fallback"));
    EXPECT_FALSE(isShown("smartEnrollmentAllNotice"));
    EXPECT_EQ(cardNames(), QStringList { "Alice" }) << "Adam's grade is not the group's";
    EXPECT_EQ(text("smartEnrollmentCount"), "1 طالب مسجل بالمادة");

    // Widening by hand empties the selection and shows the rest of the centre.
    click(card("Alice"));
    // No name or phone contains "zz", so the list is empty because of the search while the load
    // itself had a result. The list is still limited to the subject, so widening is offered.
    type("smartEnrollmentSearch", "zz");
    EXPECT_EQ(text("smartEnrollmentEmptyMessage"), "لا يوجد طلاب بهذا البحث");
    EXPECT_TRUE(isShown("smartEnrollmentShowAll"));
    click("smartEnrollmentClearSearch");
    click("smartEnrollmentShowAll");
    // Looked at before waitForList, because the loading view is gone once the list has arrived.
    EXPECT_TRUE(isShown("smartEnrollmentLoading"));
    EXPECT_EQ(find<QLabel>("smartEnrollmentLoadingText")->text(), "جاري تحميل طلاب المادة...");
    waitForList();
    // Alice was chosen before the widening and is on the new list as well, so an empty selection
    // shows that the load dropped it.
    EXPECT_TRUE(dialog->state()._selectedStudentIds.isEmpty());
    EXPECT_EQ(cardNames(), (QStringList { "Alice", "bob", "سارة", "Adam" }));
}

TEST_F(SmartEnrollmentSelection, AClashingCandidateCannotBeChosenAndSelectAllSkipsIt)
{
    openDialog();
    ASSERT_EQ(cardNames(), (QStringList { "Alice", "bob", "سارة", "Adam" }));
    SmartStudentCard *adam = card("Adam");
    // A clashing card has the conflict label in place of a check box, not a disabled box. The "1"
    // is Adam's morning group; a student without groups gets no count label at all.
    EXPECT_NE(adam->findChild<QLabel *>("smartStudentConflict"), nullptr);
    EXPECT_EQ(adam->findChild<QCheckBox *>("smartStudentCheck"), nullptr);
    EXPECT_EQ(requiredChild<QLabel>(adam, "smartStudentGroupsCount")->text(), "1");
    EXPECT_EQ(card("Alice")->findChild<QLabel *>("smartStudentGroupsCount"), nullptr);
    EXPECT_EQ(requiredChild<QLabel>(card("Alice"), "smartStudentPhone")->text(), "01001110000");
    EXPECT_EQ(requiredChild<QLabel>(card("Alice"), "smartStudentAvatar")->text(), "A");

    // The card takes the click but the selection stays empty, so the enrol button stays disabled.
    click(adam);
    EXPECT_TRUE(dialog->state()._selectedStudentIds.isEmpty());
    EXPECT_FALSE(isShown("smartEnrollmentSelected"));
    EXPECT_FALSE(find<QWidget>("smartEnrollmentEnroll")->isEnabled());

    // A click on the card or on its box chooses; a second click lets go.
    click(card("bob"));
    click(requiredChild<QCheckBox>(card("سارة"), "smartStudentCheck"));
    // The selection holds ids in the order they were chosen, whichever way the click came in.
    EXPECT_EQ(dialog->state()._selectedStudentIds, (QStringList { "bob", "sara" }));
    EXPECT_TRUE(requiredChild<QCheckBox>(card("سارة"), "smartStudentCheck")->isChecked());
    click(card("bob"));
    EXPECT_EQ(dialog->state()._selectedStudentIds, QStringList { "sara" });
    EXPECT_EQ(text("smartEnrollmentSelected"), "1 محدد");
    EXPECT_TRUE(find<QWidget>("smartEnrollmentEnroll")->isEnabled());

    click("smartEnrollmentSelectAll");
    // Select all keeps what is chosen and appends the rest in list order: "sara" stays first, then
    // "alice" and "bob" follow. Adam is skipped, and with nobody left to choose the button gives
    // way to the one that clears.
    EXPECT_EQ(dialog->state()._selectedStudentIds, (QStringList { "sara", "alice", "bob" }));
    EXPECT_FALSE(isShown("smartEnrollmentSelectAll"));
    EXPECT_FALSE(adam->isSelected());
    EXPECT_EQ(text("smartEnrollmentSelected"), "3 محدد");
    // The selection changes at once, but the card's progress runs up to 1.0 afterwards and has to
    // be waited for.
    drive([this] { return card("Alice")->selectionProgress() == 1.0; });

    click("smartEnrollmentClearSelection");
    EXPECT_TRUE(dialog->state()._selectedStudentIds.isEmpty());
    EXPECT_TRUE(isShown("smartEnrollmentSelectAll"));
    EXPECT_FALSE(isShown("smartEnrollmentClearSelection"));
}

TEST_F(SmartEnrollmentSelection, TypingNarrowsAtOnceWithoutAskingAndClearingRestoresTheLoad)
{
    openDialog();
    click(card("Alice"));
    // Drops the requests of the first load, so that whatever is counted below was caused by
    // typing.
    fake.clearRequests();

    // "AL" finds Alice whatever the case, "2220" lies inside bob's phone 01002220000, and "a"
    // finds both Alice and Adam in list order. Each text replaces the one before it.
    const struct
    {
        const char *typed;
        QStringList shown;
    } cases[] = {
        { "AL", { "Alice" } },
        { "2220", { "bob" } },
        { "س", { "سارة" } },
        { "a", { "Alice", "Adam" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        type("smartEnrollmentSearch", QString::fromUtf8(c.typed));
        EXPECT_EQ(cardNames(), c.shown);
    }
    EXPECT_TRUE(fake.requests().isEmpty()) << "the search never reaches the backend";
    EXPECT_TRUE(isShown("smartEnrollmentClearSearch"));

    // Only bob's card is left, yet the count still says one: the selection is kept by id and does
    // not depend on which cards are shown.
    type("smartEnrollmentSearch", "bob");
    EXPECT_EQ(dialog->state()._selectedStudentIds, QStringList { "alice" }) << "a hidden choice stays chosen";
    EXPECT_EQ(text("smartEnrollmentSelected"), "1 محدد");
    click("smartEnrollmentClearSearch");
    EXPECT_EQ(find<QLineEdit>("smartEnrollmentSearch")->text(), "");
    EXPECT_EQ(cardNames(), (QStringList { "Alice", "bob", "سارة", "Adam" }));
    EXPECT_FALSE(isShown("smartEnrollmentClearSearch"));
}

TEST_F(SmartEnrollmentSelection, TextTypedWhileLoadingNarrowsTheListThatArrives)
{
    // Holds back the roster read, so the text can be typed while there is no card to narrow.
    const std::shared_ptr<FakeGate> roster = fake.holdRoute("GET", "/rest/v1/student_enrollments", 1);
    // Must not wait for the load here, since it cannot end before the gate is released.
    openDialog(targetGroup(), false);
    EXPECT_TRUE(isShown("smartEnrollmentLoading"));
    type("smartEnrollmentSearch", "al");
    // Makes sure the read has reached the gate, so the list arrives after the text was typed.
    ASSERT_TRUE(drive([&] { return roster->waiting() == 1; }));
    roster->release();
    waitForList();
    EXPECT_EQ(cardNames(), QStringList { "Alice" });
}

// The chosen order is sara, alice, bob, and "member" already takes one seat. With a capacity of 3
// sara and alice fill the group and bob is refused, so 2 of 3 are enrolled. With a capacity of 1
// the group is full from the start.
TEST_F(SmartEnrollmentEnrolment, SendsEveryChosenIdInOrderAndActsOnTheOutcome)
{
    const struct
    {
        const char *name;
        int capacity; // of the backend's group; 0 is none
        QString message;
        SnackBarKind kind;
        int enrolledCalls;
        // Only a complete success closes the dialog; it stays open when somebody was refused.
        bool stillOpen;
        // One enrolment is enough to empty the selection. When nobody got in it is kept, so the
        // same students can be tried again.
        QStringList selectionAfter;
        // The search for "b" is still in force after the attempt, so only bob can appear.
        QStringList shownAfter;
        // The memberships the backend wrote; the group's checks refuse the others before that.
        QStringList written;
    } cases[] = {
        { "all enrolled", 0, "تم تسجيل 3 طالب بنجاح! ✅", SnackBarKind::success, 1, false, {}, {},
            { "sara", "alice", "bob" } },
        { "the third refused as full", 3, "تم تسجيل 2 من 3", SnackBarKind::warning, 1, true, {}, { "bob" },
            { "sara", "alice" } },
        { "none enrolled", 1, "تم تسجيل 0 من 3", SnackBarKind::warning, 0, true, { "sara", "alice", "bob" },
            { "bob" }, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one backend, so students enrolled by the case before would no longer be
        // offered.
        fake.table("student_group_enrollments").clear();
        addBaseMemberships();
        // Set on the backend's row only; the dialog itself was given a group without a limit, so
        // the refusal does not come from its own figures.
        fake.table("groups").update("id", "target", QJsonObject { { "max_students", c.capacity } });
        enrolledCalls = 0;
        openDialog();
        click(card("سارة"));
        click(card("Alice"));
        click(card("bob"));
        // Hides sara and Alice before the press: all three ids have to be tried although one card
        // is visible.
        type("smartEnrollmentSearch", "b");
        ASSERT_EQ(cardNames(), QStringList { "bob" });
        fake.clearRequests();

        click("smartEnrollmentEnroll");
        // Success deletes the dialog, so its disappearance ends the wait just as the end of
        // enrolling does. The state may only be read while the pointer is set.
        drive([this] { return !dialog || !dialog->state()._isEnrolling; });
        if (dialog)
            waitForList();

        EXPECT_EQ(enrolmentRequests(), c.written);
        EXPECT_EQ(snackBarText(), c.message);
        EXPECT_EQ(snackBarKind(), c.kind);
        EXPECT_EQ(enrolledCalls, c.enrolledCalls);
        EXPECT_EQ(!dialog.isNull() && dialog->isVisible(), c.stillOpen);
        if (dialog) {
            EXPECT_EQ(dialog->state()._selectedStudentIds, c.selectionAfter);
            EXPECT_EQ(cardNames(), c.shownAfter);
            // An open dialog would otherwise stay behind when the next case opens its own.
            delete dialog.data();
        }
    }
}

TEST_F(SmartEnrollmentEnrolment, WhileTheRequestIsHeldTheButtonSaysSoAndTakesNoClick)
{
    openDialog();
    click(card("Alice"));
    // Without the gate the answer could arrive before the busy button has been looked at.
    const std::shared_ptr<FakeGate> enrolment
        = fake.holdRoute("POST", "/rest/v1/student_group_enrollments", 1);

    click("smartEnrollmentEnroll");
    ASSERT_TRUE(drive([&] { return enrolment->waiting() == 1; }));
    auto *button = find<AppButton>("smartEnrollmentEnroll");
    EXPECT_EQ(button->text(), "جاري التسجيل...");
    EXPECT_FALSE(button->isEnabled());
    // Neither a second press nor another card may change what is under way: in the end there is
    // one request, and the message counts one student.
    click(button);
    click(card("bob"));

    enrolment->release();
    drive([this] { return !dialog; });
    // The seeded memberships went straight into the table, so the press is the only source of such
    // a request.
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/student_group_enrollments").size(), 1)
        << "one press, one enrolment";
    EXPECT_EQ(snackBarText(), "تم تسجيل 1 طالب بنجاح! ✅");
}

TEST_F(SmartEnrollmentEnrolment, AnEnrolmentThatOutlivesTheDialogEndsQuietly)
{
    openDialog();
    click(card("Alice"));
    const std::shared_ptr<FakeGate> enrolment
        = fake.holdRoute("POST", "/rest/v1/student_group_enrollments", 1);
    click("smartEnrollmentEnroll");
    ASSERT_TRUE(drive([&] { return enrolment->waiting() == 1; }));

    // Closing the dialog does not take back the request that waits at the gate: once released, it
    // still writes Alice's membership.
    click("smartEnrollmentCancel");
    drive([this] { return !dialog; });
    enrolment->release();
    EXPECT_EQ(fake.table("student_group_enrollments").findAll("student_id", "alice").size(), 1);
    // Lets the answer arrive and gives the event loop time, so that a late callback would have
    // been counted before the check.
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    settle(1000);
    EXPECT_EQ(enrolledCalls, 0) << "the dialog that would have passed it on is gone";
}

TEST_F(SmartEnrollmentEnrolment, OfflineTheRosterIsOfferedAndEnrolmentsAreQueued)
{
    // The roster and the one membership are saved while still online, because the offline dialog
    // has nothing else to build its list from. The membership is what keeps "member" off that
    // list.
    SmartEnrollmentScenario::saveOfflineRoster();
    repository._saveEnrollmentToDrift("m1", "target", "member", clock->now(), "active", true);
    setOnline(false);
    fake.goAway();

    openDialog();
    EXPECT_EQ(cardNames(), (QStringList { "Zed", "أمل" })) << "the roster's order";
    for (SmartStudentCard *card : dialog->cards())
        EXPECT_FALSE(card->student().hasConflict);

    click("smartEnrollmentSelectAll");
    click("smartEnrollmentEnroll");
    drive([this] { return !dialog; });
    EXPECT_EQ(snackBarText(), "تم تسجيل 2 طالب بنجاح! ✅");
    EXPECT_EQ(enrolledCalls, 1);
    // The queue names the table "group_enrollments", unlike the backend's
    // "student_group_enrollments".
    QStringList queuedFor;
    for (const SyncOperation &operation : sync->queue().operations()) {
        if (operation.tableName == "group_enrollments")
            queuedFor.append(operation.recordId);
    }
    EXPECT_EQ(queuedFor.size(), 2);
    QStringList members;
    // The local rows are the one saved above and the two new ones. They are sorted first, so the
    // check does not depend on the order in which they are stored.
    for (const StudentGroupEnrollment &row : repository._getLocalEnrollments("target"))
        members.append(row.studentId);
    members.sort();
    EXPECT_EQ(members, (QStringList { "amal", "member", "zed" }));
}

TEST_F(SmartEnrollmentView, TheHeaderShowsTheGroupAndItsFreeSeats)
{
    // A maximum of 0 means unlimited, whatever the current number. Otherwise the free seats are
    // the difference: 20 - 15 gives 5 in green, 20 - 20 gives 0 in red.
    const struct
    {
        qint64 max, current;
        QString text;
        QString tone;
    } cases[] = {
        { 0, 12, "سعة غير محدودة", "green" },
        { 20, 20, "0 متاح", "red" },
        { 20, 15, "5 متاح", "green" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.max);
        openDialog(targetGroup(c.max, c.current));
        EXPECT_EQ(text("smartEnrollmentCapacityText"), c.text);
        EXPECT_EQ(find<QWidget>("smartEnrollmentCapacity")->property("tone").toString(), c.tone);
        delete dialog.data();
    }

    openDialog();
    EXPECT_EQ(text("smartEnrollmentTitle"), "إضافة طلاب 📚");
    EXPECT_EQ(text("smartEnrollmentGroupName"), "مجموعة السبت");
    EXPECT_EQ(find<QWidget>("smartEnrollmentClose")->toolTip(), "إغلاق");
    QStringList chips;
    // The chips are the subject, the grade in its short form and the schedule, which is taken from
    // an equal group so that its wording is not fixed here.
    for (QLabel *chip : dialog->findChildren<QLabel *>("smartEnrollmentChipText"))
        chips.append(chip->text());
    EXPECT_EQ(chips, (QStringList { "رياضيات", "1ث", targetGroup().scheduleText() }));

    click("smartEnrollmentClose");
    drive([this] { return !dialog; });
    EXPECT_EQ(enrolledCalls, 0);
}
