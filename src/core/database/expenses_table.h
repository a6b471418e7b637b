/*
 * Ties the SQL columns of the expenses table to the C++ row that holds one expense. Expenses
 * describes the columns, ExpenseData holds the values, and ExpensesTable joins the two in
 * bindings() for its Table base. No companion type is passed to Table, so there is no partial row
 * here.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/database/shared_columns.h"
#include "core/database/table.h"

// The centre's expenses. Created and wiped with the others; nothing else writes it.
struct Expenses
{
    static constexpr const char *sqlName = "expenses";
    static constexpr auto id = SharedColumns::id;
    static constexpr auto centerId = SharedColumns::centerId;
    static constexpr Column<double> amount { .name = "amount" };
    static constexpr Column<QString> description { .name = "description" };
    static constexpr Column<QString> type { .name = "type" };
    // An SQL default fills the column only when an insert omits it; an explicit null is not
    // replaced.
    static constexpr Column<QDateTime> date { .name = "date", .defaultSql = kDefaultNow };
    static constexpr auto isSynced = SharedColumns::isSynced;
    static constexpr auto updatedAt = SharedColumns::updatedAt;
};

struct ExpenseData
{
    static constexpr const char *typeName = "Expense";

    QString id;
    QString centerId;
    double amount = 0.0;
    QString description;
    QString type;
    QDateTime date;
    bool isSynced = false;
    QDateTime updatedAt;

    // Amounts must match exactly, while two dates match when they name the same instant.
    bool operator==(const ExpenseData &) const = default;
    QString toString() const;
    QJsonObject toJson() const;
};
size_t qHash(const ExpenseData &row, size_t seed = 0);

class ExpensesTable final : public Expenses, public Table<ExpensesTable, ExpenseData>
{
public:
    using Table::Table;

    // A new column needs a line here as well as its declaration in Expenses and its member in
    // ExpenseData.
    static constexpr auto bindings()
    {
        using R = ExpenseData;
        return std::tuple {
            bindColumn<Expenses::id>(&R::id),
            bindColumn<Expenses::centerId>(&R::centerId),
            bindColumn<Expenses::amount>(&R::amount),
            bindColumn<Expenses::description>(&R::description),
            bindColumn<Expenses::type>(&R::type),
            bindColumn<Expenses::date>(&R::date),
            bindColumn<Expenses::isSynced>(&R::isSynced),
            bindColumn<Expenses::updatedAt>(&R::updatedAt),
        };
    }
};
