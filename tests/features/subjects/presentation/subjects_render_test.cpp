/*
 * Fills a centre with courses and prices, opens the subjects screen and renders it and its add
 * dialog in every language and theme. Each callback prepares the window again before an image is
 * made, so it must work when run repeatedly.
 */
#include <QDialog>

#include "subjects_screen_fixture.h"

namespace {

using SubjectsRender = SubjectsScreenTest;

} // namespace

// Written into the test-output folder "subjects": six coloured cards, three with price chips and
// the first one hovered, and the add dialog, in Arabic and English, light and dark.
TEST_F(SubjectsRender, TheCardsWithOneHoveredAndTheAddDialog)
{
    const char *names[] = { "رياضيات", "فيزياء", "كيمياء", "Biology", "English", "الجغرافيا" };
    // The six fees run from 250 to 375.
    for (int i = 0; i < 6; ++i)
        addCourse(QStringLiteral("s%1").arg(i), QString::fromUtf8(names[i]),
            QJsonObject { { "fee", 250 + i * 25 } }, i * 3);
    addPrice("p1", QStringLiteral("رياضيات"),
        QJsonObject { { "grade_level", QStringLiteral("الصف الأول الثانوي") } });
    addPrice("p2", QStringLiteral("رياضيات"), QJsonObject { { "monthly_price", 340 } });
    addPrice("p3", QStringLiteral("فيزياء"),
        QJsonObject { { "grade_level", QStringLiteral("الصف الثالث الثانوي") }, { "session_price", 70 } });
    addPrice("p4", "English", QJsonObject { { "session_price", 1500 } });
    signInToCentre(centre);
    setBilling("mixed");
    openSubjects(1440, 1100);

    const QStringList screens = renderAll("subjects", "subjects_screen", [this]() -> QWidget * {
        QList<SubjectCard *> shownCards = cards();
        EXPECT_EQ(shownCards.size(), 6);
        if (shownCards.isEmpty())
            return nullptr;
        SubjectCard *first = shownCards.first();
        hover(first, true);
        // Hovering starts a movement; waiting for the full lift keeps a half-raised card out of
        // the image.
        drive([first] { return first->lift() == SubjectCard::liftUnits; });
        return nullptr;
    });
    // Two languages times two themes.
    EXPECT_EQ(screens.size(), 4);

    // Becomes null by itself if the dialog is destroyed between two passes, so the test below
    // never touches a dead object.
    QPointer<QDialog> dialog;
    const QStringList dialogs = renderAll("subjects", "subjects_add_dialog", [&]() -> QWidget * {
        // Closes the dialog of the previous pass before the button is clicked again.
        if (dialog)
            dialog->close();
        settle();
        click("addSubjectButton");
        dialog = qobject_cast<QDialog *>(shown("subjectNameDialog"));
        EXPECT_NE(dialog, nullptr);
        if (dialog)
            type("subjectNameField", "Physics");
        return dialog;
    });
    EXPECT_EQ(dialogs.size(), 4);
}
