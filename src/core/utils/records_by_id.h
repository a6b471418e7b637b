#pragma once

#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

// Changes to a cached list of records that each carry a text `id`.
namespace RecordsById {

// The position of the first record with `id`, or -1.
template<typename T> qsizetype indexOf(const QList<T> &records, const QString &id)
{
    const auto it
        = std::find_if(records.begin(), records.end(), [&](const T &record) { return record.id == id; });
    return it == records.end() ? -1 : qsizetype(it - records.begin());
}

// Replaces the first record with the same id, or appends the record.
template<typename T> void put(QList<T> &records, const T &record)
{
    const qsizetype index = indexOf(records, record.id);
    if (index >= 0)
        records[index] = record;
    else
        records.append(record);
}

// Puts back what the list held under `id` before a change: `before` at its old position (or the
// end, when the list has shrunk since), or nothing when there was no such record. Other records,
// which other writes may have changed meanwhile, stay as they are.
template<typename T>
void restore(QList<T> &records, const QString &id, const std::optional<T> &before, qsizetype index)
{
    records.removeIf([&](const T &record) { return record.id == id; });
    if (before)
        records.insert(std::clamp<qsizetype>(index, 0, records.size()), *before);
}

} // namespace RecordsById
