/*
 * Tests how the students repository chooses between the backend, the cached roster and the local
 * database, on a clock the tests move by hand. A read is answered from a fresh cache, else from
 * the backend, else from what is stored locally. A write that cannot reach the backend is kept
 * locally and queued for the sync, while one the backend refuses is undone and reported to the
 * caller. Most tests therefore look at three places after a call: the cache, the database row with
 * its synced mark, and the queue.
 */
#include "features/students/data/students_repository.h"

#include <QTimer>

#include "core/error/app_exceptions.h"
#include "core/error/record_not_found_exception.h"
#include "core/offline/cached_json_list.h"
#include "core/sync/sync_operation.h"
#include "features/students/data/students_data_fixture.h"
#include "support/real_time_limit.h"

namespace {

class StudentsRepositoryTest : public StudentsDataTest
{
protected:
    // The phone is built from the id, so a search for "0100s07" can find exactly one student. The
    // fixed creation time lets a test compare it after a trip through the cache.
    static Student student(const QString &id, const QString &name = "منى")
    {
        Student s;
        s.id = id;
        s.name = name;
        s.phone = "0100" + id;
        s.stage = "1ث";
        s.createdAt = QDateTime(QDate(2025, 9, 1), QTime(9, 0));
        return s;
    }

    // `count` students s01.. in the cache.
    void cacheStudents(int count)
    {
        // Ids are padded to two digits (s01, s10), so their text order is also their number order.
        // Saving replaces the whole cached roster, it does not add to it.
        QList<Student> students;
        for (int i = 1; i <= count; ++i)
            students.append(student(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'))));
        local.saveStudents(students);
    }

    std::optional<Student> cached(const QString &id) const
    {
        for (const Student &s : local.getStudents()) {
            if (s.id == id)
                return s;
        }
        return std::nullopt;
    }

    // Reads the database table, which is separate from the cached roster that cached() looks in. A
    // write has to keep both in step.
    std::optional<StudentData> localRow(const QString &id) const
    {
        return database->students().selectOneOrNone(Students::id.equals(id));
    }

    QList<SyncOperation> queued() const { return sync->queue().operations(); }

    // The repository is not given this object, yet it sees what is saved through it: both work on
    // the same stored cache.
    StudentsLocalSource local;
    StudentsRepository repository { NetworkMonitor::instance(),
        std::make_shared<StudentsRemoteSource>(enroller) };
};

} // namespace

TEST_F(StudentsRepositoryTest, AnswersAWholeRosterReadFromTheCacheForFiveMinutes)
{
    setOnline(true);
    registerRoster();
    for (int i = 1; i <= 25; ++i)
        addBackendStudent(QStringLiteral("s%1").arg(i), "طالب");

    EXPECT_EQ(await(repository.getStudents()).size(), 25);
    EXPECT_EQ(rosterCalls.size(), 1);

    // 299,999 ms is still fresh; one more makes 300,000 ms, which already counts as old. The limit
    // itself is outside the fresh period.
    clock->advance(299'999);
    EXPECT_EQ(await(repository.getStudents()).size(), 25);
    EXPECT_TRUE(console.contains("⚡ [StudentsRepo] Returning cached data (25)"));
    EXPECT_EQ(rosterCalls.size(), 1);

    clock->advance(1);
    EXPECT_EQ(await(repository.getStudents()).size(), 25);
    EXPECT_EQ(rosterCalls.size(), 2) << "at 300 seconds the backend is asked again";
}

TEST_F(StudentsRepositoryTest, AWholeRosterReadThatRunsPastThirtySecondsGivesTheOfflineList)
{
    setOnline(true);
    registerRoster();
    cacheStudents(3);
    // Without this the three students just saved would count as fresh, and the read would be
    // answered from the cache without a request.
    clock->advance(300'000);
    fake.stallRoute("POST", "/rest/v1/rpc/get_students_roster");

    bool done = false;
    QList<Student> students;
    // The coroutine gets its variables as parameters because the lambda object is gone at the end
    // of this statement, while the body goes on after co_await. Captures would be read from a
    // destroyed object.
    [](StudentsRepository &repo, bool &finished, QList<Student> &out) -> QCoro::Task<> {
        out = co_await repo.getStudents();
        finished = true;
    }(repository, done, students);
    // The clock may move only once the request is out, so that the whole advance counts against a
    // read that is already waiting.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !fake.requestsTo("POST", "/rest/v1/rpc").isEmpty(); }, RealTimeLimit::of(5000)));
    // The limit falls exactly on 30,000 ms: one millisecond earlier the read is still waiting, and
    // the next one ends it.
    clock->advance(29'999);
    EXPECT_FALSE(done);
    clock->advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, RealTimeLimit::of(5000)));
    EXPECT_EQ(students.size(), 3);
    EXPECT_EQ(console.linesStartingWith("❌ [StudentsRepo] Remote fetch failed or timed out: ").size(), 1);
}

TEST_F(StudentsRepositoryTest, PagesAndSearchesTheOfflineList)
{
    cacheStudents(25);
    clock->advance(300'000);
    // Page 2 of 20 skips the first 20 students and gives the five that are left. Page 3 skips 40,
    // past the end, and is empty rather than an error.
    EXPECT_EQ(idsOf(await(repository.getStudents({ .page = 2, .limit = 20 }))),
        (QStringList { "s21", "s22", "s23", "s24", "s25" }));
    EXPECT_TRUE(await(repository.getStudents({ .page = 3, .limit = 20 })).isEmpty());
    EXPECT_TRUE(console.contains("📴 [StudentsRepo] Offline: Returning local data"));

    Student mona = student("m1", "Mona Adel");
    mona.phone = "01234567890";
    local.saveStudents({ mona, student("m2", "Omar") });
    // The search ignores case in the name and finds digits in the middle of a phone number:
    // "45678" is inside 01234567890.
    EXPECT_EQ(idsOf(await(repository.getStudents({ .searchQuery = "mona" }))), (QStringList { "m1" }));
    EXPECT_EQ(idsOf(await(repository.getStudents({ .searchQuery = "45678" }))), (QStringList { "m1" }));
}

// A page, a search and a look-up turn only the entries they give into students: an entry that no
// longer reads spoils only the answers that hold it.
TEST_F(StudentsRepositoryTest, ConvertsOnlyTheCachedEntriesItGives)
{
    QJsonArray entries;
    for (int i = 1; i <= 25; ++i) {
        const QString id = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
        Student s = student(id, QStringLiteral("طالب %1").arg(i));
        s.studentCode = QStringLiteral("STD%1").arg(i);
        entries.append(StudentsLocalSource::_studentToMap(s).toObject());
    }
    // toObject() gives a copy, so the changed entry has to be put back. Index 24 is student s25,
    // the last one.
    QJsonObject unreadable = entries[24].toObject();
    unreadable.insert("address", 7); // text expected
    entries[24] = unreadable;
    // Written past saveStudents(), which takes Student objects and so could not store an address
    // that is a number.
    CachedJsonList::write(StudentsLocalSource::_composeKey(), entries);
    clock->advance(300'000);

    // Page 1 covers indexes 0 to 19 and never reaches the broken entry at 24.
    EXPECT_EQ(await(repository.getStudents({ .page = 1, .limit = 20 })).size(), 20);
    // The text is in "طالب 1" and in "طالب 10" to "طالب 19", which makes 11. "طالب 21" does not
    // hold it, as its 2 stands in between.
    EXPECT_EQ(idsOf(await(repository.getStudents({ .searchQuery = "طالب 1" }))).size(), 11);
    EXPECT_EQ(idsOf(await(repository.getStudents({ .searchQuery = "0100s07" }))), (QStringList { "s07" }));
    EXPECT_EQ(await(repository.getStudent("s24")).name, "طالب 24");
    // The spaces a scanner or a user may leave around the code are dropped before the comparison.
    // An empty code, below, finds nobody.
    EXPECT_EQ(await(repository.getStudentByBarcode(" STD3 "))->id, "s03");
    EXPECT_FALSE(await(repository.getStudentByBarcode("")).has_value());
    EXPECT_TRUE(console.linesStartingWith("⚠️ [StudentsLocal] Error loading students: ").isEmpty());

    // Both answers hold s25. Page 2 would be s21 to s25, and its four good entries are lost with
    // the bad one. Each of the two reads logs its own error line.
    EXPECT_TRUE(await(repository.getStudents({ .searchQuery = "طالب 25" })).isEmpty());
    EXPECT_TRUE(await(repository.getStudents({ .page = 2, .limit = 20 })).isEmpty());
    EXPECT_EQ(console.linesStartingWith("⚠️ [StudentsLocal] Error loading students: ").size(), 2);
}

TEST_F(StudentsRepositoryTest, UnsyncedLocalStudentsLeadTheFirstPageOnly)
{
    setOnline(true);
    registerRoster();
    for (const char *id : { "s1", "s2", "s3" })
        addBackendStudent(id, "طالب");
    // The false marks the rows as not yet synced, which is what puts them in front of the
    // backend's students.
    repository._saveToLocalDatabase({ student("new1"), student("new2") }, false);

    // The page has four students for a limit of 2: the unsynced ones come on top and are not
    // counted. Page 2 therefore goes on with the backend's third student, so nobody is skipped or
    // shown twice.
    EXPECT_EQ(idsOf(await(repository.getStudents({ .page = 1, .limit = 2 }))),
        (QStringList { "new2", "new1", "s1", "s2" }));
    EXPECT_EQ(idsOf(await(repository.getStudents({ .page = 2, .limit = 2 }))), (QStringList { "s3" }));
}

TEST_F(StudentsRepositoryTest, AnAddOfflineOrOnTheWayIsKeptAndQueued)
{
    // The second case believes it is online and finds out during the request that the backend
    // cannot be reached. Both have to end in the same state.
    const struct
    {
        const char *name;
        bool online;
    } cases[] = { { "offline", false }, { "the backend is gone", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left its operation in the queue, and the count of one below is meant
        // for this case alone.
        sync->discardQueuedOperations();
        setOnline(c.online);
        if (c.online)
            fake.goAway();
        // Gives "off" and "the", so the second case cannot pass on rows stored by the first.
        const QString id = QString::fromUtf8(c.name).left(3);
        const AddedStudent result = await(repository.addStudent(student(id)));
        EXPECT_EQ(result, (AddedStudent { .studentId = id, .codes = {}, .offline = true }));
        ASSERT_EQ(queued().size(), 1);
        EXPECT_EQ(queued()[0].type, SyncOperationType::Create);
        EXPECT_EQ(queued()[0].tableName, "students");
        EXPECT_EQ(queued()[0].data.value("id").toString(), id);
        EXPECT_EQ(queued()[0].data.value("record").toObject().value("name").toString(), "منى");
        EXPECT_TRUE(console.contains(
            "🔄 [StudentsRepo] Queued SyncOperationType.create operation for students (" + id + ")"));
        ASSERT_TRUE(localRow(id));
        EXPECT_FALSE(localRow(id)->isSynced);
        EXPECT_TRUE(cached(id));
        if (fake.isAway())
            fake.comeBack();
    }
}

TEST_F(StudentsRepositoryTest, AnAddTheBackendRefusesLeavesNothingBehind)
{
    setOnline(true);
    // A 403 is an answer, not a lost connection. Repeating it later would not help, so the error
    // goes to the caller and the add is neither kept nor queued.
    fake.failRoute("POST", "/rest/v1/students", 403);
    const std::exception_ptr failure = failureOf(repository.addStudent(student("s1")));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(errorText(failure).startsWith("فشل في إضافة الطالب: "));
    EXPECT_FALSE(cached("s1"));
    EXPECT_FALSE(localRow("s1"));
    EXPECT_TRUE(queued().isEmpty());

    fake.clearRouteRules();
    registerRoster();
    // The same id again: a leftover of the refused add would show here. Now the row is stored as
    // synced.
    const AddedStudent added = await(repository.addStudent(student("s1")));
    EXPECT_EQ(added.studentId, "s1");
    EXPECT_FALSE(added.offline);
    EXPECT_TRUE(localRow("s1")->isSynced);
    EXPECT_TRUE(cached("s1"));
}

TEST_F(StudentsRepositoryTest, ARefusedUpdatePutsThePreviousCopyBack)
{
    setOnline(true);
    addBackendStudent("s1", "منى");
    Student before = student("s1");
    before.subjectIds = { "math" };
    // The old copy goes into both the cache and the database, marked as synced, so that the way
    // back can be checked in each of them.
    local.saveStudents({ before });
    repository._saveToLocalDatabase({ before }, true);

    Student after = before;
    after.name = "منى أحمد";
    after.subjectIds = { "physics" };
    // Refused, so name, synced mark and subject rows all have to return to the old copy. One row
    // with "math" means that "physics" was taken out again, not just added to.
    fake.failRoute("PATCH", "/rest/v1/students", 403);
    EXPECT_TRUE(failureOf(repository.updateStudent(after)));
    EXPECT_EQ(cached("s1")->name, "منى");
    EXPECT_EQ(localRow("s1")->name, "منى");
    EXPECT_TRUE(localRow("s1")->isSynced);
    EXPECT_EQ(database->studentSubjects().select().size(), 1);
    EXPECT_EQ(database->studentSubjects().select().first().subjectId, "math");
    EXPECT_TRUE(queued().isEmpty());

    // The same edit with a passing failure: now the new name stays, the row is marked as unsynced
    // and an update waits in the queue.
    fake.failRoute("PATCH", "/rest/v1/students", 503);
    await(repository.updateStudent(after));
    EXPECT_EQ(cached("s1")->name, "منى أحمد");
    EXPECT_FALSE(localRow("s1")->isSynced);
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0].type, SyncOperationType::Update);
    EXPECT_TRUE(console.contains("⚠️ [StudentsRepo] Online update failed, queueing offline: "));
}

TEST_F(StudentsRepositoryTest, ARefusedDeleteKeepsTheStudentAndAnOfflineOneIsQueued)
{
    setOnline(true);
    addBackendStudent("s1", "منى");
    // The student to delete stands in the middle, so the refused delete also has to give it back
    // its old place. Put back at the end, the order would be s0, s2, s1.
    local.saveStudents({ student("s0"), student("s1"), student("s2") });
    repository._saveToLocalDatabase({ student("s1") }, true);
    fake.failRoute("DELETE", "/rest/v1/student_enrollments", 409);
    EXPECT_TRUE(failureOf(repository.deleteStudent("s1")));
    EXPECT_EQ(idsOf(local.getStudents()), (QStringList { "s0", "s1", "s2" }));
    EXPECT_TRUE(localRow("s1"));

    // Offline the student leaves both stores at once. The queued operation holds just the id, as a
    // delete needs no record.
    setOnline(false);
    await(repository.deleteStudent("s1"));
    EXPECT_EQ(idsOf(local.getStudents()), (QStringList { "s0", "s2" }));
    EXPECT_FALSE(localRow("s1"));
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0].data, (QJsonObject { { "id", "s1" } }));
}

TEST_F(StudentsRepositoryTest, TheRosterFiguresStayRightAfterAnAddADeleteAndASync)
{
    setOnline(false);
    QList<Student> kept;
    for (int i = 1; i <= 30; ++i) {
        Student s = student(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')));
        // The first 4 of 30 are overdue, which leaves 26 active.
        s.status = i <= 4 ? StudentStatus::overdue : StudentStatus::active;
        kept.append(s);
    }
    local.saveStudents(kept);
    const auto figures = [this] { return await(repository.getRosterCounts()); };
    EXPECT_EQ(figures(), (RosterCounts { .total = 30, .active = 26, .overdue = 4 }));
    // A page read between two counts leaves the figures as they are.
    EXPECT_EQ(await(repository.getStudents({ .page = 1, .limit = 20 })).size(), 20);
    EXPECT_EQ(figures(), (RosterCounts { .total = 30, .active = 26, .overdue = 4 }));

    Student added = student("new");
    added.status = StudentStatus::overdue;
    await(repository.addStudent(added));
    EXPECT_EQ(figures(), (RosterCounts { .total = 31, .active = 26, .overdue = 5 }));

    // s05 is the first active student, so the delete has to lower both the total and the active
    // figure: 31 to 30 and 26 to 25.
    await(repository.deleteStudent("s05"));
    EXPECT_EQ(figures(), (RosterCounts { .total = 30, .active = 25, .overdue = 5 }));

    // The sync sends what was done here, and the backend's roster (40 students, 3 suspended) is
    // read whole again once the cache is five minutes old.
    setOnline(true);
    registerRoster();
    // Has to run before the roster is read again, so that the add and the delete made offline
    // reach the backend first.
    await(sync->syncAll());
    for (int i = 1; i <= 40; ++i)
        addBackendStudent(QStringLiteral("b%1").arg(i), "طالب", centerId,
            i <= 3 ? QJsonObject { { "status", "suspended" } } : QJsonObject {});
    clock->advance(300'000);
    const QList<Student> roster = await(repository.getStudents());
    // The student added offline may be in the roster beside the 40, so the size is a lower bound
    // and the figures are compared with a count of the list itself.
    ASSERT_GE(roster.size(), 40);
    const auto withStatus = [&](StudentStatus status) {
        return int(std::count_if(
            roster.begin(), roster.end(), [&](const Student &s) { return s.status == status; }));
    };
    // The three suspended students are part of the total but of neither other figure, so active
    // and overdue do not add up to it.
    EXPECT_EQ(figures(),
        (RosterCounts { .total = int(roster.size()),
            .active = withStatus(StudentStatus::active),
            .overdue = withStatus(StudentStatus::overdue) }));
    EXPECT_EQ(withStatus(StudentStatus::suspended), 3);
}

TEST_F(StudentsRepositoryTest, SubjectRowsChangeOnlyWithAListOfSubjects)
{
    Student s = student("s1");
    s.subjectIds = { "math", "physics" };
    local.saveStudents({ s });
    repository._saveToLocalDatabase({ s }, false);
    // An update with no subjects is taken as saying nothing about them, not as a wish to remove
    // them: both rows stay.
    s.subjectIds.clear();
    await(repository.updateStudent(s));
    EXPECT_EQ(database->studentSubjects().select().size(), 2) << "an empty subject list keeps the old rows";

    // This call does replace the set: "math" and "physics" give way to one row. The cached copy
    // and the queued record have to carry the same new list, or the sync would send the old one.
    const PlacementReport report = await(repository.updateStudentSubjects("s1", { "chemistry" }));
    EXPECT_TRUE(report.isEmpty()) << "offline: no placement";
    ASSERT_EQ(database->studentSubjects().select().size(), 1);
    EXPECT_EQ(cached("s1")->subjectIds, (QStringList { "chemistry" }));
    EXPECT_EQ(queued().last().data.value("record").toObject().value("subjectIds").toArray(),
        (QJsonArray { "chemistry" }));
}

TEST_F(StudentsRepositoryTest, FindsStudentsOfflineInTheCache)
{
    Student s = student("s1");
    s.studentCode = "STD1700000000000";
    local.saveStudents({ s });
    EXPECT_EQ(await(repository.getStudent("s1")).name, "منى");
    // An unknown id is an error when the student is asked for, but gives an empty list when only
    // the subjects are, as the line with getStudentSubjectIds shows.
    EXPECT_THROW(await(repository.getStudent("nobody")), RecordNotFoundException);
    EXPECT_EQ(await(repository.getStudentByBarcode(" STD1700000000000 "))->id, "s1");
    EXPECT_EQ(await(repository.getStudentSubjectIds("nobody")), QStringList());
    EXPECT_EQ(await(repository.getInvitationCodes("s1")), InvitationCodes {});
}

// A whole roster of thousands is turned into students on a worker thread: the window keeps handling
// its events until the answer is in, which is the same roster, in order, with the same lines; an
// entry that no longer reads still spoils the whole answer.
TEST_F(StudentsRepositoryTest, AWholeRosterIsConvertedWhileTheWindowKeepsHandlingEvents)
{
    // Large enough for the conversion to last over several turns of the event loop; with a handful
    // of students the timer might not fire before the answer.
    constexpr int size = 3000;
    // No case goes online. A fresh cache answers before the network is considered, so only the
    // aged one logs the offline line.
    const struct
    {
        const char *name;
        qint64 cacheAgeMs;
        bool unreadableEntry;
        QString firstLine;
        QString lastLine;
    } cases[] = {
        { "a fresh cache", 0, false, "⚡ [StudentsRepo] Returning cached data (3000)",
            "💾 [StudentsLocal] Loaded 3000 students" },
        { "offline", 300'000, false, "📴 [StudentsRepo] Offline: Returning local data",
            "💾 [StudentsLocal] Loaded 3000 students" },
        { "an unreadable entry", 0, true, "⚡ [StudentsRepo] Returning cached data (3000)",
            "⚠️ [StudentsLocal] Error loading students: " },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonArray entries;
        for (int i = 1; i <= size; ++i) {
            QJsonObject entry
                = StudentsLocalSource::_studentToMap(student(QStringLiteral("s%1").arg(i))).toObject();
            // The last entry is the broken one: 2,999 good students before it do not save the
            // answer.
            if (c.unreadableEntry && i == size)
                entry.insert("address", 7); // text expected
            entries.append(entry);
        }
        CachedJsonList::write(StudentsLocalSource::_composeKey(), entries);
        clock->advance(c.cacheAgeMs);
        // The checks look at the first and the last line, so lines of the previous case have to be
        // gone.
        console.clear();

        bool done = false;
        QList<Student> students;
        int handledMeanwhile = 0;
        // With an interval of 0 the timer fires on each turn of this thread's event loop. Ticks
        // before the answer prove that the thread was free; a conversion done here would leave the
        // count at 0.
        QTimer other;
        other.setInterval(0);
        QObject::connect(&other, &QTimer::timeout, [&] { handledMeanwhile += done ? 0 : 1; });
        other.start();
        [](StudentsRepository &repo, bool &finished, QList<Student> &out) -> QCoro::Task<> {
            out = co_await repo.getStudents();
            finished = true;
        }(repository, done, students);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, RealTimeLimit::of(20'000)));
        other.stop();

        EXPECT_GT(handledMeanwhile, 0) << "the UI thread was held until the answer";
        EXPECT_EQ(console.lines().value(0), c.firstLine);
        ASSERT_FALSE(console.lines().isEmpty());
        EXPECT_TRUE(console.lines().constLast().startsWith(c.lastLine))
            << console.lines().constLast().toStdString();
        if (c.unreadableEntry) {
            EXPECT_TRUE(students.isEmpty());
            continue;
        }
        ASSERT_EQ(students.size(), size);
        EXPECT_EQ(students.first().id, "s1");
        EXPECT_EQ(students.last().id, QStringLiteral("s%1").arg(size));
        EXPECT_EQ(students.last().phone, QStringLiteral("0100s%1").arg(size));
        EXPECT_EQ(students.last().createdAt, QDateTime(QDate(2025, 9, 1), QTime(9, 0)));
    }
}

// The roster's text is parsed on a worker thread the first time it is read: the window handles its
// events until it is parsed. The answer is the roster stored when it was asked for, offline with the
// local students of that moment; a roster written before the answer is in is the next read's, and
// the answer is not stored over it.
TEST_F(StudentsRepositoryTest, AWholeRosterIsTheOneStoredWhenAskedAndItsTextIsParsedOffTheUiThread)
{
    constexpr int size = 3000;
    const struct
    {
        const char *name;
        qint64 cacheAgeMs;
        bool withLocalStudent;
    } cases[] = {
        { "a fresh cache", 0, false },
        { "offline", 300'000, true },
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        // Names of this round only, so that no earlier read parsed the same text.
        QList<Student> roster;
        for (int i = 1; i <= size; ++i)
            roster.append(
                student(QStringLiteral("s%1").arg(i), QStringLiteral("طالب %1-%2").arg(round).arg(i)));
        local.saveStudents(roster);
        // This student is in the database only, as unsynced. A fresh cache answers without it, and
        // the offline answer puts it after the cached roster.
        repository._saveToLocalDatabase({ student("here", "محلي") }, false);
        clock->advance(c.cacheAgeMs);
        // Kept because the stored text is replaced while the read is under way, and the timer
        // below still has to ask about this one.
        const std::optional<QString> asked = local.getText();
        ASSERT_TRUE(asked);

        bool done = false;
        QList<Student> students;
        int whileParsing = 0;
        QTimer other;
        other.setInterval(0);
        // Counts only the ticks before the asked text is parsed. Ticks during the later conversion
        // would not show where the parsing took place.
        QObject::connect(&other, &QTimer::timeout, [&] {
            if (!CachedJsonList::parsedBefore(StudentsLocalSource::_composeKey(), *asked))
                ++whileParsing;
        });
        other.start();
        // The coroutine runs at once up to its first wait, so it has taken the stored roster
        // before the next statement replaces it. Swapping the two would test nothing.
        [](StudentsRepository &repo, bool &finished, QList<Student> &out) -> QCoro::Task<> {
            out = co_await repo.getStudents();
            finished = true;
        }(repository, done, students);
        local.saveStudents({ student("newer", "أحدث") });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, RealTimeLimit::of(20'000)));
        other.stop();

        EXPECT_GT(whileParsing, 0) << "the roster's text was parsed on the UI thread";
        // 3000 students from a fresh cache; offline 3001, with the local one at the end.
        ASSERT_EQ(students.size(), size + (c.withLocalStudent ? 1 : 0)) << "the roster as it was when asked";
        EXPECT_EQ(students.first().name, QStringLiteral("طالب %1-1").arg(round));
        EXPECT_EQ(students.last().id, c.withLocalStudent ? "here" : QStringLiteral("s%1").arg(size));
        EXPECT_EQ(idsOf(local.getStudents()), QStringList { "newer" }) << "the newer roster is kept";
        // Saving "newer" made the cache fresh again. The offline case has to age it once more, or
        // the next read would leave out "here".
        clock->advance(c.cacheAgeMs);
        const QStringList next = idsOf(await(repository.getStudents()));
        EXPECT_EQ(next, c.withLocalStudent ? (QStringList { "newer", "here" }) : (QStringList { "newer" }));
    }
}
