#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

#include "core/utils/enum_names.h"
#include "core/utils/json_write.h"

// What one line of a payment pays for.
enum class PaymentItemType { session, monthlySubscription, materials, books, registration, other };
template<> struct EnumNames<PaymentItemType>
{
    static constexpr const char *type = "PaymentItemType";
    static constexpr std::array names { "session", "monthlySubscription", "materials", "books",
        "registration", "other" };
};

// One line of a payment being recorded. Every item starts as empty() and is filled through copies.
// Equal by id, payment, type, subject and amount.
struct PaymentItem
{
    QString id {};
    QString paymentId {};
    PaymentItemType itemType = PaymentItemType::session;
    // The thing paid for: its id and its kind.
    std::optional<QString> relatedEntityId {};
    std::optional<QString> relatedEntityType {};
    // The date the line pays for.
    std::optional<QDateTime> coverageDate {};
    std::optional<QString> subjectId {};
    std::optional<QString> subjectName {};
    std::optional<QString> teacherId {};
    std::optional<QString> groupId {};
    double amount = 0;
    std::optional<QString> description {};
    QDateTime createdAt {};

    struct Changes
    {
        std::optional<QString> id {};
        std::optional<PaymentItemType> itemType {};
        std::optional<QString> relatedEntityId {};
        std::optional<QString> relatedEntityType {};
        std::optional<QDateTime> coverageDate {};
        std::optional<QString> subjectId {};
        std::optional<QString> subjectName {};
        std::optional<QString> teacherId {};
        std::optional<double> amount {};
        std::optional<QString> description {};
        std::optional<QDateTime> createdAt {};
    };

    // A blank item: empty ids, one session, amount 0, created now, no optional field.
    static PaymentItem empty();
    // Replaces the fields of `changes` that are set; the payment id and the group id are carried over.
    PaymentItem copyWith(const Changes &changes) const;
    // The 8 keys of an item row ("item_type" "monthly_subscription" for a monthly subscription).
    JsonFields toJson() const;
};
bool operator==(const PaymentItem &a, const PaymentItem &b);
std::size_t qHash(const PaymentItem &value, std::size_t seed = 0);
