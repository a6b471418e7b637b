#pragma once

#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <optional>

// The backup file: one JSON object {"version","timestamp","center_id","data"}, "data" holding one
// array of rows per table.
namespace BackupFile {

inline const QString version = QStringLiteral("3.0");

// The tables an export reads, in the order they stand in "data". The centre's subjects are its
// courses.
inline const QStringList exportedTables {
    QStringLiteral("courses"),
    QStringLiteral("groups"),
    QStringLiteral("classrooms"),
    QStringLiteral("students"),
    QStringLiteral("student_enrollments"),
    QStringLiteral("teacher_enrollments"),
    QStringLiteral("teacher_courses"),
    QStringLiteral("schedules"),
    QStringLiteral("payments"),
    QStringLiteral("attendance"),
    QStringLiteral("course_prices"),
};

// The members of "data" a restore writes back, parents before the rows that refer to them; no other
// member is ever written. "rooms" is the older name of classrooms. Older files hold "subjects",
// read from and written back to the backend's subjects table.
inline const QStringList restoreOrder {
    QStringLiteral("classrooms"),
    QStringLiteral("rooms"),
    QStringLiteral("subjects"),
    QStringLiteral("courses"),
    QStringLiteral("teacher_enrollments"),
    QStringLiteral("teacher_courses"),
    QStringLiteral("groups"),
    QStringLiteral("students"),
    QStringLiteral("student_enrollments"),
    QStringLiteral("schedules"),
    QStringLiteral("attendance"),
    QStringLiteral("payments"),
    QStringLiteral("course_prices"),
};

inline const QString invalidFormat = QStringLiteral("Invalid backup format");
inline const QString anotherCenter = QStringLiteral("Backup belongs to another center");

// Why `document` may not be restored into the centre `centerId`, or none when it may: the file must
// be an object of this version whose "center_id" is the centre, and every member of "data" that a
// restore writes must be absent, null or an array of rows, each with a text "id" and, when it names
// a centre, this centre. A file of another centre, or holding a row of one, gives anotherCenter;
// anything else wrong gives invalidFormat.
std::optional<QString> problemOf(const QJsonDocument &document, const QString &centerId);

} // namespace BackupFile
