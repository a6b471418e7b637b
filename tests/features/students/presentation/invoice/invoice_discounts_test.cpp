/*
 * Drives the invoice page's discount sheet through its widgets and checks both what the page shows
 * and what reaches the fake backend. Each test seeds the fixture first, then opens the invoice
 * and, where needed, the sheet, because the page reads the seeded rows while it loads. An applied
 * discount arrives as a PATCH on the invoice row, so the body of the newest PATCH gives the amount
 * and the note. Values the page refuses must leave no PATCH at all.
 */
#include "invoice_screen_fixture.h"

namespace {

class InvoiceDiscountsTest : public InvoiceScreenTest
{
protected:
    // Needs an invoice that is already open. The click alone is not enough: the event loop is
    // driven until the sheet is visible, so that the next step finds its fields.
    void openSheet()
    {
        click("openDiscountSheetButton");
        drive([this] { return shown("discountSheet"); });
    }

    // Asks for four known types in a fixed order, so the result does not depend on the layout. A
    // chip of some other type would go unnoticed here.
    QStringList chips() const
    {
        QStringList types;
        for (const char *type : { "percentage", "fixed", "full_exemption", "sibling" }) {
            if (shown(QStringLiteral("discountChip_") + QString::fromLatin1(type)))
                types.append(QString::fromLatin1(type));
        }
        return types;
    }

    // last() needs a non-empty list, so use this only after a discount has been applied and the
    // reload waited for.
    QJsonObject lastWrite() const { return invoiceWrites().last().json().toObject(); }
};

} // namespace

TEST_F(InvoiceDiscountsTest, SiblingsAreNamedAndOfferTheirChip)
{
    // One sibling gives the singular wording of the line; the next test seeds two and expects the
    // plural.
    addSiblings(1);
    openInvoice();
    EXPECT_EQ(text("siblingLine"), QStringLiteral("يوجد شقيق (1) مسجل في المركز ← يستحق خصم توأم"));
    openSheet();
    EXPECT_EQ(chips(), (QStringList { "percentage", "fixed", "full_exemption", "sibling" }));
}

TEST_F(InvoiceDiscountsTest, TheSiblingChipFillsItsValueAndReason)
{
    addSiblings(2);
    openInvoice();
    EXPECT_EQ(text("siblingLine"), QStringLiteral("يوجد أشقاء (2) مسجل في المركز ← يستحق خصم توأم"));
    openSheet();
    click("discountChip_sibling");
    EXPECT_EQ(find<QLineEdit>("discountValueField")->text(), QStringLiteral("10"));
    EXPECT_EQ(find<QLineEdit>("discountReasonField")->text(), QStringLiteral("خصم أشقاء (2 شقيق مسجل)"));
    EXPECT_EQ(text("discountValueLabel"), QStringLiteral("النسبة المئوية (0–100)"));
    EXPECT_EQ(text("discountValueSuffix"), QStringLiteral("%"));

    click("applyDiscountButton");
    waitUntilLoaded();
    EXPECT_FALSE(shown("discountSheet"));
    EXPECT_EQ(lastWrite().value("discount_amount").toDouble(), 50) << "10% of 500";
    EXPECT_EQ(lastWrite().value("notes").toString(), QStringLiteral("خصم أشقاء (2 شقيق مسجل)"));
    EXPECT_TRUE(snackBarsShown().contains(QStringLiteral("تم تطبيق الخصم بنجاح ✅")));
    EXPECT_EQ(text("appliedDiscountNotes"), QStringLiteral("خصم أشقاء (2 شقيق مسجل)"));
}

TEST_F(InvoiceDiscountsTest, WithoutSiblingsThereIsNoLineAndThreeChips)
{
    openInvoice();
    EXPECT_FALSE(shown("siblingLine"));
    openSheet();
    EXPECT_EQ(chips(), (QStringList { "percentage", "fixed", "full_exemption" }));
}

TEST_F(InvoiceDiscountsTest, FullExemptionHidesTheValueAndAppliesTheWholeTotal)
{
    openInvoice();
    openSheet();
    // Typed before the exemption is chosen, so that a leftover 30 would show in the amount sent.
    // The write must still carry 500, the whole total.
    type("discountValueField", "30");
    click("discountChip_full_exemption");
    EXPECT_FALSE(shown("discountValueField"));
    EXPECT_EQ(find<QLineEdit>("discountReasonField")->text(), QStringLiteral("إعفاء كامل"));
    click("discountChip_fixed");
    EXPECT_EQ(text("discountValueLabel"), QStringLiteral("المبلغ (جنيه)"));
    EXPECT_EQ(text("discountValueSuffix"), QStringLiteral("ج"));
    EXPECT_EQ(find<QLineEdit>("discountReasonField")->text(), QStringLiteral("إعفاء كامل"))
        << "chips never clear";
    click("discountChip_full_exemption");
    click("applyDiscountButton");
    waitUntilLoaded();
    EXPECT_EQ(lastWrite().value("discount_amount").toDouble(), 500);
    EXPECT_EQ(text("appliedDiscountText"), QStringLiteral("خصم مطبَّق: 500 جنيه"));
}

TEST_F(InvoiceDiscountsTest, RefusedValuesKeepTheSheetOpenWithWhatWasTyped)
{
    openInvoice();
    openSheet();
    // Five ways to be refused: empty, zero, not a number, a percentage above 100 and a negative
    // sum.
    const struct
    {
        const char *chip;
        const char *value;
    } refused[] = { { "percentage", "" }, { "percentage", "0" }, { "percentage", "abc" },
        { "percentage", "150" }, { "fixed", "-5" } };
    // The sheet stays open from round to round, so each round picks its chip and types both fields
    // anew.
    for (const auto &c : refused) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.value);
        click(QStringLiteral("discountChip_") + QString::fromLatin1(c.chip));
        type("discountValueField", QString::fromLatin1(c.value));
        type("discountReasonField", "سبب");
        click("applyDiscountButton");
        settle();
        EXPECT_EQ(snackBarText(), QStringLiteral("أدخل قيمة صحيحة"));
        EXPECT_TRUE(shown("discountSheet"));
        EXPECT_EQ(find<QLineEdit>("discountValueField")->text(), QString::fromLatin1(c.value));
        EXPECT_EQ(find<QLineEdit>("discountReasonField")->text(), QStringLiteral("سبب"));
    }
    // Checked once after the loop, which covers all five rounds.
    EXPECT_TRUE(invoiceWrites().isEmpty());

    // A fixed amount above 100 is a sum of money, not a share.
    click("discountChip_fixed");
    type("discountValueField", "120.6");
    type("discountReasonField", "");
    click("applyDiscountButton");
    waitUntilLoaded();
    EXPECT_EQ(lastWrite().value("discount_amount").toDouble(), 120.6);
    EXPECT_EQ(lastWrite().value("notes").toString(), QStringLiteral("fixed"))
        << "no reason: the type is the note";
    // The write keeps 120.6 but the strip shows whole pounds, cut and not rounded: rounding would
    // give 121.
    EXPECT_EQ(text("appliedDiscountText"), QStringLiteral("خصم مطبَّق: 120 جنيه"));
}

TEST_F(InvoiceDiscountsTest, ARefusedDiscountOrRemovalShowsItsFailure)
{
    // Gives the page a discount to remove.
    setStudentDiscount("fixed", 40);
    openInvoice();
    fake.failRoute("PATCH", "/rest/v1/student_invoices", 403, QJsonObject { { "message", "not allowed" } });

    click("removeDiscountButton");
    drive([this] { return shown("removeDiscountDialog"); });
    clickAndWait("removeDiscountConfirmButton");
    EXPECT_TRUE(snackBarText().startsWith(QStringLiteral("فشل إزالة الخصم: "))) << qPrintable(snackBarText());
    EXPECT_TRUE(shown("appliedDiscountStrip")) << "the discount is still there";

    openSheet();
    type("discountValueField", "20");
    click("applyDiscountButton");
    waitUntilLoaded();
    EXPECT_TRUE(snackBarText().startsWith(QStringLiteral("فشل تطبيق الخصم: "))) << qPrintable(snackBarText());
    // Searches every message so far, since a success message shown before the failure would not be
    // the last one.
    EXPECT_TRUE(snackBarsShown().filter(QStringLiteral("بنجاح")).isEmpty());
    EXPECT_TRUE(snackBarsShown().filter(QStringLiteral("تم إزالة الخصم")).isEmpty());
}

TEST_F(InvoiceDiscountsTest, AnInvoiceWithoutItsIdHasNoDiscountSection)
{
    // Replaces invoice_id alone; the answer keeps its "id", so the card still shows while the
    // discount section does not.
    answers.insert(keyOf(1, 2026), { { "invoice_id", QJsonValue::Null } });
    openInvoice();
    EXPECT_TRUE(shown("invoiceCard")) << "the answer still names the invoice by \"id\"";
    EXPECT_FALSE(shown("discountSection"));
}
