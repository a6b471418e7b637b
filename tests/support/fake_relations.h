#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "support/fake_backend.h"
#include "support/fake_query.h"

// The foreign keys a test declares, and what the gateway does with them: rows shaped by a select
// list with embedded related rows (an object for a to-one relation, an array for a to-many one),
// and, when asked, the refusal of a write whose key points at no row.
class FakeRelations final
{
public:
    struct ForeignKey
    {
        QString table;
        QString column;
        QString referencedTable;
        QString referencedColumn;
    };

    // `tables` finds a table by name, nullptr when it was never created.
    explicit FakeRelations(std::function<FakeTable *(const QString &)> tables);

    void addForeignKey(ForeignKey key) { m_foreignKeys.append(std::move(key)); }
    void setEnforced(bool enforce) { m_enforced = enforce; }

    // Each related table's rows by the text of the column an embedding joins on, gathered once for
    // all the rows of one answer: a to-many join over thousands of rows stays linear.
    using Lookup = QHash<QString, QHash<QString, QList<QJsonObject>>>;

    // The row as the select list shapes it; none when an inner embedding has no match. `scopes`
    // holds the filters, order and window of each embedding by its path ("teachers.users").
    // `lookup` is shared by the rows of one answer, while the tables do not change.
    std::optional<QJsonObject> project(const QString &table, const QJsonObject &row,
        const QList<FakeQuery::SelectItem> &items, const QString &path,
        const QHash<QString, FakeQuery::Scope> &scopes, Lookup &lookup) const;
    // Throws when an embedding cannot be resolved or a declared table lacks a selected column.
    void checkSelectColumns(const QString &table, const QList<FakeQuery::SelectItem> &items) const;
    // Throws 23503 when enforced and a changed row's foreign key points at no row.
    void checkForeignKeys(
        const FakeTable &table, const QList<QJsonObject> &rows, const QList<int> &changed) const;

private:
    struct Relation
    {
        QString target;
        QString localColumn;
        QString targetColumn;
        bool toOne = false;
    };

    Relation resolve(const QString &from, const FakeQuery::SelectItem &item) const;
    QList<QJsonObject> rowsOf(const QString &table) const;
    // The rows of `table` whose `column` holds the same key as `key`, in the table's order.
    QList<QJsonObject> rowsWithKey(
        const QString &table, const QString &column, const QJsonValue &key, Lookup &lookup) const;

    std::function<FakeTable *(const QString &)> m_tables;
    QList<ForeignKey> m_foreignKeys;
    bool m_enforced = false;
};
