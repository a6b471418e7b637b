/*
 * Links Session and its companion to the static text, JSON and hash helpers that SessionsTable
 * gets from Table.
 */
#include "core/database/sessions_table.h"

QString Session::toString() const
{
    return SessionsTable::rowText(*this);
}

QJsonObject Session::toJson() const
{
    return SessionsTable::rowJson(*this);
}

size_t qHash(const Session &row, size_t seed)
{
    return SessionsTable::rowHash(row, seed);
}

QString SessionsCompanion::toString() const
{
    return SessionsTable::companionText(*this);
}
