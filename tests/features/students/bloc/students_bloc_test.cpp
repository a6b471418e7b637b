/*
 * Drives StudentsBloc with events and checks the state it ends in, the roster requests that reach
 * the fake backend and the outcomes it signals. Most events go through send(), which also moves
 * the virtual clock past the search pause and waits until nothing is loading. Tests about timing
 * call bloc.add() themselves and move the clock step by step. Where the order of answers matters,
 * a gate holds one request back until a later one has been answered. Edits, deletions and code
 * reads are awaited through their signals, because the loading status does not tell when they end.
 */
#include "features/students/bloc/students_bloc.h"

#include <QSignalSpy>
#include <QTest>

#include "../data/students_data_fixture.h"
#include "core/supabase/supabase_client.h"
#include "features/students/data/students_repository.h"
#include "support/real_time_limit.h"

namespace {

// The state holder over the real repository, the fake backend's roster and a temporary database,
// online, signed in to centre "c1".
class StudentsBlocTest : public StudentsDataTest
{
protected:
    // Connectivity and the roster route are set up here, before a test body can send its first
    // event. The outcomes are collected through a signal, so a test can wait for their number to
    // grow.
    StudentsBlocTest()
    {
        setOnline(true);
        registerRoster();
        QObject::connect(&bloc, &StudentsBloc::changeFinished, &bloc,
            [this](const StudentChangeOutcome &outcome) { outcomes.append(outcome); });
    }

    // Ids are padded to two digits ("s01" to "s45") but names are not. In a roster of 30, a search
    // for the name ending in 3 therefore finds both number 3 and number 30, which a later test
    // relies on.
    void addStudents(int count, const QString &status = "accepted")
    {
        for (int i = 1; i <= count; ++i)
            addBackendStudent(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')),
                QStringLiteral("طالب %1").arg(i), centerId, QJsonObject { { "status", status } });
    }

    // Sends the event and waits until the holder is at rest again (a search after its pause).
    void send(StudentsEvent event)
    {
        // Asked before the event is moved into the holder, since its content is not to be relied
        // on afterwards.
        const bool isSearch = std::holds_alternative<SearchStudents>(event);
        bloc.add(std::move(event));
        // Only a search waits for the pause. The clock is virtual, so advancing it makes the read
        // due without spending real time.
        if (isSearch)
            clock->advance(StudentsBloc::defaultSearchPauseMs);
        waitUntilIdle();
    }

    // Types `text` into the search as a user does, one character every `gapMs` of virtual time.
    void typeSearch(const QString &text, qint64 gapMs = 100)
    {
        // "alia" is sent as "a", "al", "ali" and "alia". The clock also advances after the last
        // character, so one gap of the pause has already passed when this returns.
        for (qsizetype i = 1; i <= text.size(); ++i) {
            bloc.add(SearchStudents { text.left(i) });
            clock->advance(gapMs);
        }
    }

    // Until every request sent has been answered (also one the backend held back).
    static void waitForAnswers()
    {
        // Asks the client for running requests and not the holder for its status, because an
        // answer that is no longer wanted leaves the status untouched.
        ASSERT_TRUE(
            QTest::qWaitFor([] { return !SupabaseClientManager::sharedClient()->hasRunningRequests(); },
                RealTimeLimit::of(5000)));
        // Lets events queued by the last answer run before the test looks at the state.
        QCoreApplication::processEvents();
    }

    // The condition is tested at once, so this works only because the holder is already marked as
    // loading when add(), or the clock step that ends the pause, returns. A timeout fails the test
    // but leaves only this helper; the lines after the call still run.
    void waitUntilIdle()
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return bloc.state().status != StudentsStatus::loading && !bloc.state().isLoadingMore; },
            RealTimeLimit::of(5000)));
    }

    static QStringList names(const QList<Student> &students)
    {
        QStringList found;
        for (const Student &s : students)
            found.append(s.name);
        return found;
    }

    // Declared before the holder, which receives it in its constructor; members are initialised in
    // the order of declaration.
    StudentsRepository repository { NetworkMonitor::instance(),
        std::make_shared<StudentsRemoteSource>(enroller) };
    // Counts the calls of the holder's second constructor argument, which the deletion test
    // expects once for a deletion that succeeded and not for a refused one.
    int dataChanges = 0;
    StudentsBloc bloc { repository, [this] { ++dataChanges; } };
    QList<StudentChangeOutcome> outcomes;
};

// Sets just the fields the sort test needs: the three sort keys, and an id that must not influence
// the order.
Student withCreation(QString id, QString name, QString stage, QDateTime created)
{
    Student s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.stage = std::move(stage);
    s.createdAt = std::move(created);
    return s;
}

} // namespace

// 45 students make pages of 20, 20 and 5. The third page is shorter than the limit, so it marks
// the end of the list, and the fourth event must not cause a request.
TEST_F(StudentsBlocTest, ReadsPagesOfTwentyUntilAShortOrEmptyPage)
{
    addStudents(45);
    send(LoadStudents {});
    EXPECT_EQ(bloc.state().status, StudentsStatus::success);
    EXPECT_EQ(bloc.state().students.size(), 20);
    EXPECT_FALSE(bloc.state().hasReachedMax);

    send(LoadMoreStudents {});
    EXPECT_EQ(bloc.state().filteredStudents.size(), 40);
    EXPECT_EQ(bloc.state().currentPage, 2);
    send(LoadMoreStudents {});
    EXPECT_EQ(bloc.state().students.size(), 45);
    EXPECT_EQ(bloc.state().students.last().id, "s45");
    EXPECT_TRUE(bloc.state().hasReachedMax);
    EXPECT_EQ(rosterCalls.size(), 3);
    // Pages are numbered from 1, so the third request asks for page 3.
    EXPECT_EQ(rosterCalls[2].value("p_page").toInt(), 3);
    EXPECT_EQ(rosterCalls[2].value("p_limit").toInt(), 20);

    send(LoadMoreStudents {});
    EXPECT_EQ(rosterCalls.size(), 3) << "nothing is read after the last page";
}

// With exactly 20 students the first page is full and does not tell that it was the last. The
// second read comes back empty: it sets hasReachedMax, but currentPage stays at 1 because no page
// was added.
TEST_F(StudentsBlocTest, AFullLastPageEndsWhenTheNextOneIsEmpty)
{
    addStudents(20);
    send(LoadStudents {});
    EXPECT_FALSE(bloc.state().hasReachedMax);
    send(LoadMoreStudents {});
    EXPECT_TRUE(bloc.state().hasReachedMax);
    EXPECT_EQ(bloc.state().students.size(), 20);
    EXPECT_EQ(bloc.state().currentPage, 1);
}

// The stage chosen here is the Arabic word for "all". The state keeps it as the chosen stage,
// while the request carries a null grade.
TEST_F(StudentsBlocTest, KeepsTheFiltersForTheNextPagesAndSendsNoGradeForAllStages)
{
    addStudents(25, "suspended");
    // Added without the suspended status, so it must not turn up among the 25 students, which
    // arrive as pages of 20 and 5.
    addBackendStudent("a1", "Active One");
    send(FilterStudents { StudentStatus::suspended, QStringLiteral("الكل") });
    EXPECT_EQ(bloc.state().students.size(), 20);
    send(LoadMoreStudents {});

    EXPECT_EQ(bloc.state().students.size(), 25);
    EXPECT_EQ(bloc.state().statusFilter, StudentStatus::suspended);
    EXPECT_EQ(bloc.state().stageFilter, QStringLiteral("الكل"));
    ASSERT_EQ(rosterCalls.size(), 2);
    for (const QJsonObject &call : rosterCalls) {
        EXPECT_EQ(call.value("p_status").toString(), "suspended");
        EXPECT_TRUE(call.value("p_grade_level").isNull());
    }

    // Clearing replaces both filters; a search keeps them.
    send(SearchStudents { QStringLiteral("طالب 2") });
    EXPECT_EQ(rosterCalls.last().value("p_status").toString(), "suspended");
    // An event without values sets both filters to none and does not merge with the earlier ones.
    // The search text is no part of it, so the next request still carries the query.
    send(FilterStudents {});
    EXPECT_FALSE(bloc.state().statusFilter);
    EXPECT_FALSE(bloc.state().stageFilter);
    EXPECT_TRUE(rosterCalls.last().value("p_status").isNull());
    EXPECT_EQ(rosterCalls.last().value("p_search_query").toString(), QStringLiteral("طالب 2"));
}

TEST_F(StudentsBlocTest, ABurstOfTypingReadsOnceTheTypingPauses)
{
    addBackendStudent("s1", "Ali");
    addBackendStudent("s2", "Alia");
    addBackendStudent("s3", "Omar");
    send(LoadStudents {});
    // Forgets the request of the first load, so that the counts below are those of the searches
    // alone.
    rosterCalls.clear();

    typeSearch("alia");
    EXPECT_TRUE(rosterCalls.isEmpty()) << "nothing is read while the keys come faster than the pause";
    EXPECT_EQ(bloc.state().status, StudentsStatus::success) << "the list shown stays until the read";
    // The last key was followed by a gap of 100 ms, so the rest of the pause is what is missing
    // until the read is due. Each key starts the pause anew; otherwise the read would have come
    // during the burst.
    clock->advance(StudentsBloc::defaultSearchPauseMs - 100);
    waitUntilIdle();

    ASSERT_EQ(rosterCalls.size(), 1);
    EXPECT_EQ(rosterCalls[0].value("p_search_query").toString(), "alia");
    EXPECT_EQ(names(bloc.state().filteredStudents), QStringList { "Alia" });

    // A second burst reads once more, its last text.
    typeSearch("al");
    // The text "al" finds Ali and Alia but not Omar, and the two keys together add a single
    // request to the one before.
    clock->advance(StudentsBloc::defaultSearchPauseMs);
    waitUntilIdle();
    EXPECT_EQ(rosterCalls.size(), 2);
    EXPECT_EQ(names(bloc.state().filteredStudents), (QStringList { "Ali", "Alia" }));
}

TEST_F(StudentsBlocTest, AnAnswerOvertakenByANewerSearchIsDroppedWhenItComesLast)
{
    addBackendStudent("s1", "Ali");
    addBackendStudent("s2", "Alia");
    addBackendStudent("s3", "Amal");
    // Holds just the request whose query is exactly "a". The later one for "ali" passes the gate
    // and can be answered first.
    const std::shared_ptr<FakeGate> first = fake.holdWhere(
        [](const FakeRequest &request) { return request.json().toObject().value("p_search_query") == "a"; });

    // Counts requests as they arrive, held ones included. rosterCalls grows only when a request is
    // answered, so comparing the two tells a request on its way from a finished one.
    const auto rosterRequests
        = [this] { return fake.requestsTo("POST", "/rest/v1/rpc/get_students_roster").size(); };
    bloc.add(SearchStudents { "a" });
    clock->advance(StudentsBloc::defaultSearchPauseMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rosterRequests() == 1; }, RealTimeLimit::of(5000)));
    ASSERT_EQ(bloc.state().status, StudentsStatus::loading) << "the answer for \"a\" is held back";
    // Typed while "a" is still on its way: from the first key on its answer is no longer wanted.
    bloc.add(SearchStudents { "al" });
    // Replaces "al" within the pause, so "al" is never requested and the total stays at two
    // requests.
    bloc.add(SearchStudents { "ali" });
    clock->advance(StudentsBloc::defaultSearchPauseMs);
    // Makes sure that "ali" has been answered while "a" is still at the gate. Without this wait
    // the release could come too early and the answers would arrive in the usual order.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rosterCalls.size() == 1 && first->waiting() == 1; }, RealTimeLimit::of(5000)));
    waitUntilIdle();
    first->release(); // the answer for "a" arrives last
    // The holder is already at rest with the result for "ali", so waitUntilIdle() would return
    // before the late answer is in.
    waitForAnswers();

    ASSERT_EQ(rosterRequests(), 2);
    ASSERT_EQ(rosterCalls.size(), 2);
    EXPECT_EQ(rosterCalls.last().value("p_search_query").toString(), "a") << "the held answer came last";
    EXPECT_EQ(bloc.state().status, StudentsStatus::success);
    EXPECT_EQ(bloc.state().searchQuery, "ali");
    // The query "a" also matches Amal, so her name in this list would reveal that the late answer
    // had replaced the newer one.
    EXPECT_EQ(names(bloc.state().filteredStudents), (QStringList { "Ali", "Alia" }));
}

// The cut applies to the request and to the text kept in the state alike. No student matches the
// long text, and an empty result is still a success, not a failure.
TEST_F(StudentsBlocTest, AVeryLongSearchIsCutBeforeItIsSent)
{
    addBackendStudent("s1", "Ali");
    const QString pasted = QString(StudentsBloc::maxSearchLength + 9'800, u'x');
    send(SearchStudents { pasted });

    ASSERT_EQ(rosterCalls.size(), 1);
    EXPECT_EQ(rosterCalls[0].value("p_search_query").toString(), pasted.left(StudentsBloc::maxSearchLength));
    EXPECT_EQ(bloc.state().searchQuery.size(), StudentsBloc::maxSearchLength);
    EXPECT_EQ(bloc.state().status, StudentsStatus::success);
}

TEST_F(StudentsBlocTest, AHolderWithoutAPauseReadsEachSearchAtOnce)
{
    addBackendStudent("s1", "Ali");
    // With a pause of zero the clock is not advanced in this test, so the read has to start from
    // the event itself.
    bloc.setSearchPause(0);
    bloc.add(SearchStudents { "al" });
    waitUntilIdle();
    ASSERT_EQ(rosterCalls.size(), 1);
    EXPECT_EQ(rosterCalls[0].value("p_search_query").toString(), "al");
}

TEST_F(StudentsBlocTest, DropsANextPageReadForTheListASearchReplaced)
{
    addStudents(30);
    send(LoadStudents {});
    const std::shared_ptr<FakeGate> nextPage = fake.holdWhere(
        [](const FakeRequest &request) { return request.json().toObject().value("p_page") == 2; });
    bloc.add(LoadMoreStudents {});
    ASSERT_TRUE(bloc.state().isLoadingMore);
    // The request must have reached the gate before the search is sent; otherwise the search would
    // not overtake anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nextPage->waiting() == 1; }, RealTimeLimit::of(5000)));
    // send() also waits for isLoadingMore to clear. The page is still held at this point, so the
    // search itself has to end the loading of the next page.
    send(SearchStudents { QStringLiteral("طالب 3") });
    nextPage->release();
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());

    EXPECT_FALSE(bloc.state().isLoadingMore);
    // The held page carried students 21 to 30. Had it been appended to the search result, the list
    // would be longer than these two.
    EXPECT_EQ(
        names(bloc.state().students), (QStringList { QStringLiteral("طالب 3"), QStringLiteral("طالب 30") }));
}

TEST_F(StudentsBlocTest, AFailedNextPageKeepsTheListAndAFailedFirstPageFails)
{
    addStudents(25);
    send(LoadStudents {});
    // With the backend gone the repository falls back to the local students; a local table that
    // cannot be read fails the read as a whole.
    fake.goAway();
    database->execute("DROP TABLE students");

    // A failed next page is reported through errorMessage alone. Status, list and hasReachedMax
    // stay as they were, so the page can be asked for again.
    send(LoadMoreStudents {});
    EXPECT_EQ(bloc.state().status, StudentsStatus::success);
    EXPECT_EQ(bloc.state().students.size(), 20);
    ASSERT_TRUE(bloc.state().errorMessage);
    EXPECT_TRUE(bloc.state().errorMessage->startsWith("Failed to load more students: "));
    EXPECT_FALSE(bloc.state().hasReachedMax);

    // A first page that cannot be read does change the status to failure, yet the 20 students
    // already loaded stay.
    send(LoadStudents {});
    EXPECT_EQ(bloc.state().status, StudentsStatus::failure);
    EXPECT_EQ(bloc.state().students.size(), 20) << "a reload without refresh keeps what is shown";
}

TEST_F(StudentsBlocTest, SortsTheShownListByNameStageOrRegistrationTime)
{
    const QDateTime jan = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    // The ids run against the registration order, so sorting by id would give the wrong order.
    const QList<Student> students { withCreation("z", "Omar", "2", jan.addDays(1)),
        withCreation("a", "Mona", "3", jan.addDays(2)), withCreation("m", "Ali", "1", jan) };
    // Ali registered first, Omar a day later and Mona two days later, which gives the order for
    // created_at. An empty or unknown key leaves the list in its given order, as does no key at
    // all.
    const struct
    {
        const char *key;
        QStringList names;
    } cases[] = {
        { "name", { "Ali", "Mona", "Omar" } },
        { "stage", { "Ali", "Omar", "Mona" } },
        { "created_at", { "Ali", "Omar", "Mona" } },
        { "", { "Omar", "Mona", "Ali" } },
        { "unknown", { "Omar", "Mona", "Ali" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(names(StudentsBloc::_sortStudents(students, QString::fromLatin1(c.key))), c.names);
    }
    EXPECT_EQ(
        names(StudentsBloc::_sortStudents(students, std::nullopt)), (QStringList { "Omar", "Mona", "Ali" }));

    addBackendStudent("s1", "Omar");
    addBackendStudent("s2", "Ali");
    send(LoadStudents {});
    // Sorting reorders only filteredStudents. The key is remembered, so after the refresh below
    // the loaded list is sorted by it too.
    send(SortStudents { "name" });
    EXPECT_EQ(names(bloc.state().filteredStudents), (QStringList { "Ali", "Omar" }));
    EXPECT_EQ(names(bloc.state().students), (QStringList { "Omar", "Ali" }))
        << "the loaded list keeps its order";
    send(LoadStudents { true });
    EXPECT_EQ(names(bloc.state().students), (QStringList { "Ali", "Omar" })) << "later reads come sorted";
}

TEST_F(StudentsBlocTest, AQuickEditShowsOnceTheBackendTookItAndReportsARefusal)
{
    addBackendStudent("s1", "Omar", centerId, {}, QJsonObject { { "address", "Giza" } });
    addBackendStudent("s2", "Ali");
    send(LoadStudents {});
    Student omar = bloc.state().students.first();
    omar.address = "Cairo";
    send(UpdateStudent { omar });
    // An edit does not put the holder into the loading state, so send() may return before the
    // backend has answered.
    ASSERT_TRUE(QTest::qWaitFor([this] { return outcomes.size() == 1; }, RealTimeLimit::of(5000)));
    EXPECT_FALSE(outcomes[0].error);
    EXPECT_EQ(outcomes[0].kind, StudentChangeOutcome::Kind::updated);
    EXPECT_EQ(bloc.state().students.first().address, "Cairo") << "an address change is a new state";
    // The state and the backend's row are checked separately, because a change shown only locally
    // would pass the check above.
    EXPECT_EQ(fake.table("students").find("id", "s1")->value("address"), "Cairo");

    // From here the backend refuses the update because of a value. The user then gets an Arabic
    // sentence asking to check the values entered, not the backend's own English message.
    fake.failRoute("PATCH", "/rest/v1/students", 400,
        QJsonObject { { "code", "23514" }, { "message", "phone is not valid" } });
    Student broken = omar;
    broken.phone = "x";
    bloc.add(UpdateStudent { broken });
    ASSERT_TRUE(QTest::qWaitFor([this] { return outcomes.size() == 2; }, RealTimeLimit::of(5000)));
    ASSERT_TRUE(outcomes[1].error);
    EXPECT_TRUE(outcomes[1].error->endsWith("رفض الخادم بعض القيم المدخلة. راجعها وحاول مرة أخرى."))
        << qPrintable(*outcomes[1].error);
    // The refused phone number must not show, since a change enters the list only after the
    // backend has accepted it.
    EXPECT_EQ(bloc.state().students.first().phone, omar.phone);
}

TEST_F(StudentsBlocTest, ADeletionRecountsOnlyOnceTheBackendTookIt)
{
    addBackendStudent("s1", "Omar");
    addBackendStudent("s2", "Ali");
    send(LoadStudents {});

    // The final 1 limits the refusal to a single request, so the same deletion goes through when
    // it is sent again below.
    fake.failRoute(
        "DELETE", "/rest/v1/student_enrollments", 403, QJsonObject { { "message", "not allowed" } }, 1);
    bloc.add(DeleteStudent { "s1" });
    ASSERT_TRUE(QTest::qWaitFor([this] { return outcomes.size() == 1; }, RealTimeLimit::of(5000)));
    ASSERT_TRUE(outcomes[0].error);
    // The outcome names the student also when the deletion failed, so a message can be built
    // without looking the student up.
    EXPECT_EQ(outcomes[0].studentName, "Omar");
    EXPECT_EQ(bloc.state().students.size(), 2);
    EXPECT_EQ(dataChanges, 0);

    bloc.add(DeleteStudent { "s1" });
    ASSERT_TRUE(QTest::qWaitFor([this] { return outcomes.size() == 2; }, RealTimeLimit::of(5000)));
    EXPECT_FALSE(outcomes[1].error);
    EXPECT_EQ(names(bloc.state().students), QStringList { "Ali" });
    // Still one call after two attempts: the refused deletion did not trigger a recount.
    EXPECT_EQ(dataChanges, 1);
}

TEST(StudentsState, EqualityIgnoresTheMessageOnlyAndTheCountsReadTheLoadedList)
{
    Student active;
    active.id = "1";
    Student overdue = active;
    overdue.id = "2";
    overdue.status = StudentStatus::overdue;
    StudentsState state;
    // The two lists differ on purpose. Counting filteredStudents would give no active student
    // where the loaded list gives two.
    state.students = { active, overdue, active };
    state.filteredStudents = { overdue };
    EXPECT_EQ(state.activeCount(), 2);
    EXPECT_EQ(state.overdueCount(), 1);

    // A state that differs only in its message equals the old one, while a different page, filter
    // or student field makes it unequal.
    EXPECT_EQ(state, state.copyWith({ .errorMessage = QStringLiteral("x") }));
    EXPECT_NE(state, state.copyWith({ .currentPage = 2 }));
    EXPECT_NE(state, state.withFilters(StudentStatus::active, std::nullopt));
    StudentsState edited = state;
    // The id stays the same and only the address changes, so comparing students by id would miss
    // this edit.
    edited.filteredStudents[0].address = "elsewhere";
    EXPECT_NE(state, edited);

    // The filters survive every copy.
    const StudentsState filtered = state.withFilters(StudentStatus::suspended, QStringLiteral("الكل"));
    const StudentsState copied
        = filtered.copyWith({ .status = StudentsStatus::loading, .searchQuery = QStringLiteral("a") });
    EXPECT_EQ(copied.statusFilter, StudentStatus::suspended);
    EXPECT_EQ(copied.stageFilter, QStringLiteral("الكل"));
    EXPECT_EQ(copied.errorMessage, std::nullopt);
}

TEST_F(StudentsBlocTest, ReadsAStudentsInvitationCodesOrSaysThereAreNone)
{
    addBackendStudent(
        "s1", "منى", centerId, { { "invitation_code", "INV-7" }, { "parent_invitation_code", "PAR-7" } });
    addBackendStudent("s2", "عمر", centerId,
        { { "invitation_code", QJsonValue::Null }, { "parent_invitation_code", "PAR-9" } });
    addBackendStudent("s3", "هدى", centerId,
        { { "invitation_code", QJsonValue::Null }, { "parent_invitation_code", QJsonValue::Null } });
    const QString none = QStringLiteral("لا توجد أكواد دعوة لهذا الطالب");
    // One code is enough to leave the message out, as for s2. Without codes, with an unknown id or
    // offline the reader gets the same message, and none of these counts as a failure.
    const struct
    {
        const char *id;
        bool online;
        InvitationCodes codes;
        std::optional<QString> message;
    } cases[] = {
        { "s1", true, { "INV-7", "PAR-7" }, std::nullopt },
        { "s2", true, { std::nullopt, "PAR-9" }, std::nullopt },
        { "s3", true, {}, none },
        { "nobody", true, {}, none },
        { "s1", false, {}, none },
    };
    QList<InvitationCodesOutcome> read;
    QObject::connect(&bloc, &StudentsBloc::invitationCodesRead, &bloc,
        [&](const InvitationCodesOutcome &outcome) { read.append(outcome); });
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.online ? " online" : " offline"));
        setOnline(c.online);
        // Emptied for each case, so the wait below ends with this case's outcome and not with an
        // earlier one.
        read.clear();
        bloc.add(ShowInvitationCodes { c.id });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !read.isEmpty(); }, RealTimeLimit::of(5000)));
        EXPECT_EQ(read[0].studentId, c.id);
        EXPECT_EQ(read[0].codes, c.codes);
        EXPECT_EQ(read[0].message, c.message);
        EXPECT_FALSE(read[0].isFailure);
    }
    EXPECT_EQ(bloc.state().status, StudentsStatus::initial) << "reading codes leaves the roster alone";
}
