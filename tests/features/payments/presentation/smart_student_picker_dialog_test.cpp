/*
 * Exercises the student picker over a signed-in window: search, grade chips, a failed read with
 * its retry, an empty centre and use by keyboard alone. A test adds its students and signs in,
 * then calls openPicker with the condition that tells the list is ready. From there it types and
 * clicks by object name and reads back the visible tiles and chips. A choice reaches the test
 * through the callback, which fills `picked`.
 */
#include "features/payments/presentation/record_payment_fixture.h"

#include "core/database/app_database.h"
#include "support/keyboard_user.h"

namespace {

// Grades as stored with a student. The chips show them without the leading "الصف", so this one
// reads "الأول الثانوي".
const QString firstSecondary = QStringLiteral("الصف الأول الثانوي");
const QString thirdPreparatory = QStringLiteral("الصف الثالث الإعدادي");

// The picker opened over the signed-in window, as the payment form opens it.
class StudentPickerTest : public RecordPaymentTest
{
protected:
    // Opens the picker and waits until it shows what the test reads next. The spinner alone says
    // too little: a read that failed shows none either.
    void openPicker(const std::function<bool()> &drawn)
    {
        SmartStudentPickerDialog::open(
            &window, studentsRepository(), [this](const Student &s) { picked = s; });
        // The dialog is checked before `drawn`, because the conditions passed in look for widgets
        // inside it.
        ASSERT_TRUE(drive([&] { return shown("studentPickerDialog") && drawn(); }))
            << qPrintable(describeShown(nullptr));
    }
    // Checks for the dialog first, so it can be polled while the picker is still opening.
    bool listShows(int students) const
    {
        return shown("studentPickerDialog") && shownNames().size() == students;
    }

    QStringList shownNames() const
    {
        QStringList names;
        // The search hides tiles without removing them, so findChildren returns those too and the
        // visible ones have to be picked out.
        for (StudentListTile *tile : find("studentPickerDialog")->findChildren<StudentListTile *>()) {
            if (tile->isVisible())
                names.append(tile->student().name);
        }
        return names;
    }

    QStringList chipLabels() const
    {
        QStringList labels;
        for (QAbstractButton *chip : find("gradeChips")->findChildren<QAbstractButton *>()) {
            // isHidden looks at the chip's own state, so a chip counts even while a widget above
            // it is not on screen.
            if (!chip->isHidden())
                labels.append(chip->text());
        }
        return labels;
    }

    // Compares the whole label and throws when nothing matches, so callers can use the result
    // without a null check.
    QAbstractButton *chip(const QString &label) const
    {
        for (QAbstractButton *candidate : find("gradeChips")->findChildren<QAbstractButton *>()) {
            if (!candidate->isHidden() && candidate->text() == label)
                return candidate;
        }
        throw MissingWidget(QStringLiteral("a grade chip reading \"%1\"").arg(label), find("gradeChips"));
    }

    // Stays empty until a student is chosen, which is how a test tells a closed picker from a
    // choice.
    std::optional<Student> picked;
};

} // namespace

TEST_F(StudentPickerTest, SearchesNamesInAnyCaseAndPhonesAsTypedAndMarksTheMatch)
{
    addStudent("s1", "Ali Hassan", firstSecondary, "01011112222");
    addStudent("s2", "Mona ALI", thirdPreparatory, "01233334444");
    addStudent("s3", "Omar Said", {}, "01055556666");
    signInToCentre(centre);
    openPicker([this] { return listShows(3); });
    EXPECT_EQ(shownNames(), (QStringList { "Ali Hassan", "Mona ALI", "Omar Said" }));
    EXPECT_EQ(text("pickerCount"), "3 طالب");
    EXPECT_TRUE(find("pickerSearch")->hasFocus());

    // Both names match whatever their case, and the marked part keeps the letters of the name:
    // "Ali" in one, "ALI" in the other.
    type("pickerSearch", "ali");
    EXPECT_EQ(shownNames(), (QStringList { "Ali Hassan", "Mona ALI" }));
    EXPECT_EQ(text("pickerCount"), "2 طالب");
    EXPECT_TRUE(
        tile("Ali Hassan")->findChild<QLabel *>("studentTileName")->text().contains("#FFF59D\">Ali</span>"));
    EXPECT_TRUE(
        tile("Mona ALI")->findChild<QLabel *>("studentTileName")->text().contains("#FFF59D\">ALI</span>"));

    // Only 01055556666 contains 0105. With a space in front nothing matches, because the search
    // text is not trimmed.
    type("pickerSearch", "0105");
    EXPECT_EQ(shownNames(), QStringList { "Omar Said" });
    type("pickerSearch", " 0105");
    EXPECT_EQ(text("pickerEmpty"), "لا توجد نتائج للبحث");
    // The phone search hides Mona's tile, so it has to be emptied before that tile can be clicked.
    type("pickerSearch", "");
    click(tile("Mona ALI"));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->id, "s2");
    settle();
    EXPECT_EQ(shown("studentPickerDialog"), nullptr);
}

TEST_F(StudentPickerTest, OffersAChipOnlyForGradesSomeStudentHas)
{
    // Four students have three different grades, but "سنة أولى" gets no chip. The three chips are
    // therefore the one for all and two grades, and they do not follow the order in which the
    // students were added.
    addStudent("s1", "Ali Hassan", firstSecondary);
    addStudent("s2", "Mona Ali", thirdPreparatory);
    addStudent("s3", "Omar Said", firstSecondary);
    addStudent("s4", "Hoda Samy", "سنة أولى");
    signInToCentre(centre);
    // The tiles show at once, the chips of a new list a turn later.
    openPicker([this] { return listShows(4) && chipLabels().size() == 3; });
    EXPECT_EQ(chipLabels(), (QStringList { "الكل", "الثالث الإعدادي", "الأول الثانوي" }));
    EXPECT_FALSE(shown("pickerCountGrade"));

    click(chip("الأول الثانوي"));
    EXPECT_EQ(shownNames(), (QStringList { "Ali Hassan", "Omar Said" }));
    EXPECT_EQ(text("pickerCount"), "2 طالب");
    EXPECT_TRUE(chip("الأول الثانوي")->isChecked());
    EXPECT_FALSE(chip("الكل")->isChecked());
    EXPECT_TRUE(find<QAbstractButton>("pickerCountGrade")->text().startsWith("الأول الثانوي"));
    type("pickerSearch", "omar");
    EXPECT_EQ(shownNames(), QStringList { "Omar Said" });

    // The chosen chip again clears the grade; so does the mark beside the count.
    click(chip("الأول الثانوي"));
    // The search for "omar" still holds, so clearing the grade brings nobody else back.
    EXPECT_EQ(shownNames(), QStringList { "Omar Said" });
    EXPECT_TRUE(chip("الكل")->isChecked());
    type("pickerSearch", "");
    click(chip("الثالث الإعدادي"));
    EXPECT_EQ(shownNames(), QStringList { "Mona Ali" });
    click("pickerCountGrade");
    // The four include the student whose grade has no chip, who is reachable only with no grade
    // chosen.
    EXPECT_EQ(shownNames().size(), 4);
    EXPECT_FALSE(shown("pickerCountGrade"));

    click("pickerClose");
    settle();
    EXPECT_FALSE(picked);
}

TEST_F(StudentPickerTest, AFailedReadShowsTheErrorAndRetryRecovers)
{
    addStudent("s1", "Ali Hassan", firstSecondary);
    signInToCentre(centre);
    // With the backend gone and nothing cached, the students come from the local table, which
    // cannot be read.
    fake.goAway();
    // Renaming makes the read fail but keeps the rows, so the table can be put back for the retry.
    database->execute("ALTER TABLE students RENAME TO students_away");
    openPicker([this] { return shown("pickerError"); });
    EXPECT_TRUE(text("pickerError").startsWith("حدث خطأ: ")) << qPrintable(text("pickerError"));
    EXPECT_TRUE(shownNames().isEmpty());
    // Nobody matches this text. If the retry applied it, the list would stay empty and the wait
    // for one student below would fail.
    type("pickerSearch", "zzz");

    // Table, backend and online state are all restored before the click, since the retry reads at
    // once.
    database->execute("ALTER TABLE students_away RENAME TO students");
    fake.comeBack();
    setOnline(true);
    click("pickerRetry");
    ASSERT_TRUE(drive([this] { return listShows(1); })) << qPrintable(describeShown(nullptr));
    // Everything loaded is shown until the search or the grade changes.
    EXPECT_EQ(shownNames(), QStringList { "Ali Hassan" });
    EXPECT_EQ(text("pickerCount"), "1 طالب");
    EXPECT_FALSE(shown("pickerError"));
}

TEST_F(StudentPickerTest, ACentreWithoutStudentsSaysSo)
{
    signInToCentre(centre);
    openPicker([this] { return shown("pickerEmpty"); });
    // An empty centre has its own message, different from the one for a search without results.
    EXPECT_EQ(text("pickerEmpty"), "لا يوجد طلاب");
    EXPECT_EQ(text("pickerCount"), "0 طالب");
}

// The payment form's picker done without a mouse, from the search field it opens with (the keys
// themselves are PickerKeys', tested with it).
TEST_F(StudentPickerTest, IsCompletedByKeysAlone)
{
    addStudent("s1", "Ali Hassan", firstSecondary, "01011112222");
    addStudent("s2", "Mona ALI", thirdPreparatory, "01233334444");
    addStudent("s3", "Omar Said", {}, "01055556666");
    signInToCentre(centre);

    // In the second way "o" leaves Mona ALI and Omar Said and hides Ali Hassan. Two presses of
    // Down reach Omar only if the hidden tile is skipped; if it counted, they would stop at Mona.
    // The first way needs no arrow because a single tile is left.
    const struct
    {
        const char *name;
        const char *typed;
        QList<Qt::Key> keys;
        const char *chosen;
    } ways[] = {
        { "a search that leaves one and Return", "omar", { Qt::Key_Return }, "Omar Said" },
        { "the arrows over the tiles a search hid, and Return", "o",
            { Qt::Key_Down, Qt::Key_Down, Qt::Key_Return }, "Omar Said" },
        { "Down from the field and Space", "", { Qt::Key_Down, Qt::Key_Space }, "Ali Hassan" },
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // Without this the student chosen in the previous way could satisfy the checks of this
        // one.
        picked.reset();
        openPicker([this] { return listShows(3); });
        // Keys go to whatever has the focus, so nothing is pressed before the search field has it.
        ASSERT_TRUE(drive([] { return KeyboardUser::focusedName() == "pickerSearch"; }));
        ASSERT_TRUE(KeyboardUser::press(QString::fromLatin1(way.typed), way.keys)) << "nothing had the focus";
        ASSERT_TRUE(picked) << "nobody was chosen";
        EXPECT_EQ(picked->name, QString::fromLatin1(way.chosen));
        // The old dialog must be gone before the next way opens one, or openPicker could take it
        // for the new one.
        EXPECT_TRUE(drive([this] { return shown("studentPickerDialog") == nullptr; }));
    }
}
