#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "core/database/app_database.h"
#include "core/monitoring/app_logger.h"
#include "platform/console.h"
#include "support/test_environment.h"

// A real database file in the running test's own folder.
class DatabaseTest : public ::testing::Test
{
protected:
    static QString filePath() { return TestEnvironment::tempPath() + QStringLiteral("/test.sqlite"); }

    // One stored row as SQLite holds it, by column name; empty when no row matches.
    QMap<QString, SqlValue> storedRow(const QString &table, const QString &keyColumn, const QString &key)
    {
        const QList<ResultRow> rows = db.query(
            QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" = ?").arg(table, keyColumn), { key });
        QMap<QString, SqlValue> values;
        if (rows.isEmpty())
            return values;
        const QList<ResultRow> names
            = db.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), { table });
        for (const ResultRow &name : names)
            values.insert(name.at(0).toText(), rows.first().value(name.at(0).toText()));
        return values;
    }

    qint64 countOf(const QString &table)
    {
        return db.query(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).first().at(0).toInteger();
    }

    static qint64 nowInSeconds() { return QDateTime::currentSecsSinceEpoch(); }

    AppDatabase db { filePath() };
};

// The entries that reached the structured log at `level` ("warning" or "critical"). The database
// prints them with their level until the log itself is wired in; this is the one place to change.
// The messages of the structured log's entries at `level`, oldest first.
inline QStringList loggedEntries(LogLevel level)
{
    QStringList entries;
    for (const LogEntry &entry : AppLogger::getAllLogs()) {
        if (entry.level == level)
            entries.append(entry.message);
    }
    return entries;
}

inline StudentsCompanion minimalStudent(const QString &id)
{
    StudentsCompanion student;
    student.id = id;
    student.centerId = "c1";
    student.name = "منى";
    student.phone = "01000000000";
    student.stage = "grade 1";
    student.status = "active";
    return student;
}

inline GroupsCompanion minimalGroup(const QString &id)
{
    GroupsCompanion group;
    group.id = id;
    group.centerId = "c1";
    group.courseId = "math";
    group.groupName = "Math A";
    group.maxStudents = 20;
    group.currentStudents = 0;
    group.status = "active";
    group.isActive = true;
    return group;
}
