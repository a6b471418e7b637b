#include "smart_enrollment_dialog_fixture.h"

#include "support/readability.h"

namespace {

using SmartEnrollmentRender = SmartEnrollmentDialogTest;

} // namespace

// Written into the test-output folder "groups": the dialog with three chosen candidates and one
// who clashes, and its empty view while limited to the subject, in Arabic and English, light and
// dark.
TEST_F(SmartEnrollmentRender, ChosenCandidatesAndTheSubjectsEmptyView)
{
    const auto reopen = [this] {
        if (dialog)
            delete dialog.data();
        openDialog(targetGroup(20, 14));
    };

    const QStringList chosen = renderAll("groups", "smart_enrollment_chosen", [&]() -> QWidget * {
        reopen();
        click("smartEnrollmentSelectAll");
        drive([this] {
            for (SmartStudentCard *card : dialog->cards()) {
                if (card->selectionProgress() != (card->isSelected() ? 1.0 : 0.0))
                    return false;
            }
            return true;
        });
        EXPECT_EQ(text("smartEnrollmentSelected"), "3 محدد");
        expectReadableTexts(dialog, "smart enrolment, three chosen");
        return dialog;
    });
    EXPECT_EQ(chosen.size(), 4);

    becomeCentre();
    addCourseStudent("alice");
    const QStringList empty = renderAll("groups", "smart_enrollment_subject_empty", [&]() -> QWidget * {
        reopen();
        type("smartEnrollmentSearch", "zz");
        EXPECT_TRUE(isShown("smartEnrollmentShowAll"));
        expectReadableTexts(dialog, "smart enrolment, empty for the subject");
        return dialog;
    });
    EXPECT_EQ(empty.size(), 4);
}
