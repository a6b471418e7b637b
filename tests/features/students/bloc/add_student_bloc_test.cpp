/*
 * Two kinds of test for the add-student form: a table test of the form's own validation, then
 * fixture tests that drive the state holder by events. An event goes in through add(), the
 * repositories carry it to the fake backend or the local database, and the outcome comes back as a
 * state change, kept in steps, or as a notice, kept in notices. Subjects and groups are put into
 * the backend before open(), because the form's load reads them. Work that crosses the backend is
 * waited for with the event loop running, while refusals and closing events can be checked
 * straight after add().
 */
#include "features/students/bloc/add_student_bloc.h"

#include <QFile>
#include <QTest>

#include "../data/students_data_fixture.h"
#include "features/students/data/students_repository.h"
#include "features/subjects/data/subjects_local_source.h"
#include "features/subjects/data/subjects_repository.h"
#include "platform/key_value_store.h"
#include "support/real_time_limit.h"

namespace {

// Shared by filled() and addGroup(), so that a saved student and a group have the same grade.
const QString firstSecondary = QStringLiteral("الصف الأول الثانوي");

// The add-student form's state holder over the real repositories, the fake backend and a
// temporary database, online, signed in to centre "c1"; its states and notices are recorded.
class AddStudentBlocTest : public StudentsDataTest
{
protected:
    AddStudentBlocTest()
    {
        setOnline(true);
        registerRoster();
        for (const char *name : { "teacher_courses", "parents" })
            fake.table(name);
        fake.addForeignKey("teacher_courses", "course_id", "courses");
        // Replies with an empty object whatever the arguments, so these tests say nothing about
        // what an invoice contains.
        fake.registerProcedure(
            "get_or_create_student_invoice", [](const FakeCall &) -> FakeReply { return QJsonObject {}; });
    }

    // A holder for the form, editing `student` when given; loaded.
    void open(std::optional<Student> student = std::nullopt)
    {
        bloc = std::make_unique<AddStudentBloc>(students, subjects, std::move(student));
        // Connected before the load event, so the load's own change is recorded too: the add tests
        // find one editing in steps after open(). An entry is made for each state change, even
        // when the step stays the same, as when a subject is toggled.
        QObject::connect(
            bloc.get(), &StateHolderBase::stateChanged, [this] { steps.append(bloc->state().step); });
        QObject::connect(bloc.get(), &AddStudentBloc::notice, [this](const QString &message, bool isFailure) {
            notices.append({ message, isFailure });
        });
        bloc->add(LoadStudentForm {});
        reach(AddStudentStep::editing);
    }

    void reach(AddStudentStep step)
    {
        // On a timeout ASSERT_TRUE leaves only this helper; the calling test goes on with the
        // failure recorded, and the message names the step the holder was stuck in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().step == step; }, RealTimeLimit::of(5000)))
            << qPrintable(toString(bloc->state().step));
    }

    void addSubject(const QString &id, const QString &name)
    {
        fake.table("courses").insert(
            QJsonObject { { "id", id }, { "name", name }, { "center_id", centerId } });
    }
    void addGroup(const QString &id, const QString &course)
    {
        // Active, in the fixture's centre and of the form's grade. The name is built from the id,
        // so "ga" appears in the placement report as "مجموعة ga".
        fake.table("groups").insert(
            QJsonObject { { "id", id }, { "group_name", "مجموعة " + id }, { "course_id", course },
                { "center_id", centerId }, { "status", "active" }, { "grade_level", firstSecondary } });
    }

    static StudentForm filled(const QString &name = QStringLiteral("Omar Said"))
    {
        // Passes validation as it is, with no discount, so a test that wants a refusal spoils one
        // field.
        StudentForm form;
        form.name = name;
        form.phone = "01012345678";
        form.parentPhone = "01112345678";
        form.stage = firstSecondary;
        return form;
    }

    // Returns without waiting for the backend; the caller waits for a step or a notice.
    void save(StudentForm form) { bloc->add(SaveStudentForm { std::move(form) }); }

    struct Notice
    {
        QString message;
        bool isFailure;
        // Lets whole lists of notices be compared, text and failure flag together.
        bool operator==(const Notice &) const = default;
    };

    // Declared before the holder built on them: members are destroyed in reverse order, so the
    // holder goes first. The enroller is shared with the fixture, which lets a test count its
    // calls.
    StudentsRepository students { NetworkMonitor::instance(),
        std::make_shared<StudentsRemoteSource>(enroller) };
    SubjectsRepository subjects { NetworkMonitor::instance() };
    std::unique_ptr<AddStudentBloc> bloc;
    QList<AddStudentStep> steps;
    QList<Notice> notices;
};

using enum AddStudentStep;

} // namespace

TEST(StudentForm, RefusesTheFirstRuleItBreaks)
{
    Student ali;
    ali.id = "s1";
    ali.name = "Ali";
    // Starts from a form that passes and applies one change, so the refusal in each case can only
    // come from that change.
    const auto with = [](auto change) {
        StudentForm form;
        form.name = "Omar";
        form.phone = "01012345678";
        // The blanks around the parent's number are deliberate: they are accepted here, while a
        // blank before the student's own number is refused below.
        form.parentPhone = " 01112345678 ";
        form.stage = firstSecondary;
        change(form);
        return form;
    };
    // An empty ownId stands for a new student. With "s1" the existing Ali is left out of the name
    // check, so the name Ali passes. The limit of 100 holds for percentages only: "120" is refused
    // as a percentage and accepted as a fixed amount, while "0" is refused even as a fixed amount.
    const struct
    {
        const char *name;
        StudentForm form;
        QString ownId;
        std::optional<QString> refusal;
    } cases[] = {
        { "a form that passes", with([](StudentForm &) {}), {}, std::nullopt },
        { "a blank name", with([](StudentForm &f) { f.name = "  "; }), {}, "يرجى إدخال اسم الطالب" },
        { "a blank before the phone", with([](StudentForm &f) { f.phone = " 01012345678"; }), {},
            "يرجى إدخال رقم هاتف صالح" },
        { "no grade", with([](StudentForm &f) { f.stage.clear(); }), {}, "يرجى اختيار المرحلة الدراسية" },
        { "a short parent phone", with([](StudentForm &f) { f.parentPhone = "0111"; }), {},
            "يرجى إدخال رقم هاتف ولي الأمر بشكل صالح" },
        { "a name taken, case and blanks aside", with([](StudentForm &f) { f.name = " ALI "; }), {},
            "هذا الاسم موجود بالفعل" },
        { "the edited student keeps their own name", with([](StudentForm &f) { f.name = "Ali"; }), "s1",
            std::nullopt },
        { "a discount without a value", with([](StudentForm &f) { f.discountType = "fixed"; }), {}, "مطلوب" },
        { "a discount of 0", with([](StudentForm &f) { f.discountType = "fixed", f.discountValue = "0"; }),
            {}, "قيمة غير صالحة" },
        { "a percentage above 100",
            with([](StudentForm &f) { f.discountType = "percentage", f.discountValue = "120"; }), {},
            "النسبة لا تزيد عن 100%" },
        { "a fixed amount above 100",
            with([](StudentForm &f) { f.discountType = "fixed", f.discountValue = "120"; }), {},
            std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.form.firstRefusal({ ali }, c.ownId), c.refusal);
    }
}

TEST_F(AddStudentBlocTest, ARefusedFormIsToldEachTimeAndSendsNothing)
{
    addBackendStudent("s1", "Ali");
    open();
    // Counted after open(), so that the changes made by loading are left out.
    const qsizetype stepsBefore = steps.size();
    // The same refusal twice must give two notices. No wait follows these saves, so a refusal has
    // to be told before add() returns.
    save(filled(" ali "));
    save(filled(" ali "));
    // The name Omar Said is free, so the missing grade is the first rule broken.
    StudentForm noGrade = filled();
    noGrade.stage.clear();
    save(noGrade);
    EXPECT_EQ(notices,
        (QList<Notice> { { "هذا الاسم موجود بالفعل", true }, { "هذا الاسم موجود بالفعل", true },
            { "يرجى اختيار المرحلة الدراسية", true } }));
    EXPECT_EQ(steps.size(), stepsBefore) << "the form stays as it was";
    EXPECT_TRUE(fake.requestsTo("POST", "/rest/v1/students").isEmpty());
}

TEST_F(AddStudentBlocTest, AnOnlineAddLeadsThroughThePlacementReportAndTheCodesToTheStudentsList)
{
    addSubject("a", "Arabic");
    addSubject("b", "Biology");
    // Only Arabic gets a group; Biology is left without one so that the report has an unassigned
    // entry.
    addGroup("ga", "a");
    open();
    EXPECT_TRUE(bloc->state().selectedSubjectIds.isEmpty()) << "two subjects: none chosen for the user";
    // Traced: b gives [b], a gives [b, a], b again removes it and leaves [a], and the last b gives
    // [a, b].
    for (const char *id : { "b", "a", "b", "b" })
        bloc->add(ToggleStudentSubject { id });
    EXPECT_EQ(bloc->state().selectedSubjectIds, (QStringList { "a", "b" })) << "one chosen again goes last";
    // Drops the changes from loading and toggling, so the list checked at the end begins with
    // saving.
    steps.clear();

    save(filled());
    reach(placementReport);
    const AddStudentState &report = bloc->state();
    ASSERT_EQ(report.placementReport.size(), 2);
    EXPECT_EQ(report.placementReport[0].groupName, "مجموعة ga");
    EXPECT_FALSE(report.placementReport[1].assigned);
    // The codes are already in the state while the report is shown; only their step and their log
    // line wait until it is closed.
    ASSERT_TRUE(report.codes);
    const std::optional<QJsonObject> stored = fake.table("students").find("full_name", "Omar Said");
    ASSERT_TRUE(stored);
    // Online, the student handed on carries the id of the backend's row.
    EXPECT_EQ(report.codes->student.id, stored->value("id").toString());
    EXPECT_TRUE(console.contains("[STUDENT_FLOW] ✅ تمت إضافة الطالب بنجاح!"));
    EXPECT_FALSE(console.contains("[INVITATION_CODE]")) << "the codes come after the report is read";

    // Closing the report needs no backend answer, so the next step is read without a wait.
    bloc->add(PlacementReportClosed {});
    EXPECT_EQ(bloc->state().step, invitationCodes);
    EXPECT_EQ(bloc->state().codes->studentCode, "INV-1");
    EXPECT_EQ(bloc->state().codes->parentCode, "PAR-1");
    EXPECT_TRUE(console.contains("[INVITATION_CODE] كود الطالب: INV-1"));
    bloc->add(InvitationCodesClosed {});
    EXPECT_EQ(steps, (QList<AddStudentStep> { saving, placementReport, invitationCodes, openStudentsList }));
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(AddStudentBlocTest, AnAddTheBackendRefusesGoesBackToTheFormWithItsText)
{
    addSubject("a", "Arabic");
    open();
    EXPECT_EQ(bloc->state().selectedSubjectIds, (QStringList { "a" })) << "a lone subject is chosen";
    // 42501 is PostgreSQL's code for insufficient privilege; the notice must end in the permission
    // text and not in the raw message.
    fake.failRoute("POST", "/rest/v1/students", 403,
        QJsonObject { { "code", "42501" }, { "message", "permission denied for table students" } });
    save(filled());
    // Waits for the notice and not for editing, since editing is also the step before the save and
    // cannot by itself show that the save has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, RealTimeLimit::of(5000)));
    EXPECT_EQ(bloc->state().step, editing);
    EXPECT_EQ(steps, (QList<AddStudentStep> { editing, saving, editing }));
    EXPECT_TRUE(notices[0].isFailure);
    EXPECT_TRUE(notices[0].message.startsWith("خطأ في حفظ البيانات: ")) << qPrintable(notices[0].message);
    EXPECT_TRUE(notices[0].message.endsWith("ليست لديك صلاحية لهذا الإجراء."))
        << qPrintable(notices[0].message);
    EXPECT_EQ(console.linesStartingWith("[STUDENT_FLOW] ❌ خطأ في عملية الحفظ: ").size(), 1);
    EXPECT_FALSE(bloc->state().codes);
    // A refused insert must stop the whole chain: no enrolment in the backend and no student row
    // in the local database.
    EXPECT_TRUE(fake.table("student_courses").count() == 0) << "nothing is placed";
    EXPECT_TRUE(database->students().select().isEmpty());

    // The refusal is lifted and the roster registered again, then the same holder saves without
    // being reopened, which shows that a failure leaves it usable.
    fake.clearRouteRules();
    registerRoster();
    save(filled());
    reach(placementReport);
}

TEST_F(AddStudentBlocTest, OfflineAnAddIsQueuedAndGoesStraightToTheCodesWithoutThem)
{
    addSubject("a", "Arabic");
    addSubject("b", "Biology");
    open();
    // Goes offline only after open(), so the subjects were loaded online.
    setOnline(false);
    bloc->add(ToggleStudentSubject { "b" });
    save(filled());
    reach(invitationCodes);
    // The first editing comes from loading, the second from the toggle.
    EXPECT_EQ(steps, (QList<AddStudentStep> { editing, editing, saving, invitationCodes }))
        << "no placement offline";
    const NewStudentCodes codes = *bloc->state().codes;
    EXPECT_FALSE(codes.studentCode);
    EXPECT_FALSE(codes.parentCode);
    EXPECT_TRUE(console.contains("[INVITATION_CODE] كود الطالب: null"));
    const QList<StudentData> rows = database->students().select();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, codes.student.id);
    // The student's own code is made locally and starts with STD. It is separate from
    // codes.studentCode, the invitation code, which stays empty offline.
    EXPECT_TRUE(codes.student.studentCode.value_or("").startsWith("STD"));
    // Order matters: the update carrying the subjects refers to a student that the create has to
    // make first.
    const QList<SyncOperation> queued = sync->queue().operations();
    ASSERT_EQ(queued.size(), 2);
    EXPECT_EQ(queued[0].type, SyncOperationType::Create);
    EXPECT_EQ(queued[1].type, SyncOperationType::Update) << "the subjects follow the create";
}

TEST_F(AddStudentBlocTest, AnAddStillPlacesTheStudentWhenTheHolderHasGoneMeanwhile)
{
    addSubject("a", "Arabic");
    addGroup("ga", "a");
    open();
    // The gate keeps the insert unanswered, so the holder can be destroyed in the middle of the
    // save.
    const std::shared_ptr<FakeGate> insert = fake.holdRoute("POST", "/rest/v1/students", 1);
    save(filled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return insert->waiting() == 1; }, RealTimeLimit::of(5000)));
    bloc.reset();
    insert->release();
    // Parsed as (!count) == 0, which is true once a row exists: a count of 0 gives 1 == 0, false,
    // and a count of 1 gives 0 == 0, true.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !fake.table("student_courses").count() == 0; }, RealTimeLimit::of(5000)));
    // Lets the remaining answers arrive before the calls are counted, so a second enrolment would
    // be seen.
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    EXPECT_EQ(enroller->calls.size(), 1);
    // The connections ended with the holder, so nothing is recorded after saving.
    EXPECT_EQ(steps, (QList<AddStudentStep> { editing, saving }));
}

TEST_F(AddStudentBlocTest, AnEditSavesThenClosesAndARefusedOneStaysOpen)
{
    addBackendStudent("s1", "Ali", centerId, QJsonObject { { "grade_level", firstSecondary } },
        QJsonObject { { "phone", "01012345678" } });
    addSubject("a", "Arabic");
    addSubject("b", "Biology");
    fake.table("student_courses")
        .insert(QJsonObject { { "student_id", "s1" }, { "course_id", "b" }, { "center_id", centerId },
            { "status", "active" } });
    Student ali = await(students.getStudent("s1"));
    open(ali);
    EXPECT_EQ(bloc->state().loadedSubjectIds, (QStringList { "b" }));
    EXPECT_EQ(bloc->state().selectedSubjectIds, (QStringList { "b" }));

    fake.failRoute("PATCH", "/rest/v1/students", 403, QJsonObject { { "message", "permission denied" } });
    // Ali is the student's own name, so validation lets it through and the refusal comes from the
    // backend.
    save(filled("Ali"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, RealTimeLimit::of(5000)));
    EXPECT_EQ(bloc->state().step, editing);
    EXPECT_TRUE(notices[0].isFailure);

    fake.clearRouteRules();
    registerRoster();
    // Takes b out, the only subject chosen, so the next save goes out with an empty choice.
    bloc->add(ToggleStudentSubject { "b" });
    save(filled("Ali Hassan"));
    reach(closeSaved);
    // Checks the last notice because the earlier refusal is still in the list.
    EXPECT_EQ(notices.last(), (Notice { "تم تحديث بيانات الطالب بنجاح ✅", false }));
    EXPECT_EQ(fake.table("students").find("id", "s1")->value("full_name").toString(), "Ali Hassan");
    EXPECT_EQ(fake.table("student_courses").find("course_id", "b")->value("status").toString(), "active")
        << "no subject chosen changes no enrolment";
    EXPECT_FALSE(bloc->state().codes) << "an edit has no codes to show";
}

TEST_F(AddStudentBlocTest, AFailedReadLeavesItsListEmptyAndTheFormStillOpens)
{
    // Offline with nothing cached and a local database that cannot be opened: the subjects read fails.
    addSubject("a", "Arabic");
    setOnline(false);
    // Without this, a list of subjects cached earlier could answer the read, and it would not
    // fail.
    KeyValueStore::instance().remove(SubjectsLocalSource::_composeKey());
    // A plain file used as if it were a folder: no database can be created beneath it, so opening
    // one there fails.
    QFile blocker(TestEnvironment::tempPath() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    ServiceLocator::instance().registerSingleton<AppDatabase>(
        std::make_shared<AppDatabase>(blocker.fileName() + "/students.sqlite"));
    open();
    EXPECT_TRUE(bloc->state().subjects.isEmpty());
    EXPECT_EQ(console.linesStartingWith("⚠️ [AddStudent] subjects: ").size(), 1)
        << console.lines().join('\n').toStdString();
    // The locator is shared by the whole process, so the fixture's database is put back before the
    // test ends.
    ServiceLocator::instance().registerSingleton<AppDatabase>(database);
}
