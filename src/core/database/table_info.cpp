/*
 * Builds the statement that creates a declared table and finds a column's position by its name.
 */
#include "core/database/table_info.h"

QString TableInfo::createStatement() const
{
    QStringList definitions;
    for (const ColumnInfo &column : columns)
        definitions.append(column.definition());
    QStringList key;
    for (const QString &column : primaryKey)
        key.append(quotedIdentifier(column));
    // IF NOT EXISTS leaves a table that is already there untouched, even when its columns differ
    // from the declaration.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2, PRIMARY KEY (%3));")
        .arg(quotedIdentifier(name), definitions.join(QStringLiteral(", ")), key.join(QStringLiteral(", ")));
}

int TableInfo::indexOf(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name == column)
            return i;
    }
    return -1;
}
