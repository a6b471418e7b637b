/*
 * Follows a payment item from its blank value through copies that name just the fields to change,
 * into its JSON form, and then through its equality. Time matters to the first test alone, which
 * pins both the zone and the clock before it makes an item.
 */
#include "shared/models/payment_models.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/scoped_time_zone.h"

TEST(PaymentItem, StartsBlankAndIsFilledThroughCopies)
{
    // The zone comes first because the local times below are read in it. In this notation the sign
    // is reversed, so EET-2 is two hours ahead of UTC, and 00:30 is written with +02:00.
    ScopedTimeZone zone("EET-2");
    ScopedTestClock clock(QDateTime(QDate(2025, 3, 4), QTime(0, 30)));
    const PaymentItem blank = PaymentItem::empty();
    EXPECT_EQ(blank.id, "");
    EXPECT_EQ(blank.paymentId, "");
    EXPECT_EQ(blank.itemType, PaymentItemType::session);
    EXPECT_EQ(blank.amount, 0.0);
    EXPECT_EQ(blank.createdAt, clock->now());
    EXPECT_FALSE(blank.subjectId || blank.groupId || blank.coverageDate || blank.description);

    const PaymentItem monthly = blank.copyWith(
        { .id = "i1", .itemType = PaymentItemType::monthlySubscription, .subjectId = "c1", .amount = 250 });
    const JsonFields written = monthly.toJson();
    // The unset coverage date has no key, while the unset group and description keep theirs.
    EXPECT_EQ(written.keys(),
        (QStringList { "id", "payment_id", "item_type", "subject_id", "group_id", "amount", "description",
            "created_at" }));
    EXPECT_EQ(written.value("item_type").toString(), "monthly_subscription");
    // The fallback "x" would come back for a null, so this tells a written empty text from a
    // missing one.
    EXPECT_EQ(written.value("payment_id").toString("x"), "");
    EXPECT_TRUE(written.value("group_id").isNull());
    EXPECT_EQ(written.value("subject_id").toString(), "c1");
    EXPECT_EQ(written.value("amount").toDouble(), 250.0);
    EXPECT_EQ(written.value("created_at").toString(), "2025-03-04T00:30:00.000+02:00");

    const QStringList others { "session", "materials", "books", "registration", "other" };
    for (const QString &name : others) {
        const auto type = enumFromName<PaymentItemType>(name);
        ASSERT_TRUE(type.has_value());
        EXPECT_EQ(blank.copyWith({ .itemType = *type }).toJson().value("item_type").toString(), name);
    }
}

TEST(PaymentItem, EqualByIdPaymentTypeSubjectAndAmount)
{
    const PaymentItem item = PaymentItem::empty().copyWith({ .id = "i1", .subjectId = "c1", .amount = 10 });
    // Description and creation time both differ here, yet the items stay equal.
    PaymentItem other
        = item.copyWith({ .description = "x", .createdAt = QDateTime(QDate(2020, 1, 1), QTime(0, 0)) });
    EXPECT_EQ(other, item);
    EXPECT_NE(item.copyWith({ .amount = 11 }), item);
    EXPECT_NE(item.copyWith({ .itemType = PaymentItemType::books }), item);
}
