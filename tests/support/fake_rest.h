#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "support/fake_backend.h"
#include "support/fake_query.h"

// The fake's REST gateway (/rest/v1): reads and writes of the in-memory tables, embedded relations
// through declared foreign keys, and remote procedures.
class FakeRest final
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
    explicit FakeRest(std::function<FakeTable *(const QString &)> tables);

    void addForeignKey(ForeignKey key) { m_foreignKeys.append(std::move(key)); }
    void setEnforceForeignKeys(bool enforce) { m_enforceForeignKeys = enforce; }
    void registerProcedure(const QString &name, FakeHandler handler) { m_procedures.insert(name, std::move(handler)); }

    // `request.path` starts with "/rest/v1/".
    FakeReply handle(const FakeRequest &request);

private:
    struct Scope
    {
        QList<FakeQuery::Filter> filters;
        QList<FakeQuery::OrderTerm> order;
        std::optional<int> limit;
        std::optional<int> offset;
    };
    struct Plan
    {
        QList<FakeQuery::SelectItem> select;
        QHash<QString, Scope> scopes;  // "" is the table itself, "courses" or "teachers.users" an embedding
        QStringList onConflict;
        QStringList columns;
        QHash<QString, QString> prefer;
        bool wantsObject = false;
    };
    struct Relation
    {
        QString target;
        QString localColumn;
        QString targetColumn;
        bool toOne = false;
    };

    Plan plan(const FakeRequest &request, const QStringList &ignoredParams = {}) const;
    FakeReply read(const FakeRequest &request, FakeTable &table);
    FakeReply insert(const FakeRequest &request, FakeTable &table);
    FakeReply update(const FakeRequest &request, FakeTable &table);
    FakeReply remove(const FakeRequest &request, FakeTable &table);
    FakeReply callProcedure(const FakeRequest &request, const QString &name);

    // The row as the select list shapes it; none when an inner embedding has no match.
    std::optional<QJsonObject> project(const QString &table, const QJsonObject &row,
                                       const QList<FakeQuery::SelectItem> &items, const QString &path,
                                       const Plan &plan) const;
    Relation resolve(const QString &from, const FakeQuery::SelectItem &item) const;
    QList<QJsonObject> rowsOf(const QString &table) const;
    static bool passes(const Scope &scope, const QJsonObject &row);
    static QList<QJsonObject> applyScope(QList<QJsonObject> rows, const Scope &scope);
    void checkColumns(const FakeTable &table, const QStringList &columns) const;
    void checkSelectColumns(const QString &table, const QList<FakeQuery::SelectItem> &items) const;
    void checkForeignKeys(const FakeTable &table, const QList<QJsonObject> &rows, const QList<int> &changed) const;
    // The answer of a write: the affected rows when representation is asked for.
    FakeReply writeAnswer(const Plan &plan, const FakeTable &table, const QList<QJsonObject> &affected,
                          int status) const;

    std::function<FakeTable *(const QString &)> m_tables;
    QList<ForeignKey> m_foreignKeys;
    bool m_enforceForeignKeys = false;
    QHash<QString, FakeHandler> m_procedures;
};
