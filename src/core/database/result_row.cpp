#include "core/database/result_row.h"

#include "core/database/database_exception.h"

ResultRow::ResultRow(std::shared_ptr<const Names> names, QList<SqlValue> values)
    : m_names(std::move(names))
    , m_values(std::move(values))
{
}

const SqlValue &ResultRow::value(const QString &column) const
{
    const auto it = m_names->constFind(column);
    if (it == m_names->constEnd())
        throw DatabaseException(QStringLiteral("The result has no column named \"%1\"").arg(column));
    return m_values.at(it.value());
}
