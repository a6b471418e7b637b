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

    // The row as the select list shapes it; none when an inner embedding has no match. `scopes`
    // holds the filters, order and window of each embedding by its path ("teachers.users").
    std::optional<QJsonObject> project(const QString &table, const QJsonObject &row,
        const QList<FakeQuery::SelectItem> &items, const QString &path,
        const QHash<QString, FakeQuery::Scope> &scopes) const;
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

    std::function<FakeTable *(const QString &)> m_tables;
    QList<ForeignKey> m_foreignKeys;
    bool m_enforced = false;
};
