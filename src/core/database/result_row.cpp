/*
 * Looks up a query value by column name through a shared map from name to position; names must not
 * be null, since each lookup dereferences it.
 */
#include "core/database/result_row.h"

#include "core/database/database_exception.h"
#include "core/database/statement_row.h"

ResultRow::ResultRow(std::shared_ptr<const Names> names, QList<SqlValue> values)
    : m_names(std::move(names))
    , m_values(std::move(values))
{
}

const SqlValue &ResultRow::value(const QString &column) const
{
    const auto it = m_names->constFind(column);
    if (it == m_names->constEnd())
        throw DatabaseException(StatementRow::noColumnText(column));
    // The reference points into this row, so it must not outlive it.
    return m_values.at(it.value());
}
