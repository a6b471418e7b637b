#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

#include "core/supabase/postgrest_filter.h"
#include "core/supabase/supabase_http.h"

class AuthClient;
class QNetworkAccessManager;

// What a REST request needs from the client that made it. Held by value, so a request that is
// still running keeps the session alive; the network belongs to the client, and a request whose
// client has closed it fails as a connection aborted.
struct PostgrestContext
{
    std::weak_ptr<QNetworkAccessManager> network;
    std::shared_ptr<AuthClient> auth; // none: requests carry the anonymous key
    QUrl restUrl; // <project>/rest/v1
    QString anonKey;
};

struct CountedRows
{
    QJsonArray rows;
    qint64 count = 0;
};

// One request to a table or a remote procedure, built step by step and sent by one of the awaiting
// members at the end:
//   co_await client.from("centers").select("id,name,is_active").eq("admin_user_id", uid).maybeSingle();
//   co_await client.from("teachers").insert(row).select("id").maybeSingle();
//   co_await client.rpc("get_my_role", {{"p_center_id", id}}).timeout(30'000).execute();
// Failures: PostgrestException (the server's error), SupabaseNetworkException (no answer),
// TimeoutException (the time limit ran out).
class PostgrestBuilder final
{
public:
    enum class Shape {
        Rows,
        Single,
        MaybeSingle,
        Count,
        RowsWithCount,
    };

    PostgrestBuilder(PostgrestContext context, QString table);
    static PostgrestBuilder procedure(PostgrestContext context, QString function, QJsonObject params);

    // A read unless a write is chosen. After a write, select() asks for the written rows back.
    PostgrestBuilder &select(QString columns = QStringLiteral("*"));
    PostgrestBuilder &insert(QJsonValue rows);
    PostgrestBuilder &upsert(QJsonValue rows, QString onConflict = {}, bool ignoreDuplicates = false);
    PostgrestBuilder &update(QJsonObject values);
    PostgrestBuilder &deleteRows();

    PostgrestBuilder &eq(QString column, QVariant value);
    PostgrestBuilder &neq(QString column, QVariant value);
    PostgrestBuilder &gt(QString column, QVariant value);
    PostgrestBuilder &gte(QString column, QVariant value);
    PostgrestBuilder &lt(QString column, QVariant value);
    PostgrestBuilder &lte(QString column, QVariant value);
    PostgrestBuilder &like(QString column, QString pattern);
    PostgrestBuilder &ilike(QString column, QString pattern);
    PostgrestBuilder &isNull(QString column);
    PostgrestBuilder &isFilter(QString column, QVariant value); // null, true or false
    PostgrestBuilder &inFilter(QString column, QVariantList values);
    PostgrestBuilder &inFilter(QString column, QStringList values);
    PostgrestBuilder &notFilter(QString column, QString op, QVariant value);
    PostgrestBuilder &orFilter(QList<PostgrestCondition> conditions);
    PostgrestBuilder &filter(PostgrestCondition condition);

    PostgrestBuilder &order(QString column, Qt::SortOrder direction = Qt::AscendingOrder,
        std::optional<bool> nullsFirst = std::nullopt);
    PostgrestBuilder &limit(int count);
    // Rows from..to, both counted from 0 and included.
    PostgrestBuilder &range(int from, int to);
    PostgrestBuilder &timeout(qint64 ms);

    // The answer as JSON: the rows of a read or of a write with select(), a procedure's result,
    // null when the server sent nothing.
    QCoro::Task<QJsonValue> execute() const;
    QCoro::Task<QJsonArray> rows() const;
    // Exactly one row; fails with PostgrestException code "PGRST116" on none or several.
    QCoro::Task<QJsonObject> single() const;
    // At most one row; none gives std::nullopt, several fail as single() does.
    QCoro::Task<std::optional<QJsonObject>> maybeSingle() const;
    // The exact number of matching rows, without the rows.
    QCoro::Task<qint64> count() const;
    QCoro::Task<CountedRows> rowsWithCount() const;

    // The request as it goes out for a given answer shape, with the anonymous key as bearer (the
    // signed-in user's token replaces it when sent).
    HttpRequest request(Shape shape = Shape::Rows) const;

private:
    PostgrestBuilder(PostgrestContext context, QString path, bool isProcedure);
    PostgrestBuilder &addQuery(QString key, QString value);

    PostgrestContext m_context;
    QString m_path;
    bool m_isProcedure = false;
    QByteArray m_method = "GET";
    std::optional<QString> m_columns;
    std::optional<QJsonValue> m_body;
    QList<std::pair<QString, QString>> m_filters;
    QStringList m_order;
    std::optional<int> m_limit;
    std::optional<int> m_offset;
    QString m_onConflict;
    QString m_resolution;
    qint64 m_timeoutMs = 0;
};
