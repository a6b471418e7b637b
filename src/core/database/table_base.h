#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "core/database/condition.h"
#include "core/database/sql_value.h"
#include "core/database/table_info.h"

class Database;

// How an insert meets a row that already has its primary key.
enum class InsertMode {
    Insert, // fails on the primary key
    InsertOrReplace, // replaces the whole row; columns not given take their defaults
    InsertOrUpdate, // updates the existing row in exactly the columns given
};

// One statement ready to run: its text and its bound values.
struct SqlCommand
{
    QString sql;
    QList<SqlValue> arguments;
};

// The columns a write sets, as a bit per column (bit 63 is the row id) and their stored values in
// the order of the bits.
struct Assignments
{
    static constexpr quint64 rowIdBit = quint64(1) << 63;

    quint64 mask = 0;
    QList<SqlValue> values;
};

// What every table handle shares, whatever its row type: the SQL it writes and the untyped
// statements. Table names and column names come from the declaration alone.
class TableBase
{
public:
    TableBase(const TableBase &) = delete;
    TableBase &operator=(const TableBase &) = delete;

    const TableInfo &info() const { return m_info; }

    qint64 count(const Condition &where = {}) const;
    // Both return the number of rows deleted; the empty condition deletes every row.
    int deleteWhere(const Condition &where);
    int deleteAll() { return deleteWhere(Condition()); }

    SqlCommand insertCommand(const Assignments &assignments, InsertMode mode) const;
    // Null when the partial row sets no column (there is nothing to write).
    std::optional<SqlCommand> updateCommand(const Assignments &assignments, const Condition &where) const;
    SqlCommand deleteCommand(const Condition &where) const;
    QString selectSql(
        const Condition &where, const QList<OrderingTerm> &orderBy, std::optional<int> limit = {}) const;

protected:
    TableBase(Database &database, const TableInfo &info);
    ~TableBase() = default;

    Database &m_database;

private:
    QString columnNameAt(int bit) const;
    QString insertSql(quint64 mask, InsertMode mode) const;
    QString updateSql(quint64 mask) const;

    const TableInfo &m_info;
    // The SQL of each combination of set columns, so that a batch builds its text once.
    mutable QHash<quint64, QString> m_insertSql;
    mutable QHash<quint64, QString> m_updateSql;
};
