/*
 * Checks the schedule tab: the slot list, the dialog that adds and edits slots, deletion, and the
 * card that starts attendance. A test adds its rows, opens the tab, sets the dialog's fields by
 * name and saves. It then compares the boxes shown, the rows in the backend's schedules and
 * sometimes the page's own state. Slot changes are saved through a PATCH of the group, and a
 * successful one also drops the timetable cached on the device.
 */
#include <QComboBox>
#include <QJsonDocument>

#include "core/utils/slot_times.h"
#include "features/groups/presentation/group_details/group_details_fixture.h"
#include "features/schedule/data/schedule_local_source.h"

namespace {

// The schedule tab of group "g1", whose slots the backend holds.
class GroupScheduleTabTest : public GroupDetailsTest
{
protected:
    // Slots have to be added before this call, as the page reads them while it loads.
    void openSchedule()
    {
        openPage(mathGroup());
        showTab(1);
    }

    QStringList slotTimes() const
    {
        QStringList times;
        // Boxes are numbered from 0 without gaps, so the first one missing ends the list. Each
        // entry is day, space, time, such as "السبت 4:00 م - 6:00 م".
        for (int i = 0; shown(QStringLiteral("slotBox%1").arg(i)); ++i)
            times.append(textIn(shown(QStringLiteral("slotBox%1").arg(i)), "slotDay") + u' '
                + textIn(shown(QStringLiteral("slotBox%1").arg(i)), "slotTime"));
        return times;
    }

    void openAdd()
    {
        click("addSlotButton");
        waitFor("groupSlotDialog");
    }

    // The position counts from 0 in the order shown, the same number as in slotBox.
    void openEdit(int position)
    {
        click(QStringLiteral("editSlotButton%1").arg(position));
        waitFor("groupSlotDialog");
    }

    // Needs the slot dialog open. The picker is a second dialog over it, and must be there before
    // it can be answered.
    void pickStart(QTime time)
    {
        click("slotStartField");
        drive([&] { return shown("timePickerDialog") != nullptr; });
        answerTimePicker(time);
        settle();
    }

    // Saves the open dialog and waits until it closed or refused.
    void saveDialog()
    {
        click("slotDialogSave");
        // Ends when the dialog closed, when it shows an error, or when its save button is enabled
        // with no save under way.
        drive([&] {
            return !shown("groupSlotDialog") || shown("slotDialogError")
                || (find<QWidget>("slotDialogSave")->isEnabled() && !page->state().isSavingSlot);
        });
        waitUntilLoaded();
    }

    QString dialogError() const { return label("slotDialogError"); }

    // Filtered by group, so slots of another group in the same table are not counted.
    QList<QJsonObject> slotRows() { return fake.table("schedules").findAll("group_id", "g1"); }

    QJsonObject slotRow(const QString &start)
    {
        // Matches the beginning, so "10:00" finds a start stored as "10:00:00". Without a match
        // the test is marked failed but runs on with an empty row.
        for (const QJsonObject &row : slotRows()) {
            if (row.value("start_time").toString().startsWith(start))
                return row;
        }
        ADD_FAILURE() << "no slot at " << qPrintable(start);
        return {};
    }

    // An empty timetable still counts as stored: hasSessions is true after this, until a save
    // drops it.
    void cacheTimetable() { ScheduleLocalSource().saveSessions({}); }
    bool timetableCached() const { return ScheduleLocalSource().hasSessions(); }
};

TEST_F(GroupScheduleTabTest, ANewSlotEndsItsLengthAfterItsStartAndStopsAtMidnight)
{
    addGroup(mathGroup());
    addSlot("a", "g1", "saturday", "16:00:00", "18:00:00");
    openSchedule();
    // Stored after the page has loaded, so if it is gone at the end, the save removed it.
    cacheTimetable();
    EXPECT_EQ(slotTimes(), QStringList { "السبت 4:00 م - 6:00 م" });

    openAdd();
    EXPECT_EQ(label("slotDialogTitle"), "إضافة ميعاد جديد");
    EXPECT_EQ(find<QComboBox>("slotRoomField")->currentText(), "بدون قاعة (افتراضي)");
    EXPECT_EQ(find<QComboBox>("slotDurationField")->currentText(), "60 دقيقة");
    choose("slotDayField", "الإثنين");
    // 23:30 plus the default 60 minutes would end at 00:30 the next day, so the dialog refuses and
    // sends nothing.
    pickStart(QTime(23, 30));
    saveDialog();
    EXPECT_EQ(dialogError(), SlotTimes::pastMidnightNotice());
    EXPECT_EQ(requests("PATCH", "/rest/v1/groups"), 0);

    // The dialog stayed open with Monday still chosen. 10:00 plus 120 minutes ends at 12:00.
    pickStart(QTime(10, 0));
    choose("slotDurationField", "120 دقيقة");
    const QString notice = noticeAfter([&] { saveDialog(); });
    EXPECT_EQ(notice, "تم إضافة الميعاد بنجاح");
    EXPECT_EQ(shown("groupSlotDialog"), nullptr);
    EXPECT_EQ(slotTimes(), (QStringList { "السبت 4:00 م - 6:00 م", "الإثنين 10:00 ص - 12:00 م" }));
    ASSERT_EQ(slotRows().size(), 2);
    // The first five characters are compared, so the seconds do not matter.
    EXPECT_EQ(slotRow("10:00").value("end_time").toString().left(5), "12:00");
    EXPECT_EQ(slotRow("10:00").value("day_of_week"), "monday");
    // The slot that was there before keeps its end when the new one is saved.
    EXPECT_TRUE(slotRow("16:00").value("end_time").toString().startsWith("18:00"));
    EXPECT_FALSE(timetableCached());
}

TEST_F(GroupScheduleTabTest, AnEditKeepsWhatWasNotTouched)
{
    addGroup(mathGroup());
    // 16:00 to 18:30, the 150 minutes meant below.
    addSlot("long", "g1", "saturday", "16:00:00", "18:30:00", "r1");
    addSlot("late", "g1", "sunday", "22:00:00", "00:30:00");
    addSlot("off", "g1", "tuesday", "12:00:00", "13:00:00", {}, "cancelled");
    openSchedule();

    openEdit(0);
    EXPECT_EQ(label("slotDialogTitle"), "تعديل الموعد");
    // 150 minutes is none of the choices: none is shown and the length stays.
    EXPECT_EQ(find<QComboBox>("slotDurationField")->currentIndex(), -1);
    EXPECT_EQ(find<QComboBox>("slotRoomField")->currentText(), "قاعة 1");
    EXPECT_EQ(find<QAbstractButton>("slotStartField")->text(), "4:00 م");
    // Saved with nothing touched: the end must stay 18:30 and the room r1, although the length
    // field shows no choice.
    EXPECT_EQ(noticeAfter([&] { saveDialog(); }), "تم تعديل الموعد بنجاح");
    EXPECT_TRUE(slotRow("16:00").value("end_time").toString().startsWith("18:30"));
    EXPECT_EQ(slotRow("16:00").value("classroom_id"), "r1");

    openEdit(1);
    // An end before the start cannot give a length: an hour is offered.
    EXPECT_EQ(find<QComboBox>("slotDurationField")->currentText(), "60 دقيقة");
    // Closed without saving, as only the offered length matters for this slot.
    click("slotDialogCancel");
    settle();

    openEdit(2);
    // Only the day changes. The cancelled status has no part in this edit and must survive it,
    // both in the backend's row and in the page's own list.
    choose("slotDayField", "الأربعاء");
    EXPECT_EQ(noticeAfter([&] { saveDialog(); }), "تم تعديل الموعد بنجاح");
    EXPECT_EQ(slotRow("12:00").value("status"), "cancelled");
    EXPECT_EQ(slotRow("12:00").value("day_of_week"), "wednesday");
    EXPECT_EQ(page->state()._group.sessions.at(2).status, SessionStatus::cancelled);
}

TEST_F(GroupScheduleTabTest, TimesAndDaysReadAsStoredOrFallBack)
{
    addGroup(mathGroup());
    addSlot("a", "g1", "saturday", "16:30:00", "18:00:00", "r2");
    // Inserted directly, because addSlot takes the day as text and this row has a number, with a
    // start that is no time and an empty end.
    fake.table("schedules")
        .insert(QJsonObject { { "id", "b" }, { "center_id", centre }, { "group_id", "g1" },
            { "course_id", "math" }, { "day_of_week", 7 }, { "start_time", "بعد العصر" }, { "end_time", "" },
            { "status", "scheduled" } });
    openSchedule();
    EXPECT_EQ(textIn(shown("slotBox0"), "slotTime"), "4:30 م - 6:00 م");
    EXPECT_EQ(textIn(shown("slotBox0"), "slotRoom"), "قاعة 2");
    // A day that cannot be placed reads "Unknown", while unreadable times are shown as stored: the
    // start, the dash, then the empty end.
    EXPECT_EQ(textIn(shown("slotBox1"), "slotDay"), "Unknown");
    EXPECT_EQ(textIn(shown("slotBox1"), "slotTime"), "بعد العصر - ");
    // A start that cannot be read opens the editor at noon.
    openEdit(1);
    EXPECT_EQ(find<QAbstractButton>("slotStartField")->text(), "12:00 م");
    // No day is chosen in the editor for such a slot.
    EXPECT_EQ(find<QComboBox>("slotDayField")->currentIndex(), -1);
}

TEST_F(GroupScheduleTabTest, ARoomThatIsTakenAtThatTimeIsRefused)
{
    addGroup(mathGroup());
    addSlot("mine", "g1", "saturday", "16:00:00", "18:00:00", "r1");
    // Another group holds room 2 on Monday morning.
    addGroup(mathGroup("g9"));
    addSlot("theirs", "g9", "monday", "10:00:00", "12:00:00", "r2");
    openSchedule();

    openAdd();
    choose("slotDayField", "السبت");
    // 17:00 to 18:00 falls inside this group's own slot of 16:00 to 18:00 in room 1, so a group
    // can clash with itself.
    pickStart(QTime(17, 0));
    choose("slotRoomField", "قاعة 1");
    saveDialog();
    EXPECT_TRUE(dialogError().startsWith("القاعة مشغولة في هذا التوقيت بواسطة "))
        << qPrintable(dialogError());

    choose("slotDayField", "الإثنين");
    // 11:00 to 12:00 falls inside the other group's 10:00 to 12:00 in room 2; the check looks
    // beyond the slots of the open group.
    pickStart(QTime(11, 0));
    choose("slotRoomField", "قاعة 2");
    saveDialog();
    EXPECT_TRUE(dialogError().startsWith("القاعة مشغولة في هذا التوقيت بواسطة "))
        << qPrintable(dialogError());
    // Both refusals came before anything was sent.
    EXPECT_EQ(requests("PATCH", "/rest/v1/groups"), 0);

    // The same time in this group's own room 1 on Monday is free.
    choose("slotRoomField", "قاعة 1");
    // Day and start are still those of the refused try, Monday at 11:00; changing the room alone
    // is enough.
    EXPECT_EQ(noticeAfter([&] { saveDialog(); }), "تم إضافة الميعاد بنجاح");
    // This group's first slot and the new one; the other group's is not counted.
    EXPECT_EQ(slotRows().size(), 2);
}

TEST_F(GroupScheduleTabTest, ADeleteAsksFirstThenSavesTheGroupWithoutTheSlot)
{
    addGroup(mathGroup());
    addSlot("a", "g1", "saturday", "16:00:00", "18:00:00");
    addSlot("b", "g1", "monday", "10:00:00", "11:00:00");
    openSchedule();
    cacheTimetable();

    click("deleteSlotButton1");
    EXPECT_EQ(
        waitForLabel("deleteSlotQuestion")->text(), "هل أنت متأكد من حذف موعد يوم الإثنين الساعة 10:00 ص؟");
    click("deleteSlotCancel");
    settle();
    // Asking and cancelling change neither the rows nor the cached timetable.
    EXPECT_EQ(slotRows().size(), 2);
    EXPECT_TRUE(timetableCached());

    click("deleteSlotButton1");
    waitFor("deleteSlotConfirm");
    // The slot controls wait while the change is saved.
    const std::shared_ptr<FakeGate> save = fake.holdRoute("PATCH", "/rest/v1/groups", 1);
    click("deleteSlotConfirm");
    drive([&] { return page->state().isSavingSlot; });
    settle(20);
    EXPECT_FALSE(find<QWidget>("addSlotButton")->isEnabled());
    EXPECT_FALSE(find<QWidget>("editSlotButton0")->isEnabled());
    // The request has to be waiting at the gate before it is released.
    ASSERT_TRUE(drive([&] { return save->waiting() == 1; }));
    save->release();
    drive([&] { return !page->state().isSavingSlot; });
    settle();
    EXPECT_EQ(snackBarText(), "تم حذف الموعد بنجاح");
    EXPECT_EQ(slotTimes(), QStringList { "السبت 4:00 م - 6:00 م" });
    // One row is left, the Saturday slot: the saved group replaced its slots with those that
    // remained.
    ASSERT_EQ(slotRows().size(), 1);
    EXPECT_TRUE(slotRows().first().value("start_time").toString().startsWith("16:00"));
    EXPECT_FALSE(timetableCached());
    EXPECT_TRUE(find<QWidget>("addSlotButton")->isEnabled());
}

TEST_F(GroupScheduleTabTest, ASaveTheBackendRefusesKeepsTheSlots)
{
    addGroup(mathGroup());
    addSlot("a", "g1", "saturday", "16:00:00", "18:00:00");
    addSlot("b", "g1", "monday", "10:00:00", "11:00:00");
    openSchedule();
    // Set after the page has loaded, so that only the save is refused.
    fake.failRoute("PATCH", "/rest/v1/groups", 400,
        QJsonObject { { "code", "23514" }, { "message", "check violation" } });

    click("deleteSlotButton0");
    const QString notice = noticeAfter([&] { click(waitFor("deleteSlotConfirm")); });
    // Only the beginning is compared, as the reason follows it.
    EXPECT_TRUE(notice.startsWith("فشل حذف الموعد: ")) << qPrintable(notice);
    // The page's own list, the boxes and the backend's rows all keep both slots, and the delete
    // button is enabled again for another try.
    EXPECT_EQ(page->state()._group.sessions.size(), 2);
    EXPECT_EQ(slotTimes(), (QStringList { "السبت 4:00 م - 6:00 م", "الإثنين 10:00 ص - 11:00 ص" }));
    EXPECT_EQ(slotRows().size(), 2);
    EXPECT_TRUE(find<QWidget>("deleteSlotButton0")->isEnabled());
}

TEST_F(GroupScheduleTabTest, TheAttendanceCardStartsASessionOrTheMarkingScreen)
{
    addGroup(mathGroup());
    QStringList markingRequests;
    // The lambda writes into a list local to this test, so the route must not be opened after the
    // test ends.
    router->setScreen(QStringLiteral("/attendance/take"), [&](const RouteRequest &request) {
        markingRequests.append(request.extraText(QStringLiteral("groupId")));
        auto *marking = new QWidget;
        marking->setObjectName(QStringLiteral("markingPage"));
        return marking;
    });
    openSchedule();

    click("manualAttendanceButton");
    drive([&] { return router->location() == "/attendance/take"; });
    EXPECT_EQ(markingRequests, QStringList { "g1" });
    // Back to the group page, where the second button is.
    router->pop();
    settle();

    // Taken before the click, to compare with the session's opening time below.
    const QDateTime now = Clock::instance().now();
    click("smartAttendanceButton");
    drive([&] {
        return router->currentPage() && router->currentPage()->objectName() == "smartAttendanceScreen";
    });
    // One tap makes exactly one session.
    ASSERT_EQ(fake.table("attendance_sessions").count(), 1);
    const QJsonObject session = fake.table("attendance_sessions").rowList().first();
    EXPECT_EQ(label("sessionTitle"), "الحضور الذكي - مجموعة g1");
    // The live page asks for the codes of the session the backend made.
    drive([&] { return !fake.requestsTo("POST", "/rest/v1/rpc/generate_session_qr").isEmpty(); });
    const FakeRequest qr = fake.requestsTo("POST", "/rest/v1/rpc/generate_session_qr").first();
    // The id in the request must be that of the stored session, or the codes would belong to
    // another.
    EXPECT_EQ(QJsonDocument::fromJson(qr.body).object().value("p_session_id"), session.value("id"));
    EXPECT_EQ(session.value("group_id"), "g1");
    // The session closes 75 minutes after the end of the on-time period, 4500 seconds.
    EXPECT_EQ(QDateTime::fromString(session.value("on_time_until").toString(), Qt::ISODateWithMs)
                  .secsTo(QDateTime::fromString(session.value("closes_at").toString(), Qt::ISODateWithMs)),
        75 * 60);
    // It opens at once; 5 seconds either way allow for the time the test itself takes.
    EXPECT_LE(
        qAbs(QDateTime::fromString(session.value("opens_at").toString(), Qt::ISODateWithMs).secsTo(now)), 5);
}

} // namespace
