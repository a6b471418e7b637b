#pragma once

#include <QList>

struct TableInfo;
class SqliteConnection;

// The creation and upgrade steps that bring the local database file to the current schema.
namespace AppMigrations {

// Creates every table of `tables` that does not exist yet, in the order given.
void create(SqliteConnection &connection, const QList<const TableInfo *> &tables);

// Runs each numbered upgrade step above `from` up to `to`. The column additions are guarded: a
// failing one prints its console line and the upgrade goes on.
void upgrade(SqliteConnection &connection, int from, int to);

} // namespace AppMigrations
