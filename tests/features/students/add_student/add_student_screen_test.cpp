/*
 * Tests the form that adds or edits a student, from its checks to the placement report and the
 * codes dialog that follow a save. The fixture seeds the fake backend's tables, and the tests open
 * the form by its route, or push it with a student to edit and collect what it pops in `result`.
 * After a save they compare the backend's rows, the local database, the sync queue and what the
 * user was told. Offline tests load the data online first, because the form then works from what
 * was cached. The last test needs no backend and checks the dialogs' waits alone.
 */
#include <QComboBox>
#include <QCoroTask>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>

#include "core/database/app_database.h"
#include "core/error/user_facing_error.h"
#include "core/routing/app_router.h"
#include "core/sync/sync_service.h"
#include "features/groups/data/groups_remote_source.h"
#include "features/students/data/students_repository.h"
#include "features/students/presentation/add_student/add_student_screen.h"
#include "features/students/presentation/add_student/student_save_dialogs.h"
#include "platform/async.h"
#include "platform/service_locator.h"
#include "shared/data/group_enroller.h"
#include "shared/widgets/qr_view.h"
#include "shared/widgets/widget_test_support.h"
#include "support/await.h"
#include "support/fake_students_roster.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"
#include "support/test_output.h"

namespace {

const QString centre = QStringLiteral("c1");
// Used for the seeded students, the groups and the form's stage picker alike, so that a seeded
// group fits the new student's grade.
const QString grade = QStringLiteral("الصف الأول الثانوي");
const QString formPath = QStringLiteral("/students/add");

// The form at "/students/add" of centre "c1" over the fake backend: its students come from the
// roster procedure, its subjects from the courses table, and placement reads the groups tables.
class AddStudentTest : public ScreenTest
{
protected:
    AddStudentTest()
    {
        FakeStudentsRoster::registerProcedure(fake, rosterCalls);
        // The tables are named up front, including those a test leaves empty.
        for (const char *name : { "courses", "groups", "student_group_enrollments", "student_courses",
                 "students", "student_enrollments", "parents" })
            fake.table(QString::fromLatin1(name));
        fake.table(QStringLiteral("teacher_courses"));
        fake.addForeignKey(
            QStringLiteral("student_courses"), QStringLiteral("course_id"), QStringLiteral("courses"));
        fake.addForeignKey(
            QStringLiteral("teacher_courses"), QStringLiteral("course_id"), QStringLiteral("courses"));
        fake.addForeignKey(QStringLiteral("student_group_enrollments"), QStringLiteral("group_id"),
            QStringLiteral("groups"));
        // Answers the invoice call with an empty object; no test here looks at invoices.
        fake.registerProcedure(QStringLiteral("get_or_create_student_invoice"),
            [](const FakeCall &) -> FakeReply { return QJsonObject {}; });
        // The enrolment behind placement, as the program registers it.
        ServiceLocator::instance().registerLazySingleton<GroupEnroller>(
            [] { return std::make_shared<GroupsRemoteSource>(); });
    }
    // The service locator is one instance shared by all tests of the process, so what the
    // constructor registered is taken out again before the next fixture registers its own.
    ~AddStudentTest() override { ServiceLocator::instance().unregister<GroupEnroller>(); }

    void addSubject(const QString &id, const QString &name)
    {
        fake.table("courses").insert(QJsonObject { { "id", id }, { "name", name }, { "center_id", centre } });
    }
    // A null capacity sets no limit in these tests. With a number, the active enrolments count
    // against it: a group of 1 with one student in it is full.
    void addGroup(const QString &id, const QString &course, const QJsonValue &capacity = QJsonValue::Null)
    {
        fake.table("groups").insert(QJsonObject { { "id", id }, { "group_name", "مجموعة " + id },
            { "course_id", course }, { "center_id", centre }, { "status", "active" },
            { "grade_level", grade }, { "max_students", capacity } });
    }
    void addStudent(const QString &id, const QString &name, QJsonObject row = {})
    {
        FakeStudentsRoster::addStudent(
            fake, id, name, centre, QJsonObject { { "grade_level", grade } }, std::move(row));
    }

    AddStudentScreen *form() const { return qobject_cast<AddStudentScreen *>(shown("addStudentScreen")); }
    // Waits for the subjects and students to load, then a little longer than the form's fade, so
    // clicks and pictures meet a finished form. The result of the wait is dropped, so a form that
    // never loads fails at the test's next step.
    void waitForForm()
    {
        drive([this] { return form() && !form()->isLoadingData(); });
        settle(AddStudentScreen::fadeMs + 100);
    }
    void openForm()
    {
        signInToCentre(centre);
        open(formPath);
        waitForForm();
    }
    // Opens the form over the roster to edit `student` (signed in); the page's result lands in
    // `result`.
    void openEdit(const Student &student)
    {
        // The roster is opened first so that the form lies on top of it and has a page to return
        // to when it pops.
        open(QStringLiteral("/students"));
        settle(300);
        // The coroutine outlives this call, so the lambda captures nothing and takes what it needs
        // as parameters, which are copied into the coroutine's frame; captures would die with the
        // temporary lambda. The pointer to `result` stays good because the fixture owns it.
        Async::start([](AppRouter *r, Student s, std::optional<QVariant> *out) -> QCoro::Task<> {
            *out = co_await r->push(formPath, QVariant::fromValue(s));
        }(router, student, &result));
        waitForForm();
    }

    // The least that passes the form's checks. Subjects and discount are left to the test.
    void fillRequired(const QString &name = QStringLiteral("Omar Said"))
    {
        type("studentName", name);
        type("studentPhone", "01012345678");
        choose("studentStage", grade);
        type("parentPhone", "01112345678");
    }
    void chooseSubject(const QString &id) { click(QStringLiteral("subjectChip_") + id); }
    void save() { click("saveStudentButton"); }
    QString text(const QString &label) const { return find<QLabel>(label)->text(); }

    QList<QJsonObject> rosterCalls;
    // Empty while the pushed form is open, so has_value() tells that it has closed. A saved edit
    // pops with true.
    std::optional<QVariant> result;
};

} // namespace

TEST_F(AddStudentTest, RefusesTheFirstFailingRuleAndSavesNothing)
{
    addStudent("s1", "Ali");
    openForm();
    // The cases follow the order in which the form checks: name, phone, grade, parent's phone,
    // name taken, discount. Each passes the rules before its own, so the message tells which rule
    // stopped it. " ali " meets the stored "Ali", which shows that spaces and case do not count.
    const struct
    {
        const char *name;
        QString studentName, phone, parentPhone, discountType, discountValue;
        // Once chosen, the grade stays in the form, so the cases that go without one have to come
        // first.
        bool chooseGrade;
        QString message;
    } cases[] = {
        // No grade is chosen until the third case.
        { "a blank name", "   ", "01012345678", "01112345678", "none", "", false, "يرجى إدخال اسم الطالب" },
        { "a blank before the phone", "Omar", " 01012345678", "01112345678", "none", "", false,
            "يرجى إدخال رقم هاتف صالح" },
        { "no grade", "Omar", "01012345678", "01112345678", "none", "", false,
            "يرجى اختيار المرحلة الدراسية" },
        { "no parent phone", "Omar", "01012345678", "", "none", "", true,
            "يرجى إدخال رقم هاتف ولي الأمر بشكل صالح" },
        { "a name taken", " ali ", "01012345678", "01112345678", "none", "", true, "هذا الاسم موجود بالفعل" },
        { "a discount without a value", "Omar", "01012345678", "01112345678", "percentage", "", true,
            "مطلوب" },
        { "a discount of 0", "Omar", "01012345678", "01112345678", "fixed", "0", true, "قيمة غير صالحة" },
        { "a percentage above 100", "Omar", "01012345678", "01112345678", "percentage", "120", true,
            "النسبة لا تزيد عن 100%" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        type("studentName", c.studentName);
        type("studentPhone", c.phone);
        type("parentPhone", c.parentPhone);
        if (c.chooseGrade)
            choose("studentStage", grade);
        click(QStringLiteral("discountType_") + c.discountType);
        // Without a discount the value field is hidden, so it is filled only after another type
        // has been clicked.
        if (c.discountType != "none")
            type("discountValue", c.discountValue);
        save();
        settle(100);
        EXPECT_EQ(snackBarText(), c.message);
        EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    }
    EXPECT_EQ(fake.table("students").count(), 1) << "only the student there before";
    EXPECT_EQ(router->location(), formPath);
}

TEST_F(AddStudentTest, AnOnlineAddPlacesTheSubjectsInTheOrderChosenThenShowsTheCodes)
{
    // "s1" holds the single place of group "gc", so subject "c" finds its group full. Subject "b"
    // gets no group at all, and "a" has one without a limit. That gives the three different lines
    // of the report.
    addStudent("s1", "Ali");
    addSubject("a", "Arabic");
    addSubject("b", "Biology");
    addSubject("c", "Chemistry");
    addGroup("ga", "a");
    addGroup("gc", "c", 1);
    fake.table("student_group_enrollments")
        .insert(QJsonObject {
            { "student_id", "s1" }, { "group_id", "gc" }, { "center_id", centre }, { "status", "active" } });
    // The codes come from the backend as defaults of the enrolment row, so the dialog can show
    // them only if it gets them back from the save.
    fake.table("student_enrollments").setDefault("invitation_code", QJsonValue("STU-111"));
    fake.table("student_enrollments").setDefault("parent_invitation_code", QJsonValue("PAR-222"));
    openForm();
    fillRequired();
    // A click switches a subject on or off. The selection goes a; a, c; a, c, b; then c, b when
    // "a" is clicked off, and c, b, a when it is clicked again.
    for (const char *id : { "a", "c", "b", "a", "a" })
        chooseSubject(id);
    EXPECT_EQ(form()->selectedSubjectIds(), (QStringList { "c", "b", "a" }))
        << "a removed and chosen again goes last";
    EXPECT_EQ(text("summaryCount"), "3 مادة");
    save();

    ASSERT_TRUE(drive([this] { return shown("placementReportDialog"); }));
    EXPECT_EQ(text("placementDetail0"), "فشل التسكين: No suitable group found (Group is Full)");
    EXPECT_EQ(text("placementDetail1"), "فشل التسكين: No suitable group found (Stage mismatch)");
    EXPECT_EQ(text("placementDetail2"), "تم التسكين في: مجموعة ga");
    click("placementContinue");

    ASSERT_TRUE(drive([this] { return shown("invitationCodeDialog"); }));
    EXPECT_EQ(text("studentCodeBoxCode"), "STU-111");
    EXPECT_EQ(text("parentCodeBoxCode"), "PAR-222");
    // The QR code belongs to a student saved offline, who has no codes yet.
    EXPECT_FALSE(shown("invitationQr"));
    const std::optional<QJsonObject> added = fake.table("students").find("full_name", "Omar Said");
    ASSERT_TRUE(added);
    EXPECT_TRUE(QRegularExpression("^STD\\d{13}$").match(added->value("student_code").toString()).hasMatch())
        << qPrintable(added->value("student_code").toString());
    EXPECT_EQ(added->value("phone").toString(), "01012345678");

    click("invitationDone");
    EXPECT_TRUE(drive([this] { return router->location() == "/students"; }));
}

namespace {

// One way a save of a new student can end, and what the user must be told of it.
struct SaveEnding
{
    // Also the suffix of the test's name, so it may hold only letters, digits and underscores, as
    // GoogleTest demands.
    const char *name;
    // Run on the fake backend after the form has opened, so it changes the save and not the
    // loading.
    std::function<void(FakeBackend &)> backend;
    // The codes dialog's title, or (without a dialog) the start of the failure message.
    QString told;
    bool dialog;
    // Part of the failure message, after its start.
    QString reason = {};
};

// GoogleTest finds this by its name and prints the case's name in its messages instead of the
// bytes of the struct.
void PrintTo(const SaveEnding &ending, std::ostream *out)
{
    *out << ending.name;
}

// Adds the parameter to the existing fixture, so the cases run with the same tables and helpers as
// the plain tests.
class AddStudentSaveEndingTest : public AddStudentTest, public ::testing::WithParamInterface<SaveEnding>
{
};

} // namespace

// Whatever becomes of "✓ حفظ الطالب", the user is told: saved on the backend, saved here and waiting
// to be sent, or not saved and why. A student not saved stays in the form as typed.
TEST_P(AddStudentSaveEndingTest, EveryEndOfTheSaveIsTold)
{
    // Two subjects and none chosen: the save goes without a placement.
    addSubject("a", "Arabic");
    // The second subject matters: a lone one would be chosen by the form itself, and the save
    // would go on to a placement report.
    addSubject("b", "Biology");
    openForm();
    GetParam().backend(fake);
    fillRequired();
    save();

    // Either ending stops the wait, so a case that ends the wrong way fails at the checks below
    // with its message and does not run out of time.
    ASSERT_TRUE(drive([this] {
        return shown("invitationCodeDialog") || snackBarKind() == SnackBarKind::failure;
    })) << "nothing was told";
    settle(100);
    const QList<StudentData> kept = database->students().select();
    if (GetParam().dialog) {
        ASSERT_TRUE(shown("invitationCodeDialog")) << snackBarText().toStdString();
        EXPECT_EQ(text("invitationTitle"), GetParam().told);
        // The queue decides what else must be true. With an operation waiting, the backend has no
        // student and the dialog says it was saved here; with an empty queue the backend has one
        // and the note is absent. The local database holds the student both ways.
        const bool queued = !sync->queue().operations().isEmpty();
        EXPECT_EQ(bool(shown("invitationSavedOffline")), queued) << "a student kept here says so";
        EXPECT_EQ(fake.table("students").count(), queued ? 0 : 1);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept.first().name, "Omar Said");
        click("invitationDone");
        EXPECT_TRUE(drive([this] { return router->location() == "/students"; }));
        return;
    }
    EXPECT_FALSE(shown("invitationCodeDialog"));
    EXPECT_TRUE(snackBarText().startsWith(GetParam().told)) << snackBarText().toStdString();
    EXPECT_TRUE(snackBarText().contains(GetParam().reason)) << snackBarText().toStdString();
    // Looks at each message shown and not just the last, so raw error text may not appear even for
    // a moment.
    for (const QString &message : snackBarsShown())
        EXPECT_FALSE(UserFacingError::isRaw(message)) << message.toStdString();
    EXPECT_TRUE(kept.isEmpty()) << "nothing is kept of a save the backend refused";
    EXPECT_TRUE(sync->queue().operations().isEmpty());
    EXPECT_EQ(find<QLineEdit>("studentName")->text(), "Omar Said") << "the form keeps what was typed";
    EXPECT_EQ(router->location(), formPath);
}

// Two ways to succeed and two to fail. A 503 counts as a backend out of reach, so the student is
// kept and queued; a 403 or an unreadable answer is a refusal and leaves nothing behind.
INSTANTIATE_TEST_SUITE_P(Endings, AddStudentSaveEndingTest,
    ::testing::Values(SaveEnding { "SavedOnline", [](FakeBackend &) {}, "تم تسجيل الطالب بنجاح!", true },
        SaveEnding { "KeptHereWhenTheBackendCannotBeReached",
            [](FakeBackend &f) { f.failRoute("POST", "/rest/v1/students", 503); },
            "تم حفظ الطالب على هذا الجهاز", true },
        SaveEnding { "RefusedAsNotPermitted",
            [](FakeBackend &f) {
                // 42501 is PostgreSQL's code for insufficient privilege. The English text beside
                // it must not reach the user, who is given the Arabic reason instead.
                f.failRoute("POST", "/rest/v1/students", 403,
                    QJsonObject {
                        { "code", "42501" }, { "message", "permission denied for table students" } });
            },
            "خطأ في حفظ البيانات: ", false, "ليست لديك صلاحية لهذا الإجراء." },
        SaveEnding { "FailedOnAnAnswerThatIsNone",
            [](FakeBackend &f) {
                // The status says success but the body is a web page, as a network's login page
                // might send. The save must not take the 200 alone as proof that the student was
                // stored.
                f.answerWithText("POST", "/rest/v1/students", 200, "<html><body>Welcome</body></html>");
            },
            "خطأ في حفظ البيانات: ", false, "تعذّرت قراءة رد الخادم" }),
    [](const ::testing::TestParamInfo<SaveEnding> &info) { return std::string(info.param.name); });

TEST_F(AddStudentTest, AnEditClearsEmptiedFieldsKeepsEnrolmentsAndPopsWithTrue)
{
    addStudent("s1", "Ali", QJsonObject { { "email", "ali@old.test" }, { "phone", "01012345678" } });
    addSubject("a", "Arabic");
    addSubject("b", "Biology");
    fake.table("student_courses")
        .insert(QJsonObject {
            { "student_id", "s1" }, { "course_id", "b" }, { "center_id", centre }, { "status", "active" } });
    signInToCentre(centre);
    // The form shows what this object holds, so the fields to be emptied are filled in on it by
    // hand. The school's name exists only here and in no seeded row.
    Student student = await(studentsRepository().getStudent("s1"));
    student.schoolName = QStringLiteral("Old School");
    student.email = QStringLiteral("ali@old.test");
    student.phone = QStringLiteral("01012345678");
    student.parentPhone = QStringLiteral("01112345678");
    student.stage = grade;
    openEdit(student);
    EXPECT_EQ(text("addStudentTitle"), "تعديل بيانات الطالب");
    EXPECT_EQ(form()->selectedSubjectIds(), (QStringList { "b" }));
    // Clicking the subject off empties the selection, yet the enrolment is not withdrawn: the last
    // check of this test still finds its row active.
    chooseSubject("b");
    EXPECT_TRUE(form()->selectedSubjectIds().isEmpty());
    EXPECT_TRUE(shown("studentEmail")) << "an e-mail opens the extra card";
    type("schoolName", "");
    type("studentEmail", "");
    type("studentName", " Ali ");
    fake.clearRequests();
    save();

    ASSERT_TRUE(drive([this] { return result.has_value(); }));
    EXPECT_EQ(*result, QVariant(true));
    EXPECT_TRUE(snackBarsShown().contains("تم تحديث بيانات الطالب بنجاح ✅"));
    const std::optional<QJsonObject> stored = fake.table("students").find("id", "s1");
    ASSERT_TRUE(stored);
    // isNull() is true only for a stored null. A missing key would read as undefined and fail
    // here.
    EXPECT_TRUE(stored->value("email").isNull()) << "emptied, so none is stored";
    EXPECT_EQ(stored->value("full_name").toString(), "Ali") << "keeping its own name is no duplicate";
    // The local copy has to lose both fields as well, or an offline reader would still see the old
    // school and e-mail.
    bool cleared = false;
    for (const Student &cached : studentsRepository().getOfflineStudents())
        cleared = cleared || (cached.id == "s1" && !cached.schoolName && !cached.email);
    EXPECT_TRUE(cleared);
    EXPECT_EQ(fake.table("student_courses").find("course_id", "b")->value("status").toString(), "active");
}

TEST_F(AddStudentTest, AnEditThatAddsASubjectPlacesTheStudentBeforeClosing)
{
    addStudent("s1", "Ali", QJsonObject { { "phone", "01012345678" } });
    addSubject("a", "Arabic");
    addSubject("b", "Biology");
    addGroup("ga", "a");
    fake.table("student_courses")
        .insert(QJsonObject {
            { "student_id", "s1" }, { "course_id", "b" }, { "center_id", centre }, { "status", "active" } });
    signInToCentre(centre);
    Student student = await(studentsRepository().getStudent("s1"));
    student.phone = QStringLiteral("01012345678");
    student.parentPhone = QStringLiteral("01112345678");
    student.stage = grade;
    openEdit(student);
    chooseSubject("a");
    save();

    ASSERT_TRUE(drive([this] { return shown("placementReportDialog"); }));
    EXPECT_EQ(text("placementDetail0"), "تم التسكين في: مجموعة ga");
    EXPECT_FALSE(shown("placementDetail1")) << "the subject kept is not placed again";
    // The form waits for the report to be dismissed before it pops, so there is no result yet.
    EXPECT_FALSE(result.has_value());
    click("placementContinue");
    ASSERT_TRUE(drive([this] { return result.has_value(); }));
    EXPECT_EQ(*result, QVariant(true));
}

TEST_F(AddStudentTest, TheDiscountPreviewFollowsTheTypeAndTheValueFieldTakesOnlyADecimal)
{
    openForm();
    EXPECT_FALSE(shown("discountFields"));
    click("discountType_percentage");
    // 20 percent of the sample price of 100 leaves 80 and saves 20.
    type("discountValue", "20");
    EXPECT_EQ(text("discountPreviewText"), "معاينة حية: درس بقيمة 100 ج.م سيصبح بـ 80 ج.م");
    EXPECT_EQ(text("discountSaving"), "وفر 20 ج.م");
    click("discountType_fixed");
    // A fixed discount above the price stops at it: 150 off 100 leaves 0 and not -50, and the
    // saving is 100 and not 150.
    type("discountValue", "150");
    EXPECT_EQ(text("discountPreviewText"), "معاينة حية: درس بقيمة 100 ج.م سيصبح بـ 0 ج.م");
    EXPECT_EQ(text("discountSaving"), "وفر 100 ج.م");

    // The pointer is kept across the changes of type below, so the form has to hide this field and
    // not build a new one.
    auto *value = find<QLineEdit>("discountValue");
    type("discountValue", "-1.2.5a");
    EXPECT_EQ(value->text(), "1.25") << "a sign, a second point and a letter never reach the field";
    // A discount of 0 takes nothing off, so there is nothing to preview. The 0 stays in the field
    // for the last check.
    type("discountValue", "0");
    EXPECT_FALSE(shown("discountPreview"));

    click("reasonChip1");
    EXPECT_EQ(find<QLineEdit>("discountReason")->text(), "خصم أشقاء / توأم");
    EXPECT_TRUE(find<QPushButton>("reasonChip1")->isChecked());
    click("discountType_none");
    EXPECT_FALSE(shown("discountFields"));
    click("discountType_fixed");
    EXPECT_EQ(value->text(), "0") << "switching the type keeps the text";
}

TEST_F(AddStudentTest, ALoneSubjectIsChosenOnOpeningAndAClosedFormShowsNothingAfterItsSave)
{
    addSubject("a", "Arabic");
    openForm();
    EXPECT_EQ(form()->selectedSubjectIds(), (QStringList { "a" }));
    EXPECT_TRUE(find<QPushButton>("subjectChip_a")->isChecked());

    fillRequired();
    // Holds the one insert of the student at the backend, so the form can be left while its save
    // is still under way.
    const std::shared_ptr<FakeGate> insert = fake.holdRoute("POST", "/rest/v1/students", 1);
    save();
    settle(50);
    EXPECT_TRUE(form()->isSaving());
    router->go(QStringLiteral("/students"));
    drive([this] { return !shown("addStudentScreen"); });
    // Counted after the form is gone and before the insert is let through, so any message added
    // later would come from the closed form.
    const qsizetype before = snackBarsShown().size();
    ASSERT_TRUE(drive([&] { return insert->waiting() == 1; }));
    insert->release();
    // The row is there as soon as the gate is released: leaving the form did not take back the
    // save.
    ASSERT_TRUE(fake.table("students").find("full_name", "Omar Said").has_value());
    // The answer has to arrive first; the pause after it gives a late message, dialog or change of
    // page the time to show itself.
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    settle(1500);
    EXPECT_EQ(snackBarsShown().size(), before);
    EXPECT_FALSE(shown("placementReportDialog"));
    EXPECT_FALSE(shown("invitationCodeDialog"));
    EXPECT_EQ(router->location(), "/students");
}

TEST_F(AddStudentTest, OfflineAnAddIsQueuedAndItsCodesDialogShowsTheIdAsAQrCode)
{
    addSubject("a", "Arabic");
    addSubject("b", "Biology");
    openForm(); // online once, so the subjects and the roster are cached
    open(QStringLiteral("/students"));
    settle(200);
    // Cut off before the form opens again, so its subjects and the check for a taken name rest on
    // what was cached.
    setOnline(false);
    fake.goAway();
    open(formPath);
    waitForForm();
    fillRequired();
    chooseSubject("a");
    save();

    ASSERT_TRUE(drive([this] { return shown("invitationCodeDialog"); }));
    EXPECT_FALSE(shown("placementReportDialog"));
    auto *qr = find<QrView>("invitationQr");
    const QList<StudentData> rows = database->students().select();
    ASSERT_EQ(rows.size(), 1);
    // No codes have come from the backend, so the QR code carries the id the student was given on
    // this device.
    EXPECT_EQ(qr->payload(), rows.first().id);
    const QString file = QDir(testOutputDir("add_student")).filePath("offline_qr.png");
    // The picture is read back by a separate decoder, which proves that a scanner can read it and
    // not only that the widget holds the right text.
    ASSERT_TRUE(qr->grab().save(file));
    QProcess zbar;
    // Needs zbarimg on the path; if it cannot start, the wait below returns false and the test
    // stops. "--raw" prints the bare content without the kind of code in front, and "-q" keeps the
    // summary out.
    zbar.start("zbarimg", { "--raw", "-q", "-Sbinary", file });
    ASSERT_TRUE(zbar.waitForFinished(20'000));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), rows.first().id);

    // The create, then the subjects that the placement stores when it cannot reach the backend.
    const QList<SyncOperation> queued = sync->queue().operations();
    // The order matters: the update refers to a student the backend does not know until the create
    // has been sent. Both carry the same id.
    ASSERT_EQ(queued.size(), 2);
    EXPECT_EQ(queued[0].recordId, rows.first().id);
    EXPECT_EQ(queued[0].type, SyncOperationType::Create);
    EXPECT_EQ(queued[1].recordId, rows.first().id);
    EXPECT_EQ(queued[1].type, SyncOperationType::Update);
    // Searches the whole operation as text for the quoted id, so the check does not depend on the
    // key that holds the subjects.
    EXPECT_TRUE(QJsonDocument(queued[1].data).toJson(QJsonDocument::Compact).contains("\"a\""))
        << queued[1].data.keys().join(',').toStdString();
    click("invitationDone");
    EXPECT_TRUE(drive([this] { return router->location() == "/students"; }));
}

TEST_F(AddStudentTest, OfflineAnEditIsStoredQueuedAndPopsWithTrue)
{
    addStudent("s1", "Ali", QJsonObject { { "phone", "01012345678" }, { "parent_phone", "01112345678" } });
    signInToCentre(centre);
    Student student = await(studentsRepository().getStudent("s1"));
    student.stage = grade;
    student.phone = QStringLiteral("01012345678");
    student.parentPhone = QStringLiteral("01112345678");
    // Reads the roster while the backend still answers, so the offline edit has a local row to
    // change.
    ASSERT_FALSE(await(studentsRepository().getStudents()).isEmpty());
    setOnline(false);
    fake.goAway();
    openEdit(student);
    type("studentName", "Ali Hassan");
    save();
    ASSERT_TRUE(drive([this] { return result.has_value(); }));
    EXPECT_EQ(*result, QVariant(true));
    const QList<SyncOperation> queued = sync->queue().operations();
    // No subject was added, so the changed name gives a single update and nothing for a placement.
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued.first().type, SyncOperationType::Update);
    bool stored = false;
    for (const StudentData &row : database->students().select())
        stored = stored || (row.id == "s1" && row.name == "Ali Hassan");
    EXPECT_TRUE(stored);
}

TEST_F(AddStudentTest, Renders)
{
    addSubject("a", "Arabic");
    addSubject("b", "Biology");
    addSubject("c", "Chemistry");
    openForm();
    fillRequired();
    chooseSubject("a");
    chooseSubject("b");
    click("discountType_percentage");
    type("discountValue", "20");
    renderAll("add_student", "form");

    // One line placed, with its group, and one that failed, with its reason, so both looks of a
    // line are in the picture.
    const PlacementReport rows { { true, "Arabic", QStringLiteral("مجموعة السبت"), {} },
        { false, "Biology", {}, "No suitable group found (Conflict or Full)" } };
    // Each theme and language gets a dialog of its own; the one before is closed first.
    const auto dialog = [this](const QString &name, const std::function<QCoro::Task<>()> &open) {
        // Captures by value because renderAll runs this after the outer call has returned, when
        // its reference parameters may be gone.
        return [this, name, open]() -> QWidget * {
            if (auto *before = qobject_cast<QDialog *>(shown(name))) {
                before->done(0);
                drive([this, name] { return !shown(name); });
            }
            // Started and not awaited: the task ends when its dialog closes, and the dialog has to
            // stay open to be drawn.
            Async::start(open());
            drive([this, name] { return shown(name); });
            return shown(name);
        };
    };
    renderAll("add_student", "placement_report", dialog("placementReportDialog", [this, rows] {
        return StudentSaveDialogs::placementReport(form(), rows);
    }));
    Student student;
    student.id = QStringLiteral("3f2b8c1e-1111-4a2b-9c3d-0123456789ab");
    student.name = QStringLiteral("عمر سعيد");
    // Passing no codes gives the dialog of an offline save, with the student's id as a QR code.
    renderAll("add_student", "offline_codes", dialog("invitationCodeDialog", [this, student] {
        return StudentSaveDialogs::invitationCodes(form(), student, std::nullopt, std::nullopt);
    }));
}

// A dialog that goes with the page under it, without an answer, still ends the wait for it.
TEST(StudentSaveDialogWait, EndsWhenTheDialogGoesWithThePageUnderIt)
{
    // The page is a bare widget, since the dialogs need only something to belong to. The codes are
    // passed this time, so no QR code is involved.
    Student student;
    student.id = QStringLiteral("s1");
    const struct
    {
        const char *dialog;
        std::function<QCoro::Task<>(QWidget *)> open;
    } cases[] = {
        { "placementReportDialog",
            [](QWidget *page) {
                return StudentSaveDialogs::placementReport(page, { { true, "Arabic", "G1", {} } });
            } },
        { "invitationCodeDialog",
            [student](
                QWidget *page) { return StudentSaveDialogs::invitationCodes(page, student, "P-1", "S-1"); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialog);
        auto page = std::make_unique<QWidget>();
        page->show();
        // A QCoro task runs at once up to its first suspension, so the dialog exists as soon as
        // this call returns and can be looked up without running the event loop.
        QCoro::Task<> wait = c.open(page.get());
        ASSERT_NE(page->findChild<QDialog *>(QString::fromLatin1(c.dialog)), nullptr)
            << "the dialog did not open";
        // Deletes the dialog along with its parent, so it never closes in the ordinary way with an
        // answer.
        page.reset();
        // Five seconds of real time bound the wait, so a task that is never resumed fails the test
        // instead of hanging it.
        EXPECT_NO_THROW(await(std::move(wait), RealTimeLimit::of(5'000)));
    }
}
