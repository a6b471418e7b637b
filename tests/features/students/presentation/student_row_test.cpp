/*
 * Checks single rows of the roster: the phone and its copy, initials, pills and last attendance,
 * the pointer tint, and the dialog with invitation codes. Each test adds students with just the
 * fields it needs, opens the roster and then looks for widgets inside one student's row. The
 * clipboard and the snack bar show what a copy really did.
 */
#include "features/students/presentation/student_row.h"

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QGuiApplication>

#include "core/l10n/app_strings.h"
#include "core/theme/theme_manager.h"
#include "features/students/presentation/widgets/initials_square.h"
#include "features/students/presentation/widgets/roster_style.h"
#include "features/students/presentation/widgets/tinted_pill.h"
#include "roster_screen_fixture.h"

namespace {

using StudentRowTest = RosterScreenTest;

} // namespace

TEST_F(StudentRowTest, ShowsThePhoneLeftToRightAndCopiesItAsStored)
{
    // Only digits count for the grouping: "(010) 1234-5678 ext" is reduced to 01012345678 and
    // shown as 010 12345678. The 12-digit number gets a plus sign and groups of its own, while the
    // short number and the empty one are shown as stored.
    const struct
    {
        const char *id;
        const char *stored;
        const char *shown;
    } cases[] = {
        { "p1", "01012345678", "010 12345678" },
        { "p2", "201012345678", "+201 01 234 5678" },
        { "p3", "(010) 1234-5678 ext", "010 12345678" },
        { "p4", "0101234", "0101234" },
        { "p5", "", "" },
    };
    for (const auto &c : cases)
        addStudent(c.id, QStringLiteral("طالب"), {}, QJsonObject { { "phone", c.stored } });
    openRoster();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        auto *phone = requiredChild<QLabel>(row(c.id), "phoneText");
        EXPECT_EQ(phone->text(), QString::fromUtf8(c.shown));
        // The number sits in a left-to-right container, because the page around it is Arabic and
        // runs the other way.
        EXPECT_EQ(phone->parentWidget()->layoutDirection(), Qt::LeftToRight);
    }

    // The copy has to give the stored text with its brackets, dash and "ext", not the grouped form
    // on screen.
    click(requiredChild<QWidget>(row("p3"), "phoneCell"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "(010) 1234-5678 ext");
    EXPECT_EQ(snackBarText(), QStringLiteral("تم نسخ الرقم"));
}

TEST_F(StudentRowTest, ShowsTheStudentsInitialsEmailStageLastAttendanceAndStatus)
{
    // A rejected enrolment shows as inactive in grey and a suspended one in amber. The first
    // student has an email but no stage or attendance, the second the reverse, so each optional
    // part is seen both filled and absent.
    addStudent("s1", QStringLiteral("لي"), { { "status", "rejected" } }, { { "email", "li@mail.test" } });
    addStudent("s2", QStringLiteral("محمود علي"),
        { { "status", "suspended" }, { "grade_level", "الصف الأول الثانوي" } },
        { { "last_attendance", "2026-01-12T10:00:00Z" } });
    openRoster();

    StudentRow *li = row("s1");
    EXPECT_EQ(requiredChild<InitialsSquare>(li)->text(), QStringLiteral("لي"));
    EXPECT_TRUE(requiredChild<QLabel>(li, "emailLabel")->isVisible());
    EXPECT_EQ(requiredChild<QLabel>(li, "lastAttendanceLabel")->text(), QStringLiteral("لم يحضر"));
    auto *inactive = requiredChild<TintedPill>(li, "statusPill");
    EXPECT_EQ(inactive->text(), AppStrings::of().inactive());
    EXPECT_EQ(inactive->color(), RosterStyle::grey);
    EXPECT_FALSE(requiredChild<TintedPill>(li, "stagePill")->isVisible());

    StudentRow *mahmoud = row("s2");
    // The initials are the first two letters of the first name, not one letter from each name.
    EXPECT_EQ(requiredChild<InitialsSquare>(mahmoud)->text(), QStringLiteral("مح"));
    EXPECT_FALSE(requiredChild<QLabel>(mahmoud, "emailLabel")->isVisible());
    EXPECT_EQ(requiredChild<TintedPill>(mahmoud, "stagePill")->text(), QStringLiteral("الصف الأول الثانوي"));
    // Three days after 12 January means that the program's clock has to stand at about 15 January
    // 2026 here.
    EXPECT_EQ(requiredChild<QLabel>(mahmoud, "lastAttendanceLabel")->text(), QStringLiteral("3 يوم"));
    EXPECT_EQ(requiredChild<TintedPill>(mahmoud, "statusPill")->color(), RosterStyle::amber);

    ThemeManager::instance().setLanguage("en");
    AppStrings::setCurrentLocale(QLocale("en"));
    ThemeManager::instance().setLanguage("en");
    settle();
    // li and mahmoud are the same widgets as before the switch, so these checks show that a row
    // changes its texts in place without being built again.
    EXPECT_EQ(requiredChild<QLabel>(li, "lastAttendanceLabel")->text(), "No attendance");
    EXPECT_EQ(requiredChild<TintedPill>(li, "statusPill")->text(), "Inactive");
    EXPECT_EQ(requiredChild<QLabel>(mahmoud, "lastAttendanceLabel")->text(), QStringLiteral("3 يوم"))
        << "relative times are Arabic in every language";
    EXPECT_EQ(actionOf("s1", "viewButton")->toolTip(), "View");
    EXPECT_EQ(actionOf("s1", "invitationCodesButton")->toolTip(), QStringLiteral("أكواد الدعوة"));
}

TEST_F(StudentRowTest, TintsWhileThePointerIsOverIt)
{
    addStudent("s1", "Omar");
    openRoster();
    StudentRow *omar = row("s1");
    // The event is sent by hand, so the result doesn't depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), omar->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(omar, &enter);
    EXPECT_TRUE(omar->isHovered());
    // The hovered flag changes at once, but the tint moves gradually, so its end value is waited
    // for.
    EXPECT_TRUE(drive([omar] { return omar->hoverAmount() == 1.0; }));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(omar, &leave);
    EXPECT_FALSE(omar->isHovered());
    EXPECT_TRUE(drive([omar] { return omar->hoverAmount() == 0.0; }));
}

TEST_F(StudentRowTest, ShowsTheInvitationCodesThereAreAndCopiesOne)
{
    // The first student has only a parent code, so the student section must be missing, not shown
    // empty. The second has both codes.
    addStudent("s1", "Omar", { { "parent_invitation_code", "PAR-77" } });
    addStudent("s2", "Ali", { { "invitation_code", "INV-1" }, { "parent_invitation_code", "PAR-1" } });
    openRoster();

    click(actionOf("s1", "invitationCodesButton"));
    ASSERT_TRUE(drive([this] { return shown("invitationCodesDialog"); }));
    EXPECT_EQ(shown("studentCodeSection"), nullptr);
    ASSERT_NE(shown("parentCodeSection"), nullptr);
    EXPECT_EQ(labelText("parentCodeText"), "PAR-77");
    click("parentCodeCopyButton");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "PAR-77");
    EXPECT_EQ(snackBarText(), QStringLiteral("تم نسخ كود دعوة ولي الأمر"));
    EXPECT_NE(shown("invitationCodesDialog"), nullptr) << "the dialog stays open";
    click("invitationCodesCloseButton");
    // Closing takes a moment, and the first dialog must be gone before the next one opens, since
    // both use the same object names.
    settle();
    EXPECT_EQ(shown("invitationCodesDialog"), nullptr);

    click(actionOf("s2", "invitationCodesButton"));
    ASSERT_TRUE(drive([this] { return shown("invitationCodesDialog"); }));
    EXPECT_EQ(labelText("studentCodeText"), "INV-1");
    EXPECT_EQ(labelText("parentCodeText"), "PAR-1");
}
