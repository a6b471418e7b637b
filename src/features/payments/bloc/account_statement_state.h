#pragma once

#include <QString>

#include <optional>
#include <variant>

#include "features/payments/domain/account_statement.h"

// What the account statement screen shows.
struct AccountStatementState
{
    bool isLoading = true;
    // None until a load succeeds.
    std::optional<AccountStatement> statement;
    std::optional<QString> error;

    // Only a statement that was read is exported.
    bool canExport() const { return !isLoading && statement.has_value() && !error; }
    bool operator==(const AccountStatementState &other) const = default;
};

// Reads the statement (again).
struct LoadAccountStatement
{
};

using AccountStatementEvent = std::variant<LoadAccountStatement>;
