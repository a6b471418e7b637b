/*
 * Sends events to the subjects bloc and checks the states it emits, with a fake backend, a local
 * cache and a local database behind its repositories. The fixture records each emitted state in a
 * list that grows through the whole test, and tests wait for its length before they compare. A
 * load adds two states, loading and its outcome. A successful add is followed by a reload, while a
 * refused one ends in a failure alone.
 */
#include "features/subjects/bloc/subjects_bloc.h"

#include "features/settings/data/settings_repository.h"
#include "features/subjects/data/subjects_data_fixture.h"
#include "features/subjects/data/subjects_repository.h"
#include "support/real_time_limit.h"

namespace {

CoursePrice price(const QString &id, const QString &subjectName)
{
    CoursePrice p;
    p.id = id;
    p.subjectName = subjectName;
    return p;
}

// Keeps the order of the prices, so a comparison with a list of ids checks order, number and
// identity at once.
QStringList priceIdsOf(const QList<CoursePrice> &prices)
{
    QStringList ids;
    for (const CoursePrice &p : prices)
        ids.append(p.id);
    return ids;
}

class SubjectsBlocTest : public SubjectsDataTest
{
protected:
    SubjectsBlocTest()
    {
        fake.table("course_prices_view");
        // Connected in the constructor's body, when all members exist, so the list is ready before
        // the first state arrives. States are copied, which lets a test look back at an earlier
        // one after the bloc has moved on.
        QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] { states.append(bloc.state()); });
    }

    // Waits until `count` states have been emitted.
    bool reachStates(qsizetype count)
    {
        // The count runs from the start of the test: 2 after one load, 4 after a second. More
        // states than asked for also satisfy it, so tests compare the full list of statuses to
        // catch extra ones.
        return QTest::qWaitFor([&] { return states.size() >= count; }, RealTimeLimit::of(5000));
    }

    QList<SubjectsStatus> statuses() const
    {
        QList<SubjectsStatus> list;
        for (const SubjectsState &state : states)
            list.append(state.status);
        return list;
    }

    SubjectsRepository repository { NetworkMonitor::instance() };
    SettingsRepository prices { NetworkMonitor::instance() };
    // Built from the two repositories above, so it has to be declared after them; members are
    // constructed in the order of their declaration.
    SubjectsBloc bloc { repository, prices };
    QList<SubjectsState> states;
};

using enum SubjectsStatus;

} // namespace

// "MATH" matches "math", but "Math " with its closing blank does not, so p1 and p3 are found and
// p2 is left out.
TEST(SubjectsState, FindsASubjectsPricesWithoutRegardToLetterCaseButToBlanks)
{
    SubjectsState state;
    state.coursePrices
        = { price("p1", "Math"), price("p2", "Math "), price("p3", "MATH"), price("p4", "Physics") };
    EXPECT_EQ(priceIdsOf(state.pricesForSubject("math")), (QStringList { "p1", "p3" }));
    EXPECT_TRUE(state.pricesForSubject("Chemistry").isEmpty());
}

TEST_F(SubjectsBlocTest, LoadsSubjectsWithPricesAndKeepsTheListsWhenALoadFails)
{
    setOnline(true);
    addBackendCourse("math", "Math");
    fake.table("course_prices_view")
        .insert(QJsonObject {
            { "id", "p1" }, { "center_id", centerId }, { "subject_name", "Math" }, { "is_active", true } });

    bloc.add(LoadSubjects {});
    ASSERT_TRUE(reachStates(2));
    EXPECT_EQ(statuses(), (QList<SubjectsStatus> { loading, success }));
    EXPECT_EQ(idsOf(bloc.state().subjects), (QStringList { "math" }));
    EXPECT_EQ(priceIdsOf(bloc.state().coursePrices), (QStringList { "p1" }));

    // Offline with nothing cached and a local database that cannot be read: the subjects read fails.
    setOnline(false);
    KeyValueStore::instance().remove(SubjectsLocalSource::_composeKey());
    // Replaces the shared database for the failing load only. The working one is registered again
    // before the third load, which is still offline and has to read from it.
    ServiceLocator::instance().registerSingleton<AppDatabase>(unopenableDatabase());
    bloc.add(LoadSubjects {});
    ASSERT_TRUE(reachStates(4));
    EXPECT_EQ(states[2].status, loading);
    EXPECT_EQ(idsOf(states[2].subjects), (QStringList { "math" })) << "a reload keeps the list on screen";
    const SubjectsState failed = bloc.state();
    EXPECT_EQ(failed.status, failure);
    EXPECT_EQ(idsOf(failed.subjects), (QStringList { "math" }));
    EXPECT_EQ(priceIdsOf(failed.coursePrices), (QStringList { "p1" }));
    ASSERT_TRUE(failed.errorMessage);
    EXPECT_FALSE(failed.errorMessage->isEmpty());

    ServiceLocator::instance().registerSingleton<AppDatabase>(database);
    bloc.add(LoadSubjects {});
    ASSERT_TRUE(reachStates(6));
    EXPECT_EQ(bloc.state().status, success);
    EXPECT_EQ(bloc.state().errorMessage, failed.errorMessage) << "the last failure's text stays";
}

TEST_F(SubjectsBlocTest, AnOfflineAddEndsInSuccessWithTheNewSubjectListed)
{
    bloc.add(LoadSubjects {});
    ASSERT_TRUE(reachStates(2));
    // The prices read answered, which counts as being online; the add is made after the line drops.
    setOnline(false);
    // The subject is sent with an empty id. The listed subject and the queued operation must carry
    // the same id, or the later upload would concern another record than the one on screen.
    bloc.add(AddSubject { subject("", "Geography") });
    ASSERT_TRUE(reachStates(4));
    EXPECT_EQ(statuses(), (QList<SubjectsStatus> { loading, success, loading, success }));
    ASSERT_EQ(bloc.state().subjects.size(), 1);
    EXPECT_EQ(bloc.state().subjects[0].name, "Geography");
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0].recordId, bloc.state().subjects[0].id);
}

TEST_F(SubjectsBlocTest, ARefusedChangeIsToldOnceAndIsNotFollowedByAReload)
{
    setOnline(true);
    addBackendCourse("math", "Math");
    bloc.add(LoadSubjects {});
    ASSERT_TRUE(reachStates(2));
    // Given without a limit, so both adds below are refused.
    fake.failRoute("POST", "/rest/v1/courses", 403,
        QJsonObject { { "code", "42501" }, { "message", "permission denied for table courses" } });

    bloc.add(AddSubject { subject("s2", "Physics") });
    ASSERT_TRUE(reachStates(3));
    EXPECT_EQ(bloc.state().status, failure);
    EXPECT_TRUE(bloc.state().errorMessage->endsWith("ليست لديك صلاحية لهذا الإجراء."))
        << qPrintable(*bloc.state().errorMessage);
    EXPECT_EQ(idsOf(bloc.state().subjects), (QStringList { "math" }));

    bloc.add(AddSubject { subject("s2", "Physics") });
    // The second refusal emits no new state that could be waited for, so its request is counted
    // instead.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fake.requestsTo("POST", "/rest/v1/courses").size() == 2; }, RealTimeLimit::of(5000)));
    bloc.add(LoadSubjects {});
    ASSERT_TRUE(reachStates(5));
    EXPECT_EQ(statuses(), (QList<SubjectsStatus> { loading, success, failure, loading, success }))
        << "no reload after a refusal, and the same failure twice is one state";
}

// The courses read is held back so that the load is surely unfinished when the add is sent. The
// add must wait its turn, which the states confirm: the load's pair comes first, then the reload's
// pair with the new subject.
TEST_F(SubjectsBlocTest, AChangeSentWhileALoadWaitsRunsAfterIt)
{
    setOnline(true);
    fake.stallRoute("GET", "/rest/v1/courses");
    bloc.add(LoadSubjects {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !fake.requestsTo("GET", "/rest/v1/courses").isEmpty(); }, RealTimeLimit::of(5000)));
    bloc.add(AddSubject { subject("s1", "Math") });
    // Checks that something does not happen, so this wait is expected to run out; its short limit
    // is the time the test spends here on success.
    EXPECT_FALSE(QTest::qWaitFor(
        [&] { return !fake.requestsTo("POST", "/rest/v1/courses").isEmpty(); }, RealTimeLimit::of(200)))
        << "the add went out before the load ended";

    fake.clearRouteRules();
    // The held read ends once the clock has moved on. The load then succeeds with an empty list,
    // the add is sent, and the reload finds s1.
    clock->advance(30'000);
    ASSERT_TRUE(reachStates(4));
    EXPECT_EQ(statuses(), (QList<SubjectsStatus> { loading, success, loading, success }));
    EXPECT_TRUE(states[1].subjects.isEmpty()) << "the load ended before the add";
    EXPECT_EQ(idsOf(states[3].subjects), (QStringList { "s1" }));
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/courses").size(), 1) << "the reload reads the fresh cache";
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/courses").size(), 1);
}
