#include "invoice_screen_fixture.h"
#include "shared/widgets/bottom_sheet.h"

namespace {

// Renders the invoice as its users see it into the test output's "invoice" folder, in both
// languages and both themes, and checks that no text is cut.
class InvoiceRenderTest : public InvoiceScreenTest
{
protected:
    // A partly paid month with two lines (one of them prorated), a discount and two payments.
    void addPartlyPaidInvoice()
    {
        addSiblings(1);
        setStudentDiscount("fixed", 50, "خصم ولي الأمر المعلم");
        answers.insert(keyOf(1, 2026),
            { { "items",
                QJsonArray { QJsonObject { { "course_name", "رياضيات" }, { "group_name", "مجموعة السبت 4 م" },
                                 { "amount", 300 } },
                    QJsonObject { { "course_name", "فيزياء" }, { "group_name", "مجموعة الإثنين" },
                        { "amount", 200 }, { "proration_factor", 0.75 } } } } });
        addPayment(1, 2026, 150, "cash", "2026-01-05T09:30:00Z");
        addPayment(1, 2026, 100, "vodafone_cash", "2026-01-12T16:00:00Z");
    }

    // Waits for the reload that a new theme or language starts.
    QWidget *afterReload()
    {
        waitUntilLoaded();
        return nullptr;
    }
};

} // namespace

TEST_F(InvoiceRenderTest, PartlyPaidInvoiceWithADiscountAndTwoPayments)
{
    addPartlyPaidInvoice();
    openInvoice(1100, 1300);
    ASSERT_EQ(text("invoiceStatusText"), QStringLiteral("جزئي"));
    ASSERT_TRUE(shown("paymentRow_1"));
    EXPECT_EQ(renderAll("invoice", "partly_paid", [this] { return afterReload(); }).size(), 4);
}

TEST_F(InvoiceRenderTest, DiscountSheet)
{
    addPartlyPaidInvoice();
    openInvoice(1100, 860);
    const QStringList files = renderAll("invoice", "discount_sheet", [this]() -> QWidget * {
        afterReload();
        for (BottomSheet *open : window.findChildren<BottomSheet *>())
            open->close();
        settle();
        click("openDiscountSheetButton");
        drive([this] { return shown("discountSheet"); });
        click("discountChip_sibling");
        settle();
        return nullptr;
    });
    EXPECT_EQ(files.size(), 4);
}
