/*
 * Ends a running sync service while a write's request is held unanswered at the fake backend,
 * starts a new service over a copy of the disk, and checks that the change is there once on both
 * sides. The order matters: the disk is copied while the request waits, then the service is
 * disposed, and only then does the held request end, so whatever the old program still writes
 * cannot reach the copy. The table endedWrites pairs a way to send a change with the checks that
 * follow it, and endCases runs each pair with and without the backend having done the work. The
 * last two tests keep the program running and look at how a write's own send and the sync share
 * one change.
 */
#include <QFile>
#include <QTimer>

#include <functional>

#include "features/groups/data/groups_repository.h"
#include "features/payments/data/expenses_local_source.h"
#include "features/payments/data/expenses_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/students/data/students_repository.h"
#include "features/subjects/data/subjects_repository.h"
#include "features/sync/data/sync_stages_fixture.h"
#include "platform/key_value_store.h"
#include "support/real_time_limit.h"

// A change reaches the backend exactly once however the program ends while its send waits for an
// answer: killed, crashed or cut off by a power cut, with the backend having done the work or not.
// The next start finds the change on this machine's disk and sends it, or finds it done.
namespace {

// The route on which the enrolment, the transfer and the withdrawal are held. It stands above
// endedWrites because that table copies it during static initialisation, which follows the order
// of definition within one source file.
const QString memberships = QStringLiteral("/rest/v1/student_group_enrollments");

// The steps and queries the cases are built from. They are public because the free functions and
// lambdas of endedWrites call them from outside the class, through a reference to the running
// test.
class SyncProgramEndTest : public SyncStagesTest
{
public:
    // s1 is the student who enrols, moves, leaves and pays, and s2 is the one deleted. g1 and g2
    // are the two ends of the transfer.
    SyncProgramEndTest()
    {
        addBackendStudent("s1", "منى");
        addBackendStudent("s2", "سارة");
        addBackendGroup("g1");
        addBackendGroup("g2");
        setOnline(true);
    }

    // What this machine's disks hold at this moment, as a kill -9 or a power cut leaves them: the
    // database file with its write-ahead log, and the preferences (written through at once).
    struct Disk
    {
        // The copy's path, not the live database's, so the next program never opens the file the
        // old one was using.
        QString databasePath;
        MemoryKeyValueStore preferences;
    };

    // Call this while the write still waits for its answer. Taken after the request has ended, the
    // copy could hold what the program wrote in response, which a killed program never gets to
    // write.
    Disk diskAsItIsNow()
    {
        const QString source = TestEnvironment::tempPath() + "/students.sqlite";
        // The counter gives another name to a second copy in the same test. QFile::copy does not
        // overwrite, so a name used twice would make the copy fail.
        const QString copy
            = TestEnvironment::tempPath() + QStringLiteral("/after-end-%1.sqlite").arg(++m_ends);
        // The empty suffix stands for the database file itself. SQLite can keep committed
        // transactions in the log until a checkpoint, so the main file alone might lack the change
        // just queued. The log must keep the database's name plus -wal, or SQLite would not find
        // it on opening the copy.
        for (const QString &suffix : { QString(), QStringLiteral("-wal") }) {
            // The log does not exist at every moment, so an absent file is skipped, while a file
            // that exists and cannot be copied fails the test.
            if (QFile::exists(source + suffix))
                EXPECT_TRUE(QFile::copy(source + suffix, copy + suffix)) << qPrintable(source + suffix);
        }
        return { copy, TestEnvironment::keyValueStore() };
    }

    // The program that was running is gone: nothing of it acts any more.
    void endTheRunningProgram()
    {
        // Disposing stops the service but does not free it: sync goes on owning the object until
        // startAgainFrom resets it.
        sync->dispose();
        // The held write resumes after this point. With the entry gone, it cannot get the disposed
        // service from the locator.
        ServiceLocator::instance().unregister<SyncService>();
    }

    // The next start of the program over what the end left on the disks.
    void startAgainFrom(const Disk &disk)
    {
        // The saved preferences go in before the database and the service are built, so that
        // nothing made below starts from the old program's store.
        KeyValueStore::setInstance(std::make_shared<MemoryKeyValueStore>(disk.preferences));
        // A service is built over *database, so the old one is let go before that pointer takes
        // the new database.
        sync.reset();
        database = std::make_shared<AppDatabase>(disk.databasePath);
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
        sync = std::make_shared<SyncService>(*database);
        ServiceLocator::instance().registerSingleton<SyncService>(sync);
        equip(*sync);
    }

    // Starts a write as a screen does; the flag turns true when it has ended, either way.
    static std::shared_ptr<bool> start(QCoro::Task<> write)
    {
        // Shared between the caller and the coroutine, because a failed assertion can end the test
        // while the write is still suspended, and the coroutine sets the flag afterwards.
        auto ended = std::make_shared<bool>(false);
        // The task and the flag are passed as parameters, not captured. Parameters live in the
        // coroutine's frame, while captures would live in the lambda object, a temporary destroyed
        // at the end of this statement, long before a held write resumes.
        Async::start([](QCoro::Task<> running, std::shared_ptr<bool> done) -> QCoro::Task<> {
            // A write whose request ends unanswered may throw. Swallowing that lets the flag be
            // set all the same, otherwise the tests would wait for it until their time limit.
            try {
                co_await std::move(running);
            } catch (...) {
            }
            *done = true;
        }(std::move(write), ended));
        return ended;
    }

    // Returns rows of every status, so a second booking shows up in the size even if one of the
    // two is no longer active.
    QList<QJsonObject> backendMemberships(const QString &studentId, const QString &groupId)
    {
        QList<QJsonObject> found;
        for (const QJsonObject &row :
            fake.table("student_group_enrollments").findAll("student_id", studentId)) {
            if (row.value("group_id").toString() == groupId)
                found.append(row);
        }
        return found;
    }

    // Unlike backendMemberships this filters on the status, so an empty result means that the
    // membership has ended or is not here at all.
    QList<GroupEnrollment> localActiveMemberships(const QString &studentId, const QString &groupId)
    {
        return database->groupEnrollments().select(GroupEnrollments::studentId.equals(studentId)
            && GroupEnrollments::groupId.equals(groupId) && GroupEnrollments::status.equals("active"));
    }

private:
    int m_ends = 0;
};

// One kind of change, sent while the program ends.
struct EndedWrite
{
    // Becomes the first part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char *name;
    // Method and path together pick the request that is held. For a change that takes several
    // requests, this is the point at which the program ends.
    QString method;
    QString path;
    // What the backend and this machine hold before the change.
    std::function<void(SyncProgramEndTest &)> arrange;
    // A function that makes the task, not a task: the table is built once at start-up, while the
    // write must begin inside a test and anew for each of its two cases.
    std::function<QCoro::Task<>()> write;
    // What the backend and this machine hold once the next start's sync has run.
    std::function<void(SyncProgramEndTest &)> expectOnce;
};

// The fixed id lets the checks find this expense on the backend and count how often it was booked.
QCoro::Task<> addExpense()
{
    // A local of the coroutine, so it stays alive in the frame for as long as the request waits.
    ExpensesRepository expenses { NetworkMonitor::instance() };
    Expense expense;
    expense.id = "exp-end";
    expense.title = "كهرباء";
    expense.amount = 61.25;
    expense.category = ExpenseCategory::utilities;
    expense.date = Clock::instance().now();
    expense.createdAt = expense.date;
    co_await expenses.addExpense(expense);
}

// The call passes no membership id, so the case compares the local row's id with the one on the
// backend.
QCoro::Task<> enroll()
{
    GroupsRepository groups { NetworkMonitor::instance() };
    co_await groups.enrollStudentInGroup("g1", "s1");
}

// The arguments run from the old group through the student to the new group: s1 leaves g1 for g2.
QCoro::Task<> transfer()
{
    GroupsRepository groups { NetworkMonitor::instance() };
    co_await groups.transferStudentToGroup("g1", "s1", "g2");
}

QCoro::Task<> withdraw()
{
    GroupsRepository groups { NetworkMonitor::instance() };
    co_await groups.withdrawStudentFromGroup("g1", "s1");
}

QCoro::Task<> deleteStudent()
{
    StudentsRepository students { NetworkMonitor::instance() };
    co_await students.deleteStudent("s2");
}

// A fee paid in full, 70 of 70. The id pay-end is looked up on this machine, while the backend's
// bookings are counted without it.
QCoro::Task<> takeFee()
{
    PaymentRepository desk { NetworkMonitor::instance() };
    Payment payment;
    payment.id = "pay-end";
    payment.studentId = "s1";
    payment.amount = 70;
    payment.paidAmount = 70;
    payment.status = PaymentStatus::paid;
    payment.method = PaymentMethod::cash;
    payment.paidDate = Clock::instance().now();
    co_await desk.addPayment(payment);
}

// One change that needs two rows on the backend, the student and the enrolment at the centre. The
// program ends at the request for the first.
QCoro::Task<> addStudent()
{
    StudentsRepository students { NetworkMonitor::instance() };
    Student student;
    student.id = "s-new";
    student.name = "عمر";
    student.phone = "01000000009";
    student.stage = "الصف الأول الثانوي";
    student.createdAt = Clock::instance().now();
    co_await students.addStudent(student);
}

QCoro::Task<> addSubject()
{
    SubjectsRepository subjects { NetworkMonitor::instance() };
    Subject subject;
    subject.id = "sub-new";
    subject.name = "كيمياء";
    subject.fee = 120;
    co_await subjects.addSubject(subject);
}

// s1 a member of g1, on the backend and on this machine.
void memberOfG1(SyncProgramEndTest &t)
{
    t.addBackendMembership("s1", "g1");
    t.runSync();
    ASSERT_EQ(t.localActiveMemberships("s1", "g1").size(), 1);
}

// An empty arrange is written {}, and the test checks for that before calling it. The checks ask
// for exactly one row: none would mean that the change was lost, two that it was booked again.
const EndedWrite endedWrites[] = {
    { "AnExpense", "POST", "/rest/v1/expenses", {}, &addExpense,
        [](SyncProgramEndTest &t) {
            const QList<QJsonObject> booked = t.fake.table("expenses").findAll("id", "exp-end");
            ASSERT_EQ(booked.size(), 1);
            // 61.25 has an exact binary form, so comparing doubles for equality is sound here.
            EXPECT_EQ(booked.first().value("amount").toDouble(), 61.25);
            // Counts all local expenses, not those with this id, so a copy pulled back under
            // another id would fail the check.
            EXPECT_EQ(ExpensesLocalSource().getExpenses().size(), 1) << "one expense here too";
        } },
    { "AnEnrolment", "POST", memberships, {}, &enroll,
        [](SyncProgramEndTest &t) {
            const QList<QJsonObject> booked = t.backendMemberships("s1", "g1");
            ASSERT_EQ(booked.size(), 1);
            const QList<GroupEnrollment> here = t.localActiveMemberships("s1", "g1");
            ASSERT_EQ(here.size(), 1) << "one membership here, under the backend's id";
            EXPECT_EQ(here.first().id, booked.first().value("id").toString());
            // The first program never got its answer, so the mark can only come from the next
            // start's sync.
            EXPECT_TRUE(here.first().isSynced);
        } },
    { "ATransfer", "POST", memberships, &memberOfG1, &transfer,
        [](SyncProgramEndTest &t) {
            const QList<QJsonObject> moved = t.backendMemberships("s1", "g2");
            ASSERT_EQ(moved.size(), 1);
            EXPECT_EQ(moved.first().value("status").toString(), "active");
            // A transfer must also end the old membership. Rows for g1 may remain under any status
            // but active.
            for (const QJsonObject &left : t.backendMemberships("s1", "g1"))
                EXPECT_NE(left.value("status").toString(), "active");
            const QList<GroupEnrollment> here = t.localActiveMemberships("s1", "g2");
            ASSERT_EQ(here.size(), 1);
            EXPECT_EQ(here.first().id, moved.first().value("id").toString());
            EXPECT_TRUE(t.localActiveMemberships("s1", "g1").isEmpty());
        } },
    { "AWithdrawal", "PATCH", memberships, &memberOfG1, &withdraw,
        [](SyncProgramEndTest &t) {
            for (const QJsonObject &row : t.backendMemberships("s1", "g1"))
                EXPECT_EQ(row.value("status").toString(), "withdrawn");
            EXPECT_TRUE(t.localActiveMemberships("s1", "g1").isEmpty());
        } },
    { "AStudentsRemoval", "DELETE", "/rest/v1/student_enrollments",
        [](SyncProgramEndTest &t) { t.runSync(); }, &deleteStudent,
        [](SyncProgramEndTest &t) {
            // The arrange step syncs before the removal and two more runs follow it, so a pull
            // that brought s2 back would show here.
            EXPECT_TRUE(t.fake.table("student_enrollments").findAll("student_id", "s2").isEmpty());
            EXPECT_TRUE(t.database->students().select(Students::id.equals("s2")).isEmpty());
        } },
    { "AStudent", "POST", "/rest/v1/students", {}, &addStudent,
        [](SyncProgramEndTest &t) {
            ASSERT_EQ(t.fake.table("students").findAll("id", "s-new").size(), 1);
            EXPECT_EQ(t.fake.table("student_enrollments").findAll("student_id", "s-new").size(), 1)
                << "enrolled at the centre once";
            const std::optional<StudentData> here
                = t.database->students().selectOneOrNone(Students::id.equals("s-new"));
            ASSERT_TRUE(here);
            EXPECT_TRUE(here->isSynced);
        } },
    { "ASubject", "POST", "/rest/v1/courses", {}, &addSubject,
        [](SyncProgramEndTest &t) {
            const QList<QJsonObject> booked = t.fake.table("courses").findAll("id", "sub-new");
            ASSERT_EQ(booked.size(), 1);
            EXPECT_EQ(booked.first().value("name").toString(), "كيمياء");
        } },
    { "AFee", "POST", "/rest/v1/rpc/add_payment_to_invoice", {}, &takeFee,
        [](SyncProgramEndTest &t) {
            const QList<QJsonObject> booked = t.fake.table("invoice_payments").rowList();
            ASSERT_EQ(booked.size(), 1);
            EXPECT_EQ(booked.first().value("amount").toDouble(), 70);
            // Looks at all payments of s1 here, so an unsynced leftover beside a settled row would
            // be noticed.
            for (const PaymentData &row : t.database->payments().select(Payments::studentId.equals("s1")))
                EXPECT_TRUE(row.isSynced) << qPrintable(row.id);
        } },
};

struct EndCase
{
    EndedWrite write;
    // Whether the backend had done the work when the program ended.
    bool carriedOut;
};

// Kept apart from SyncProgramEndTest so that the tests below, which take no parameter, can use the
// plain fixture.
class SyncProgramEndCaseTest : public SyncProgramEndTest, public ::testing::WithParamInterface<EndCase>
{
};

// Two cases for each kind of change: the 8 entries of the table give 16 tests.
std::vector<EndCase> endCases()
{
    std::vector<EndCase> cases;
    for (const EndedWrite &write : endedWrites) {
        cases.push_back({ write, false });
        cases.push_back({ write, true });
    }
    return cases;
}

} // namespace

TEST_P(SyncProgramEndCaseTest, TheNextStartSendsTheChangeOnceWhateverTheBackendHadDone)
{
    const EndCase &c = GetParam();
    if (c.write.arrange)
        c.write.arrange(*this);
    // A fatal assertion inside arrange leaves that function alone and not the test, so the test
    // has to ask.
    ASSERT_FALSE(HasFatalFailure());
    // Set after arrange, whose own sync may use the same route, and before the write starts, or
    // its request would be answered at once.
    const std::shared_ptr<FakeGate> gate = fake.holdRoute(c.write.method, c.write.path, 1);
    const std::shared_ptr<bool> ended = start(c.write.write());
    // Also stops when the write ends early, so a write that never reached the gate fails the next
    // assertion at once and does not use up the whole limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting() == 1 || *ended; }, RealTimeLimit::of(10'000)));
    ASSERT_EQ(gate->waiting(), 1) << "the write's request waits for its answer";

    const Disk disk = diskAsItIsNow();
    endTheRunningProgram();
    gate->endUnanswered(c.carriedOut);
    // The old write must be finished before the next start replaces the store, the database and
    // the service it may still be using.
    ASSERT_TRUE(QTest::qWaitFor([&] { return *ended; }, RealTimeLimit::of(10'000)));

    startAgainFrom(disk);
    // Asked before any sync has run, so these operations can come only from the copied disk.
    EXPECT_FALSE(sync->queue().operations().isEmpty())
        << "the change was on the disk before its request left";
    runSyncLettingRetriesPass();
    // The second run must add nothing: the counts below are taken after both, so a change sent
    // again would appear as a second row.
    runSyncLettingRetriesPass();

    c.write.expectOnce(*this);
    EXPECT_TRUE(sync->queue().operations().isEmpty());
    EXPECT_EQ(sync->unsyncedChanges().total(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SyncProgramEndCaseTest, ::testing::ValuesIn(endCases()),
    [](const ::testing::TestParamInfo<EndCase> &info) {
        // Gives names such as AFeeDoneByTheBackend and AFeeNotDoneByTheBackend.
        return std::string(info.param.write.name)
            + (info.param.carriedOut ? "DoneByTheBackend" : "NotDoneByTheBackend");
    });

// While the write's own send waits, a sync run leaves the change alone: sent twice it could be
// booked twice. The answer settles it, and nothing is left for the sync.
TEST_F(SyncProgramEndTest, ARunWhileTheSendWaitsLeavesTheChangeToIt)
{
    const std::shared_ptr<FakeGate> gate = fake.holdRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 1);
    const std::shared_ptr<bool> ended = start(takeFee());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting() == 1 || *ended; }, RealTimeLimit::of(10'000)));
    ASSERT_EQ(gate->waiting(), 1);
    EXPECT_EQ(sync->pendingChangesCount(), 0) << "a change being sent is not shown as waiting";

    runSync();
    // The one request is the write's own, still held at the gate. A send by the run would make it
    // two.
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/rpc/add_payment_to_invoice").size(), 1)
        << "the run sent nothing of its own";

    gate->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *ended; }, RealTimeLimit::of(10'000)));
    EXPECT_EQ(fake.table("invoice_payments").count(), 1);
    EXPECT_TRUE(sync->queue().operations().isEmpty());
    // No sync runs after the release, so the payment was marked by the answer to its own send.
    EXPECT_TRUE(database->payments().selectOne(Payments::id.equals("pay-end")).isSynced);
}

// A change whose send found the server failing waits for the sync, which tries again within
// seconds of the server answering, not at the next periodic run five minutes on.
TEST_F(SyncProgramEndTest, AChangeLeftToTheSyncGoesSoonAfterTheServerAnswersAgain)
{
    fake.failRoute("POST", "/rest/v1/expenses", 500);
    const std::shared_ptr<bool> ended = start(addExpense());
    // Time here is the test clock's. Each pass lets the fake backend answer first and then moves
    // the clock by one second, so that pauses between attempts run out without real waiting, for
    // at most 60 such seconds.
    for (int second = 0; second < 60 && !*ended; ++second) {
        ASSERT_TRUE(FakeBackendClient::waitForAnswers());
        clock->advance(1'000);
    }
    ASSERT_TRUE(*ended);
    // The run the change started failed too; let it end.
    for (int second = 0; second < 60 && sync->isRunning(); ++second) {
        ASSERT_TRUE(FakeBackendClient::waitForAnswers());
        clock->advance(1'000);
    }
    ASSERT_FALSE(sync->isRunning());
    // Makes sure that the failing sends booked nothing, so the row found at the end must have been
    // sent after the server recovered.
    ASSERT_TRUE(fake.table("expenses").findAll("id", "exp-end").isEmpty());

    fake.clearRouteRules();
    // Nothing calls runSync here: the service has to try again by itself. The loop covers its
    // longest pause and ten seconds more, so a pause of 30'000 ms would allow 40 passes.
    for (int second = 0; second < SyncService::longestRetryMs / 1000 + 10; ++second) {
        ASSERT_TRUE(FakeBackendClient::waitForAnswers());
        if (!fake.table("expenses").findAll("id", "exp-end").isEmpty())
            break;
        clock->advance(1'000);
    }
    EXPECT_EQ(fake.table("expenses").findAll("id", "exp-end").size(), 1)
        << "sent within seconds of the server answering again";
    EXPECT_TRUE(sync->queue().operations().isEmpty());
}
