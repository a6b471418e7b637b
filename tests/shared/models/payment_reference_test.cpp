/*
 * Runs each sample of notes through both the reader and the stripper of the trailing mark, then
 * checks how tagging writes one. The two must agree: where no reference is found, the notes come
 * back unchanged.
 */
#include "shared/models/payment_reference.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

// The desk's payment id rides at the end of the notes and comes off them whole, and notes that
// merely end in a bracket are no reference.
TEST(PaymentReference, RidesAtTheEndOfTheNotesAndComesOffWhole)
{
    // Notes holding nothing but a reference leave no value at all, not an empty text. A mark with
    // nothing after its colon is ordinary text and stays in the notes.
    const struct
    {
        const char *name;
        std::optional<QString> notes;
        std::optional<QString> reference;
        std::optional<QString> plain;
    } cases[] = {
        { "notes and a reference", QStringLiteral("اشتراك شهر: Math [ref:pay-1]"), QStringLiteral("pay-1"),
            QStringLiteral("اشتراك شهر: Math") },
        { "a reference alone", QStringLiteral("[ref:pay-1]"), QStringLiteral("pay-1"), std::nullopt },
        { "notes ending in a bracket", QStringLiteral("دفع [جزئي]"), std::nullopt,
            QStringLiteral("دفع [جزئي]") },
        { "an empty reference", QStringLiteral("ملاحظة [ref:]"), std::nullopt,
            QStringLiteral("ملاحظة [ref:]") },
        { "a reference not at the end", QStringLiteral("[ref:pay-1] تصحيح"), std::nullopt,
            QStringLiteral("[ref:pay-1] تصحيح") },
        { "no notes", std::nullopt, std::nullopt, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PaymentReference::referenceIn(c.notes), c.reference);
        EXPECT_EQ(PaymentReference::withoutReference(c.notes), c.plain);
    }
    // One space parts the notes from the mark; with no notes the mark stands alone, without a
    // leading space.
    EXPECT_EQ(PaymentReference::tagged(QStringLiteral("دفع جزئي"), "pay-2"),
        QStringLiteral("دفع جزئي [ref:pay-2]"));
    EXPECT_EQ(PaymentReference::tagged(std::nullopt, "pay-2"), QStringLiteral("[ref:pay-2]"));
    // Tagging again replaces the old mark, so pay-1 gives way to pay-2.
    EXPECT_EQ(PaymentReference::tagged(QStringLiteral("دفع [ref:pay-1]"), "pay-2"),
        QStringLiteral("دفع [ref:pay-2]"))
        << "one reference, the payment's own";
}
