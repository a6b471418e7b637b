#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

#include "core/database/sql_value.h"

// One row of a query result, its values found by the result's column names.
class ResultRow final
{
public:
    using Names = QHash<QString, int>;

    ResultRow(std::shared_ptr<const Names> names, QList<SqlValue> values);

    bool contains(const QString &column) const { return m_names->contains(column); }
    // The value under `column`; throws DatabaseException when the result has no such column.
    const SqlValue &value(const QString &column) const;
    // Where `column` is among the values; -1 when the result has no such column.
    int indexOf(const QString &column) const { return m_names->value(column, -1); }
    const SqlValue &at(int index) const { return m_values.at(index); }
    int size() const { return int(m_values.size()); }

private:
    std::shared_ptr<const Names> m_names;
    QList<SqlValue> m_values;
};
