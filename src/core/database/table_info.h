#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/database/column.h"

// A table as declared: its SQL name, its columns in order and its primary key.
struct TableInfo
{
    QString name;
    QList<ColumnInfo> columns;
    QStringList primaryKey;

    // "CREATE TABLE IF NOT EXISTS \"rooms\" (<column definitions>, PRIMARY KEY (\"id\"));"
    QString createStatement() const;
    int indexOf(const QString &column) const;
};
