/*
 * Renders the payment form, an item card and the student picker through renderAll and checks that
 * their texts are readable. Each test passes a callback that builds the widget, brings it to the
 * state to be pictured and returns it. The owning variable lives outside the callback, so the
 * widget outlives the call and can be replaced by another one.
 */
#include "features/payments/presentation/record_payment_fixture.h"

#include <QVBoxLayout>

#include <memory>

#include "core/offline/network_monitor.h"
#include "features/payments/data/payment_repository.h"
#include "support/readability.h"

namespace {

using RecordPaymentRenderTest = RecordPaymentTest;

} // namespace

TEST_F(RecordPaymentRenderTest, TheFormUnderPerSessionBilling)
{
    signInToCentre(centre);
    setBilling("per_session");
    PaymentRepository payments(NetworkMonitor::instance());
    // Declared after the repository the screen is given, so the screen is destroyed first.
    std::unique_ptr<RecordPaymentScreen> screen;
    const QStringList files = renderAll("payments", "record_payment_form", [&]() -> QWidget * {
        // Alone, outside the router, the chosen student stays on the form with its items.
        screen = std::make_unique<RecordPaymentScreen>(
            payments, studentsRepository(), centerProvider(), student("s1", "منى علي"));
        screen->resize(1100, 1000);
        screen->show();
        settle(RecordPaymentScreen::fadeMs + 100);
        in<QAbstractButton>(screen.get(), "addItemButton")->click();
        auto *amount = in<QLineEdit>(screen.get(), "itemAmount");
        amount->setFocus();
        typeText(amount, "150");
        settle();
        expectReadableTexts(screen.get(), "record payment form");
        return screen.get();
    });
    EXPECT_EQ(files.size(), 4);
}

TEST_F(RecordPaymentRenderTest, AnItemCardWithItsSessionContext)
{
    const QList<PaymentSubjectOption> subjects { PaymentSubjectOption::fromMap({ { "id", "m1" },
        { "name", "رياضيات" }, { "teacher_id", "t1" }, { "teacher_name", "أ. سامي" }, { "price", 75 } }) };
    // The session's subject_id is m1, the id of the only subject, so choosing that subject leaves
    // a session to offer.
    const QList<PaymentSessionOption> sessions { PaymentSessionOption::fromMap(
        { { "id", "x1" }, { "date", "2026-01-20T16:00:00" }, { "subject_id", "m1" } }) };
    std::unique_ptr<QWidget> frame;
    renderAll("payments", "payment_item_card", [&]() -> QWidget * {
        frame = std::make_unique<QWidget>();
        // The frame owns the layout and, through addWidget, the card, so only the frame needs a
        // smart pointer.
        auto *column = new QVBoxLayout(frame.get());
        PaymentItem item = PaymentItem::empty();
        item.id = "i1";
        auto *card = new SmartPaymentItemCard(
            item, { PaymentItemType::session, PaymentItemType::books }, {}, {}, subjects, sessions);
        column->addWidget(card);
        StyleRole::set(frame.get(), StyleRole::page);
        frame->resize(640, 420);
        frame->show();
        auto *subject = in<QComboBox>(card, "itemSubject");
        subject->setFocus();
        // The choices are made with keys, as a user makes them: Down moves the box to the subject
        // and Space presses the plus button, after which the session box must be visible.
        QTest::keyClick(subject, Qt::Key_Down);
        QTest::keyClick(in<QAbstractButton>(card, "sessionPlus"), Qt::Key_Space);
        settle();
        EXPECT_TRUE(in<QComboBox>(card, "itemSession")->isVisible());
        expectReadableTexts(frame.get(), "payment item card");
        return frame.get();
    });
}

TEST_F(RecordPaymentRenderTest, ThePickerWithAGradeChosen)
{
    addStudent("s1", "Ali Hassan", "الصف الأول الثانوي", "01011112222");
    addStudent("s2", "منى علي", "الصف الأول الثانوي", "01233334444");
    addStudent("s3", "Omar Said", "الصف الثالث الإعدادي");
    signInToCentre(centre);
    // Turns null when the dialog is deleted by anyone, so the deletes below cannot hit it twice.
    QPointer<SmartStudentPickerDialog> dialog;
    renderAll("payments", "student_picker", [&]() -> QWidget * {
        // tile() searches all top-level widgets, so a dialog left from an earlier call could
        // supply the tile waited for below.
        if (dialog)
            delete dialog.data();
        dialog = SmartStudentPickerDialog::open(&window, studentsRepository(), {});
        // Omar is not in the grade chosen next, so his tile shows that the unfiltered list is up
        // before a chip is pressed.
        drive([&] { return dialog->isVisible() && !shown("pickerLoading") && tile("Omar Said"); });
        // The chips share one object name and are told apart by their grade property.
        for (QAbstractButton *chip : dialog->findChildren<QAbstractButton *>("gradeChip")) {
            if (chip->property("grade") == "الصف الأول الثانوي")
                click(chip);
        }
        settle();
        expectReadableTexts(dialog, "student picker");
        return dialog.data();
    });
    if (dialog)
        delete dialog.data();
}
