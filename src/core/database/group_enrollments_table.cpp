/*
 * Connects the full and partial enrollment rows to the static helpers GroupEnrollmentsTable
 * inherits from Table; that class must be complete before these bodies compile.
 */
#include "core/database/group_enrollments_table.h"

QString GroupEnrollment::toString() const
{
    return GroupEnrollmentsTable::rowText(*this);
}

QJsonObject GroupEnrollment::toJson() const
{
    return GroupEnrollmentsTable::rowJson(*this);
}

size_t qHash(const GroupEnrollment &row, size_t seed)
{
    return GroupEnrollmentsTable::rowHash(row, seed);
}

QString GroupEnrollmentsCompanion::toString() const
{
    return GroupEnrollmentsTable::companionText(*this);
}
