/*
 * Fills the fake centre with six groups that differ in status, occupancy and schedule, then draws
 * the list and the delete question through renderAll. A callback brings the screen to the wanted
 * state before a picture is taken and hands back the dialog to draw, or nullptr for the list
 * itself. Each renderAll call must name four pictures, one for each pairing of language and theme.
 */
#include <QDialog>

#include "groups_screen_fixture.h"
#include "support/readability.h"

namespace {

using GroupsRender = GroupsScreenTest;

} // namespace

// Written into the test-output folder "groups": six groups under the figures and the insights
// panel, and the delete question, in Arabic and English, light and dark.
TEST_F(GroupsRender, TheScreenWithSixGroupsAndTheDeleteQuestion)
{
    addCourse("math", QStringLiteral("رياضيات"));
    addCourse("phys", "Physics");
    addTeacher("t1", QStringLiteral("أحمد سمير"));
    addTeacher("t2", "Mona Adel");
    const QString grade1 = QStringLiteral("الصف الأول الثانوي");
    const QString grade3 = QStringLiteral("الصف الثالث الإعدادي");
    // The last argument runs from 6 down to 1, so the groups are listed in the order they are
    // added here.
    addGroup("g1", QStringLiteral("مجموعة السبت المسائية"),
        { { "course_id", "math" }, { "teacher_id", "t1" }, { "grade_level", grade1 },
            { "current_students", 8 }, { "max_students", 10 }, { "monthly_fee", 250.5 }, { "day_of_week", 0 },
            { "start_time", "16:00" }, { "end_time", "17:30" } },
        6);
    addGroup("g2", "Physics Elite",
        { { "course_id", "phys" }, { "teacher_id", "t2" }, { "grade_level", grade1 },
            { "current_students", 20 }, { "max_students", 20 }, { "status", "full" },
            { "monthly_fee", 300 } },
        5);
    addGroup("g3", QStringLiteral("مراجعة نهائية"),
        { { "course_id", "math" }, { "teacher_id", "t1" }, { "grade_level", grade3 },
            { "current_students", 2 }, { "max_students", 15 } },
        4);
    // No max_students is given, so the fixture's 0 stays and this card is drawn without an
    // occupancy bar.
    addGroup(
        "g4", QStringLiteral("مجموعة خاصة"), { { "current_students", 3 }, { "status", "suspended" } }, 3);
    addGroup("g5", "Archive 2025",
        { { "course_id", "phys" }, { "status", "archived" }, { "current_students", 0 },
            { "max_students", 12 } },
        2);
    addGroup("g6", QStringLiteral("الجمعة الصباحية"),
        { { "course_id", "math" }, { "teacher_id", "t2" }, { "grade_level", grade3 },
            { "current_students", 11 }, { "max_students", 12 }, { "day_of_week", 6 },
            { "start_time", "09:00" }, { "end_time", "10:30" } },
        1);
    signInToCentre(centre);
    openGroups(1280, 2300);

    const QStringList screens = renderAll("groups", "groups_screen", [this]() -> QWidget * {
        waitUntilLoaded();
        // Checked inside the callback, so a variant that loses a card or has unreadable text fails
        // for itself.
        EXPECT_EQ(cards().size(), 6);
        expectReadableTexts(&window, QStringLiteral("groups screen"));
        return nullptr;
    });
    EXPECT_EQ(screens.size(), 4);

    // Lives outside the callback to carry the dialog from one variant to the next; QPointer turns
    // null if the dialog is deleted in between.
    QPointer<QDialog> dialog;
    const QStringList questions = renderAll("groups", "groups_delete_question", [&]() -> QWidget * {
        if (dialog)
            dialog->close();
        // Lets the closed dialog go before the card's menu is opened for the next variant.
        settle();
        chooseFromMenu(card("Physics Elite"), "deleteAction");
        dialog = qobject_cast<QDialog *>(shown("deleteGroupDialog"));
        EXPECT_NE(dialog, nullptr);
        return dialog;
    });
    EXPECT_EQ(questions.size(), 4);
}
