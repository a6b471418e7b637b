#include <QAbstractScrollArea>

#include "group_dialog_fixture.h"

namespace {

using GroupDialogRender = GroupDialogTest;

} // namespace

// Written into the test-output folder "groups": the basics step, the schedule step with two
// planned slots and the warnings of a refused batch, in Arabic and English, light and dark.
TEST_F(GroupDialogRender, TheBasicsTheScheduleAndTheWarnings)
{
    addSubject("math", "رياضيات");
    addRoom("r1", "القاعة الكبرى", 30);
    addRoom("r2", "R2", 12);
    addTimetableSlot("other-tue", "g-other", "tuesday", "15:00", "16:30", "r2");
    signIn();
    openDialog();
    choose("gradeField", QStringLiteral("الصف الأول الثانوي"));
    type("feeField", "250");
    EXPECT_EQ(renderAll("groups", "group_dialog_basics", [this]() -> QWidget * { return dialog; }).size(), 4);

    nextStep();
    addBatch();
    ASSERT_EQ(planned().size(), 2);
    EXPECT_EQ(warningLines(),
        (QStringList { "✅ تم إضافة 2 مواعيد بنجاح.", "• يوم الثلاثاء: المعلم مشغول مع (مجموعة أخرى)" }));
    const QStringList schedule = renderAll("groups", "group_dialog_schedule", [this]() -> QWidget * {
        // The planned slots are below the builder.
        scrollToEnd(find<QAbstractScrollArea>("scheduleScroll"));
        return dialog;
    });
    EXPECT_EQ(schedule.size(), 4);

    // Sunday fits; Tuesday is taken in that room by the first batch.
    click("presetChip1");
    addBatch();
    EXPECT_EQ(planned().size(), 3);
    EXPECT_EQ(renderAll("groups", "group_dialog_warnings",
                  [this]() -> QWidget * { return shown("slotWarningsDialog"); })
                  .size(),
        4);
}
