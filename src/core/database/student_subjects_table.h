/*
 * Describes the link table in three matching shapes: the SQL columns, a plain row and a companion
 * whose values are wrapped in Field. StudentSubjectsTable ties them together in bindings(), and
 * the row's text, JSON and hash are obtained through that class.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/database/shared_columns.h"
#include "core/database/table.h"

// Which student takes which subject. A link carries no centre and no sync state of its own.
struct StudentSubjects
{
    static constexpr const char *sqlName = "student_subjects";
    static constexpr Column<QString> studentId { .name = "student_id",
        .reference = "REFERENCES students (id)" };
    static constexpr Column<QString> subjectId { .name = "subject_id",
        .reference = "REFERENCES subjects (id)" };
};

struct StudentSubject
{
    static constexpr const char *typeName = "StudentSubject";

    QString studentId;
    QString subjectId;

    bool operator==(const StudentSubject &) const = default;
    QString toString() const;
    QJsonObject toJson() const;
};
size_t qHash(const StudentSubject &row, size_t seed = 0);

struct StudentSubjectsCompanion
{
    static constexpr const char *typeName = "StudentSubjectsCompanion";

    Field<QString> studentId {};
    Field<QString> subjectId {};
    // Has no entry in bindings() and no counterpart in the row type.
    Field<qint64> rowid {};

    bool operator==(const StudentSubjectsCompanion &) const = default;
    QString toString() const;
};

class StudentSubjectsTable final
    : public StudentSubjects,
      public Table<StudentSubjectsTable, StudentSubject, StudentSubjectsCompanion>
{
public:
    using Table::Table;

    // The two columns form the key together: one student with two subjects gives two distinct
    // keys.
    static QStringList primaryKey() { return { QStringLiteral("student_id"), QStringLiteral("subject_id") }; }

    static constexpr auto bindings()
    {
        using R = StudentSubject;
        using C = StudentSubjectsCompanion;
        // Each entry joins a column to its member in the row and in the companion.
        return std::tuple {
            bindColumn<StudentSubjects::studentId>(&R::studentId, &C::studentId),
            bindColumn<StudentSubjects::subjectId>(&R::subjectId, &C::subjectId),
        };
    }
};
