/*
 * Turns room rows into text, JSON and hashes through the static helpers RoomsTable inherits from
 * Table.
 */
#include "core/database/rooms_table.h"

QString RoomData::toString() const
{
    return RoomsTable::rowText(*this);
}

QJsonObject RoomData::toJson() const
{
    return RoomsTable::rowJson(*this);
}

size_t qHash(const RoomData &row, size_t seed)
{
    return RoomsTable::rowHash(row, seed);
}

QString RoomsCompanion::toString() const
{
    return RoomsTable::companionText(*this);
}
