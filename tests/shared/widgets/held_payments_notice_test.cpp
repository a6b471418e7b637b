#include "shared/widgets/held_payments_notice.h"

#include "widget_test_support.h"

// Each look leaves no widget behind when it goes, also the part it does not show: the bar's look
// hides its text label, which had no owner then and outlived every shell.
TEST(HeldPaymentsNoticeParts, GoWithTheNoticeInEitherLook)
{
    Payment held;
    held.studentName = QStringLiteral("منى");
    held.amount = 50;
    for (const auto look : { HeldPaymentsNotice::Look::barButton, HeldPaymentsNotice::Look::card }) {
        SCOPED_TRACE(look == HeldPaymentsNotice::Look::barButton ? "the bar's look" : "the card's look");
        const qsizetype before = QApplication::allWidgets().size();
        {
            HeldPaymentsNotice notice(look);
            notice.setPayments({ held });
            EXPECT_GT(QApplication::allWidgets().size(), before + 1) << "it is made of parts";
        }
        EXPECT_EQ(QApplication::allWidgets().size(), before);
    }
}
