#include <QPointer>

#include "quick_desk_fixture.h"

namespace {

using QuickDeskRender = QuickDeskTest;

} // namespace

// Written into the test-output folder "quick_collection": the desk with a price, a student and
// two entries in today's log, and the picker with its grade filter line, in Arabic and English,
// light and dark.
TEST_F(QuickDeskRender, TheDeskWithAStudentAndTodaysLogAndThePicker)
{
    const QString grade = QStringLiteral("الصف الثالث الثانوي");
    addPrice(
        "p1", QStringLiteral("رياضيات"), QJsonObject { { "grade_level", grade }, { "monthly_price", 350 } });
    addStudent("s1", QStringLiteral("أحمد محمود السيد"), grade, "01012345678");
    addStudent("s2", QStringLiteral("سارة علي"), QStringLiteral("الصف الثاني الثانوي"), "01198765432");
    addStudent("s3", QStringLiteral("عمر خالد"), QStringLiteral("الصف الأول الثانوي"), "01234567890");
    addStudent("s4", QStringLiteral("منى حسن"), QStringLiteral("الصف الثاني الثانوي"), "01555555555");
    addBackendPayment(
        "s4", 350, QDateTime(QDate(2026, 1, 15), QTime(9, 15)), QStringLiteral("اشتراك شهر: رياضيات"));
    addBackendPayment(
        "s3", 60, QDateTime(QDate(2026, 1, 15), QTime(8, 40)), QStringLiteral("حصة مباشر: رياضيات"));
    invoiceItems["s1"] = QJsonArray { QJsonObject {
        { "course_name", QStringLiteral("رياضيات") }, { "amount", 175 }, { "proration_factor", 0.5 } } };
    signInToCentre(centre);
    openDesk({ { "subjectName", QStringLiteral("رياضيات") }, { "studentId", "s1" } });

    const QStringList desks = renderAll("quick_collection", "quick_desk", [this]() -> QWidget * {
        QuickFeeCollectionScreen *screen = desk();
        EXPECT_NE(screen, nullptr);
        if (!screen)
            return nullptr;
        EXPECT_EQ(screen->todayPayments().size(), 2);
        EXPECT_TRUE(screen->selectedStudent());
        auto *toggle = find<QAbstractButton>("optionsToggle");
        if (!toggle->isChecked())
            click(toggle);
        drive([this] { return monthlyCard()->opacity() == 1.0; });
        return nullptr;
    });
    EXPECT_EQ(desks.size(), 4);

    QPointer<QuickStudentPickerDialog> dialog;
    const QStringList pickers = renderAll("quick_collection", "quick_picker", [&]() -> QWidget * {
        if (dialog)
            dialog->close();
        drive([this] { return picker() == nullptr; });
        dialog = openPicker();
        EXPECT_NE(dialog, nullptr);
        // The price's grade narrows the list to the one student of that grade, under the filter line.
        return dialog;
    });
    EXPECT_EQ(pickers.size(), 4);
}
