/*
 * Drives the attendance holder by events and checks its state, the fake backend's tables and the
 * local rows after each step. A test sets up members, picks a date or a slot, waits until the
 * holder reaches the marking step, then marks, submits or corrects. A second fixture adds billing
 * rows and checks when billing is read, what is done with late or failed answers, and how a bulk
 * present mark treats blocked debtors. Held requests let a test act while an answer is still on
 * its way. Waits are written so that a state left by the previous step cannot satisfy them.
 */
#include "features/attendance/bloc/attendance_bloc.h"

#include "features/attendance/bloc/attendance_bloc_fixture.h"

#include <QFile>

namespace {

// Gives the tests a roster of four, split between two groups, with one holder over it. Memberships
// are put in the local table here; a test that goes online adds its own backend rows.
class AttendanceBlocTest : public AttendanceHoldersTest
{
protected:
    // The holder member already exists when this body runs, so the roster, groups and memberships
    // reach it through the reads that later events cause.
    AttendanceBlocTest()
    {
        setRoster(
            { student("s1", "Ali"), student("s2", "Mona"), student("s3", "Omar"), student("s4", "Huda") });
        setGroups({ group("g1", "Math A"), group("g2", "Math B") });
        for (const char *id : { "s1", "s2", "s3" })
            addLocalMember("g1", id);
        addLocalMember("g2", "s4");
    }

    // Days are counted from Saturday: the first test pairs 0 with Saturday, 5 with Thursday and 6
    // with Friday. The start and end times are the same for all slots built here, so tests tell
    // slots apart by id.
    static ScheduleSession slot(const QString &id, qint64 day, const QString &groupId,
        const QString &groupName, SessionStatus status = SessionStatus::scheduled)
    {
        ScheduleSession s;
        s.id = id;
        s.subjectName = "رياضيات";
        s.dayOfWeek = day;
        s.startTime = "16:00";
        s.endTime = "17:30";
        s.status = status;
        s.groupId = groupId;
        s.groupName = groupName;
        return s;
    }

    // Keeps the order of the state's list, so comparing the result with a literal list checks the
    // order as well as the members.
    QStringList shownStudents() const
    {
        QStringList ids;
        for (const Student &s : bloc.state().students)
            ids << s.id;
        return ids;
    }

    bool isMarking() const { return bloc.state().step == AttendanceStep::marking; }

    // Declared in the derived class, so the repositories of the base classes are complete before
    // it is built and outlive it.
    AttendanceBloc bloc { repository, groups, schedule, students };
};

} // namespace

TEST_F(AttendanceBlocTest, ADateOffersItsWeekdaysSlotsButNeverCancelledOnes)
{
    // The cancelled slot shares Saturday with an active one. It must not be offered, and it must
    // not count when the holder decides whether a day has a single slot.
    setTimetable({ slot("sat", 0, "g1", "Math A"),
        slot("sat-off", 0, "g2", "Math B", SessionStatus::cancelled), slot("fri", 6, "g1", "Math A"),
        slot("thu1", 5, "g1", "Math A"), slot("thu2", 5, "g2", "Math B") });
    const struct
    {
        // The date is given a time of day below, but the offer depends on the weekday: 17 January
        // 2026 is a Saturday, so it offers day 0.
        QDate date;
        QStringList offered;
    } cases[] = {
        { QDate(2026, 1, 17), { "sat" } }, // Saturday
        { QDate(2026, 1, 16), { "fri" } }, // Friday
        { QDate(2026, 1, 15), { "thu1", "thu2" } }, // Thursday
        { QDate(2026, 1, 18), {} }, // Sunday
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        bloc.add(SetAttendanceContext { QDateTime(c.date, QTime(9, 0)) });
        // The date is part of the condition because Saturday and Friday both offer one slot; the
        // count alone would already hold from the case before.
        ASSERT_TRUE(waitUntil([&] {
            return bloc.state().selectedDate.date() == c.date
                && bloc.state().availableSessions.size() == c.offered.size();
        }));
        QStringList offered;
        for (const ScheduleSession &s : bloc.state().availableSessions)
            offered << s.id;
        EXPECT_EQ(offered, c.offered);
    }
    // A single slot is taken at once.
    bloc.add(SetAttendanceContext { QDateTime(QDate(2026, 1, 17), QTime(9, 0)) });
    // No SelectSession was added, so reaching the marking step shows that the holder chose
    // Saturday's one remaining slot by itself.
    ASSERT_TRUE(waitUntil([&] { return isMarking(); }));
    EXPECT_EQ(bloc.state().selectedSession->id, "sat");
    EXPECT_EQ(shownStudents(), (QStringList { "s1", "s2", "s3" }));
}

TEST_F(AttendanceBlocTest, ASubmitSavesEveryListedStudentOnceAndAgainUpdatesTheSameRows)
{
    // Online, the members are read from the backend, so the three memberships are added there as
    // well as in the local table.
    TestEnvironment::setOnline(true);
    for (const char *id : { "s1", "s2", "s3" })
        addBackendMember("g1", id);
    bloc.add(SetAttendanceContext { at(15, 16) });
    // The slot is handed over directly; this test stores no timetable, and choosing a slot does
    // not depend on one being offered.
    bloc.add(SelectSession { slot("thu1", 5, "g1", "Math A") });
    ASSERT_TRUE(waitUntil([&] { return isMarking() && bloc.state().students.size() == 3; }));

    // Just s2 is marked. The other two stay unmarked up to the submit, which is what the absent
    // rows below rely on.
    bloc.add(UpdateStudentStatus { "s2", AttendanceStatus::late });
    bloc.add(SubmitAttendance {});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().step == AttendanceStep::success; }));

    QMap<QString, QJsonObject> saved;
    // Keying by student gives a sorted key list whatever the row order. It would also fold two
    // rows of one student into one, so the row count near the end of the test is what shows there
    // are no duplicates.
    for (const QJsonObject &row : fake.table("attendance").rowList())
        saved.insert(row.value("student_id").toString(), row);
    ASSERT_EQ(saved.keys(), (QStringList { "s1", "s2", "s3" }));
    // s1 and s3 were never marked; submitting saves an unmarked student as absent.
    EXPECT_EQ(saved["s1"].value("status"), "absent");
    EXPECT_EQ(saved["s2"].value("status"), "late");
    EXPECT_EQ(saved["s3"].value("status"), "absent");
    // An absent student has no check-in time, while a late one has come and therefore has one.
    EXPECT_TRUE(saved["s1"].value("check_in_time").isNull());
    EXPECT_FALSE(saved["s2"].value("check_in_time").isNull());
    EXPECT_EQ(saved["s2"].value("session_id"), "thu1");

    // The same slot picked again shows the saved marks; saving again changes the rows in place.
    bloc.add(SelectSession { slot("thu1", 5, "g1", "Math A") });
    // The step was success after the submit, so waiting for marking together with three marks
    // cannot be met before the slot has been loaded again.
    ASSERT_TRUE(waitUntil([&] { return isMarking() && bloc.state().attendanceMap.size() == 3; }));
    EXPECT_EQ(bloc.state().attendanceMap.value("s2"), AttendanceStatus::late);
    bloc.add(UpdateStudentStatus { "s1", AttendanceStatus::present });
    bloc.add(SubmitAttendance {});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().step == AttendanceStep::success; }));
    // Three rows after two submits of three students: the second save found the existing rows,
    // where plain inserts would have left six.
    EXPECT_EQ(fake.table("attendance").count(), 3);
    EXPECT_EQ(fake.table("attendance").find("student_id", "s1")->value("status"), "present");
}

TEST_F(AttendanceBlocTest, ARefusedSaveKeepsTheMarksHereAndSaysSoInItsOwnWords)
{
    TestEnvironment::setOnline(true);
    addBackendMember("g1", "s1");
    // The refusal applies to the POST of attendance alone, so the members can still be read and
    // the slot reaches the marking step.
    fake.failRoute("POST", "/rest/v1/attendance", 403,
        QJsonObject { { "code", "42501" }, { "message", "not allowed" } });
    bloc.add(SetAttendanceContext { at(15, 16) });
    bloc.add(SelectSession { slot("thu1", 5, "g1", "Math A") });
    ASSERT_TRUE(waitUntil([&] { return isMarking(); }));
    bloc.add(MarkAllStudents { AttendanceStatus::present });
    bloc.add(SubmitAttendance {});
    // The step is marking both before the submit and after the refusal, so the error message is
    // the sign that the save has come back.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().errorMessage.has_value(); }));

    EXPECT_EQ(bloc.state().step, AttendanceStep::marking);
    EXPECT_EQ(*bloc.state().errorMessage,
        "لم يقبل الخادم الحضور. حُفظ الحضور على هذا الجهاز وسيُرسل عند المزامنة القادمة.");
    EXPECT_EQ(bloc.state().attendanceMap.value("s1"), AttendanceStatus::present);
    // The refused marks must survive on the machine: one local row, with the status that was
    // chosen.
    const QList<AttendanceRecord> kept = local.getAttendanceByDate(at(15));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().studentId, "s1");
    EXPECT_EQ(kept.first().status, AttendanceStatus::present);
    ASSERT_EQ(queued().size(), 1);
    // The queued entry has to name the local row's id, as this ties the pending upload to the
    // record it is for.
    EXPECT_EQ(queued().first().recordId, kept.first().id);
}

TEST_F(AttendanceBlocTest, OnlyTheGroupsMembersAreListed)
{
    // Offline for the whole test: a slot's billing is asked of the backend even offline, and an
    // answer would turn the machine online before the next slot's members are read.
    fake.goAway();
    // Replaces the fixture's setting with one that also holds g3, a group that no membership
    // names.
    setGroups({ group("g1", "Math A"), group("g2", "Math B"), group("g3", "Empty") });
    // slot() assigns a string, so in the second and last case the group id is present but empty.
    // With a name the members are found through the group called "Math A"; with neither id nor
    // name there is nothing to filter by and all four students are listed. A known group without
    // members must not fall back to that whole roster.
    const struct
    {
        const char *name;
        ScheduleSession session;
        QStringList listed;
    } cases[] = {
        { "by group id", slot("a", 5, "g2", "Math B"), { "s4" } },
        { "by name when the slot has no group id", slot("b", 5, "", "Math A"), { "s1", "s2", "s3" } },
        { "a group without members lists none", slot("c", 5, "g3", "Empty"), {} },
        { "no group: the whole roster", slot("d", 5, "", ""), { "s1", "s2", "s3", "s4" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bloc.add(SelectSession { c.session });
        // After the first case the step is already marking, so the slot's id is what ties the list
        // to the current case.
        ASSERT_TRUE(
            waitUntil([&] { return isMarking() && bloc.state().selectedSession->id == c.session.id; }));
        EXPECT_EQ(shownStudents(), c.listed);
    }
}

TEST_F(AttendanceBlocTest, AnAnswerForASlotNoLongerChosenIsDropped)
{
    TestEnvironment::setOnline(true);
    for (const char *id : { "s1", "s2", "s3" })
        addBackendMember("g1", id);
    addBackendMember("g2", "s4");
    // Holds membership reads for g1 and lets those for g2 through, which makes the first choice
    // slow and the second one quick.
    const std::shared_ptr<FakeGate> slow = fake.holdWhere([](const FakeRequest &request) {
        return request.path.startsWith("/rest/v1/student_group_enrollments")
            && request.param("group_id") == "eq.g1";
    });

    // The first slot's members are on their way when the second slot is chosen.
    bloc.add(SelectSession { slot("slow", 5, "g1", "Math A") });
    // Waiting for the held request makes sure that the first read has really been sent before the
    // second slot is chosen; otherwise there would be no late answer to drop.
    ASSERT_TRUE(waitUntil([&] { return slow->waiting() == 1; }));
    bloc.add(SelectSession { slot("quick", 5, "g2", "Math B") });
    ASSERT_TRUE(waitUntil([&] { return isMarking(); }));
    EXPECT_EQ(shownStudents(), QStringList { "s4" });
    slow->release();
    // The late answer has to be delivered before the checks. Without this wait they could pass
    // simply because it had not arrived yet.
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    EXPECT_EQ(bloc.state().selectedSession->id, "quick");
    EXPECT_EQ(shownStudents(), QStringList { "s4" }) << "the slow answer must not replace the newer choice";
}

TEST_F(AttendanceBlocTest, MembershipsThatCannotBeReadListNobody)
{
    // The local database cannot be opened any more: its folder's place is taken by a file.
    const QString blocked = TestEnvironment::tempPath() + "/blocked";
    // Opening for writing creates the file. A path below it can then never be opened as a
    // database, since a file cannot serve as a folder.
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The registration is replaced so that a later lookup builds a database on the blocked path.
    // This has to happen before the slot is selected, as that is when memberships are read.
    ServiceLocator::instance().unregister<AppDatabase>();
    ServiceLocator::instance().registerFactory<AppDatabase>(
        [blocked] { return std::make_shared<AppDatabase>(blocked + "/db.sqlite"); });

    bloc.add(SelectSession { slot("a", 5, "g1", "Math A") });
    ASSERT_TRUE(waitUntil([&] { return bloc.state().errorMessage.has_value(); }, 1000))
        << console.lines().join("\n").toStdString();

    // A failed read must not look like an empty group: the error is shown, no student is listed
    // and the step does not move on to marking.
    EXPECT_TRUE(bloc.state().errorMessage->startsWith("Error loading students: "));
    EXPECT_TRUE(bloc.state().students.isEmpty());
    EXPECT_EQ(bloc.state().step, AttendanceStep::selectingSession);
}

TEST_F(AttendanceBlocTest, MarksFollowTheMarkingEvents)
{
    bloc.add(SelectSession { slot("a", 5, "g1", "Math A") });
    ASSERT_TRUE(waitUntil([&] { return isMarking(); }));

    bloc.add(UpdateStudentStatus { "s1", AttendanceStatus::absent });
    bloc.add(UpdateStudentStatus { "s2", AttendanceStatus::excused });
    // Fills in students without a mark. s1 and s2 have one and keep it, so s3 alone becomes
    // present.
    bloc.add(MarkRemainingStudents { AttendanceStatus::present });
    // Lets the event loop run once so that the added events are handled before the state is read.
    QTest::qWait(0);
    EXPECT_EQ(bloc.state().attendanceMap,
        (QMap<QString, AttendanceStatus> { { "s1", AttendanceStatus::absent },
            { "s2", AttendanceStatus::excused }, { "s3", AttendanceStatus::present } }));
    EXPECT_EQ(bloc.state().presentCount(), 1);
    EXPECT_EQ(bloc.state().absentCount(), 1);
    EXPECT_EQ(bloc.state().excusedCount(), 1);

    // Unlike the event for the remaining students, this one overwrites existing marks, so all
    // three become late.
    bloc.add(MarkAllStudents { AttendanceStatus::late });
    QTest::qWait(0);
    EXPECT_EQ(bloc.state().lateCount(), 3);
    bloc.add(ClearAllMarks {});
    QTest::qWait(0);
    EXPECT_TRUE(bloc.state().attendanceMap.isEmpty());
}

TEST_F(AttendanceBlocTest, TheLogLoadsCorrectsAndDeletesADaysRecords)
{
    // Stored before the date is chosen, because the log is read in answer to that event. The 12
    // o'clock given below still finds them, as the log goes by the day.
    await(repository.addBulkAttendance(
        { mark("r1", "s1", at(15)), mark("r2", "s2", at(15), AttendanceStatus::absent) }));

    bloc.add(ChangeSelectedDate { at(15, 12) });
    // The log reports through its own loading status, separate from the step used while marking a
    // slot.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().status == AttendanceLoadingStatus::success; }));
    EXPECT_EQ(bloc.state().records.size(), 2);
    EXPECT_EQ(bloc.state().stats, AttendanceStats {}) << "no figures offline";
    // One of the two records counts as attended: 1 / 2 is 50 percent.
    EXPECT_DOUBLE_EQ(bloc.state().attendanceRate(), 50.0);

    bloc.add(UpdateSavedAttendanceRecord { "r2", AttendanceStatus::present });
    // r1 was present from the start, so a count of two shows that r2 has been corrected.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().presentCount() == 2; }));
    bloc.add(DeleteAttendanceRecord { "r1" });
    ASSERT_TRUE(waitUntil([&] { return bloc.state().records.size() == 1; }));

    // An id that is not in the log ends in an error message instead of being passed over in
    // silence.
    bloc.add(UpdateSavedAttendanceRecord { "unknown", AttendanceStatus::late });
    ASSERT_TRUE(waitUntil([&] { return bloc.state().errorMessage.has_value(); }));
    EXPECT_TRUE(bloc.state().errorMessage->startsWith("Failed to update: "));
}

namespace {

// Marking Thursday's Math A slot (Ali, Mona, Omar), with the backend's billing rows of the group.
class AttendanceBillingTest : public AttendanceBlocTest
{
protected:
    AttendanceBillingTest() { fake.table("student_billing_status"); }

    // The rows belong to g1 in all cases. Calling it twice for a student adds a second row, which
    // one test uses to make a read fail.
    void setBilling(const QString &studentId, const QString &status, int debt, int remaining = 0)
    {
        fake.table("student_billing_status")
            .insert(
                QJsonObject { { "student_id", studentId }, { "group_id", "g1" }, { "payment_status", status },
                    { "sessions_debt", debt }, { "sessions_remaining", remaining } });
    }

    // Sets the date before the slot, then waits for three students, so it suits slots that list
    // Math A's members. It returns void because ASSERT_TRUE leaves the function with a plain
    // return.
    void listSession(const ScheduleSession &session)
    {
        bloc.add(SetAttendanceContext { at(15, 16) });
        bloc.add(SelectSession { session });
        ASSERT_TRUE(waitUntil([&] { return isMarking() && bloc.state().students.size() == 3; }));
    }

    // Also true before any billing was asked for, so it says something only once the list has been
    // shown.
    bool billingRead() const { return bloc.state().billingLoading.isEmpty(); }

    // Takes debt before remaining, like setBilling, while the struct is filled with remaining
    // first: billing("grace", 0, 5) gives five sessions remaining and no debt. Both are numbers,
    // so a swap would still compile.
    static StudentBillingStatus billing(const QString &status, qint64 debt, qint64 remaining = 0)
    {
        return { status, remaining, debt };
    }

    QList<FakeRequest> billingReads() const
    {
        return fake.requestsTo("GET", "/rest/v1/student_billing_status");
    }
};

} // namespace

TEST_F(AttendanceBillingTest, TheListsBillingIsReadOncePerStudentAndAFailedReadLeavesTheStudentClear)
{
    setBilling("s1", "warning", 3);
    setBilling("s2", "grace", 0, 5);
    // Two rows for one student and group make that student's read fail.
    setBilling("s3", "blocked", 9);
    setBilling("s3", "blocked", 9);
    // Holding the reads keeps the holder in the moment between showing the list and knowing its
    // billing, which the next checks look at.
    const std::shared_ptr<FakeGate> gate = fake.holdRoute("GET", "/rest/v1/student_billing_status");
    listSession(slot("thu1", 5, "g1", "Math A"));
    EXPECT_EQ(bloc.state().billingLoading, (QSet<QString> { "s1", "s2", "s3" }))
        << "the list comes before its billing";
    EXPECT_TRUE(bloc.state().billing.isEmpty());

    // Three held requests for three students: the list's billing is asked for one student at a
    // time.
    ASSERT_TRUE(waitUntil([&] { return gate->waiting() == 3; }));
    gate->release();
    ASSERT_TRUE(waitUntil([&] { return billingRead(); }));
    // s3 is present with a default status rather than missing. A failed read therefore ends that
    // student's loading and does not leave the student blocked.
    EXPECT_EQ(bloc.state().billing,
        (QHash<QString, StudentBillingStatus> {
            { "s1", billing("warning", 3) }, { "s2", billing("grace", 0, 5) }, { "s3", {} } }));
    EXPECT_FALSE(console.linesStartingWith("⚠️ Error loading billing status for student s3: ").isEmpty());

    // Marks read nothing again.
    const qsizetype reads = billingReads().size();
    bloc.add(UpdateStudentStatus { "s1", AttendanceStatus::present });
    // Waiting for the mark first makes the unchanged request count meaningful, as the event has
    // been handled by then.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().attendanceMap.size() == 1; }));
    EXPECT_EQ(billingReads().size(), reads);
}

TEST_F(AttendanceBillingTest, BillingReadForAnEarlierListIsDroppedAndASessionWithoutAGroupReadsNone)
{
    // A blocked student with debt makes a wrongly kept answer visible, because the billing would
    // then not be empty.
    setBilling("s1", "blocked", 6);
    const std::shared_ptr<FakeGate> gate = fake.holdRoute("GET", "/rest/v1/student_billing_status");
    listSession(slot("thu1", 5, "g1", "Math A"));
    ASSERT_TRUE(waitUntil([&] { return gate->waiting() == 3; }));

    // Another day is chosen while the reads are on their way.
    bloc.add(SetAttendanceContext { at(17, 16) });
    // The new date has to be in the state before the gate opens, or the answers would still belong
    // to the current list.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().selectedDate == at(17, 16); }));
    gate->release();
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    // Gives handlers that run after the answers some time; the checks that follow expect that
    // nothing happens.
    QTest::qWait(20);
    EXPECT_TRUE(bloc.state().billing.isEmpty());
    EXPECT_TRUE(bloc.state().billingLoading.isEmpty());

    // Lifts the hold so that a billing read, if one were made, would run through and be counted.
    fake.clearRouteRules();
    const qsizetype reads = billingReads().size();
    // slot() leaves the optional group fields set to an empty string. Resetting them makes the
    // session one without a group at all.
    ScheduleSession free = slot("thu-free", 5, QString(), QString());
    free.groupId.reset();
    free.groupName.reset();
    bloc.add(SetAttendanceContext { at(15, 16) });
    bloc.add(SelectSession { free });
    // The slot's id distinguishes this choice from the earlier one, which also reached the marking
    // step.
    ASSERT_TRUE(waitUntil([&] { return isMarking() && bloc.state().selectedSession->id == "thu-free"; }));
    EXPECT_TRUE(billingRead());
    EXPECT_TRUE(bloc.state().billing.isEmpty());
    EXPECT_EQ(billingReads().size(), reads);
}

TEST_F(AttendanceBillingTest, ACheckedBulkPresentMarkLeavesBlockedDebtorsWaitingAfterOneRequest)
{
    setBilling("s2", "blocked", 6);
    listSession(slot("thu1", 5, "g1", "Math A"));
    // The list's own reads, one per student, have to be finished so that they are not mistaken for
    // the bulk mark's request.
    ASSERT_TRUE(waitUntil([&] { return billingRead(); }));

    // In the first case s1 goes from absent to present, s3 becomes present, and s2 is asked about
    // but left out as blocked. In the second case s1 already has a mark, so it keeps absent and is
    // not part of the request. In both, s2 is the one student left waiting.
    const struct
    {
        const char *name;
        bool waitingOnly;
        QMap<QString, AttendanceStatus> before;
        QMap<QString, AttendanceStatus> after;
        const char *asked;
    } cases[] = {
        { "every student", false, { { "s1", AttendanceStatus::absent } },
            { { "s1", AttendanceStatus::present }, { "s3", AttendanceStatus::present } },
            "in.(\"s1\",\"s2\",\"s3\")" },
        { "the waiting only", true, { { "s1", AttendanceStatus::absent } },
            { { "s1", AttendanceStatus::absent }, { "s3", AttendanceStatus::present } },
            "in.(\"s2\",\"s3\")" },
    };
    // Counts finished bulk marks. It is the signal to wait for, because the number left waiting is
    // 1 in both cases and would not show that the second had finished.
    quint64 marks = bloc.state().bulkPresentMarks;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bloc.add(ClearAllMarks {});
        for (auto it = c.before.cbegin(); it != c.before.cend(); ++it)
            bloc.add(UpdateStudentStatus { it.key(), it.value() });
        // Waits until clearing and the starting marks have both taken effect, so the bulk mark
        // begins from exactly this map.
        ASSERT_TRUE(waitUntil([&] { return bloc.state().attendanceMap == c.before; }));
        const qsizetype readsBefore = billingReads().size();
        bloc.add(MarkPresentChecked { c.waitingOnly });
        ASSERT_TRUE(waitUntil([&] { return bloc.state().bulkPresentMarks == marks + 1; }));
        ++marks;
        EXPECT_EQ(bloc.state().attendanceMap, c.after);
        EXPECT_EQ(bloc.state().blockedLeftWaiting, 1);
        // Looks at requests made since the bulk mark began: one read names all the students
        // concerned, unlike the list's read per student.
        const QList<FakeRequest> reads = billingReads().mid(readsBefore);
        ASSERT_EQ(reads.size(), 1);
        EXPECT_EQ(reads.first().param("student_id"), c.asked);
        EXPECT_EQ(reads.first().param("group_id"), "eq.g1");
    }

    // A read that fails lets everyone be marked.
    fake.failRoute("GET", "/rest/v1/student_billing_status", 500);
    bloc.add(ClearAllMarks {});
    bloc.add(MarkPresentChecked { false });
    ASSERT_TRUE(waitUntil([&] { return bloc.state().bulkPresentMarks == marks + 1; }));
    // s2 is still blocked on the backend, yet it is marked too, since a check that cannot be made
    // holds nobody back.
    EXPECT_EQ(bloc.state().attendanceMap.size(), 3);
    EXPECT_EQ(bloc.state().blockedLeftWaiting, 0);
}
