/*
 * Exercises the groups list from loading and filtering to searching, deleting and reacting to a
 * saved group. Events go to one holder, and the tests compare its state with the requests that
 * reached the fake backend, since a right list alone does not show whether it was read afresh or
 * taken from memory. For that reason the recorded requests are cleared just before the step under
 * test. Work that the loading flag does not cover, such as recounting the centre's figures, is
 * waited for separately.
 */
#include "features/groups/bloc/groups_management_bloc.h"

#include <QTest>

#include "core/providers/center_provider.h"
#include "features/groups/data/groups_data_fixture.h"
#include "features/groups/data/groups_repository.h"
#include "features/subjects/data/subjects_repository.h"
#include "support/real_time_limit.h"

namespace {

// The groups management screen's state holder over the real repositories, the fake backend and a
// temporary database, signed in to centre "c1" with the groups "Algebra" (active) and "Geometry"
// (full); its notices are recorded.
class GroupsManagementBlocTest : public GroupsDataTest
{
protected:
    GroupsManagementBlocTest()
    {
        // The subjects are read with their teachers.
        fake.table("teacher_courses");
        fake.addForeignKey("teacher_courses", "course_id", "courses");
        setOnline(true);
        addBackendGroup("g1", { { "group_name", "Algebra" }, { "created_at", "2026-01-02T10:00:00Z" } });
        addBackendGroup("g2", { { "group_name", "Geometry" }, { "status", "full" } });
        // The centre is ready before any test sends an event, so its first reads do not mix with
        // the ones being checked.
        await(center.initialize());
        QObject::connect(&bloc, &GroupsManagementBloc::notice,
            [this](GroupsManagementNotice kind, const QString &message) {
                notices.append({ kind, message });
            });
    }

    // Sends `event` and waits until no read of the groups runs.
    void send(GroupsManagementEvent event)
    {
        // An event that does not set the loading flag makes this return at once, so its effects
        // need a wait of their own.
        bloc.add(std::move(event));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !bloc.state().loading; }, RealTimeLimit::of(5000)));
    }

    static QStringList namesOf(const QList<Group> &groups)
    {
        QStringList names;
        for (const Group &group : groups)
            names.append(group.groupName);
        return names;
    }

    // The status filter of every read of the groups since the requests were cleared ("" for none).
    QStringList groupReads() const
    {
        // An empty list means no read at all, while a list holding one "" means one read without a
        // status filter.
        QStringList reads;
        for (const FakeRequest &request : fake.requests()) {
            // Deletions go through a POST to another path, so they are not counted as reads.
            if (request.method == "GET" && request.path == "/rest/v1/groups")
                reads.append(request.param("status").isNull() ? QString("") : request.param("status"));
        }
        return reads;
    }

    // Whether the centre's figures were read again since the requests were cleared.
    bool recounted() const
    {
        // A request to this path is taken as the sign of a recount.
        for (const FakeRequest &request : fake.requests()) {
            if (request.path == "/rest/v1/teacher_enrollments")
                return true;
        }
        return false;
    }

    struct Notice
    {
        GroupsManagementNotice kind;
        QString message;
    };

    CenterProvider center;
    GroupsRepository groups { NetworkMonitor::instance() };
    SubjectsRepository subjects { NetworkMonitor::instance() };
    // Declared after the repositories and the centre it is built from, so it is created after them
    // and destroyed before them.
    GroupsManagementBloc bloc { groups, subjects, center };
    QList<Notice> notices;
};

} // namespace

TEST_F(GroupsManagementBlocTest, ReadsWithTheChosenFiltersAndNarrowsByTheSearchInMemory)
{
    send(LoadGroupSubjects {});
    // The loading flag follows the groups, not the subjects, so the subjects are awaited by their
    // arrival.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !bloc.state().subjects.isEmpty(); }, RealTimeLimit::of(5000)));
    EXPECT_EQ(bloc.state().subjects, (QList<SubjectChoice> { { "math", "رياضيات" } }));

    send(LoadManagedGroups {});
    EXPECT_EQ(namesOf(bloc.state().groups), (QStringList { "Algebra", "Geometry" }));

    fake.clearRequests();
    send(ChooseGroupFilters { { .status = GroupStatus::active } });
    EXPECT_EQ(groupReads(), QStringList { "eq.active" });
    EXPECT_EQ(namesOf(bloc.state().groups), QStringList { "Algebra" });
    EXPECT_EQ(bloc.state().filters.status, GroupStatus::active);

    // The search narrows what the last read brought; nothing is read again.
    fake.clearRequests();
    // "ALG" finds "Algebra" whatever the case of the letters. "geo" finds nothing, because
    // "Geometry" is full and the active filter left it out of the last read. "رياض" matches the
    // subject's name "رياضيات" rather than the group's, and an empty text shows the whole filtered
    // list again.
    const struct
    {
        const char *text;
        QStringList shown;
    } searches[]
        = { { "ALG", { "Algebra" } }, { "geo", {} }, { "رياض", { "Algebra" } }, { "", { "Algebra" } } };
    for (const auto &search : searches) {
        SCOPED_TRACE(search.text);
        send(SearchManagedGroups { search.text });
        EXPECT_EQ(namesOf(bloc.state().shownGroups()), search.shown);
    }
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(GroupsManagementBlocTest, AnAnswerOvertakenByANewerReadIsDropped)
{
    send(LoadManagedGroups {});
    // The active list answers late, after the full list that was asked for later.
    const std::shared_ptr<FakeGate> active = fake.holdWhere(
        [](const FakeRequest &request) { return request.param("status") == u"eq.active"; }, 1);
    // Counting starts after the first load, so the newer read accounts for the single load
    // expected at the end.
    int loads = 0;
    QObject::connect(&bloc, &GroupsManagementBloc::groupsLoaded, [&loads] { ++loads; });

    bloc.add(ChooseGroupFilters { { .status = GroupStatus::active } });
    // The older read must have reached the backend before the newer one is sent, or their order
    // would be left to chance.
    ASSERT_TRUE(QTest::qWaitFor([&] { return active->waiting() == 1; }, RealTimeLimit::of(5000)));
    // This returns while the active read is still held, so loading ends with the newest read and
    // does not wait for an overtaken one.
    send(ChooseGroupFilters { { .status = GroupStatus::full } });
    EXPECT_EQ(namesOf(bloc.state().groups), QStringList { "Geometry" });

    active->release();
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    // Gives the holder time to handle the late answer; checking sooner could pass merely because
    // it had not arrived yet.
    QTest::qWait(50);
    EXPECT_EQ(namesOf(bloc.state().groups), QStringList { "Geometry" });
    EXPECT_EQ(bloc.state().filters.status, GroupStatus::full);
    EXPECT_FALSE(bloc.state().loading);
    EXPECT_EQ(loads, 1) << "the overtaken answer is not told as a load";
}

TEST_F(GroupsManagementBlocTest, ADeletionTellsItsOutcomeAndOnlyASuccessReloadsAndRecounts)
{
    const struct
    {
        const char *name;
        bool online;
        bool refused;
        // For the refusal this holds just the opening of the message, hence the comparison by
        // prefix below.
        Notice told;
        QStringList readsAfter;
        bool recountedAfter;
        QStringList namesAfter;
    } cases[] = {
        { "refused", true, true, { GroupsManagementNotice::deleteFailed, "خطأ: " }, {}, false,
            { "Algebra", "Geometry" } },
        { "online", true, false, { GroupsManagementNotice::deleted, "تم حذف المجموعة بنجاح" }, { "" }, true,
            { "Geometry" } },
        // Offline the deletion is queued and the list read from this machine.
        { "offline", false, false, { GroupsManagementNotice::deleted, "تم حذف المجموعة بنجاح" }, {}, true,
            { "Geometry" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have deleted the group, so its deletion mark is removed. The forced
        // read that follows, made online, brings it back into the list, which the offline case
        // then depends on.
        fake.table("groups").update("id", "g1", QJsonObject { { "deleted_at", QJsonValue::Null } });
        setOnline(true);
        send(LoadManagedGroups { true });
        setOnline(c.online);
        if (c.refused)
            fake.failRoute("POST", "/rest/v1/rpc/safe_delete_group", 400,
                QJsonObject { { "code", "P0001" }, { "message", "group has payments" } }, 1);
        notices.clear();
        fake.clearRequests();
        const qsizetype queuedBefore = queued().size();

        // Sent without send(), since the list is not yet loading while the deletion itself runs.
        // The outcome is awaited first, then the reload, then the remaining answers, which include
        // the recount.
        bloc.add(DeleteManagedGroup { newGroup("g1", "Algebra") });
        ASSERT_TRUE(QTest::qWaitFor([this] { return !notices.isEmpty(); }, RealTimeLimit::of(5000)));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !bloc.state().loading; }, RealTimeLimit::of(5000)));
        ASSERT_TRUE(FakeBackendClient::waitForAnswers());

        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].kind, c.told.kind);
        EXPECT_TRUE(notices[0].message.startsWith(c.told.message)) << qPrintable(notices[0].message);
        if (c.refused) {
            // The user is told that the server refused and that the reason is in the system log.
            EXPECT_TRUE(notices[0].message.endsWith("رفض الخادم هذا الطلب، وسببه مكتوب في سجل النظام."))
                << qPrintable(notices[0].message);
        }
        EXPECT_EQ(groupReads(), c.readsAfter);
        // Offline the figures are still asked for, so this is true there although no read of the
        // groups was recorded.
        EXPECT_EQ(recounted(), c.recountedAfter);
        EXPECT_EQ(namesOf(bloc.state().groups), c.namesAfter);
        EXPECT_EQ(queued().size() - queuedBefore, c.online ? 0 : 1);
    }
}

TEST_F(GroupsManagementBlocTest, ASavedGroupIsReadAfreshAndOnlyANewOneRecountsTheCentre)
{
    send(LoadManagedGroups {});
    for (const bool created : { true, false }) {
        SCOPED_TRACE(created ? "created" : "edited");
        fake.clearRequests();
        // The cache is fresh: only a forced read asks the backend.
        send(ManagedGroupSaved { .created = created });
        // The recount may still be running when the list is ready; without this wait, the edited
        // case could miss an unwanted one.
        ASSERT_TRUE(FakeBackendClient::waitForAnswers());
        EXPECT_EQ(groupReads(), QStringList { "" });
        // A new group changes the centre's figures, while an edit just needs the list read again.
        EXPECT_EQ(recounted(), created);
    }
}
