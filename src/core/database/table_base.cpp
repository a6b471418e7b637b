/*
 * Turns conditions, ordering terms and column masks into the SQL of one table, and runs the count
 * and delete statements itself. A write arrives as a bit mask plus values in bit order. The insert
 * and update builders walk the mask from bit 0 up, so each placeholder meets its own value. Their
 * texts are cached by mask, while select, count and delete texts are built on every call.
 */
#include "core/database/table_base.h"

#include <QStringList>

#include "core/database/database.h"

// Both arguments are kept as references, so the database and the declaration must outlive the
// handle.
TableBase::TableBase(Database &database, const TableInfo &info)
    : m_database(database)
    , m_info(info)
{
}

qint64 TableBase::count(const Condition &where) const
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + quotedIdentifier(m_info.name);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql();
    const QList<ResultRow> rows = m_database.query(sql, where.arguments());
    return rows.isEmpty() ? 0 : rows.first().at(0).toInteger();
}

int TableBase::deleteWhere(const Condition &where)
{
    const SqlCommand command = deleteCommand(where);
    return m_database.execute(command.sql, command.arguments);
}

SqlCommand TableBase::insertCommand(const Assignments &assignments, InsertMode mode) const
{
    return SqlCommand { insertSql(assignments.mask, mode), assignments.values };
}

std::optional<SqlCommand> TableBase::updateCommand(
    const Assignments &assignments, const Condition &where) const
{
    // SQL has no UPDATE with an empty SET list, so an empty mask yields no command.
    if (assignments.mask == 0)
        return std::nullopt;
    QString sql = updateSql(assignments.mask);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql();
    // The SET placeholders stand before those of WHERE in the text, so the values must follow in
    // that order: two set columns and one condition value bind as 1, 2, then 3.
    return SqlCommand { sql, assignments.values + where.arguments() };
}

SqlCommand TableBase::deleteCommand(const Condition &where) const
{
    QString sql = QStringLiteral("DELETE FROM ") + quotedIdentifier(m_info.name);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql();
    return SqlCommand { sql, where.arguments() };
}

QString TableBase::selectSql(
    const Condition &where, const QList<OrderingTerm> &orderBy, std::optional<int> limit) const
{
    QString sql = QStringLiteral("SELECT * FROM ") + quotedIdentifier(m_info.name);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql();
    if (!orderBy.isEmpty()) {
        QStringList terms;
        for (const OrderingTerm &term : orderBy)
            terms.append(term.sql());
        sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    // A limit of 2 is enough for Table::selectOneOrNone to tell one match from several without
    // reading them all.
    if (limit)
        sql += QStringLiteral(" LIMIT %1").arg(*limit);
    return sql;
}

QString TableBase::columnNameAt(int bit) const
{
    // Bits below 63 index the declared columns directly, so a mask may only set bits that have a
    // column, besides the row id's.
    return bit == 63 ? QStringLiteral("rowid") : m_info.columns.at(bit).name;
}

QString TableBase::insertSql(quint64 mask, InsertMode mode) const
{
    // The mode sits above the column bits, so the same columns get a separate text per mode: mask
    // 5 is stored under 5 for Insert and under 5 + 2·2^56 for InsertOrUpdate. This relies on
    // column bits staying below 56.
    const quint64 key = mask | (quint64(mode) << 56);
    auto cached = m_insertSql.constFind(key);
    if (cached != m_insertSql.constEnd())
        return cached.value();

    const QString verb = mode == InsertMode::InsertOrReplace ? QStringLiteral("INSERT OR REPLACE INTO ")
                                                             : QStringLiteral("INSERT INTO ");
    QStringList names;
    QStringList marks;
    QStringList updates;
    // The key columns of a conflicting row already hold the values given: setting them again only
    // makes SQLite rewrite their index entry. A write of the key alone still sets it, so that it
    // counts as the one row changed.
    QStringList keyUpdates;
    for (int bit = 0; bit < 64; ++bit) {
        if (!(mask & (quint64(1) << bit)))
            continue;
        const QString column = columnNameAt(bit);
        const QString name = quotedIdentifier(column);
        names.append(name);
        marks.append(QStringLiteral("?"));
        (m_info.primaryKey.contains(column) ? keyUpdates : updates)
            .append(QStringLiteral("%1 = excluded.%1").arg(name));
    }
    // DO UPDATE SET needs at least one assignment.
    if (updates.isEmpty())
        updates = keyUpdates;
    QString sql;
    // With no column set there is no list to write, so SQLite's DEFAULT VALUES form is used,
    // without a conflict clause in any mode.
    if (names.isEmpty()) {
        sql = verb + quotedIdentifier(m_info.name) + QStringLiteral(" DEFAULT VALUES");
    } else {
        sql = verb + quotedIdentifier(m_info.name) + QStringLiteral(" (") + names.join(QStringLiteral(", "))
            + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        // For columns id, name, email with key id, mask 5 gives columns "id", "email", two
        // placeholders, then ON CONFLICT ("id") DO UPDATE SET "email" = excluded."email". The name
        // column keeps its stored value.
        if (mode == InsertMode::InsertOrUpdate) {
            QStringList key;
            for (const QString &column : m_info.primaryKey)
                key.append(quotedIdentifier(column));
            sql += QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2")
                       .arg(key.join(QStringLiteral(", ")), updates.join(QStringLiteral(", ")));
        }
    }
    m_insertSql.insert(key, sql);
    return sql;
}

QString TableBase::updateSql(quint64 mask) const
{
    auto cached = m_updateSql.constFind(mask);
    if (cached != m_updateSql.constEnd())
        return cached.value();
    QStringList sets;
    for (int bit = 0; bit < 64; ++bit) {
        if (mask & (quint64(1) << bit))
            sets.append(quotedIdentifier(columnNameAt(bit)) + QStringLiteral(" = ?"));
    }
    const QString sql = QStringLiteral("UPDATE ") + quotedIdentifier(m_info.name) + QStringLiteral(" SET ")
        + sets.join(QStringLiteral(", "));
    // The cached text ends before WHERE. updateCommand appends the condition to its own copy, so
    // one entry serves every condition.
    m_updateSql.insert(mask, sql);
    return sql;
}
