#include "support/fake_backend.h"

#include <stdexcept>

#include "platform/ids.h"
#include "support/fake_query.h"

FakeTable::FakeTable(QString name) : m_name(std::move(name))
{
    m_defaults.insert(QStringLiteral("id"), [] { return QJsonValue(Ids::newUuid()); });
}

QJsonArray FakeTable::rows() const
{
    QJsonArray out;
    for (const QJsonObject &row : m_rows)
        out.append(row);
    return out;
}

void FakeTable::setRows(const QJsonArray &rows)
{
    m_rows.clear();
    for (const QJsonValue &row : rows)
        m_rows.append(row.toObject());
}

QJsonObject FakeTable::insert(QJsonObject row)
{
    castValues(row);
    applyDefaults(row);
    QList<QJsonObject> next = m_rows;
    next.append(row);
    if (const auto conflict = findConflict(next, {int(next.size() - 1)}))
        throw std::logic_error("duplicate key in table " + m_name.toStdString() + ": "
                               + conflict->key.columns.join(',').toStdString());
    m_rows = std::move(next);
    announce(QStringLiteral("INSERT"), row, {});
    return row;
}

void FakeTable::insert(const QJsonArray &rows)
{
    for (const QJsonValue &row : rows)
        insert(row.toObject());
}

int FakeTable::update(const QString &column, const QJsonValue &value, const QJsonObject &changes)
{
    int touched = 0;
    for (QJsonObject &row : m_rows) {
        if (!FakeQuery::sameKey(row.value(column), value))
            continue;
        const QJsonObject old = row;
        for (auto it = changes.begin(); it != changes.end(); ++it)
            row.insert(it.key(), it.value());
        announce(QStringLiteral("UPDATE"), row, old);
        ++touched;
    }
    return touched;
}

int FakeTable::remove(const QString &column, const QJsonValue &value)
{
    QList<QJsonObject> kept;
    QList<QJsonObject> removed;
    for (const QJsonObject &row : std::as_const(m_rows))
        (FakeQuery::sameKey(row.value(column), value) ? removed : kept).append(row);
    m_rows = std::move(kept);
    for (const QJsonObject &row : std::as_const(removed))
        announce(QStringLiteral("DELETE"), {}, row);
    return int(removed.size());
}

std::optional<QJsonObject> FakeTable::find(const QString &column, const QJsonValue &value) const
{
    for (const QJsonObject &row : m_rows) {
        if (FakeQuery::sameKey(row.value(column), value))
            return row;
    }
    return std::nullopt;
}

QList<QJsonObject> FakeTable::findAll(const QString &column, const QJsonValue &value) const
{
    QList<QJsonObject> out;
    for (const QJsonObject &row : m_rows) {
        if (FakeQuery::sameKey(row.value(column), value))
            out.append(row);
    }
    return out;
}

void FakeTable::setPrimaryKey(const QStringList &columns)
{
    m_primaryKey = columns;
    if (!columns.contains(QStringLiteral("id")))
        m_defaults.remove(QStringLiteral("id"));
}

void FakeTable::addUniqueKey(const QStringList &columns, const QString &constraintName)
{
    m_uniqueKeys.append({columns, constraintName.isEmpty() ? m_name + '_' + columns.join('_') + QStringLiteral("_key")
                                                           : constraintName});
}

void FakeTable::setDefault(const QString &column, std::function<QJsonValue()> make)
{
    m_defaults.insert(column, std::move(make));
}

void FakeTable::setDefault(const QString &column, const QJsonValue &value)
{
    m_defaults.insert(column, [value] { return value; });
}

void FakeTable::setColumns(const QStringList &columns)
{
    m_columns = columns;
}

QList<FakeTable::UniqueKey> FakeTable::uniqueKeys() const
{
    QList<UniqueKey> keys;
    if (!m_primaryKey.isEmpty())
        keys.append({m_primaryKey, m_name + QStringLiteral("_pkey")});
    keys.append(m_uniqueKeys);
    return keys;
}

void FakeTable::setDateColumns(const QStringList &columns)
{
    m_dateColumns = columns;
}

void FakeTable::fillFrom(const QString &column, const QString &source)
{
    m_filledColumns.append({column, source});
}

void FakeTable::castValues(QJsonObject &row) const
{
    for (const auto &[column, source] : m_filledColumns) {
        if (row.contains(source) && !row.contains(column))
            row.insert(column, row.value(source));
    }
    for (const QString &column : m_dateColumns) {
        const QJsonValue value = row.value(column);
        if (value.isString())
            row.insert(column, value.toString().left(10));
    }
}

void FakeTable::applyDefaults(QJsonObject &row) const
{
    for (auto it = m_defaults.begin(); it != m_defaults.end(); ++it) {
        if (!row.contains(it.key()))
            row.insert(it.key(), it.value()());
    }
}

std::optional<FakeTable::Conflict> FakeTable::findConflict(const QList<QJsonObject> &rows,
                                                           const QList<int> &changed) const
{
    for (const UniqueKey &key : uniqueKeys()) {
        for (int index : changed) {
            const QJsonObject &row = rows[index];
            // As in the database, a key with a null part never collides.
            const bool hasNull = std::any_of(key.columns.begin(), key.columns.end(), [&](const QString &c) {
                return row.value(c).isNull() || row.value(c).isUndefined();
            });
            if (hasNull)
                continue;
            for (int other = 0; other < rows.size(); ++other) {
                if (other == index)
                    continue;
                const bool same = std::all_of(key.columns.begin(), key.columns.end(), [&](const QString &c) {
                    return FakeQuery::sameKey(rows[other].value(c), row.value(c));
                });
                if (same)
                    return Conflict{key, row};
            }
        }
    }
    return std::nullopt;
}

void FakeTable::setChangeListener(
    std::function<void(const QString &, const QJsonObject &, const QJsonObject &)> listener)
{
    m_listener = std::move(listener);
}

void FakeTable::announce(const QString &type, const QJsonObject &record, const QJsonObject &oldRecord) const
{
    if (m_listener)
        m_listener(type, record, oldRecord);
}
