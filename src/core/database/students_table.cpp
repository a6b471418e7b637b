/*
 * Passes each student row or companion to the static helpers of StudentsTable, so no member is
 * listed again here.
 */
#include "core/database/students_table.h"

QString StudentData::toString() const
{
    return StudentsTable::rowText(*this);
}

QJsonObject StudentData::toJson() const
{
    return StudentsTable::rowJson(*this);
}

size_t qHash(const StudentData &row, size_t seed)
{
    return StudentsTable::rowHash(row, seed);
}

QString StudentsCompanion::toString() const
{
    return StudentsTable::companionText(*this);
}
