#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "support/fake_backend.h"
#include "support/fake_query.h"
#include "support/fake_relations.h"

// The fake's REST gateway (/rest/v1): reads and writes of the in-memory tables, their rows shaped
// by FakeRelations, and remote procedures.
class FakeRest final
{
public:
    // `tables` finds a table by name, nullptr when it was never created.
    explicit FakeRest(std::function<FakeTable *(const QString &)> tables);

    FakeRelations &relations() { return m_relations; }
    void setMaxRows(std::optional<int> maxRows) { m_maxRows = maxRows; }
    void registerProcedure(const QString &name, FakeHandler handler)
    {
        m_procedures.insert(name, std::move(handler));
    }

    // `request.path` starts with "/rest/v1/".
    FakeReply handle(const FakeRequest &request);

private:
    struct Plan
    {
        QList<FakeQuery::SelectItem> select;
        QHash<QString, FakeQuery::Scope>
            scopes; // "" is the table itself, "courses" or "teachers.users" an embedding
        QStringList onConflict;
        QStringList columns;
        QHash<QString, QString> prefer;
        bool wantsObject = false;
    };
    Plan plan(const FakeRequest &request, const QStringList &ignoredParams = {}) const;
    FakeReply read(const FakeRequest &request, FakeTable &table);
    FakeReply insert(const FakeRequest &request, FakeTable &table);
    FakeReply update(const FakeRequest &request, FakeTable &table);
    FakeReply remove(const FakeRequest &request, FakeTable &table);
    FakeReply callProcedure(const FakeRequest &request, const QString &name);

    void checkColumns(const FakeTable &table, const QStringList &columns) const;
    // The answer of a write: the affected rows when representation is asked for.
    FakeReply writeAnswer(
        const Plan &plan, const FakeTable &table, const QList<QJsonObject> &affected, int status) const;

    std::function<FakeTable *(const QString &)> m_tables;
    FakeRelations m_relations;
    QHash<QString, FakeHandler> m_procedures;
    std::optional<int> m_maxRows;
};
