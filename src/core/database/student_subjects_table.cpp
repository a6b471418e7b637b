/*
 * These bodies live here because they call StudentSubjectsTable, which the header defines only
 * after the row and companion types.
 */
#include "core/database/student_subjects_table.h"

QString StudentSubject::toString() const
{
    return StudentSubjectsTable::rowText(*this);
}

QJsonObject StudentSubject::toJson() const
{
    return StudentSubjectsTable::rowJson(*this);
}

size_t qHash(const StudentSubject &row, size_t seed)
{
    return StudentSubjectsTable::rowHash(row, seed);
}

QString StudentSubjectsCompanion::toString() const
{
    return StudentSubjectsTable::companionText(*this);
}
