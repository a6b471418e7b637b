/*
 * Maps the billing system and the item types to what the payment form shows: the types it may
 * offer, the type a new item starts with, icons, labels, the header and the list of methods. The
 * functions hold no state; those that return wording ask AppStrings on each call, so a text
 * already handed out does not follow a later change of language. The result of allowedTypes is
 * meant to go into newItemType, which relies on the order of that list.
 */
#include "features/payments/presentation/payment_item_kinds.h"

#include "core/l10n/app_strings.h"

namespace PaymentItemKinds {

QList<PaymentItemType> allowedTypes(BillingType billing)
{
    // Mixed and disabled billing leave the switch and get the full list below, as would a value
    // outside the enumeration.
    switch (billing) {
    case BillingType::perSession:
        return { PaymentItemType::session };
    case BillingType::monthly:
        return { PaymentItemType::monthlySubscription };
    case BillingType::mixed:
    case BillingType::disabled:
        break;
    }
    return { PaymentItemType::session, PaymentItemType::monthlySubscription, PaymentItemType::materials,
        PaymentItemType::books, PaymentItemType::registration, PaymentItemType::other };
}

PaymentItemType newItemType(const QList<PaymentItemType> &allowed)
{
    // The empty check also protects first(), which must not be called on an empty list. Monthly
    // billing allows only the subscription, so the session test fails and first() returns the
    // subscription; with all six types the result is a session.
    if (allowed.contains(PaymentItemType::session) || allowed.isEmpty())
        return PaymentItemType::session;
    return allowed.first();
}

QString typeIcon(PaymentItemType type)
{
    // The type "other" has no icon of its own and takes the money bag after the switch, so the
    // function returns an icon for any value.
    switch (type) {
    case PaymentItemType::session:
        return QStringLiteral("📝");
    case PaymentItemType::monthlySubscription:
        return QStringLiteral("📅");
    case PaymentItemType::materials:
        return QStringLiteral("📄");
    case PaymentItemType::books:
        return QStringLiteral("📖");
    case PaymentItemType::registration:
        return QStringLiteral("✍️");
    case PaymentItemType::other:
        break;
    }
    return QStringLiteral("💰");
}

QString typeLabel(PaymentItemType type)
{
    const AppStrings strings = AppStrings::of();
    switch (type) {
    case PaymentItemType::session:
        return strings.pick(u"حصة", u"Session");
    case PaymentItemType::monthlySubscription:
        return strings.pick(u"اشتراك شهري", u"Monthly subscription");
    case PaymentItemType::materials:
        return strings.pick(u"ملزمات", u"Handouts");
    case PaymentItemType::books:
        return strings.pick(u"كتب", u"Books");
    case PaymentItemType::registration:
        return strings.pick(u"رسوم تسجيل", u"Registration fee");
    case PaymentItemType::other:
        break;
    }
    return strings.pick(u"أخرى", u"Other");
}

HeaderLook headerLook(BillingType billing)
{
    // The braces below fill HeaderLook by position: title, colour, icon. Mixed and disabled
    // billing share the general look at the end.
    const AppStrings strings = AppStrings::of();
    switch (billing) {
    case BillingType::perSession:
        return { strings.pick(u"💳 شراء حصص", u"💳 Buy sessions"), QColor(0xE6, 0x51, 0x00),
            AppIcon::priceTag };
    case BillingType::monthly:
        return { strings.pick(u"📅 دفع الشهر", u"📅 Pay the month"), QColor(0x5E, 0x35, 0xB1),
            AppIcon::calendar };
    case BillingType::mixed:
    case BillingType::disabled:
        break;
    }
    return { strings.pick(u"💰 تسجيل دفعة", u"💰 Record a payment"), QColor(0x2E, 0x7D, 0x32), AppIcon::money };
}

QList<MethodEntry> methods()
{
    const AppStrings strings = AppStrings::of();
    // Only the label is translated; the name stays the same in both languages. Both fields are
    // QString and filled by position, so swapping them would still compile.
    return {
        { QStringLiteral("cash"), strings.pick(u"نقدي", u"Cash") },
        { QStringLiteral("vodafoneCash"), strings.pick(u"فودافون كاش", u"Vodafone Cash") },
        { QStringLiteral("bankTransfer"), strings.pick(u"تحويل بنكي", u"Bank transfer") },
        { QStringLiteral("instaPay"), strings.pick(u"إنستا باي", u"InstaPay") },
    };
}

} // namespace PaymentItemKinds
