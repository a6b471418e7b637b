/*
 * Implements the conversions and the hash of the group rows by calling static helpers that
 * GroupsTable inherits from Table.
 */
#include "core/database/groups_table.h"

QString GroupData::toString() const
{
    return GroupsTable::rowText(*this);
}

QJsonObject GroupData::toJson() const
{
    return GroupsTable::rowJson(*this);
}

size_t qHash(const GroupData &row, size_t seed)
{
    return GroupsTable::rowHash(row, seed);
}

QString GroupsCompanion::toString() const
{
    return GroupsTable::companionText(*this);
}
