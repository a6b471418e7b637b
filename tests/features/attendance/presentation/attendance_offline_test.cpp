/*
 * Covers taking attendance with the network off and the fake backend gone, from opening a session
 * to what is left in the local database and the sync queue. Each test opens the marking step, sets
 * marks, saves, and then compares the screen with the stored rows and the queued operations. The
 * first saves a session with no earlier marks, the second changes marks that were already stored,
 * and the third makes the database refuse the save. Stored rows and queue belong together: a
 * successful save changes both and a failed one changes neither.
 */
#include "features/attendance/presentation/marking_fixture.h"

#include "core/sync/sync_queue.h"
#include "features/attendance/presentation/attendance_stat_card.h"

namespace {

// Marking with no connection and the backend gone: everything comes from this machine.
class OfflineMarkingTest : public AttendanceScreensTest
{
protected:
    // Roster, timetable and billing are set first and the connection is cut last, so each test
    // starts offline with this data prepared.
    void SetUp() override
    {
        billPerSession(4);
        setRoster({ student("s1", "Ali"), student("s2", "Mona"), student("s3", "Omar") });
        // Two of the three slots are on Saturday, the day the tests run on, so the tests wait for
        // two available sessions. The Sunday slot must not be offered.
        setTimetable({ slot("sat-g1", 0, "g1", "رياضيات"), slot("sat-g2", 0, "g2", "فيزياء"),
            slot("sun-g1", 1, "g1", "كيمياء") });
        // This debt is known only to the backend, so offline it cannot be read and Mona is not
        // refused.
        setBilling("s2", "blocked", 6);
        setOnline(false);
        fake.goAway();
    }
};

} // namespace

TEST_F(OfflineMarkingTest, TheDayIsMarkedFromTheCachesAndTheSaveWaitsInTheQueue)
{
    openMarking([&] { return markingState().availableSessions.size() == 2; });
    click(find<QWidget>("sessionCard_sat-g1"));
    ASSERT_TRUE(drive([&] { return isMarking(); }));
    // The billing reads have to end before the labels are compared, as a failed read is what
    // produces the fallback label and the console line.
    settleBilling();

    for (const char *id : { "s1", "s2", "s3" }) {
        SCOPED_TRACE(id);
        AttendanceStudentRow *shownRow = row(id);
        // A billing that could not be read counts as active with 0 sessions, even for s2, whose
        // backend row says blocked with a debt of 6.
        EXPECT_EQ(required(shownRow->findChild<QLabel *>("billingLabel"), QStringLiteral("the billing label"),
                      shownRow)
                      ->text(),
            "نشط (0 حصص)");
        // Only the start of the line is fixed here, because the text after the colon is the error
        // itself and depends on how the read failed.
        const QString line = QStringLiteral("⚠️ Error loading billing status for student ")
            + QString::fromLatin1(id) + ": ";
        EXPECT_TRUE(std::any_of(
            console.cbegin(), console.cend(), [&](const QString &l) { return l.startsWith(line); }));
    }

    clickInRow("s2", "presentChip");
    EXPECT_EQ(shown("blockedStudentDialog"), nullptr) << "an unread billing lets the student in";
    clickInRow("s3", "excusedChip");
    click("saveAttendanceButton");
    ASSERT_TRUE(drive([&] { return router->location() == logRoute; }));
    EXPECT_TRUE(snackBarsShown().contains("تم حفظ الحضور"));

    const QList<SyncOperation> queued = sync->queue().operations();
    // Only s2 and s3 were marked, yet three records are queued: saving covers the whole roster,
    // including s1, who was left waiting.
    ASSERT_EQ(queued.size(), 3);
    QStringList students;
    for (const SyncOperation &operation : queued) {
        EXPECT_EQ(operation.type, SyncOperationType::Create);
        EXPECT_EQ(operation.tableName, "attendance");
        students << operation.data.value("record").toObject().value("studentId").toString();
    }
    students.sort();
    EXPECT_EQ(students, (QStringList { "s1", "s2", "s3" }));

    // The log lists what this machine stored for the day.
    auto *log = qobject_cast<AttendanceScreen *>(shown("attendanceScreen"));
    ASSERT_NE(log, nullptr);
    const auto shownNames = [this] {
        QStringList names;
        for (QLabel *label : window.findChildren<QLabel *>("recordName")) {
            if (label->isVisible())
                names << label->text();
        }
        names.sort();
        return names;
    };
    // Success alone is not enough, since the list's labels must also have been built. The wait
    // ends when three names are visible.
    ASSERT_TRUE(drive([&] {
        return log->bloc() && log->bloc()->state().status == AttendanceLoadingStatus::success
            && shownNames().size() == 3;
    }));
    const QStringList names = shownNames();
    EXPECT_EQ(names, (QStringList { "Ali", "Mona", "Omar" }));
    // Mona is present and Omar excused. The one absent is Ali, who was never marked and is saved
    // as absent.
    for (const auto &[card, value] :
        { std::pair { "statPresent", "1" }, { "statAbsent", "1" }, { "statExcused", "1" } })
        EXPECT_EQ(find<AttendanceStatCard>(QString::fromLatin1(card))->value(), QString::fromLatin1(value))
            << card;
}

TEST_F(OfflineMarkingTest, ASessionSavedBeforeShowsItsMarksAndSavingAgainChangesThem)
{
    // What an earlier sync pulled for the session: this machine's rows, no day list.
    const QList<std::pair<const char *, const char *>> pulled { { "s1", "present" }, { "s2", "absent" },
        { "s3", "late" } };
    // The rows are stored as already synced and with ids of their own, "p-s1" to "p-s3". Both
    // matter below, where the save must keep the ids and clear the synced flag.
    for (const auto &[studentId, status] : pulled)
        database->attendance().insert(AttendanceData { QStringLiteral("p-") + studentId, "c1", studentId,
            "sat-g1", QDateTime(QDate(2026, 1, 17), QTime(0, 0)), status, {}, {}, {}, true,
            QDateTime(QDate(2026, 1, 17), QTime(9, 0)) });

    openMarking([&] { return markingState().availableSessions.size() == 2; });
    click(find<QWidget>("sessionCard_sat-g1"));
    ASSERT_TRUE(drive([&] { return isMarking(); }));
    settleBilling();
    // All three marks come from the stored rows, as nothing has been clicked yet.
    EXPECT_EQ(textOf("statsTitle"), "الإحصائيات الذكية (3 / 3 طالب)");
    EXPECT_EQ(textOf("markedHeading"), "تم التحضير: 3 طالب");
    EXPECT_EQ(textOf("presentCountChip"), "✅ الحضور: 1");

    clickInRow("s3", "presentChip");
    click("saveAttendanceButton");
    ASSERT_TRUE(drive([&] { return router->location() == logRoute; }));

    // Each row is written as id:status, with a star when it still has to be synced. Only s3 was
    // changed, from late to present, but all three rows get the star because the save writes the
    // whole session. Three rows with the old ids show that the marks were updated in place and not
    // added a second time.
    QStringList rows;
    for (const AttendanceData &row : database->attendance().select())
        rows << row.id + ":" + row.status + (row.isSynced ? "" : "*");
    rows.sort();
    EXPECT_EQ(rows, (QStringList { "p-s1:present*", "p-s2:absent*", "p-s3:present*" }));
    // The queue must name the same ids as the rows, so that the operations concern the existing
    // records and not new ones.
    QStringList queuedIds;
    for (const SyncOperation &operation : sync->queue().operations())
        queuedIds << operation.recordId;
    queuedIds.sort();
    EXPECT_EQ(queuedIds, (QStringList { "p-s1", "p-s2", "p-s3" }));
}

// The database refuses every write from the save on, as on a full or read-only disk.
TEST_F(OfflineMarkingTest, ASaveThisDiskCannotHoldIsToldAsFailedAndTheSessionStaysAsItWas)
{
    // One synced row is the session's earlier state, which the failed save has to leave exactly as
    // it is.
    database->attendance().insert(
        AttendanceData { "p-s1", "c1", "s1", "sat-g1", QDateTime(QDate(2026, 1, 17), QTime(0, 0)), "absent",
            {}, {}, {}, true, QDateTime(QDate(2026, 1, 17), QTime(9, 0)) });
    openMarking([&] { return markingState().availableSessions.size() == 2; });
    click(find<QWidget>("sessionCard_sat-g1"));
    ASSERT_TRUE(drive([&] { return isMarking(); }));
    settleBilling();
    clickInRow("s1", "presentChip");
    clickInRow("s3", "excusedChip");
    // SQLite then refuses writes but still answers queries. It is switched on only now because the
    // row above had to be inserted first, and the rows can still be read for the checks at the
    // end.
    database->execute(QStringLiteral("PRAGMA query_only = ON"));

    const qsizetype before = snackBarsShown().size();
    click("saveAttendanceButton");

    ASSERT_TRUE(drive([&] { return snackBarsShown().size() > before; }));
    // Snack bars are appended in order, so the entry at the old count is the first one shown after
    // the save.
    const QString message = snackBarsShown().at(before);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Failed to save: لم يُحفظ التغيير على هذا الجهاز: ")))
        << message.toStdString();
    EXPECT_FALSE(snackBarsShown().contains("تم حفظ الحضور"));
    EXPECT_NE(router->location(), logRoute);
    ASSERT_TRUE(isMarking());
    EXPECT_EQ(markingState().attendanceMap.value("s1"), AttendanceStatus::present)
        << "the marks stay for another try";
    EXPECT_EQ(markingState().attendanceMap.value("s3"), AttendanceStatus::excused);

    QStringList rows;
    for (const AttendanceData &row : database->attendance().select())
        rows << row.id + ":" + row.status + (row.isSynced ? "" : "*");
    // No star means the row is still marked as synced, and the missing row for s3 shows that no
    // part of the save was kept.
    EXPECT_EQ(rows, QStringList { "p-s1:absent" });
    EXPECT_TRUE(sync->queue().operations().isEmpty()) << "nothing is sent later that was told lost";
    EXPECT_EQ(sync->pendingChangesCount(), 0);
}
