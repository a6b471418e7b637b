#pragma once

#include <QList>
#include <QStringList>

// The ids of a list of records, in order, so a test can compare which records came back.
template<typename T> QStringList idsOf(const QList<T> &records)
{
    QStringList ids;
    for (const T &record : records)
        ids.append(record.id);
    return ids;
}
