/*
 * Drives the group dialog's state holder the way the dialog does: it builds a holder for a new or
 * an edited group, loads it, sends a filled form, then checks the states it passed through, the
 * notice it raised and the rows left in the backend. Loading comes first in each test, because the
 * choices and an edited group's stored slots arrive asynchronously. The fixture's notice list and
 * counter are shared by the holders of one test, so loops clear the notices before each case.
 * Refusals are checked as closely as successes, including what must not be stored or sent.
 */
#include "features/groups/bloc/group_editor_bloc.h"

#include <QTest>

#include "features/groups/data/groups_data_fixture.h"
#include "features/groups/data/groups_repository.h"
#include "features/schedule/data/schedule_repository.h"
#include "features/subjects/data/subjects_repository.h"
#include "support/real_time_limit.h"

namespace {

// The group dialog's state holder over the real repositories, the fake backend and a temporary
// database, signed in to centre "c1" with the subject "math", the room "r1" and the group "g1"
// whose one slot is on Sunday; its notices are recorded.
class GroupEditorBlocTest : public GroupsDataTest
{
protected:
    GroupEditorBlocTest()
    {
        // The subjects are read with their teachers.
        fake.table("teacher_courses");
        fake.addForeignKey("teacher_courses", "course_id", "courses");
        setOnline(true);
        fake.table("classrooms")
            .insert(QJsonObject {
                { "id", "r1" }, { "name", "A1" }, { "capacity", 25 }, { "center_id", centerId } });
        addBackendGroup("g1", { { "group_name", "الأولى" } });
        fake.table("schedules")
            .insert(QJsonObject { { "group_id", "g1" }, { "course_id", "math" }, { "day_of_week", "sunday" },
                { "start_time", "16:00" }, { "end_time", "17:00" }, { "center_id", centerId } });
    }

    // A holder for the group `edited` (none: a new group) whose notices land in `notices`.
    std::unique_ptr<GroupEditorBloc> editor(std::optional<Group> edited = std::nullopt)
    {
        // Rooms come from the real schedule repository, while forgetting the timetable cache is
        // just counted, so a test can tell how many saves asked for it. Both callbacks capture the
        // fixture, so the holder must not outlive it.
        GroupTimetableAccess timetable { .readRooms = [this] { return schedule.getRooms(); },
            .forgetCache = [this] { ++timetableForgotten; } };
        auto bloc
            = std::make_unique<GroupEditorBloc>(std::move(edited), groups, subjects, std::move(timetable));
        // Connected before the holder is handed out, so a notice raised by its first event is
        // recorded too.
        QObject::connect(
            bloc.get(), &GroupEditorBloc::notice, [this](GroupEditorNotice kind, const QString &message) {
                notices.append({ kind, message });
            });
        return bloc;
    }

    // Waits for both flags, since an edited group's slots are read separately from the choices. A
    // failed ASSERT here leaves this helper but not the test that called it.
    static void load(GroupEditorBloc &bloc)
    {
        bloc.add(LoadGroupEditor {});
        ASSERT_TRUE(
            QTest::qWaitFor([&bloc] { return !bloc.state().isLoading && !bloc.state().freshSlotsPending; },
                RealTimeLimit::of(5000)));
    }

    // The form of a new group "المسائية" of "math" meeting on Monday.
    static GroupForm filledForm()
    {
        // Capacity and fee travel as typed text; the saving test reads them back from the stored
        // row as the numbers 20 and 150.
        return { .subjectId = QString("math"),
            .name = "المسائية",
            .gradeLevel = QStringLiteral("الصف الأول الثانوي"),
            .capacityText = "20",
            .feeText = "150",
            .groupType = "group",
            .paymentMethod = "monthly",
            .sessions = { slot(2, "18:00", "19:30") } };
    }

    // Sends the form and waits until the holder is no longer saving; the states it went through
    // are recorded as "saving" and "saved".
    QStringList save(GroupEditorBloc &bloc, GroupForm form)
    {
        QStringList steps;
        // The lambda writes to a local list, hence the disconnect before returning: a holder used
        // for a second save would otherwise write to a list that is gone.
        QObject::connect(&bloc, &StateHolderBase::stateChanged, &bloc, [&bloc, &steps] {
            // The saved flag is looked at first, so a finished save counts as "saved" whatever
            // isSaving says. "editing" means neither flag is set, which is where a refused save
            // ends.
            steps.append(bloc.state().saved ? "saved" : bloc.state().isSaving ? "saving" : "editing");
        });
        bloc.add(SaveGroupForm { std::move(form) });
        // The wait returns at once if isSaving is not yet set, so it relies on the holder entering
        // the saving state before add() returns. EXPECT is used because ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&bloc] { return !bloc.state().isSaving; }, RealTimeLimit::of(5000)));
        QObject::disconnect(&bloc, &StateHolderBase::stateChanged, &bloc, nullptr);
        return steps;
    }

    struct Notice
    {
        GroupEditorNotice kind;
        QString message;
    };

    GroupsRepository groups { NetworkMonitor::instance() };
    SubjectsRepository subjects { NetworkMonitor::instance() };
    ScheduleRepository schedule { NetworkMonitor::instance() };
    QList<Notice> notices;
    int timetableForgotten = 0;
};

} // namespace

TEST_F(GroupEditorBlocTest, ReadsTheChoicesAndAnEditedGroupsSlotsAsStored)
{
    const std::unique_ptr<GroupEditorBloc> creating = editor();
    // The holder reports loading from construction, before any event is sent, while a new group
    // has no slots to wait for.
    EXPECT_TRUE(creating->state().isLoading);
    EXPECT_FALSE(creating->state().freshSlotsPending);
    load(*creating);
    EXPECT_TRUE(creating->state().choicesLoaded);
    EXPECT_EQ(creating->state().subjects, (QList<SubjectChoice> { { "math", "رياضيات" } }));
    ASSERT_EQ(creating->state().rooms.size(), 1);
    EXPECT_EQ(creating->state().rooms[0].name, "A1");
    EXPECT_FALSE(creating->state().freshSessions) << "a new group has no stored slots";
    EXPECT_EQ(creating->subjectNameOf("math"), "رياضيات");
    // An id that is not among the loaded subjects gives an empty name.
    EXPECT_EQ(creating->subjectNameOf("physics"), "");

    // An edited group's slots are read before its schedule can be changed.
    const std::unique_ptr<GroupEditorBloc> editing = editor(newGroup("g1", "الأولى"));
    EXPECT_TRUE(editing->state().freshSlotsPending);
    load(*editing);
    ASSERT_TRUE(editing->state().freshSessions);
    ASSERT_EQ(editing->state().freshSessions->size(), 1);
    EXPECT_EQ(editing->state().freshSessions->first().startTime, "16:00");
}

// The failed read must still clear the pending flag, otherwise load() would run into its time
// limit. The absence of fresh sessions tells the dialog to keep the slots it was given, and the
// cause goes to the log.
TEST_F(GroupEditorBlocTest, AnEditedGroupThatCannotBeReadAfreshStillOpensWithItsOwnSlots)
{
    setOnline(false);
    const std::unique_ptr<GroupEditorBloc> editing = editor(newGroup("unknown", "غير محفوظة"));
    load(*editing);
    EXPECT_FALSE(editing->state().freshSessions);
    EXPECT_FALSE(editing->state().isLoading);
    EXPECT_EQ(linesStartingWith("Error fetching fresh group sessions in dialog: "),
        QStringList { "Error fetching fresh group sessions in dialog: المجموعة غير موجودة محلياً" });
}

TEST_F(GroupEditorBlocTest, SavesOnlineOfflineOrTellsTheRefusalAndKeepsTheForm)
{
    // With this key, saving "الأولى" for "math" collides with the fixture's "g1", and the
    // backend's refusal has to come back as a readable message.
    fake.table("groups").addUniqueKey({ "course_id", "group_name" }, "groups_course_name_key");
    const struct
    {
        const char *name;
        bool online;
        QString groupName;
        QStringList steps;
        Notice told;
        // How far the queue of pending changes grows: 0 when the backend answered, 1 when the save
        // was made offline.
        int queuedAfter;
    } cases[] = {
        { "online", true, "المسائية", { "saving", "saved" }, { GroupEditorNotice::saved, "✅ تم الحفظ بنجاح" },
            0 },
        { "a name the subject has already", true, "الأولى", { "saving", "editing" },
            { GroupEditorNotice::failed, "❌ خطأ: اسم المجموعة مستخدم بالفعل لهذه المادة" }, 0 },
        { "offline", false, "الليلية", { "saving", "saved" },
            { GroupEditorNotice::saved, "✅ تم الحفظ بنجاح" }, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setOnline(c.online);
        notices.clear();
        // The queue is measured as a difference, so a case does not depend on what earlier ones
        // left in it.
        const qsizetype queuedBefore = queued().size();
        const std::unique_ptr<GroupEditorBloc> creating = editor();
        load(*creating);
        GroupForm form = filledForm();
        form.name = c.groupName;

        EXPECT_EQ(save(*creating, form), c.steps);

        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].kind, c.told.kind);
        EXPECT_EQ(notices[0].message, c.told.message);
        EXPECT_EQ(queued().size() - queuedBefore, c.queuedAfter);
    }
    // The online and offline saves count, the refused one does not: 2 of 3 cases.
    EXPECT_EQ(timetableForgotten, 2) << "after each save that went through";
    ASSERT_EQ(rowsOf("groups", "group_name", "المسائية").size(), 1);
    const QJsonObject row = rowsOf("groups", "group_name", "المسائية").first();
    EXPECT_EQ(row.value("max_students").toInt(), 20);
    EXPECT_EQ(row.value("monthly_fee").toDouble(), 150);
    // The new group's id is not known beforehand, so it is taken from the stored row to find its
    // slot.
    EXPECT_EQ(rowsOf("schedules", "group_id", row.value("id")).size(), 1);
    EXPECT_EQ(rowsOf("groups", "group_name", "الأولى").size(), 1) << "the refused one was not stored";
}

TEST_F(GroupEditorBlocTest, AnEditChangesTheStoredGroupAndItsSlots)
{
    const std::unique_ptr<GroupEditorBloc> editing = editor(newGroup("g1", "الأولى"));
    load(*editing);
    GroupForm form = filledForm();
    form.name = "الأولى (معدلة)";
    // Two new slots take the place of the stored Sunday one, so the backend must end with 2 rows;
    // 3 would mean the old slot was kept.
    form.sessions = { slot(1, "10:00", "11:00"), slot(4, "10:00", "11:00") };

    EXPECT_EQ(save(*editing, form), (QStringList { "saving", "saved" }));

    const QList<QJsonObject> rows = rowsOf("groups", "id", "g1");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("group_name"), "الأولى (معدلة)");
    EXPECT_EQ(rowsOf("schedules", "group_id", "g1").size(), 2);
}

// The two refusals come at different stages. A missing slot is told before saving starts, so no
// state change is recorded; a missing subject is found while saving, so the steps are "saving" and
// then "editing".
TEST_F(GroupEditorBlocTest, RefusesAFormWithoutASlotOrASubjectAndStoresNothing)
{
    GroupForm noSlot = filledForm();
    noSlot.sessions.clear();
    GroupForm noSubject = filledForm();
    noSubject.subjectId.reset();
    const struct
    {
        const char *name;
        GroupForm form;
        QStringList steps;
        Notice told;
    } cases[] = {
        { "no slot", noSlot, {},
            { GroupEditorNotice::noSlot, "⚠️ يجب إضافة موعد واحد على الأقل" } },
        { "no subject", noSubject, { "saving", "editing" },
            { GroupEditorNotice::failed, "❌ خطأ: مطلوب اختيار المادة" } },
    };
    // One holder serves both cases, which also shows that it accepts another save after a refusal.
    const std::unique_ptr<GroupEditorBloc> creating = editor();
    load(*creating);
    // Loading has made requests of its own; dropping them lets the final check speak for the saves
    // alone.
    fake.clearRequests();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        EXPECT_EQ(save(*creating, c.form), c.steps);
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].kind, c.told.kind);
        EXPECT_EQ(notices[0].message, c.told.message);
    }
    EXPECT_TRUE(fake.requests().isEmpty());
    EXPECT_TRUE(queued().isEmpty());
}
