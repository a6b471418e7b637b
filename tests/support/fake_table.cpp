/*
 * Holds one table of the fake backend in memory as a list of JSON rows, with column defaults,
 * unique keys and a listener for row changes. An inserted row is cast, given its defaults, checked
 * against the keys, stored and then announced; setRows and replaceRows store what they are given
 * without any of that. The key index maps key texts to row positions. It is built when first asked
 * for, kept up to date row by row where positions stay put, and dropped when rows or keys change
 * in bulk. Changes to the rows raise m_revision.
 */
#include "support/fake_backend.h"

#include <QSet>

#include <stdexcept>

#include "platform/ids.h"
#include "support/fake_query.h"

// Gives nothing when one of the columns is missing or null, so such a row takes part in no key and
// clashes with no other, as under an SQL unique constraint.
std::optional<QStringList> FakeTable::keyTexts(const QJsonObject &row, const QStringList &columns)
{
    QStringList texts;
    texts.reserve(columns.size());
    for (const QString &column : columns) {
        const QJsonValue value = row.value(column);
        if (value.isNull() || value.isUndefined())
            return std::nullopt;
        texts.append(FakeQuery::textOf(value));
    }
    return texts;
}

FakeTable::FakeTable(QString name)
    : m_name(std::move(name))
{
    // A function instead of a value, so that each row without an id gets a new one.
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
    ++m_revision;
    forgetKeyIndex();
}

QJsonObject FakeTable::insert(QJsonObject row)
{
    // The casts come before the defaults: a column filled from another one wins over its own
    // default, and a value that a default supplies is neither copied to a filled column nor cut to
    // a date.
    castValues(row);
    applyDefaults(row);
    // Built before the append, while the new row is not yet stored. A first build inside
    // findConflict would take the row in, and indexRow below would then enter it a second time.
    keyIndex();
    m_rows.append(row);
    ++m_revision;
    if (const auto conflict = findConflict(m_rows, { int(m_rows.size() - 1) })) {
        // The index has not seen the row yet, so taking it off the end is enough to restore the
        // table.
        m_rows.removeLast();
        throw std::logic_error("duplicate key in table " + m_name.toStdString() + ": "
            + conflict->key.columns.join(',').toStdString());
    }
    indexRow(int(m_rows.size() - 1));
    announce(QStringLiteral("INSERT"), row, {});
    return row;
}

// Rows go in one at a time: when one throws, those before it stay stored and have been announced.
void FakeTable::insert(const QJsonArray &rows)
{
    for (const QJsonValue &row : rows)
        insert(row.toObject());
}

// Gives the number of rows that matched, whether or not their values differ afterwards. The
// changes are stored as given, without casts, defaults or a check of the unique keys.
int FakeTable::update(const QString &column, const QJsonValue &value, const QJsonObject &changes)
{
    int touched = 0;
    ++m_revision;
    forgetKeyIndex();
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

// Splitting into two lists keeps the order of the remaining rows. Their positions shift, which is
// why the index goes, and the listener hears of a removal only once the table no longer holds the
// rows.
int FakeTable::remove(const QString &column, const QJsonValue &value)
{
    QList<QJsonObject> kept;
    QList<QJsonObject> removed;
    for (const QJsonObject &row : std::as_const(m_rows))
        (FakeQuery::sameKey(row.value(column), value) ? removed : kept).append(row);
    m_rows = std::move(kept);
    ++m_revision;
    forgetKeyIndex();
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
    forgetKeyIndex();
    // A table keyed by other columns gets no generated id. A default set for "id" before this call
    // is lost too, so one that is wanted must be set afterwards.
    if (!columns.contains(QStringLiteral("id")))
        m_defaults.remove(QStringLiteral("id"));
}

void FakeTable::addUniqueKey(const QStringList &columns, const QString &constraintName)
{
    // Without a name, table "t" with columns "a" and "b" gets "t_a_b_key".
    m_uniqueKeys.append({ columns,
        constraintName.isEmpty() ? m_name + '_' + columns.join('_') + QStringLiteral("_key")
                                 : constraintName });
    forgetKeyIndex();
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

// The primary key comes first when there is one. findConflict pairs this list with keyIndex() by
// position, so both must be made from it and a change of keys must drop the index.
QList<FakeTable::UniqueKey> FakeTable::uniqueKeys() const
{
    QList<UniqueKey> keys;
    if (!m_primaryKey.isEmpty())
        keys.append({ m_primaryKey, m_name + QStringLiteral("_pkey") });
    keys.append(m_uniqueKeys);
    return keys;
}

void FakeTable::setDateColumns(const QStringList &columns)
{
    m_dateColumns = columns;
}

void FakeTable::fillFrom(const QString &column, const QString &source)
{
    m_filledColumns.append({ column, source });
}

void FakeTable::castValues(QJsonObject &row) const
{
    for (const auto &[column, source] : m_filledColumns) {
        // A column given as null counts as present and stays null.
        if (row.contains(source) && !row.contains(column))
            row.insert(column, row.value(source));
    }
    for (const QString &column : m_dateColumns) {
        const QJsonValue value = row.value(column);
        // Keeps the ten characters of yyyy-MM-dd and drops a time after them.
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

const QList<FakeTable::KeyIndex> &FakeTable::keyIndex() const
{
    if (!m_keyIndex) {
        // The index must exist before the loop, since indexRow does nothing without one.
        m_keyIndex.emplace();
        for (const UniqueKey &key : uniqueKeys())
            m_keyIndex->append({ key.columns, {} });
        for (int at = 0; at < m_rows.size(); ++at)
            indexRow(at);
    }
    return *m_keyIndex;
}

void FakeTable::indexRow(int at) const
{
    if (!m_keyIndex)
        return;
    for (KeyIndex &index : *m_keyIndex) {
        if (const std::optional<QStringList> key = keyTexts(m_rows[at], index.columns))
            index.rows.insert(*key, at);
    }
}

// Works out the key from the row as stored, so it must run before that row is overwritten.
void FakeTable::unindexRow(int at) const
{
    if (!m_keyIndex)
        return;
    for (KeyIndex &index : *m_keyIndex) {
        if (const std::optional<QStringList> key = keyTexts(m_rows[at], index.columns))
            index.rows.remove(*key, at);
    }
}

// Whether `rows` can be checked through the index: the stored rows in their places, with any
// additions at the end listed in `changed`. With 3 stored and 5 given, `changed` must hold 3 and
// 4. Only positions are compared, so the caller must also list the stored rows it altered.
bool FakeTable::extendsStored(const QList<QJsonObject> &rows, const QSet<int> &changed) const
{
    if (rows.size() < m_rows.size())
        return false;
    for (int at = int(m_rows.size()); at < rows.size(); ++at) {
        if (!changed.contains(at))
            return false;
    }
    return true;
}

// Gives the first clash, by key and then in the order of `changed`. Only changed rows are
// reported. Lists that do not follow the stored rows are counted in full.
std::optional<FakeTable::Conflict> FakeTable::findConflict(
    const QList<QJsonObject> &rows, const QList<int> &changed) const
{
    const QSet<int> changedSet(changed.begin(), changed.end());
    const bool followsStored = extendsStored(rows, changedSet);
    const QList<UniqueKey> keys = uniqueKeys();
    for (int k = 0; k < keys.size(); ++k) {
        const UniqueKey &key = keys[k];
        // How many of the given rows hold each key: the unchanged stored ones from the index,
        // the changed ones counted here.
        QHash<QStringList, int> holders;
        if (followsStored) {
            for (int index : changed) {
                if (const std::optional<QStringList> text = keyTexts(rows[index], key.columns)) {
                    // The first changed row with a text looks up its unchanged holders; later ones
                    // only add themselves. If stored row 1 holds "a" and new row 3 brings "a", the
                    // count starts at 1 and ends at 2, a clash.
                    if (!holders.contains(*text)) {
                        int unchanged = 0;
                        // The index still knows changed rows by their old keys, so they are left
                        // out here. Two rows can thus swap keys without a clash.
                        for (int at : keyIndex()[k].rows.values(*text))
                            unchanged += changedSet.contains(at) ? 0 : 1;
                        holders.insert(*text, unchanged);
                    }
                    ++holders[*text];
                }
            }
        } else {
            for (const QJsonObject &row : rows) {
                if (const std::optional<QStringList> text = keyTexts(row, key.columns))
                    ++holders[*text];
            }
        }
        for (int index : changed) {
            const QJsonObject &row = rows[index];
            if (const std::optional<QStringList> text = keyTexts(row, key.columns);
                text && holders.value(*text) > 1)
                return Conflict { key, row };
        }
    }
    return std::nullopt;
}

QList<int> FakeTable::storedRowsWithKey(const QStringList &columns, const QJsonObject &row) const
{
    const QSet<QString> wanted(columns.begin(), columns.end());
    for (const KeyIndex &index : keyIndex()) {
        // Compared as sets, so the columns may come in another order than the key's; the text is
        // then built in the key's order.
        if (QSet<QString>(index.columns.begin(), index.columns.end()) != wanted)
            continue;
        const std::optional<QStringList> text = keyTexts(row, index.columns);
        QList<int> found = text ? index.rows.values(*text) : QList<int>();
        // A multi-hash gives its values in no row order, so the positions are sorted to match the
        // scan below.
        std::sort(found.begin(), found.end());
        return found;
    }
    QList<int> found;
    for (int at = 0; at < m_rows.size(); ++at) {
        const bool same = std::all_of(columns.begin(), columns.end(),
            [&](const QString &c) { return FakeQuery::sameKey(m_rows[at].value(c), row.value(c)); });
        if (same)
            found.append(at);
    }
    return found;
}

void FakeTable::replaceRows(QList<QJsonObject> rows)
{
    m_rows = std::move(rows);
    ++m_revision;
    forgetKeyIndex();
}

void FakeTable::replaceRows(QList<QJsonObject> rows, const QList<int> &changed)
{
    // Without an index there is nothing to maintain, and a shorter list has moved positions, so
    // the next use builds it afresh.
    if (!m_keyIndex || !extendsStored(rows, QSet<int>(changed.begin(), changed.end()))) {
        replaceRows(std::move(rows));
        return;
    }
    const int stored = int(m_rows.size());
    // The old keys leave the index while m_rows still has the old rows; added positions have none
    // yet. `changed` must name each position once, or the row would be indexed twice.
    for (int at : changed) {
        if (at < stored)
            unindexRow(at);
    }
    m_rows = std::move(rows);
    ++m_revision;
    for (int at : changed)
        indexRow(at);
}

void FakeTable::setChangeListener(
    std::function<void(const QString &, const QJsonObject &, const QJsonObject &)> listener)
{
    m_listener = std::move(listener);
}

// An insert comes with an empty old record, a removal with an empty new one.
void FakeTable::announce(const QString &type, const QJsonObject &record, const QJsonObject &oldRecord) const
{
    if (m_listener)
        m_listener(type, record, oldRecord);
}
