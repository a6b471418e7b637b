/*
 * Maps student payments between SQL columns and C++ rows. PaymentData is the whole row, and
 * PaymentsCompanion is a partial one whose untouched members stay absent.
 * PaymentsTable::bindings() pairs each column with its member in both, and the Table base gets all
 * three types as template arguments.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/database/shared_columns.h"
#include "core/database/table.h"

// The payments students made.
struct Payments
{
    static constexpr const char *sqlName = "payments";
    static constexpr auto id = SharedColumns::id;
    static constexpr auto centerId = SharedColumns::centerId;
    // With foreign keys enforced, SQLite refuses a payment whose student is not stored.
    static constexpr Column<QString> studentId { .name = "student_id",
        .reference = "REFERENCES students (id)" };
    static constexpr Column<double> amount { .name = "amount" };
    // "cash", "vodafoneCash", "bankTransfer" or "instaPay".
    static constexpr Column<QString> type { .name = "type" };
    // Leaving the date absent on insert lets SQLite fill it in; a payment made on another day
    // needs the date set.
    static constexpr Column<QDateTime> date { .name = "date", .defaultSql = kDefaultNow };
    static constexpr Column<QString> description { .name = "description", .nullable = true };
    static constexpr auto isSynced = SharedColumns::isSynced;
    static constexpr auto updatedAt = SharedColumns::updatedAt;
};

struct PaymentData
{
    static constexpr const char *typeName = "Payment";

    QString id;
    QString centerId;
    QString studentId;
    double amount = 0.0;
    QString type;
    QDateTime date;
    // Empty means the column is null; a payment with an empty text still has a value.
    std::optional<QString> description;
    bool isSynced = false;
    QDateTime updatedAt;

    // The amount is compared as a double without tolerance: 0.1 + 0.2 does not equal 0.3, so
    // computed sums may differ from stored ones.
    bool operator==(const PaymentData &) const = default;
    QString toString() const;
    QJsonObject toJson() const;
};
size_t qHash(const PaymentData &row, size_t seed = 0);

struct PaymentsCompanion
{
    static constexpr const char *typeName = "PaymentsCompanion";

    Field<QString> id {};
    Field<QString> centerId {};
    Field<QString> studentId {};
    Field<double> amount {};
    // Plain text, so the compiler accepts a spelling outside the four listed on the column.
    Field<QString> type {};
    Field<QDateTime> date {};
    Field<QString> description {};
    Field<bool> isSynced {};
    Field<QDateTime> updatedAt {};
    Field<qint64> rowid {};

    bool operator==(const PaymentsCompanion &) const = default;
    QString toString() const;
};

class PaymentsTable final : public Payments, public Table<PaymentsTable, PaymentData, PaymentsCompanion>
{
public:
    using Table::Table;

    // Member pointers carry the member's type, so description is tied to std::optional<QString> in
    // the full row and to Field<QString> in the partial one.
    static constexpr auto bindings()
    {
        using R = PaymentData;
        using C = PaymentsCompanion;
        return std::tuple {
            bindColumn<Payments::id>(&R::id, &C::id),
            bindColumn<Payments::centerId>(&R::centerId, &C::centerId),
            bindColumn<Payments::studentId>(&R::studentId, &C::studentId),
            bindColumn<Payments::amount>(&R::amount, &C::amount),
            bindColumn<Payments::type>(&R::type, &C::type),
            bindColumn<Payments::date>(&R::date, &C::date),
            bindColumn<Payments::description>(&R::description, &C::description),
            bindColumn<Payments::isSynced>(&R::isSynced, &C::isSynced),
            bindColumn<Payments::updatedAt>(&R::updatedAt, &C::updatedAt),
        };
    }
};
