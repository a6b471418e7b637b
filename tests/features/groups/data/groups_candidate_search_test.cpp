/*
 * Checks which students the repository offers for a group, in what order, and how filters, search
 * text and failed reads change the list. Each test prepares tables in the fake backend, runs
 * getAvailableStudentsForGroup and compares names in order; some also inspect the requests sent.
 * Online, candidates come from the centre's enrolments, or from its students table when there are
 * none. When the group cannot be read or the network is off, they come from the roster stored
 * locally.
 */
#include "features/groups/data/groups_repository.h"

#include "features/groups/data/groups_data_fixture.h"
#include "features/groups/smart_enrollment_scenario.h"

namespace {

const QString firstSecondary = QStringLiteral("الصف الأول الثانوي");

// Holds two students besides the shared candidates who must stay out: one whose enrolment was
// rejected and one of centre "c2". "member" is left out as well, being in the target already.
class GroupsCandidateSearchTest : public GroupsDataTest
{
protected:
    GroupsCandidateSearchTest()
    {
        setOnline(true);
        addBackendGroup("target",
            { { "day_of_week", 0 }, { "start_time", "16:00" }, { "end_time", "17:30" },
                { "grade_level", firstSecondary } });
        addBackendGroup("morning", { { "day_of_week", 0 }, { "start_time", "10:00" } });
        SmartEnrollmentScenario::addCandidates(fake, centerId);
        addBackendMembership("adam", "morning");
        addBackendMembership("member", "target");
        addBackendStudent("refused", "Refused", centerId, { { "status", "rejected" } });
        addBackendStudent("elsewhere", "Elsewhere", "c2");
    }

    void addStudent(const QString &id, const QString &name, const QJsonValue &grade, const QString &phone)
    {
        SmartEnrollmentScenario::addStudent(fake, centerId, id, name, grade, phone);
    }

    // Keeps the order of the answer, so each comparison of names also checks the sorting.
    QStringList namesFor(CandidateSearch search)
    {
        QStringList names;
        for (const SmartStudentOption &option :
            await(repository.getAvailableStudentsForGroup(std::move(search))))
            names.append(option.fullName);
        return names;
    }

    GroupsRepository repository { NetworkMonitor::instance() };
};

} // namespace

TEST_F(GroupsCandidateSearchTest, OffersTheCentresOtherStudentsThoseWithAConflictLast)
{
    const QList<SmartStudentOption> options
        = await(repository.getAvailableStudentsForGroup({ .groupId = "target" }));

    QStringList names;
    for (const SmartStudentOption &option : options)
        names.append(option.fullName);
    // By name Adam would come first; his other Saturday group moves him behind those without a
    // conflict.
    EXPECT_EQ(names, (QStringList { "Alice", "bob", "سارة", "Adam" }));
    const SmartStudentOption &adam = options.last();
    EXPECT_TRUE(adam.hasConflict) << "another group on the same weekday, whatever its hours";
    EXPECT_EQ(adam.currentGroupsCount, 1);
    EXPECT_EQ(adam.phone, "01004440000");
    EXPECT_FALSE(options.first().hasConflict);
    EXPECT_EQ(options.first().currentGroupsCount, 0);
}

TEST_F(GroupsCandidateSearchTest, NarrowsByTheFilterAndTheSearchText)
{
    // Adam is active in the subject but not of the target's grade, and Bob has dropped it. The
    // sameCourse case therefore keeps only Alice, which shows that both the status and the grade
    // count.
    fake.table("student_courses")
        .insert(QJsonArray {
            QJsonObject { { "student_id", "alice" }, { "course_id", "math" }, { "status", "active" },
                { "center_id", centerId } },
            QJsonObject { { "student_id", "adam" }, { "course_id", "math" }, { "status", "active" },
                { "center_id", centerId } },
            QJsonObject { { "student_id", "bob" }, { "course_id", "math" }, { "status", "dropped" },
                { "center_id", centerId } },
        });
    const struct
    {
        const char *name;
        CandidateSearch search;
        QStringList names;
    } cases[] = {
        { "no groups", { .groupId = "target", .filterType = StudentFilterType::noGroups },
            { "Alice", "bob", "سارة" } },
        { "a search text in capitals", { .groupId = "target", .searchQuery = "AL" }, { "Alice" } },
        { "digits of a phone", { .groupId = "target", .searchQuery = "2220" }, { "bob" } },
        { "the group's grade; a candidate without one stays",
            { .groupId = "target", .filterType = StudentFilterType::sameStage }, { "Alice", "bob", "سارة" } },
        { "the subject's active students of the grade",
            { .groupId = "target", .filterType = StudentFilterType::sameCourse }, { "Alice" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(namesFor(c.search), c.names);
    }

    // A subject without active students filters nothing.
    fake.table("student_courses").clear();
    // Adam is back although his grade differs, so the grade is not applied either once the subject
    // has no active students.
    EXPECT_EQ(namesFor({ .groupId = "target", .filterType = StudentFilterType::sameCourse }),
        (QStringList { "Alice", "bob", "سارة", "Adam" }));
}

TEST_F(GroupsCandidateSearchTest, ComparesGradesByStageAndYear)
{
    // Without a grade of its own the group leaves the decision to filterByStage, which each case
    // sets.
    addBackendGroup("ungraded", { { "grade_level", QJsonValue::Null } });
    // Short and long spellings match when stage and year agree, as "2ب" does with the second
    // primary year. The same stage in another year is dropped, and so is the same year in another
    // stage. An empty grade on the group's side or a blank one on the candidate's keeps the
    // student.
    const struct
    {
        const char *group;
        const char *candidate;
        bool kept;
    } cases[] = {
        { "الصف الثاني الابتدائي", "2ب", true },
        { "الصف الأول الثانوي", "1ث", true },
        { "الصف السادس الابتدائي", "الصف الرابع الابتدائي", false },
        { "الصف الأول الثانوي", "الصف الأول الإعدادي", false },
        { "", "الصف الأول الإعدادي", true },
        { "الصف الأول الإعدادي", " ", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.group) + " / " + c.candidate);
        // Leaves "One" as the only enrolment, so the answer is either that name or nothing. The
        // table must not stay empty, as the students table would then be read instead.
        fake.table("student_enrollments").clear();
        addStudent("one", "One", QString::fromUtf8(c.candidate), "0100");
        // The group names no grade: the dialog passes the one to use.
        const QStringList names = namesFor({ .groupId = "ungraded",
            .filterType = StudentFilterType::sameStage,
            .filterByStage = QString::fromUtf8(c.group) });
        EXPECT_EQ(names, c.kept ? QStringList { "One" } : QStringList {});
    }
}

TEST_F(GroupsCandidateSearchTest, AnotherCentresGroupOffersNobody)
{
    // The group belongs to "c2" while the user is signed in to "c1"; the list ends empty before
    // either student route is read.
    addBackendGroup("foreign", {}, "c2");
    fake.clearRequests();
    EXPECT_TRUE(namesFor({ .groupId = "foreign" }).isEmpty());
    EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/students").isEmpty());
    EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/student_enrollments").isEmpty());
}

TEST_F(GroupsCandidateSearchTest, WithoutCentreEnrolmentsTheStudentsTableIsReadForThisCentreOnly)
{
    // With the enrolments go the status and the grade. "Refused" therefore appears and Adam passes
    // the grade filter, while his conflict, which comes from the memberships, still puts him last.
    fake.table("student_enrollments").clear();
    fake.clearRequests();
    EXPECT_EQ(namesFor({ .groupId = "target", .filterType = StudentFilterType::sameStage }),
        (QStringList { "Alice", "Refused", "bob", "سارة", "Adam" }))
        << "no grades, so no grade filter";
    // Checks each read for the centre's filter, since the names alone would not show a wider read
    // whose extra rows were discarded afterwards.
    for (const FakeRequest &request : fake.requestsTo("GET", "/rest/v1/students"))
        EXPECT_EQ(request.param("center_id"), "eq.c1") << "no read of other centres' students";
}

TEST_F(GroupsCandidateSearchTest, ReadsTheGroupsOfManyMembershipsInListsOfAHundred)
{
    for (int i = 0; i < 150; ++i) {
        // Pads the number to three digits, so 7 gives "g007". The groups meet on day 3, not on the
        // target's day 0, so Alice gets no conflict and stays first.
        const QString id = QStringLiteral("g%1").arg(i, 3, 10, QLatin1Char('0'));
        addBackendGroup(id, { { "day_of_week", 3 }, { "start_time", "12:00" } });
        addBackendMembership("alice", id);
    }
    fake.clearRequests();

    const QList<SmartStudentOption> options
        = await(repository.getAvailableStudentsForGroup({ .groupId = "target" }));

    int listReads = 0;
    // Counts only reads that ask for a list of ids. Alice's 150 groups and Adam's one exceed a
    // single list of 100 but fit in two.
    for (const FakeRequest &request : fake.requestsTo("GET", "/rest/v1/groups"))
        listReads += request.param("id").startsWith("in.") ? 1 : 0;
    EXPECT_EQ(listReads, 2);
    EXPECT_EQ(options.first().fullName, "Alice");
    EXPECT_EQ(options.first().currentGroupsCount, 150);
}

TEST_F(GroupsCandidateSearchTest, OfflineOrWithoutTheGroupTheCachedRosterIsOffered)
{
    SmartEnrollmentScenario::saveOfflineRoster();
    // Puts the membership in the local database too, because the backend's row cannot be consulted
    // in the offline search.
    repository._saveEnrollmentToDrift("m1", "target", "member", clock->now(), "active", true);

    // Passes the noGroups filter each time and checks that every cached student shows zero groups
    // and no conflict: the local list carries neither.
    const auto offered = [&](const QString &searchText) {
        QStringList shown;
        for (const SmartStudentOption &option :
            await(repository.getAvailableStudentsForGroup({ .groupId = "target",
                                                            .filterType = StudentFilterType::noGroups,
                                                            .searchQuery = searchText }))) {
            EXPECT_EQ(option.currentGroupsCount, 0);
            EXPECT_FALSE(option.hasConflict);
            shown.append(option.fullName);
        }
        return shown;
    };

    // The group cannot be read: the local list, not an empty one.
    fake.failRoute("GET", "/rest/v1/groups", 503);
    EXPECT_EQ(offered(""), (QStringList { "Zed", "أمل" }));
    EXPECT_TRUE(console.contains("   Falling back to local cache..."));

    setOnline(false);
    EXPECT_EQ(offered(""), (QStringList { "Zed", "أمل" })) << "the roster's order, the filter unused";
    // A small "z" finds "Zed", so the local search ignores case as the online one does; the next
    // line matches by phone digits.
    EXPECT_EQ(offered("z"), (QStringList { "Zed" }));
    EXPECT_EQ(offered("0122"), (QStringList { "أمل" }));
}
