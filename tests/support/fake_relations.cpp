/*
 * Joins rows along declared foreign keys and checks writes against them. project shapes one row:
 * for an embedding it asks resolve for the key and its direction, fetches the partners through
 * rowsWithKey, and calls itself on them. checkSelectColumns walks the same select tree without
 * touching rows, so a bad select list can be refused even when no row would be shaped. The Lookup
 * passed along caches rows by key and goes stale as soon as a table changes, so it must not
 * outlive one answer.
 */
#include "support/fake_relations.h"

#include <QJsonArray>

#include <algorithm>

using FakeQuery::Error;
using FakeQuery::SelectItem;

FakeRelations::FakeRelations(std::function<FakeTable *(const QString &)> tables)
    : m_tables(std::move(tables))
{
}

// Returning nullopt from any level drops the row at that level: a nested inner embedding without a
// match removes its parent, which may in turn leave the grandparent without one. Items are written
// in select order, so a later item with the same key overwrites an earlier one.
std::optional<QJsonObject> FakeRelations::project(const QString &table, const QJsonObject &row,
    const QList<SelectItem> &items, const QString &path, const QHash<QString, FakeQuery::Scope> &scopes,
    Lookup &lookup) const
{
    QJsonObject out;
    for (const SelectItem &item : items) {
        switch (item.kind) {
        case SelectItem::Kind::Star: {
            // Declared columns are laid down as nulls first and then overwritten by the stored
            // values, so a column the row lacks still appears: columns id and name with the row
            // {id: 1} give {id: 1, name: null}. Procedure rows come with an empty table name and
            // skip this step.
            const FakeTable *declared = table.isEmpty() ? nullptr : m_tables(table);
            if (declared) {
                for (const QString &column : declared->columns())
                    out.insert(column, QJsonValue::Null);
            }
            for (auto it = row.begin(); it != row.end(); ++it)
                out.insert(it.key(), it.value());
            break;
        }
        case SelectItem::Kind::Column:
        case SelectItem::Kind::Count: {
            const QJsonValue value = FakeQuery::readColumn(row, item.name);
            // Inserting an undefined value would remove the key from a QJsonObject, so an absent
            // column is turned into an explicit null.
            out.insert(item.key, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
            break;
        }
        case SelectItem::Kind::Embed: {
            const Relation relation = resolve(table, item);
            // Paths are built from answer keys, so an aliased embedding is filtered by its alias:
            // with "t:teachers(*)" the scope is "t". A path with no parameters yields an empty
            // Scope, which filters nothing.
            const QString childPath = path.isEmpty() ? item.key : path + '.' + item.key;
            const FakeQuery::Scope scope = scopes.value(childPath);
            const QList<QJsonObject> related = rowsWithKey(
                relation.target, relation.targetColumn, row.value(relation.localColumn), lookup);
            const bool countOnly
                = item.children.size() == 1 && item.children.first().kind == SelectItem::Kind::Count;
            QList<SelectItem> children = item.children;
            // An embedding written without columns is shaped as if it had asked for "*".
            if (children.isEmpty())
                children = FakeQuery::parseSelect(QStringLiteral("*"));
            // A to-one embedding looks at the first partner alone. If that row is missing, fails
            // the filter or is dropped by a nested inner embedding, the value is null, or the
            // whole parent row goes when this embedding is inner.
            if (relation.toOne) {
                std::optional<QJsonObject> match;
                if (!related.isEmpty() && FakeQuery::passes(scope, related.first()))
                    match = project(relation.target, related.first(), children, childPath, scopes, lookup);
                if (!match) {
                    if (item.inner)
                        return std::nullopt;
                    out.insert(item.key, QJsonValue::Null);
                } else {
                    out.insert(item.key, *match);
                }
                break;
            }
            QJsonArray shaped;
            // Counting needs no shaped children, just the partners that pass the filters. With no
            // match a plain embedding still answers [{"count": 0}].
            if (countOnly) {
                int n = 0;
                for (const QJsonObject &candidate : std::as_const(related))
                    n += FakeQuery::passes(scope, candidate) ? 1 : 0;
                if (item.inner && n == 0)
                    return std::nullopt;
                shaped.append(QJsonObject { { QStringLiteral("count"), n } });
                out.insert(item.key, shaped);
                break;
            }
            for (const QJsonObject &candidate : FakeQuery::applyScope(related, scope)) {
                if (auto child = project(relation.target, candidate, children, childPath, scopes, lookup))
                    shaped.append(*child);
            }
            // Without inner, a parent with no partners stays and shows an empty array.
            if (item.inner && shaped.isEmpty())
                return std::nullopt;
            out.insert(item.key, shaped);
            break;
        }
        }
    }
    return out;
}

// Tries each foreign key in both directions. With courses.teacher_id pointing at teachers.id,
// embedding "teachers" or "teacher_id" from courses is to-one, and embedding "courses" from
// teachers is to-many. A table that references itself matches both ways under its own name, which
// is ambiguous; naming the key column picks the to-one side.
FakeRelations::Relation FakeRelations::resolve(const QString &from, const SelectItem &item) const
{
    QList<Relation> candidates;
    for (const ForeignKey &key : m_foreignKeys) {
        const QString constraint = key.table + '_' + key.column + QStringLiteral("_fkey");
        // A hint may be the key column, the referenced column or the derived constraint name, such
        // as "courses_teacher_id_fkey". No hint accepts any key.
        const bool hinted = item.hint.isEmpty() || item.hint == key.column || item.hint == constraint
            || item.hint == key.referencedColumn;
        if (key.table == from && (key.referencedTable == item.name || key.column == item.name) && hinted)
            candidates.append({ key.referencedTable, key.column, key.referencedColumn, true });
        if (key.referencedTable == from && key.table == item.name && hinted)
            candidates.append({ key.table, key.referencedColumn, key.column, false });
    }
    if (candidates.isEmpty())
        throw Error(400, QStringLiteral("PGRST200"),
            QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache")
                .arg(from, item.name),
            QStringLiteral("Searched for a foreign key relationship between '%1' and '%2' in the schema "
                           "'public', but no matches were found.")
                .arg(from, item.name));
    // Two keys from courses to teachers make a plain "teachers" ambiguous; a hint such as
    // "teachers!teacher_id" leaves one candidate.
    if (candidates.size() > 1)
        throw Error(300, QStringLiteral("PGRST201"),
            QStringLiteral("Could not embed because more than one relationship was found for '%1' and '%2'")
                .arg(from, item.name),
            {},
            QStringLiteral("Try changing '%1' to one of the foreign keys, for example '%1!<column>'.")
                .arg(item.name));
    return candidates.first();
}

// A table that was never created counts as empty, so an embedding on it finds no partners instead
// of failing.
QList<QJsonObject> FakeRelations::rowsOf(const QString &table) const
{
    const FakeTable *found = m_tables(table);
    return found ? found->rowList() : QList<QJsonObject>();
}

// The first call for a table and column scans the table once and files its rows by key text; later
// calls with the same Lookup are plain hash reads.
QList<QJsonObject> FakeRelations::rowsWithKey(
    const QString &table, const QString &column, const QJsonValue &key, Lookup &lookup) const
{
    // A null key joins nothing, as in the database.
    if (key.isNull() || key.isUndefined())
        return {};
    // The line break keeps the two names apart, so "ab" + "c" and "a" + "bc" do not share an
    // index.
    const QString indexName = table + u'\n' + column;
    auto index = lookup.find(indexName);
    if (index == lookup.end()) {
        QHash<QString, QList<QJsonObject>> byKey;
        for (const QJsonObject &row : rowsOf(table)) {
            const QJsonValue value = row.value(column);
            if (!value.isNull() && !value.isUndefined())
                byKey[FakeQuery::textOf(value)].append(row);
        }
        // Stored even when the table has no rows, which spares a new scan for the next parent row.
        index = lookup.insert(indexName, byKey);
    }
    // Comparing by text lets the number 5 find a row holding "5", in line with sameKey.
    return index->value(FakeQuery::textOf(key));
}

void FakeRelations::checkSelectColumns(const QString &table, const QList<SelectItem> &items) const
{
    const FakeTable *found = table.isEmpty() ? nullptr : m_tables(table);
    for (const SelectItem &item : items) {
        if (item.kind == SelectItem::Kind::Embed) {
            const Relation relation = resolve(table, item);
            // The children belong to the related table, so they are checked against its columns,
            // not the parent's.
            checkSelectColumns(relation.target, item.children);
        } else if (item.kind == SelectItem::Kind::Column && found && !found->columns().isEmpty()) {
            // Only the part before the JSON path is a column: "data->>key" is checked as "data". A
            // table without declared columns accepts any name.
            const QString base = item.name.section(QStringLiteral("->"), 0, 0);
            if (!found->columns().contains(base))
                throw Error(400, QStringLiteral("42703"),
                    QStringLiteral("column %1.%2 does not exist").arg(table, base));
        }
    }
}

// Takes the table as it would look after the write, with changed holding indexes into rows. It
// must run before the rows are stored, since it reports a violation by throwing and undoes
// nothing.
void FakeRelations::checkForeignKeys(
    const FakeTable &table, const QList<QJsonObject> &rows, const QList<int> &changed) const
{
    if (!m_enforced)
        return;
    for (const ForeignKey &key : m_foreignKeys) {
        if (key.table != table.name())
            continue;
        // A table that references itself is checked against the new rows, so a row may point at
        // another one inserted by the same request.
        const QList<QJsonObject> referenced
            = key.referencedTable == table.name() ? rows : rowsOf(key.referencedTable);
        for (int index : changed) {
            const QJsonValue value = rows[index].value(key.column);
            // A null foreign key refers to nothing and is accepted, as in SQL.
            if (value.isNull() || value.isUndefined())
                continue;
            const bool found = std::any_of(referenced.begin(), referenced.end(), [&](const QJsonObject &row) {
                return FakeQuery::sameKey(row.value(key.referencedColumn), value);
            });
            if (!found)
                throw Error(409, QStringLiteral("23503"),
                    QStringLiteral("insert or update on table \"%1\" violates foreign key "
                                   "constraint \"%1_%2_fkey\"")
                        .arg(key.table, key.column),
                    QStringLiteral("Key (%1)=(%2) is not present in table \"%3\".")
                        .arg(key.column, FakeQuery::textOf(value), key.referencedTable));
        }
    }
}
