/*
 * Checks the attendance log screen by putting records into the fake backend, working the widgets
 * with clicks and keys, and reading back what the window shows. The fixture's helpers form one
 * path: addRecord fills the fake tables, openLog goes to the route and waits for the load, and
 * figure and shownRecordIds read the result. Records must be in place before the log is opened or
 * reloaded. Loading is asynchronous, so an action that reloads the log is followed by reloadDone
 * with a condition that the new data meets. The last test builds the screen by hand, because it
 * needs a centre context without a centre.
 */
#include "features/attendance/presentation/marking_fixture.h"

#include <QMenu>
#include <QVBoxLayout>

#include "core/offline/network_monitor.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/groups/data/groups_repository.h"
#include "features/schedule/data/schedule_repository.h"
#include "features/students/data/students_repository.h"

#include "features/attendance/presentation/attendance_stat_card.h"

namespace {

// The log at "/attendance" on Saturday 17 January 2026 over the backend's saved records.
class AttendanceLogTest : public AttendanceScreensTest
{
protected:
    // Leaving out checkIn stores a JSON null, so the record has no check-in time.
    void addRecord(const QString &id, const QString &studentId, const QString &name, const QString &status,
        const QString &day = QStringLiteral("2026-01-17"), const QJsonValue &checkIn = QJsonValue())
    {
        // Several records may belong to one student, so the student is inserted just once. The
        // name given with the first record stays, and a different name in a later call is ignored.
        if (!fake.table("students").find("id", studentId))
            fake.table("students").insert(QJsonObject { { "id", studentId }, { "full_name", name } });
        fake.table("attendance")
            .insert(QJsonObject { { "id", id }, { "student_id", studentId }, { "date", day },
                { "status", status }, { "center_id", "c1" }, { "session_id", "sat-g1" },
                { "check_in_time", checkIn } });
    }

    AttendanceScreen *log() const { return qobject_cast<AttendanceScreen *>(shown("attendanceScreen")); }
    // The screen may not be up yet, and it can exist without a bloc, so both pointers are tested
    // before the state is read. That makes this usable as a polling condition from the moment the
    // route is opened.
    bool isLoaded() const
    {
        return log() && log()->bloc() && log()->bloc()->state().status == AttendanceLoadingStatus::success;
    }

    // It returns void because gtest's ASSERT macros can be used only in void functions. A failed
    // wait ends this helper and not the calling test, which goes on to its next line with the
    // failure already recorded.
    void openLog()
    {
        open(logRoute, 1400, 900);
        ASSERT_TRUE(drive([&] { return isLoaded(); }));
        settle();
    }

    // A card that is not found gives an empty string, so a comparison with "0" fails instead of
    // passing for a missing card.
    QString figure(const QString &name) const
    {
        auto *card = qobject_cast<AttendanceStatCard *>(shown(name));
        return card ? card->value() : QString();
    }

    // The ids come from the object names, so "attendanceRow_r1" gives "r1". Hidden rows are left
    // out.
    QStringList shownRecordIds() const
    {
        QStringList ids;
        for (QWidget *row : window.findChildren<QWidget *>()) {
            if (row->objectName().startsWith("attendanceRow_") && row->isVisible())
                ids << row->objectName().mid(QStringLiteral("attendanceRow_").size());
        }
        // Sorting makes the result independent of the order in which findChildren meets the rows.
        // Tests can therefore compare which records are shown, but not the order they are shown
        // in.
        ids.sort();
        return ids;
    }

    // Opens the row's menu and picks the entry of that name.
    void chooseInMenu(const QString &recordId, const QString &action)
    {
        // The button is looked up inside this row because every row's menu button would carry the
        // same object name.
        QWidget *row = find<QWidget>("attendanceRow_" + recordId);
        click(required(
            row->findChild<QWidget *>("recordMenuButton"), QStringLiteral("the row's menu button"), row));
        // The menu is fetched within the waiting condition, as it may open only after the click
        // has been processed. The pointer set by the last poll is the one used below.
        QMenu *menu = nullptr;
        ASSERT_TRUE(drive(
            [&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; }));
        QAction *entry = menu->findChild<QAction *>(action);
        ASSERT_NE(entry, nullptr);
        // A menu entry is a QAction and has no widget of its own to click, so the click goes to
        // the menu at the centre of the entry's rectangle.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
        settle(50);
    }

    // The state may still be success from the previous load when this is called. The condition
    // must therefore describe something only the new data brings, or the wait can end before the
    // reload has happened.
    void reloadDone(const std::function<bool()> &condition)
    {
        ASSERT_TRUE(drive([&] { return isLoaded() && condition(); }));
        settle();
    }
};

} // namespace

TEST_F(AttendanceLogTest, TheFiguresCountTheDaysRecords)
{
    // The rate is present records over all records: 7 of 8 gives 87.5%. Late ones are counted on
    // their own card and do not raise it, so three late records give 0.0%.
    const struct
    {
        const char *name;
        QStringList statuses;
        const char *present, *absent, *late, *rate;
    } cases[] = {
        { "7 of 8 present",
            { "present", "present", "present", "present", "present", "present", "present", "absent" }, "7",
            "1", "0", "87.5%" },
        { "all late", { "late", "late", "late" }, "0", "0", "3", "0.0%" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the attendance table is emptied. The students of the first case stay, and addRecord
        // finds s0 to s2 again in the second.
        fake.table("attendance").clear();
        for (int i = 0; i < c.statuses.size(); ++i)
            addRecord(QString("r%1").arg(i), QString("s%1").arg(i), QString("طالب %1").arg(i), c.statuses[i]);
        openLog();
        EXPECT_EQ(figure("statPresent"), c.present);
        EXPECT_EQ(figure("statAbsent"), c.absent);
        EXPECT_EQ(figure("statLate"), c.late);
        EXPECT_EQ(figure("statExcused"), "0");
        EXPECT_EQ(figure("statRate"), c.rate);
        EXPECT_EQ(shownRecordIds().size(), c.statuses.size());
        // Leaving the log makes the next case open it from another route, not from a log that
        // already counts as loaded with the previous case's records.
        router->go("/students");
        settle();
    }
}

TEST_F(AttendanceLogTest, ADayWithoutRecordsSaysSoAndLeadsToTakingAttendance)
{
    // The only record lies two days before the day the log opens on, so the log starts empty and
    // the record appears once its day is picked.
    addRecord("old", "s1", "Ali", "present", "2026-01-15", "2026-01-15T07:05:00Z");
    openLog();
    EXPECT_EQ(textOf("logDate"), "17/1/2026");
    EXPECT_EQ(textOf("emptyAttendanceText"), "لا توجد سجلات حضور");
    EXPECT_EQ(figure("statRate"), "0.0%");

    // The picker stops at today; a cancelled one changes nothing.
    click("logDateButton");
    // std::nullopt stands for cancelling the picker. The returned pair is the range the picker
    // offered.
    const auto [first, last] = answerDatePicker(std::nullopt);
    EXPECT_EQ(first, QDate(2020, 1, 1));
    EXPECT_EQ(last, QDate(2026, 1, 17));
    settle();
    EXPECT_EQ(textOf("logDate"), "17/1/2026");

    click("logDateButton");
    answerDatePicker(QDate(2026, 1, 15));
    reloadDone([&] { return shownRecordIds() == QStringList { "old" }; });
    EXPECT_EQ(textOf("logDate"), "15/1/2026");
    EXPECT_EQ(textOf("recordName"), "Ali");
    // 07:05 UTC in January is 09:05 in Cairo, which is two hours ahead in winter.
    EXPECT_EQ(textOf("recordTime"), "09:05") << "the check-in in Cairo's time";
    EXPECT_EQ(textOf("recordStatus"), "حاضر");

    // F5 reads the day again.
    addRecord("late", "s2", "Mona", "late", "2026-01-15");
    // The new record went straight into the fake table, so the screen cannot know of it until it
    // reads again.
    QTest::keyClick(find<QWidget>("attendanceLogScroll"), Qt::Key_F5);
    reloadDone([&] { return shownRecordIds().size() == 2; });

    click("takeAttendanceButton");
    ASSERT_TRUE(drive([&] { return router->location() == takeRoute; }));
}

TEST_F(AttendanceLogTest, ARecordIsCorrectedThroughItsMenu)
{
    addRecord("r1", "s1", "Ali", "absent");
    openLog();
    chooseInMenu("r1", "editRecordAction");
    ASSERT_TRUE(drive([&] { return shown("editRecordDialog") != nullptr; }));
    click("editStatus_late");
    // The figure is a good sign that the reload is over, since the late count was 0 while the
    // record was still absent.
    reloadDone([&] { return figure("statLate") == "1"; });
    EXPECT_EQ(fake.table("attendance").find("id", "r1")->value("status"), "late");
    EXPECT_EQ(textOf("recordStatus"), "متأخر");
}

TEST_F(AttendanceLogTest, DeletingAsksFirstAndAFailureIsShown)
{
    addRecord("r1", "s1", "Ali", "present");
    addRecord("r2", "s2", "Mona", "absent");
    openLog();

    chooseInMenu("r1", "deleteRecordAction");
    ASSERT_TRUE(drive([&] { return shown("deleteRecordDialog") != nullptr; }));
    EXPECT_EQ(textOf("deleteRecordQuestion"), "Ali");
    EXPECT_EQ(textOf("deleteRecordConfirm"), "حذف");
    // Cancelling has to leave both sides alone, so the rows on screen and the count in the fake
    // table are both checked.
    click("deleteRecordCancel");
    settle();
    EXPECT_EQ(shownRecordIds(), (QStringList { "r1", "r2" }));
    EXPECT_EQ(fake.table("attendance").count(), 2);

    chooseInMenu("r1", "deleteRecordAction");
    ASSERT_TRUE(drive([&] { return shown("deleteRecordDialog") != nullptr; }));
    click("deleteRecordConfirm");
    reloadDone([&] { return shownRecordIds() == QStringList { "r2" }; });
    EXPECT_FALSE(fake.table("attendance").find("id", "r1"));

    // Only DELETE is made to fail, so the log can still read its records. The first part has
    // already removed r1, which leaves r2 for both attempts.
    fake.failRoute("DELETE", "/rest/v1/attendance", 403,
        QJsonObject { { "code", "42501" }, { "message", "not allowed" } });
    // The second round needs r2's row and menu again, so it also shows that a refused delete
    // leaves the record in the list.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // Both failures may give the same text, so only a growing number of snack bars proves that
        // the second one was announced too.
        const int shownBefore = int(snackBarsShown().size());
        chooseInMenu("r2", "deleteRecordAction");
        ASSERT_TRUE(drive([&] { return shown("deleteRecordDialog") != nullptr; }));
        click("deleteRecordConfirm");
        ASSERT_TRUE(drive([&] { return snackBarsShown().size() > shownBefore; }))
            << "also the same failure again";
        EXPECT_TRUE(snackBarText().startsWith("Failed to delete: "));
        EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    }
}

TEST_F(AttendanceLogTest, WithoutACentreOnlyTheNoticeIsShownAndNothingIsRead)
{
    // Requests made before this point are dropped, so the check at the end concerns only what
    // follows.
    fake.clearRequests();
    // A centre context that has not found the user's centre.
    CenterProvider noCentre;
    // Locals are destroyed in reverse order, so the host and the screen it owns go first, before
    // these repositories and the provider. Keep them declared above the host.
    AttendanceRepository attendance { NetworkMonitor::instance() };
    GroupsRepository groups { NetworkMonitor::instance() };
    ScheduleRepository schedule { NetworkMonitor::instance() };
    StudentsRepository students { NetworkMonitor::instance() };
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *screen = new AttendanceScreen({ attendance, groups, schedule, students }, noCentre);
    layout->addWidget(screen);
    host.resize(900, 600);
    host.show();
    ASSERT_TRUE(drive([&] {
        auto *notice = screen->findChild<QLabel *>("noCentreText");
        return notice && notice->isVisible();
    }));
    // Time for a read that should not happen.
    settle(1000);

    auto *text = screen->findChild<QLabel *>("noCentreText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), "لم يتم العثور على بيانات الحساب");
    // With no centre the screen creates no bloc, which is the case isLoaded guards against.
    EXPECT_EQ(screen->bloc(), nullptr);
    EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/attendance").isEmpty());
}
