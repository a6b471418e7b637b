/*
 * Checks the subjects tab and the dialog that changes a student's subjects, from the click on the
 * manage button to the rows shown after the save. The dialog opens once the centre's subjects have
 * been read, and saving it closes it, writes the difference to the backend and loads the page
 * again. Tests therefore wait for the dialog or a snack bar before checking the outcome, and set
 * up failures after the page's own load.
 */
#include <QCheckBox>
#include <QTest>

#include "core/database/app_database.h"
#include "features/students/presentation/details/manage_subjects_dialog.h"
#include "features/students/presentation/details/student_subjects_tab.h"
#include "student_details_fixture.h"

namespace {

// The subjects tab of "s1", who takes mathematics, with physics also taught at the centre.
class StudentSubjectsTabTest : public StudentDetailsTest
{
protected:
    // The last argument of addCourse decides whether the student takes the course, so mathematics
    // starts ticked in the dialog and physics unticked.
    void openSubjects()
    {
        addCourse("math", "رياضيات", 150, true);
        addCourse("phys", "فيزياء", 200, false);
        openDetails();
        showTab(1);
    }

    // The dialog appears after a read of the centre's subjects, not at the click itself, so it is
    // waited for before it is looked up.
    ManageSubjectsDialog *openDialog()
    {
        click("manageSubjectsButton");
        drive([this] { return shown("manageSubjectsDialog") != nullptr; });
        return find<ManageSubjectsDialog>("manageSubjectsDialog");
    }

    // Clicks the box, which turns its state over: a second call for the same subject undoes the
    // first.
    void tick(const QString &subjectId)
    {
        click(find<QCheckBox>(QStringLiteral("subjectCheck_") + subjectId));
    }

    StudentSubjectsTab *tab() const { return find<StudentSubjectsTab>("subjectsTab"); }
};

} // namespace

TEST_F(StudentSubjectsTabTest, ShowsEachCourseWithItsFeeRoundedHalfUp)
{
    // A half is rounded up, so 150.5 shows as 151. A fee of zero and a missing fee both mean that
    // the price table decides, and show the same text instead of a number.
    const struct
    {
        const char *id;
        QJsonValue fee;
        QString shown;
    } cases[] = {
        { "a", 150.5, "151 ج" },
        { "b", 150, "150 ج" },
        { "c", 0, "حسب جدول الأسعار" },
        { "d", QJsonValue(), "حسب جدول الأسعار" },
    };
    for (const auto &c : cases)
        addCourse(QString::fromLatin1(c.id), QStringLiteral("مادة ") + c.id, c.fee, true);
    // A row whose course is gone from the backend counts but draws nothing.
    fake.table("student_courses")
        .insert(QJsonObject { { "student_id", "s1" }, { "course_id", "gone" }, { "center_id", centerId },
            { "status", "active" } });
    openDetails();
    showTab(1);
    // Four courses plus the row whose course is gone make 5 in the heading, though rows 0 to 3 are
    // the last ones drawn.
    EXPECT_EQ(text("subjectsHeading"), QStringLiteral("المواد المسجلة (5)"));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(textsIn(QStringLiteral("subjectRow_%1").arg(i)),
            (QStringList {
                QStringLiteral("مادة ") + cases[i].id, "المعلم: غير محدد", "--", cases[i].shown, "نشط" }));
    }
    EXPECT_FALSE(shown("subjectRow_4"));
}

TEST_F(StudentSubjectsTabTest, WithoutCoursesTheTabSaysSo)
{
    openDetails();
    showTab(1);
    EXPECT_EQ(text("subjectsHeading"), QStringLiteral("المواد المسجلة (0)"));
    EXPECT_EQ(text("noSubjectsText"), QStringLiteral("لا توجد مواد مسجلة"));
}

TEST_F(StudentSubjectsTabTest, AnUnchangedChoiceMakesNoCall)
{
    openSubjects();
    ManageSubjectsDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(find<QCheckBox>("subjectCheck_math")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("subjectCheck_phys")->isChecked());
    click("manageSubjectsSaveButton");
    settle(300);

    // Three ways to end without a change: saving at once, ticking twice so that the choice is back
    // where it began, and cancelling after a tick. Each is given time for a call that should not
    // come.
    openDialog();
    tick("phys");
    tick("phys");
    click("manageSubjectsSaveButton");
    settle(300);

    openDialog();
    tick("phys");
    click("manageSubjectsCancelButton");
    settle(300);

    EXPECT_TRUE(subjectWrites().isEmpty());
    EXPECT_TRUE(snackBarsShown().isEmpty()) << qPrintable(snackBarsShown().join(" | "));
}

TEST_F(StudentSubjectsTabTest, TickingASubjectPlacesTheStudentAndLoadsAgain)
{
    openSubjects();
    ManageSubjectsDialog *dialog = openDialog();
    tick("phys");
    // The selection is the whole choice, with the subject already taken, and not just what was
    // ticked now.
    ASSERT_EQ(dialog->selection(), (QStringList { "math", "phys" }));
    click("manageSubjectsSaveButton");
    EXPECT_FALSE(shown("manageSubjectsDialog"));
    drive([this] { return snackBarsShown().contains(QStringLiteral("تم تحديث المواد بنجاح")); });
    waitUntilLoaded();
    ASSERT_FALSE(subjectWrites().isEmpty());
    // The body is a list of rows, and its first row must be physics: mathematics was already there
    // and is not what this write adds.
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/student_courses")
                  .last()
                  .json()
                  .toArray()
                  .first()["course_id"]
                  .toString(),
        QStringLiteral("phys"));
    EXPECT_EQ(text("subjectsHeading"), QStringLiteral("المواد المسجلة (2)"));
    EXPECT_EQ(find<QTabWidget>("studentTabs")->currentIndex(), 1);
}

TEST_F(StudentSubjectsTabTest, AFailedSaveShowsItsErrorAndKeepsTheRows)
{
    openSubjects();
    openDialog();
    tick("phys");
    // Set after the page has loaded, because that load reads the same route and would fail too.
    // The save then meets the refusal, and the message ends in the program's own words instead of
    // the server's text.
    fake.failRoute(
        "GET", "/rest/v1/student_enrollments", 403, QJsonObject { { "message", "permission denied" } });
    click("manageSubjectsSaveButton");
    drive([this] { return snackBarKind() == SnackBarKind::failure; });
    EXPECT_TRUE(snackBarText().startsWith(QStringLiteral("فشل تحديث المواد: ")))
        << qPrintable(snackBarText());
    EXPECT_TRUE(snackBarText().endsWith(QStringLiteral("ليست لديك صلاحية لهذا الإجراء.")))
        << qPrintable(snackBarText());
    EXPECT_EQ(text("subjectsHeading"), QStringLiteral("المواد المسجلة (1)"));
    // A failed save must also end the saving state, or the button would stay disabled and the user
    // could not try again.
    EXPECT_FALSE(tab()->isSaving());
    EXPECT_TRUE(find<QWidget>("manageSubjectsButton")->isEnabled());
}

TEST_F(StudentSubjectsTabTest, AFailedReadOfTheCentresSubjectsIsReportedWithoutADialog)
{
    openSubjects();
    // Neither the backend nor the local copy can give the subjects.
    fake.failRoute("GET", "/rest/v1/courses", 500, QJsonObject { { "message", "boom" } });
    // The list has two sources, so both must fail: with the backend alone failing, the local table
    // could still supply the subjects and the dialog would open. It is dropped after openSubjects,
    // once the page is up.
    database->execute(QStringLiteral("DROP TABLE subjects"));
    click("manageSubjectsButton");
    drive([this] { return snackBarKind() == SnackBarKind::failure; });
    EXPECT_TRUE(snackBarText().startsWith(QStringLiteral("فشل تحديث المواد: ")))
        << qPrintable(snackBarText());
    EXPECT_FALSE(shown("manageSubjectsDialog"));
    EXPECT_FALSE(tab()->isSaving());
    EXPECT_TRUE(find<QWidget>("manageSubjectsButton")->isEnabled());
}
