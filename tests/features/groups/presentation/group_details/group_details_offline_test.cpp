/*
 * Checks what the group page can still show and do without a network, using what an online visit
 * left on the device. SetUp loads the groups and the page online, closes the page, cuts the
 * network and opens the page again, so the tests start on that second page. They then compare the
 * header, the cards and the sync queue after enrolling or withdrawing, and try both ways of taking
 * attendance.
 */
#include "core/sync/sync_operation.h"
#include "core/sync/sync_service.h"
#include "features/groups/data/groups_repository.h"
#include "features/groups/presentation/group_details/group_details_fixture.h"
#include "features/groups/presentation/smart_enrollment_dialog.h"
#include "features/groups/presentation/smart_student_card.h"
#include "features/students/data/students_local_source.h"
#include "platform/service_locator.h"
#include "support/await.h"

namespace {

// Group "g1" seen once online (the groups list and its page), then the network gone.
class GroupDetailsOffline : public GroupDetailsTest
{
protected:
    void SetUp() override
    {
        GroupDetailsTest::SetUp();
        addGroup(mathGroup());
        addSlot("a", "g1", "saturday", "16:00:00", "18:00:00");
        addMember("s1", "أحمد");
        addMember("s2", "بسمة");
        setPayment("s1", "paid", 300, 0);
        // Both reads happen while online: the groups list here, then the page's own load below.
        // They leave on the device what the offline page is later filled from.
        await(ServiceLocator::instance().get<GroupDetailsServices>()->groups.getGroups());
        openPage(mathGroup());
        router->pop();
        settle();
        // Both switches come before the second openPage, so its load cannot be answered by the
        // backend.
        setOnline(false);
        fake.goAway();
        // A bare widget takes the place of the marking screen and notes the group id it was
        // handed, so a test can check the navigation alone.
        router->setScreen(QStringLiteral("/attendance/take"), [this](const RouteRequest &request) {
            markingRequests.append(request.extraText(QStringLiteral("groupId")));
            auto *marking = new QWidget;
            marking->setObjectName(QStringLiteral("markingPage"));
            return marking;
        });
        openPage(mathGroup());
    }

    QStringList markingRequests;
};

TEST_F(GroupDetailsOffline, ShowsTheCachedGroupAndLocalStudentsWithSlotsLocked)
{
    EXPECT_EQ(label("groupTitle"), "مجموعة g1");
    ASSERT_EQ(cards().size(), 2);
    // The members are known offline, but neither their names nor their payments: each card says
    // "طالب", and "معلق" even for s1, whose row said "paid" while online.
    for (GroupStudentCard *shownCard : cards()) {
        EXPECT_EQ(textIn(shownCard, "studentName"), "طالب");
        EXPECT_EQ(textIn(shownCard, "paymentMark"), "معلق");
    }
    showTab(1);
    EXPECT_EQ(label("slotsNotice"), "لا يمكن تعديل المواعيد قبل تحميلها من الخادم");
    EXPECT_FALSE(find<QWidget>("addSlotButton")->isEnabled());
    // The day comes from the group itself, so it can be shown although the slots are locked. The
    // lock holds in the tab and in the options menu alike.
    EXPECT_EQ(label("groupDay"), "السبت");
    click("groupOptionsButton");
    EXPECT_FALSE(waitFor("optionAddSlot")->isEnabled());
}

TEST_F(GroupDetailsOffline, AWithdrawalIsStoredAndQueued)
{
    // value(0) gives null for an empty list, which `required` turns into a stopped test with a
    // readable name.
    chooseInMenu(required(cards().value(0), QStringLiteral("a student's card"), page), "withdrawAction");
    EXPECT_EQ(noticeAfter([&] { click(waitFor("withdrawConfirm")); }), "تم سحب الطالب بنجاح");
    waitUntilLoaded();
    EXPECT_EQ(cards().size(), 1);
    const QList<SyncOperation> queued = sync->queue().operations();
    ASSERT_FALSE(queued.isEmpty());
    // The queue uses the device's table name; the backend calls the same table
    // student_group_enrollments.
    EXPECT_EQ(queued.last().tableName, "group_enrollments");
}

TEST_F(GroupDetailsOffline, TheHeaderCountsAStudentEnrolledAndOneWithdrawnHere)
{
    // Saved straight into the device's store, as the backend is away. A student who is merely
    // known does not change the header, which stays at 2/20.
    Student newcomer;
    newcomer.id = QStringLiteral("s3");
    newcomer.name = QStringLiteral("جنى");
    newcomer.phone = QStringLiteral("0111");
    StudentsLocalSource().saveStudents({ newcomer });
    EXPECT_EQ(label("groupCountChip"), "2/20");

    click("enrollStudentButton");
    auto *dialog = qobject_cast<SmartEnrollmentDialog *>(waitFor("smartEnrollmentDialog"));
    ASSERT_NE(dialog, nullptr);
    // One card only: s1 and s2 are already in the group, which leaves s3 to be offered.
    drive([&] { return dialog->cards().size() == 1; });
    click(dialog->cards().first());
    EXPECT_EQ(noticeAfter([&] { click("smartEnrollmentEnroll"); }), "تم تسجيل 1 طالب بنجاح! ✅");
    waitUntilLoaded();
    // 2 members and 1 enrolled here make 3/20; the withdrawal below brings it back to 2/20.
    // Neither change has reached the backend, so the header has to count them from the device.
    drive([&] { return label("groupCountChip") == "3/20"; });
    EXPECT_EQ(cards().size(), 3);

    chooseInMenu(required(cards().value(0), QStringLiteral("a student's card"), page), "withdrawAction");
    EXPECT_EQ(noticeAfter([&] { click(waitFor("withdrawConfirm")); }), "تم سحب الطالب بنجاح");
    waitUntilLoaded();
    drive([&] { return label("groupCountChip") == "2/20"; });
}

TEST_F(GroupDetailsOffline, SmartAttendanceNeedsTheNetworkButMarkingByHandDoesNot)
{
    showTab(1);
    // Kept to show that the refused start left the user on the same page.
    QWidget *before = router->currentPage();
    EXPECT_EQ(noticeAfter([&] { click("smartAttendanceButton"); }),
        "فشل بدء الحضور الذكي: لا يمكن بدء جلسة حضور مباشرة بدون اتصال بالإنترنت");
    EXPECT_EQ(router->currentPage(), before);

    click("manualAttendanceButton");
    drive([&] { return router->location() == "/attendance/take"; });
    EXPECT_EQ(markingRequests, QStringList { "g1" });
}

} // namespace
