/*
 * Passes each subject row or companion to the static helpers of SubjectsTable, which this file
 * needs as a complete class.
 */
#include "core/database/subjects_table.h"

QString SubjectData::toString() const
{
    return SubjectsTable::rowText(*this);
}

QJsonObject SubjectData::toJson() const
{
    return SubjectsTable::rowJson(*this);
}

size_t qHash(const SubjectData &row, size_t seed)
{
    return SubjectsTable::rowHash(row, seed);
}

QString SubjectsCompanion::toString() const
{
    return SubjectsTable::companionText(*this);
}
