/*
 * Forwards the text, JSON and hash functions of the row and the companion to helpers that
 * AttendanceTable inherits from Table.
 */
#include "core/database/attendance_table.h"

QString AttendanceData::toString() const
{
    return AttendanceTable::rowText(*this);
}

QJsonObject AttendanceData::toJson() const
{
    return AttendanceTable::rowJson(*this);
}

size_t qHash(const AttendanceData &row, size_t seed)
{
    return AttendanceTable::rowHash(row, seed);
}

QString AttendanceCompanion::toString() const
{
    return AttendanceTable::companionText(*this);
}
