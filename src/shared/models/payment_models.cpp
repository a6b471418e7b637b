/*
 * Creates, copies, writes and compares the lines of a payment. A line begins blank, takes its
 * values through copies that leave the source untouched, and is then turned into row fields.
 * Equality and hashing share one tuple of fields, so two equal lines also hash alike.
 */
#include "shared/models/payment_models.h"

#include <tuple>

#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "shared/models/value_equality.h"

namespace {

// The tuple holds references into the item, so it must not outlive it. A field added here changes
// both equality and the hash.
auto identity(const PaymentItem &i)
{
    return std::tie(i.id, i.paymentId, i.itemType, i.subjectId, i.amount);
}

} // namespace

PaymentItem PaymentItem::empty()
{
    PaymentItem item;
    item.itemType = PaymentItemType::session;
    item.createdAt = Clock::instance().now();
    return item;
}

PaymentItem PaymentItem::copyWith(const Changes &changes) const
{
    PaymentItem copy = *this;
    copy.id = changes.id.value_or(id);
    copy.itemType = changes.itemType.value_or(itemType);
    // An optional field is assigned only when the change is set; a plain assignment would clear
    // the copy's value whenever the caller left that change out.
    if (changes.relatedEntityId)
        copy.relatedEntityId = changes.relatedEntityId;
    if (changes.relatedEntityType)
        copy.relatedEntityType = changes.relatedEntityType;
    if (changes.coverageDate)
        copy.coverageDate = changes.coverageDate;
    if (changes.subjectId)
        copy.subjectId = changes.subjectId;
    if (changes.subjectName)
        copy.subjectName = changes.subjectName;
    if (changes.teacherId)
        copy.teacherId = changes.teacherId;
    copy.amount = changes.amount.value_or(amount);
    if (changes.description)
        copy.description = changes.description;
    copy.createdAt = changes.createdAt.value_or(createdAt);
    return copy;
}

JsonFields PaymentItem::toJson() const
{
    using JsonWrite::orNull;
    // The row spells the monthly subscription with an underscore, unlike its enum name, so it is
    // written by hand; the other types use their enum names as they stand.
    return JsonFields {
        { "id", id },
        { "payment_id", paymentId },
        { "item_type",
            itemType == PaymentItemType::monthlySubscription ? QStringLiteral("monthly_subscription")
                                                             : enumName(itemType) },
        { "subject_id", orNull(subjectId) },
        { "group_id", orNull(groupId) },
        { "amount", amount },
        { "description", orNull(description) },
        { "created_at", WireFormats::isoDateTime(createdAt) },
    };
}

bool operator==(const PaymentItem &a, const PaymentItem &b)
{
    return ValueEquality::equalFields(identity(a), identity(b));
}

std::size_t qHash(const PaymentItem &value, std::size_t seed)
{
    return ValueEquality::hashFields(identity(value), seed);
}
