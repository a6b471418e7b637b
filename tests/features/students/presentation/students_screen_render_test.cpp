/*
 * Fills a centre with students through the fixture, opens the roster and has renderAll write
 * pictures of the page and of its dialogs. For a dialog, renderAll gets a callable that opens it
 * and returns the widget to picture. Each test checks that four files came back, one for each
 * pairing of language and theme.
 */
#include <QDialog>

#include "core/constants/educational_consts.h"
#include "core/l10n/app_strings.h"
#include "roster_screen_fixture.h"
#include "shared/widgets/filter_panel.h"

namespace {

// Renders the roster as its users see it into the test output's "students" folder, in both
// languages and both themes, and checks that no text is cut.
class StudentsScreenRenderTest : public RosterScreenTest
{
protected:
    // Twenty-two active students and two suspended ones, with the stages, phones, e-mails and
    // attendance a centre's roster has.
    void addCentreStudents()
    {
        const QStringList names { QStringLiteral("أحمد محمد علي"), QStringLiteral("Sara Mahmoud"),
            QStringLiteral("يوسف إبراهيم عبد الرحمن الشناوي"), QStringLiteral("لي"),
            QStringLiteral("مريم خالد") };
        const QStringList grades = EducationalStages::allGrades();
        for (int i = 1; i <= 24; ++i) {
            QJsonObject row { { "phone", i % 3 == 0 ? "201012345678" : "01012345678" } };
            if (i % 2 == 0)
                row.insert("email", QStringLiteral("student%1@center-mail.example").arg(i));
            // Students 1, 5, 9 and so on up to 21 have never attended. The others attended 0 to 8
            // days ago: 18 % 9 = 0 gives today, 8 % 9 = 8 gives eight days back.
            if (i % 4 != 1)
                row.insert("last_attendance", clock->now().addDays(-(i % 9)).toUTC().toString(Qt::ISODate));
            const QString status
                = i == 5 || i == 11 ? QStringLiteral("suspended") : QStringLiteral("accepted");
            addStudent(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), names[i % names.size()],
                QJsonObject { { "status", status }, { "grade_level", grades[i % grades.size()] } }, row);
        }
    }
};

} // namespace

TEST_F(StudentsScreenRenderTest, RosterOfTwentyStudentsWithAnActiveFilter)
{
    addCentreStudents();
    addStudent("a1", QStringLiteral("منى"),
        { { "invitation_code", "INV-4821" }, { "parent_invitation_code", "PAR-1177" } });
    openRoster(1280, 860);
    click("filterBarFilterButton");
    choose("filter_status", AppStrings::of().active());
    click("filterApplyButton");
    waitUntilIdle();
    // The filter leaves more than one page, as addCentreStudents alone makes 22 active students,
    // so the first page is full at 20.
    ASSERT_EQ(shownNames().size(), 20);

    EXPECT_EQ(renderAll("students", "roster").size(), 4);
    resize(760, 860);
    EXPECT_EQ(renderAll("students", "roster_narrow").size(), 4);
}

TEST_F(StudentsScreenRenderTest, InvitationCodesDialog)
{
    addStudent("s1", QStringLiteral("منى"),
        { { "invitation_code", "INV-4821" }, { "parent_invitation_code", "PAR-1177" } });
    openRoster(1100, 760);
    const QStringList files = renderAll("students", "codes_dialog", [this]() -> QWidget * {
        // A dialog left from an earlier call is closed first, and settle lets it go. Otherwise the
        // lookup below could find the old one, drawn for another language or theme.
        if (QWidget *open = shown("invitationCodesDialog"))
            static_cast<QDialog *>(open)->accept();
        settle();
        click(actionOf("s1", "invitationCodesButton"));
        drive([this] { return shown("invitationCodesDialog"); });
        return shown("invitationCodesDialog");
    });
    EXPECT_EQ(files.size(), 4);
}

TEST_F(StudentsScreenRenderTest, EditAndDeleteDialogs)
{
    addStudent("s1", QStringLiteral("يوسف إبراهيم عبد الرحمن الشناوي"), {},
        { { "address", "15 شارع التحرير، الدقي" } });
    openRoster(1100, 760);
    // Makes the opener for one row button and its dialog. The inner lambda copies both pointers
    // because it runs after this call has returned; the literals they point to live on.
    const auto dialogOpenedBy = [this](const char *action, const char *dialog) {
        return [this, action, dialog]() -> QWidget * {
            // Rejecting closes the earlier dialog without confirming it, so the student is neither
            // changed nor deleted between pictures.
            if (QWidget *open = shown(QString::fromLatin1(dialog)))
                static_cast<QDialog *>(open)->reject();
            settle();
            click(actionOf("s1", action));
            return shown(QString::fromLatin1(dialog));
        };
    };
    EXPECT_EQ(
        renderAll("students", "edit_dialog", dialogOpenedBy("editButton", "editStudentDialog")).size(), 4);
    EXPECT_EQ(
        renderAll("students", "delete_dialog", dialogOpenedBy("deleteButton", "deleteStudentDialog")).size(),
        4);
}
