#pragma once

#include <QList>
#include <QString>

#include <vector>

#include "core/database/condition.h"
#include "core/database/sql_value.h"
#include "core/database/table_base.h"

// Statements collected to run together in one transaction (Database::batch): all of them are
// written, or none. Partial rows are checked as they are added, so a refused row stops the batch
// before any statement has run.
class Batch final
{
public:
    // `row` is a partial row or a whole row of `table`.
    template<typename TableType, typename Item>
    void insert(TableType &table, const Item &row, InsertMode mode = InsertMode::Insert)
    {
        m_commands.push_back(table.insertCommand(row, mode));
    }

    template<typename TableType, typename Items>
    void insertAll(TableType &table, const Items &rows, InsertMode mode = InsertMode::Insert)
    {
        m_commands.reserve(m_commands.size() + std::size(rows));
        for (const auto &row : rows)
            insert(table, row, mode);
    }

    template<typename TableType>
    void update(TableType &table, const typename TableType::Companion &changes, const Condition &where)
    {
        if (auto command = table.updateCommand(changes, where))
            m_commands.push_back(std::move(*command));
    }

    void deleteWhere(const TableBase &table, const Condition &where)
    {
        m_commands.push_back(table.deleteCommand(where));
    }
    void deleteAll(const TableBase &table) { deleteWhere(table, Condition()); }
    void customStatement(QString sql, QList<SqlValue> arguments = {})
    {
        m_commands.push_back(SqlCommand { std::move(sql), std::move(arguments) });
    }

    bool isEmpty() const { return m_commands.empty(); }
    const std::vector<SqlCommand> &commands() const { return m_commands; }

private:
    std::vector<SqlCommand> m_commands;
};
