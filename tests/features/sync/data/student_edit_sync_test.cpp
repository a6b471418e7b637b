/*
 * Checks how a student edit saved offline is merged with an edit of the same student that reached
 * the backend in the meantime. A test brings the students here with a first sync, goes offline,
 * edits them through the repository and changes the backend rows directly under a chosen
 * updated_at. The next run then has to weigh the two edits by field and by time. The fixture's
 * clock times both sides, so the order of going offline, noting offlineEditAt, editing and
 * advancing the clock decides which value should win.
 */
#include "core/offline/network_monitor.h"
#include "core/utils/wire_formats.h"
#include "features/students/data/students_repository.h"
#include "features/sync/data/sync_stages_fixture.h"
#include "support/real_time_limit.h"

namespace {

// Two desks on one centre: this one edits a student while offline, another edits the same student
// online meanwhile (written straight into the backend here, as its own sync would write it).
class StudentEditSync : public SyncStagesTest
{
protected:
    void SetUp() override
    {
        SyncStagesTest::SetUp();
        // The tests begin with a run that must reach the backend; they go offline themselves once
        // the students are here.
        setOnline(true);
    }

    void addStudent(const QString &id)
    {
        addBackendStudent(id, "منى", centerId, {},
            QJsonObject { { "phone", "01000000001" }, { "address", "الجيزة" },
                { "updated_at", "2026-01-10T08:00:00Z" } });
    }

    // The student as this desk's screens hand it to the repository.
    Student kept(const QString &id)
    {
        const std::optional<StudentData> row = database->students().selectOneOrNone(Students::id.equals(id));
        // A missing row is reported without ending the test, and the caller then goes on with an
        // empty Student.
        EXPECT_TRUE(row) << "the first sync brought " << id.toStdString();
        return row ? StudentsRepository::_studentFromRow(*row, {}) : Student {};
    }

    // What the other desk's online edit leaves on the backend, `minutes` after this desk's edit.
    void editElsewhere(const QString &id, const QJsonObject &changes, int minutes)
    {
        QJsonObject stamped = changes;
        // Counted from offlineEditAt, which must be set first. With minutes at 10 the stamp is 600
        // seconds after the offline edit, with -10 it is 600 seconds before it.
        stamped.insert("updated_at", WireFormats::isoDateTime(offlineEditAt.addSecs(minutes * 60).toUTC()));
        fake.table("students").update("id", id, stamped);
    }

    QJsonObject backendRow(const QString &id) { return *fake.table("students").find("id", id); }

    QList<QJsonObject> patchesOf(const QString &id)
    {
        QList<QJsonObject> bodies;
        for (const FakeRequest &request : fake.requestsTo("PATCH", "/rest/v1/students")) {
            // The id filter has the form "eq.s1", so the bodies returned belong to one student
            // even when a run patches several.
            if (request.param("id") == "eq." + id)
                bodies.append(request.json().toObject());
        }
        return bodies;
    }

    StudentsRepository students { NetworkMonitor::instance() };
    // Set by a test just before its first offline edit; the other desk's times are measured from
    // it.
    QDateTime offlineEditAt;
};

} // namespace

TEST_F(StudentEditSync, AnOfflineEditIsWeighedFieldByFieldAgainstTheOtherDesksEdit)
{
    const struct
    {
        const char *name;
        QString id;
        QString offlinePhone; // this desk's edit offline (empty: the address instead)
        QJsonObject elsewhere; // the other desk's edit
        int minutesAfter; // when the other desk's edit came, after this desk's
        QString phone, address, fullName; // what the backend holds after the sync
        bool told;
    } cases[] = {
        { "the same field changed later elsewhere keeps the later value", "s1", "01000000009",
            { { "phone", "01200000002" } }, 10, "01200000002", "الجيزة", "منى", true },
        { "the same field changed earlier elsewhere takes this desk's later value", "s2", "01000000009",
            { { "phone", "01200000002" } }, -10, "01000000009", "الجيزة", "منى", false },
        { "another field changed later elsewhere: both stay", "s3", {}, { { "full_name", "منى علي" } }, 10,
            "01000000001", "المعادي", "منى علي", false },
        { "nothing changed elsewhere", "s4", "01000000009", {}, 0, "01000000009", "الجيزة", "منى", false },
        { "the other desk set the same value", "s5", "01000000009", { { "phone", "01000000009" } }, 10,
            "01000000009", "الجيزة", "منى", false },
    };
    for (const auto &c : cases)
        addStudent(c.id);
    runSync();
    setOnline(false);
    // The clock is not advanced between the edits below, so one reference time serves the five
    // students.
    offlineEditAt = clock->now();
    for (const auto &c : cases) {
        Student edited = kept(c.id);
        if (c.offlinePhone.isEmpty())
            edited.address = "المعادي";
        else
            edited.phone = c.offlinePhone;
        await(students.updateStudent(edited));
    }
    for (const auto &c : cases) {
        // An empty change would still put a new updated_at on the row, so s4 is skipped to keep it
        // truly untouched.
        if (!c.elsewhere.isEmpty())
            editElsewhere(c.id, c.elsewhere, c.minutesAfter);
    }
    // Thirty minutes put the run after the latest edit elsewhere, which came ten minutes after the
    // offline one. Clearing the requests next leaves patchesOf with what the second run sends.
    clock->advance(30 * 60'000);
    fake.clearRequests();

    setOnline(true);
    runSyncLettingRetriesPass();

    const QList<SyncNotice> notices = sync->takeUserNotices();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject row = backendRow(c.id);
        EXPECT_EQ(row.value("phone").toString(), c.phone);
        EXPECT_EQ(row.value("address").toString(), c.address);
        EXPECT_EQ(row.value("full_name").toString(), c.fullName);
        for (const QJsonObject &patch : patchesOf(c.id)) {
            QStringList keys = patch.keys();
            // The time travels along with a change, so it is taken out before the comparison; what
            // remains must be the single edited field. A case without a PATCH is also accepted
            // here, since the row values above already settle its result.
            keys.removeOne("updated_at");
            EXPECT_EQ(keys, QStringList { c.offlinePhone.isEmpty() ? "address" : "phone" })
                << "only the field changed here";
        }
        const StudentData local = database->students().selectOne(Students::id.equals(c.id));
        EXPECT_EQ(local.phone, c.phone) << "this machine ends with what the backend kept";
        EXPECT_TRUE(local.isSynced);
    }
    // Five students were edited but one notice is due, for s1, whose offline phone lost to a later
    // and different value. s5 also met a later edit, yet both desks chose the same number, so
    // nothing was lost. The size must hold before notices[0] is read.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].arabic,
        "لم يُطبَّق تعديل رقم الهاتف للطالب منى إلى «01000000009» الذي تم دون اتصال: "
        "عُدِّل على جهاز آخر بعده، فبقيت القيمة «01200000002».");
    EXPECT_EQ(notices[0].english,
        "The offline change of student منى's phone number to \"01000000009\" was not "
        "applied: it was changed on another device afterwards, so \"01200000002\" was kept.");
    EXPECT_TRUE(sync->queue().operations().isEmpty());
    EXPECT_EQ(sync->status(), SyncStatus::Success);
}

// With the phone edited at minute 0, both fields changed elsewhere at minute 10 and the address
// edited at minute 20, the phone from elsewhere and the address from here must survive. One time
// for the whole student would give both fields to the same desk.
TEST_F(StudentEditSync, TwoOfflineEditsOfOneStudentGoAsOneAndEachFieldKeepsItsOwnTime)
{
    addStudent("s1");
    runSync();
    setOnline(false);
    offlineEditAt = clock->now();
    Student edited = kept("s1");
    edited.phone = "01000000009";
    await(students.updateStudent(edited));
    clock->advance(20 * 60'000);
    edited.address = "المعادي";
    // The same object is saved again, so it still carries the phone from the first edit; that must
    // not count as a new phone edit at minute 20.
    await(students.updateStudent(edited));
    // Between the two edits here, the other desk changed both fields.
    editElsewhere("s1", { { "phone", "01200000002" }, { "address", "الدقي" } }, 10);
    fake.clearRequests();

    setOnline(true);
    runSyncLettingRetriesPass();

    const QJsonObject row = backendRow("s1");
    EXPECT_EQ(row.value("phone").toString(), "01200000002")
        << "changed elsewhere after the phone was edited here";
    EXPECT_EQ(row.value("address").toString(), "المعادي") << "edited here after the other desk's change";
    EXPECT_EQ(patchesOf("s1").size(), 1);
    EXPECT_EQ(sync->takeUserNotices().size(), 1);
}

TEST_F(StudentEditSync, AWriteElsewhereBetweenTheReadAndTheWriteIsWeighedAgain)
{
    addStudent("s1");
    runSync();
    setOnline(false);
    offlineEditAt = clock->now();
    Student edited = kept("s1");
    edited.phone = "01000000009";
    await(students.updateStudent(edited));
    clock->advance(30 * 60'000);
    setOnline(true);

    // The other desk's write lands while this desk's write of the student is on its way.
    const std::shared_ptr<FakeGate> gate = fake.holdWhere(
        [](const FakeRequest &request) {
            return request.method == "PATCH" && request.path == "/rest/v1/students";
        },
        1);
    // Started without waiting for its end, because the run cannot finish while the gate holds its
    // PATCH.
    const std::shared_ptr<bool> ended = startRun();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting() == 1; }, RealTimeLimit::of(5000)));
    // Minute 40 is later than the offline edit at minute 0. The PATCH is already under way, so a
    // comparison made before it cannot have seen this value.
    editElsewhere("s1", { { "phone", "01200000002" } }, 40);
    gate->release();
    // Answers are let in before the clock moves a second, so that waits inside the run can pass.
    // The limit of 300 steps, five minutes on this clock, turns a run that never ends into a
    // failure.
    for (int step = 0; step < 300 && !*ended; ++step) {
        ASSERT_TRUE(FakeBackendClient::waitForAnswers());
        clock->advance(1'000);
    }
    ASSERT_TRUE(*ended);

    EXPECT_EQ(backendRow("s1").value("phone").toString(), "01200000002");
    const QList<SyncNotice> notices = sync->takeUserNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].english.contains("\"01200000002\" was kept"));
    EXPECT_TRUE(sync->queue().operations().isEmpty());
}
