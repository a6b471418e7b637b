#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QString>

// Which rows of a backend table belong to a centre, for its backup. Most tables name their centre
// in `center_id`. A student the program added before its row carried the centre has no
// `center_id`: it belongs to the centres it is enrolled in. A teacher's course link names no centre
// at all: it belongs to the centre of its course. A row that names another centre is never taken.
namespace BackupCentreRows {

// Rows are read ordered by id in pages of this many, until a short page.
inline constexpr int pageSize = 1000;

// The centre's rows of `table`, page by page as read. Fails when any read fails: a table is
// backed up whole or not at all.
QCoro::Task<QList<QJsonArray>> rowsOf(QString table, QString centerId);

} // namespace BackupCentreRows
