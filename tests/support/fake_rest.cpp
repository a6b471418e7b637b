/*
 * Answers table and procedure requests in the manner of PostgREST. handle picks the operation,
 * plan turns query parameters and headers into one structure, and the operation works from that.
 * Inserts and updates build the resulting rows in a copy and check them for conflicts and foreign
 * keys before anything is stored; changes are announced last, once the answer is known to be good.
 * Refusals raised as FakeQuery::Error while parsing or checking travel up to handle, which makes
 * the reply.
 */
#include "support/fake_rest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

using FakeQuery::Error;
using FakeQuery::Filter;
using FakeQuery::SelectItem;

namespace {

// Asking for this type in Accept means one bare object instead of an array.
const QString kObjectType = QStringLiteral("application/vnd.pgrst.object+json");
// Query keys that are not taken as arguments when a procedure is called by GET or HEAD.
const QStringList kReserved { "select", "order", "limit", "offset", "on_conflict", "columns" };

FakeReply errorReply(const Error &error)
{
    return FakeReply::error(error.status, error.code, error.message, error.details, error.hint);
}

// Zero is allowed. Negative numbers, text and values too large for an int are refused.
int parseCount(const QString &text, const QString &what)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
        throw Error(
            400, QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse %1 (%2)\"").arg(what, text));
    return value;
}

// Splits "teachers.users.or" into the embedding path ("teachers.users") and the rest ("or").
QPair<QString, QString> splitPath(const QString &key)
{
    QStringList parts = key.split('.');
    QString last = parts.takeLast();
    // The "not" belongs to the operator, not to the path: "teachers.not.or" gives "teachers" and
    // "not.or", and a bare "not.or" gives an empty path, which is the table itself.
    if (!parts.isEmpty() && parts.last() == QLatin1String("not")
        && (last == QLatin1String("or") || last == QLatin1String("and"))) {
        parts.removeLast();
        last = QStringLiteral("not.") + last;
    }
    return { parts.join('.'), last };
}

QString contentRange(int first, int returned, std::optional<int> total)
{
    const QString totalText = total ? QString::number(*total) : QStringLiteral("*");
    if (returned == 0)
        return QStringLiteral("*/") + totalText;
    return QStringLiteral("%1-%2/%3").arg(first).arg(first + returned - 1).arg(totalText);
}

QJsonArray toArray(const QList<QJsonObject> &rows)
{
    QJsonArray out;
    for (const QJsonObject &row : rows)
        out.append(row);
    return out;
}

// No rows and several rows fail alike with 406; exactly one row becomes the body.
FakeReply singleOrError(const QJsonArray &rows)
{
    if (rows.size() != 1)
        return FakeReply::error(406, QStringLiteral("PGRST116"),
            QStringLiteral("JSON object requested, multiple (or no) rows returned"),
            QStringLiteral("The result contains %1 rows").arg(rows.size()));
    return FakeReply(rows.first().toObject());
}

// A key over two columns reads "Key (course_id, user_id)=(3, 7) already exists."
QString keyValues(const FakeTable::Conflict &conflict)
{
    QStringList values;
    for (const QString &column : conflict.key.columns)
        values << FakeQuery::textOf(conflict.row.value(column));
    return QStringLiteral("Key (%1)=(%2) already exists.")
        .arg(conflict.key.columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

FakeReply duplicateKey(const FakeTable::Conflict &conflict)
{
    return FakeReply::error(409, QStringLiteral("23505"),
        QStringLiteral("duplicate key value violates unique constraint \"%1\"")
            .arg(conflict.key.constraintName),
        keyValues(conflict));
}

} // namespace

// Members initialise in declaration order, so m_tables has to be declared ahead of m_relations:
// the copy must be taken before the move empties the parameter.
FakeRest::FakeRest(std::function<FakeTable *(const QString &)> tables)
    : m_tables(tables)
    , m_relations(std::move(tables))
{
}

FakeReply FakeRest::handle(const FakeRequest &request)
{
    // The prefix is cut by length without being compared, so callers must pass only paths that
    // begin with it.
    const QString resource = request.path.mid(QStringLiteral("/rest/v1/").size());
    try {
        if (resource.startsWith(QLatin1String("rpc/")))
            return callProcedure(request, resource.mid(4));
        // The table is looked up before the method is judged, so an unknown table answers 404 for
        // any method.
        FakeTable *table = m_tables(resource);
        if (!table)
            return FakeReply::error(404, QStringLiteral("PGRST205"),
                QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(resource));
        if (request.method == QLatin1String("GET") || request.method == QLatin1String("HEAD"))
            return read(request, *table);
        if (request.method == QLatin1String("POST"))
            return insert(request, *table);
        if (request.method == QLatin1String("PATCH"))
            return update(request, *table);
        if (request.method == QLatin1String("DELETE"))
            return remove(request, *table);
        return FakeReply::error(405, QStringLiteral("PGRST117"),
            QStringLiteral("Unsupported HTTP method: %1").arg(request.method));
    } catch (const Error &error) {
        return errorReply(error);
    }
}

// Collects filters by embedding path, with the empty path for the table itself. Repeated filters
// add up, while a repeated order, limit or offset replaces the earlier one. Throws for input that
// cannot be parsed, so callers run it before they change anything.
FakeRest::Plan FakeRest::plan(const FakeRequest &request, const QStringList &ignoredParams) const
{
    Plan plan;
    // Without a select parameter all columns are returned.
    plan.select = FakeQuery::parseSelect(QStringLiteral("*"));
    for (const auto &[key, value] : request.params) {
        // These names are procedure arguments; read as filters they would fail to parse or drop
        // rows.
        if (ignoredParams.contains(key))
            continue;
        if (key == QLatin1String("select")) {
            plan.select = FakeQuery::parseSelect(value);
            continue;
        }
        if (key == QLatin1String("on_conflict")) {
            plan.onConflict = value.split(',');
            continue;
        }
        if (key == QLatin1String("columns")) {
            // Names may come quoted ("a","b"), as clients send them.
            for (QString column : value.split(',')) {
                column = column.trimmed();
                if (column.size() >= 2 && column.startsWith('"') && column.endsWith('"'))
                    column = column.mid(1, column.size() - 2);
                plan.columns << column;
            }
            continue;
        }
        const auto [path, name] = splitPath(key);
        // The first parameter for a path creates its scope: "teachers.full_name" with "eq.Ann"
        // adds a condition on full_name to the scope "teachers".
        FakeQuery::Scope &scope = plan.scopes[path];
        if (name == QLatin1String("order")) {
            scope.order = FakeQuery::parseOrder(value);
        } else if (name == QLatin1String("limit")) {
            scope.limit = parseCount(value, QStringLiteral("limit"));
        } else if (name == QLatin1String("offset")) {
            scope.offset = parseCount(value, QStringLiteral("offset"));
        } else if (name == QLatin1String("or") || name == QLatin1String("and")
            || name == QLatin1String("not.or") || name == QLatin1String("not.and")) {
            scope.filters << FakeQuery::parseLogic(name, value);
        } else {
            scope.filters << FakeQuery::parseCondition(name, value);
        }
    }

    // A scope must name an embedding of the select list.
    QSet<QString> paths { QString() };
    // Held in a std::function because the lambda calls itself for nested embeddings. It runs after
    // the parameter loop, since select may come after the filters that refer to its embeddings.
    std::function<void(const QList<SelectItem> &, const QString &)> collect
        = [&](const QList<SelectItem> &items, const QString &prefix) {
              for (const SelectItem &item : items) {
                  if (item.kind != SelectItem::Kind::Embed)
                      continue;
                  const QString path = prefix.isEmpty() ? item.key : prefix + '.' + item.key;
                  paths.insert(path);
                  collect(item.children, path);
              }
          };
    collect(plan.select, QString());
    for (auto it = plan.scopes.begin(); it != plan.scopes.end(); ++it) {
        if (!paths.contains(it.key()))
            throw Error(400, QStringLiteral("PGRST108"),
                QStringLiteral("'%1' is not an embedded resource in this request").arg(it.key()), {},
                QStringLiteral("Verify that '%1' is included in the 'select' query parameter.")
                    .arg(it.key()));
    }

    for (const auto &[name, value] : request.headers) {
        // Header names are compared in lower case. "return=representation, count=exact" becomes
        // two entries; a part without "=" is kept with an empty value, and a repeated name
        // overwrites the earlier one.
        if (name != "prefer")
            continue;
        for (const QByteArray &part : value.split(',')) {
            const QList<QByteArray> pair = part.trimmed().split('=');
            plan.prefer.insert(
                QString::fromUtf8(pair.value(0)).trimmed(), QString::fromUtf8(pair.value(1)).trimmed());
        }
    }
    // A substring test, so the type is also found among several accepted ones or with parameters
    // after it.
    plan.wantsObject = request.header("accept").contains(kObjectType.toUtf8());

    // A Range header ("0-9") stands for offset and limit when the query gives none.
    const QByteArray range = request.header("range");
    // Also creates the root scope when no parameter did.
    FakeQuery::Scope &root = plan.scopes[QString()];
    if (!range.isEmpty() && !root.limit && !root.offset) {
        const QList<QByteArray> bounds = range.split('-');
        bool okFirst = false;
        const int first = bounds.value(0).toInt(&okFirst);
        bool okLast = false;
        const int last = bounds.value(1).toInt(&okLast);
        // Both ends are inclusive: "0-9" gives offset 0 and limit 10. An open "20-" sets just the
        // offset, a reversed "9-0" gives limit 0, and a header whose first part is not a number is
        // ignored.
        if (okFirst) {
            root.offset = first;
            if (okLast)
                root.limit = std::max(0, last - first + 1);
        }
    }
    return plan;
}

// Filters, sorts, shapes and only then cuts the page. Inner embeddings can drop rows while
// shaping, so cutting earlier would return short pages and a wrong total.
FakeReply FakeRest::read(const FakeRequest &request, FakeTable &table)
{
    const Plan plan = this->plan(request);
    m_relations.checkSelectColumns(table.name(), plan.select);
    const FakeQuery::Scope root = plan.scopes.value(QString());
    for (const Filter &filter : root.filters)
        checkColumns(table, FakeQuery::columnsOf(filter));

    // Not done with applyScope, which would also cut the window before the total is known.
    QList<QJsonObject> rows;
    for (const QJsonObject &row : table.rowList()) {
        if (FakeQuery::passes(root, row))
            rows.append(row);
    }
    // The stable sort keeps rows that the order terms do not separate in table order, so paging
    // over equal values is repeatable.
    std::stable_sort(rows.begin(), rows.end(), [&](const QJsonObject &a, const QJsonObject &b) {
        return FakeQuery::compareRows(a, b, root.order) < 0;
    });
    QList<QJsonObject> shaped;
    // One lookup serves all rows of the answer; the tables do not change until it is finished.
    FakeRelations::Lookup lookup;
    for (const QJsonObject &row : std::as_const(rows)) {
        if (auto out = m_relations.project(table.name(), row, plan.select, QString(), plan.scopes, lookup))
            shaped.append(*out);
    }

    const int total = int(shaped.size());
    const int offset = root.offset.value_or(0);
    const bool counted = plan.prefer.contains(QStringLiteral("count"));
    // With 3 rows, a counted request at offset 5 is refused, while offset 3 gets an empty page.
    // Without a count any offset past the end gives an empty page.
    if (counted && offset > total && offset > 0)
        return FakeReply::error(416, QStringLiteral("PGRST103"),
            QStringLiteral("Requested range not satisfiable"),
            QStringLiteral("An offset of %1 was requested, but there are only %2 rows.")
                .arg(offset)
                .arg(total));
    QList<QJsonObject> page = shaped.mid(std::min(offset, total));
    if (root.limit)
        page = page.mid(0, *root.limit);
    // The server's own cap comes on top of the limit, so the smaller one wins: limit 50 under a
    // cap of 20 returns 20 rows.
    if (m_maxRows)
        page = page.mid(0, *m_maxRows);

    // Judged on the page, not on all matches, so limit=1 lets a query with many matches still
    // answer as one object.
    FakeReply reply = plan.wantsObject ? singleOrError(toArray(page)) : FakeReply(toArray(page));
    if (reply.status != 200)
        return reply;
    // A counted page whose limit is below the total is partial content: limit 10 of 42 rows
    // answers 206.
    if (counted && root.limit && *root.limit < total)
        reply.status = 206;
    reply.headers.append({ "Content-Range",
        contentRange(offset, int(page.size()), counted ? std::optional<int>(total) : std::nullopt)
            .toUtf8() });
    if (plan.wantsObject)
        reply.headers.append({ "Content-Type", kObjectType.toUtf8() + "; charset=utf-8" });
    // Dropped last, so HEAD carries the same status and headers as GET.
    if (request.method == QLatin1String("HEAD"))
        reply.hasBody = false;
    return reply;
}

// Works on a copy of the rows, so each refusal before replaceRows leaves the table as it was. With
// rows 1 and 2 stored, merging ids 2, 3, 3 updates index 1, appends index 2 and then merges into
// that same index: changed is [1, 2] and the events are UPDATE, INSERT, UPDATE.
FakeReply FakeRest::insert(const FakeRequest &request, FakeTable &table)
{
    const Plan plan = this->plan(request);
    m_relations.checkSelectColumns(table.name(), plan.select);
    const QJsonValue body = request.json();
    QList<QJsonObject> incoming;
    if (body.isObject()) {
        incoming << body.toObject();
    } else if (body.isArray()) {
        for (const QJsonValue &item : body.toArray()) {
            if (!item.isObject())
                return FakeReply::error(
                    400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
            incoming << item.toObject();
        }
    } else {
        return FakeReply::error(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    }
    if (body.isArray() && plan.columns.isEmpty()) {
        for (const QJsonObject &row : std::as_const(incoming)) {
            // keys() comes back sorted, so the order of keys in the JSON text does not matter. A
            // columns parameter lifts this rule, because it settles the written columns itself.
            if (row.keys() != incoming.first().keys())
                return FakeReply::error(
                    400, QStringLiteral("PGRST102"), QStringLiteral("All object keys must match"));
        }
    }
    if (!plan.columns.isEmpty()) {
        // The named columns are what is written: other keys are ignored, and a named column a row
        // leaves out is null, or the column's default with "Prefer: missing=default".
        const bool missingIsDefault
            = plan.prefer.value(QStringLiteral("missing")) == QLatin1String("default");
        for (QJsonObject &row : incoming) {
            // keys() returns a separate list, so removing from the row inside the loop is fine.
            for (const QString &key : row.keys()) {
                if (!plan.columns.contains(key))
                    row.remove(key);
            }
            // Left absent here, the column can still be filled by applyDefaults; an explicit null
            // would count as a given value.
            if (missingIsDefault)
                continue;
            for (const QString &column : std::as_const(plan.columns)) {
                if (!row.contains(column))
                    row.insert(column, QJsonValue::Null);
            }
        }
    }
    for (QJsonObject &row : incoming) {
        checkColumns(table, row.keys());
        // Done before the conflict lookups, so keys are compared in the form in which they will be
        // stored.
        table.castValues(row);
    }

    const QString resolution = plan.prefer.value(QStringLiteral("resolution"));
    const bool upsert
        = resolution == QLatin1String("merge-duplicates") || resolution == QLatin1String("ignore-duplicates");
    // Without on_conflict an upsert is matched on the primary key.
    const QStringList target = plan.onConflict.isEmpty() ? table.primaryKey() : plan.onConflict;
    if (upsert || !plan.onConflict.isEmpty()) {
        // Compared as sets, so "b,a" names the same unique key as (a, b). on_conflict without a
        // resolution is checked too, but the rows are then inserted plainly and a duplicate ends
        // in 409.
        const QSet<QString> wanted(target.begin(), target.end());
        const QList<FakeTable::UniqueKey> keys = table.uniqueKeys();
        const bool matches = std::any_of(keys.begin(), keys.end(), [&](const FakeTable::UniqueKey &key) {
            return QSet<QString>(key.columns.begin(), key.columns.end()) == wanted;
        });
        if (!matches)
            return FakeReply::error(400, QStringLiteral("42P10"),
                QStringLiteral("there is no unique or exclusion constraint matching the ON "
                               "CONFLICT specification"));
    }

    QList<QJsonObject> next = table.rowList();
    QList<int> changed;
    QList<std::tuple<QString, QJsonObject, QJsonObject>> events;
    // The rows this request appends, by their target's texts: the stored ones are found through
    // the table's key index, so an upsert costs its own rows, not the table's.
    QHash<QStringList, int> appendedByTarget;
    for (const QJsonObject &row : std::as_const(incoming)) {
        if (upsert) {
            // When the row yields no key for the target, both lookups are skipped and it is
            // inserted as new.
            const std::optional<QStringList> key = FakeTable::keyTexts(row, target);
            const QList<int> stored = key ? table.storedRowsWithKey(target, row) : QList<int>();
            // Indexes from the table are valid in next because it starts as a copy and only grows
            // at the end. The iterator must be finished with before the append below, which may
            // move the storage.
            const auto existing = !stored.isEmpty()      ? next.begin() + stored.first()
                : key && appendedByTarget.contains(*key) ? next.begin() + appendedByTarget.value(*key)
                                                         : next.end();
            if (existing != next.end()) {
                // The skipped row is neither changed nor announced, and it is missing from the
                // answer.
                if (resolution == QLatin1String("ignore-duplicates"))
                    continue;
                // Copied before the merge, because the event needs the previous version. The merge
                // overwrites just the keys sent: {id: 1, name: "B"} leaves a stored age untouched.
                const QJsonObject old = *existing;
                for (auto it = row.begin(); it != row.end(); ++it)
                    existing->insert(it.key(), it.value());
                const int index = int(existing - next.begin());
                // A row hit twice is answered once, though each hit adds its own event.
                if (!changed.contains(index))
                    changed << index;
                events.append({ QStringLiteral("UPDATE"), *existing, old });
                continue;
            }
        }
        QJsonObject stored = row;
        // Defaults are for new rows only; applied to a merge they could overwrite stored values
        // with defaults for columns the client left out.
        table.applyDefaults(stored);
        next.append(stored);
        changed << int(next.size() - 1);
        // Read from the row after defaults, so a key filled in by a default is found by later rows
        // of this request.
        if (const std::optional<QStringList> key
            = upsert ? FakeTable::keyTexts(stored, target) : std::nullopt)
            appendedByTarget.insert(*key, int(next.size() - 1));
        events.append({ QStringLiteral("INSERT"), stored, QJsonObject() });
    }
    // Also catches duplicates on unique keys other than the upsert target. One conflict refuses
    // the whole request.
    if (const auto conflict = table.findConflict(next, changed))
        return duplicateKey(*conflict);
    m_relations.checkForeignKeys(table, next, changed);

    QList<QJsonObject> affected;
    for (int index : std::as_const(changed))
        affected << next[index];
    // The database rolls the write back when the answer cannot be given (406), so shape it first.
    FakeReply reply = writeAnswer(plan, table, affected, 201);
    if (reply.status >= 400)
        return reply;
    // Stored before announcing, so a listener that reads the table sees the new rows.
    table.replaceRows(next, changed);
    for (const auto &[type, record, old] : std::as_const(events))
        table.announce(type, record, old);
    return reply;
}

// Applies one set of changes to all rows that pass the root filters. Matching no row is not an
// error by itself: nothing is announced and the answer covers zero rows.
FakeReply FakeRest::update(const FakeRequest &request, FakeTable &table)
{
    const Plan plan = this->plan(request);
    m_relations.checkSelectColumns(table.name(), plan.select);
    const QJsonValue body = request.json();
    if (!body.isObject())
        return FakeReply::error(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    QJsonObject changes = body.toObject();
    checkColumns(table, changes.keys());
    table.castValues(changes);
    const FakeQuery::Scope root = plan.scopes.value(QString());
    // Filters on an embedding do not count here; at least one must apply to the table itself.
    if (root.filters.isEmpty())
        return FakeReply::error(
            400, QStringLiteral("21000"), QStringLiteral("UPDATE requires a WHERE clause"));
    for (const Filter &filter : root.filters)
        checkColumns(table, FakeQuery::columnsOf(filter));

    // Kept for two uses: putting the table back if the answer fails, and giving the old versions
    // to the events. Updating keeps the row order, so an index means the same row in before and
    // next.
    const QList<QJsonObject> before = table.rowList();
    QList<QJsonObject> next = before;
    QList<int> changed;
    for (int i = 0; i < next.size(); ++i) {
        if (!FakeQuery::passes(root, next[i]))
            continue;
        for (auto it = changes.begin(); it != changes.end(); ++it)
            next[i].insert(it.key(), it.value());
        changed << i;
    }
    if (const auto conflict = table.findConflict(next, changed))
        return duplicateKey(*conflict);
    m_relations.checkForeignKeys(table, next, changed);

    QList<QJsonObject> affected;
    for (int index : std::as_const(changed))
        affected << next[index];
    // Stored before the answer is shaped, so an embedding that leads back to this table shows the
    // updated values.
    table.replaceRows(next);
    FakeReply reply = writeAnswer(plan, table, affected, 204);
    if (reply.status >= 400) {
        // An object request that matched no row or several ends in 406, and the write must then
        // leave no trace.
        table.replaceRows(before);
        return reply;
    }
    for (int index : std::as_const(changed))
        table.announce(QStringLiteral("UPDATE"), next[index], before[index]);
    return reply;
}

// Splits the rows into kept and removed, and stores the kept ones only after the answer has
// succeeded, so nothing has to be put back.
FakeReply FakeRest::remove(const FakeRequest &request, FakeTable &table)
{
    const Plan plan = this->plan(request);
    m_relations.checkSelectColumns(table.name(), plan.select);
    const FakeQuery::Scope root = plan.scopes.value(QString());
    if (root.filters.isEmpty())
        return FakeReply::error(
            400, QStringLiteral("21000"), QStringLiteral("DELETE requires a WHERE clause"));
    for (const Filter &filter : root.filters)
        checkColumns(table, FakeQuery::columnsOf(filter));

    const QList<QJsonObject> before = table.rowList();
    QList<QJsonObject> kept;
    QList<QJsonObject> removed;
    for (const QJsonObject &row : before)
        (FakeQuery::passes(root, row) ? removed : kept).append(row);
    // The answer is shaped while the rows still exist, so that embeddings resolve.
    FakeReply reply = writeAnswer(plan, table, removed, 204);
    if (reply.status >= 400)
        return reply;
    table.replaceRows(kept);
    // A deleted row has no new version: the record is empty and the row travels as the old one.
    for (const QJsonObject &row : std::as_const(removed))
        table.announce(QStringLiteral("DELETE"), {}, row);
    return reply;
}

// Takes the status for a write without a body and adjusts it when rows are returned. It changes no
// table, so the caller decides whether an error reply cancels or reverts the write.
FakeReply FakeRest::writeAnswer(
    const Plan &plan, const FakeTable &table, const QList<QJsonObject> &affected, int status) const
{
    // Without this preference there is no body, and an Accept for a single object is then not
    // checked against the number of rows.
    const bool representation
        = plan.prefer.value(QStringLiteral("return")) == QLatin1String("representation");
    FakeReply reply;
    if (representation) {
        QJsonArray shaped;
        FakeRelations::Lookup lookup;
        for (const QJsonObject &row : affected) {
            if (auto out
                = m_relations.project(table.name(), row, plan.select, QString(), plan.scopes, lookup))
                shaped.append(*out);
        }
        reply = plan.wantsObject ? singleOrError(shaped) : FakeReply(shaped);
        if (reply.status >= 400)
            return reply;
        // 204 cannot carry a body, so updates and deletes that return rows answer 200, while an
        // insert keeps 201.
        reply.status = status == 204 ? 200 : status;
        if (plan.wantsObject)
            reply.headers.append({ "Content-Type", kObjectType.toUtf8() + "; charset=utf-8" });
    } else {
        reply = FakeReply::empty(status);
    }
    if (plan.prefer.contains(QStringLiteral("count")))
        reply.headers.append({ "Content-Range", QStringLiteral("*/%1").arg(affected.size()).toUtf8() });
    return reply;
}

// Runs a registered procedure and, if it returns an array of objects, treats that like a table's
// rows. For POST the arguments are the JSON body and the query may hold filters; for GET and HEAD
// the query holds the arguments.
FakeReply FakeRest::callProcedure(const FakeRequest &request, const QString &name)
{
    const bool isRead = request.method == QLatin1String("GET") || request.method == QLatin1String("HEAD");
    QJsonObject params;
    if (isRead) {
        for (const auto &[key, value] : request.params) {
            // Arguments from a query arrive as text. Since all unreserved keys land here and are
            // later ignored by plan, a GET call can order and cut its rows but not filter them by
            // column.
            if (!kReserved.contains(key))
                params.insert(key, value);
        }
    } else if (!request.body.trimmed().isEmpty()) {
        const QJsonValue body = request.json();
        if (!body.isObject())
            return FakeReply::error(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
        params = body.toObject();
    }

    const auto handler = m_procedures.constFind(name);
    if (handler == m_procedures.constEnd()) {
        QStringList names = params.keys();
        std::sort(names.begin(), names.end());
        const QString list = names.join(QStringLiteral(", "));
        return FakeReply::error(404, QStringLiteral("PGRST202"),
            QStringLiteral("Could not find the function public.%1(%2) in the schema cache").arg(name, list),
            QStringLiteral("Searched for the function public.%1 with parameters %2 or with a single unnamed "
                           "json/jsonb parameter, but no matches were found in the schema cache.")
                .arg(name, list.isEmpty() ? QStringLiteral("without parameters") : list),
            QStringLiteral("Perhaps you meant to call the function public.%1").arg(name));
    }

    FakeReply reply;
    // FakeQuery::Error derives from std::runtime_error, so one thrown inside a procedure also ends
    // here as a 500 and does not reach handle.
    try {
        reply = (*handler)(
            FakeCall { params, isRead ? QJsonValue(params) : request.json(), request.userId, request });
    } catch (const std::exception &error) {
        return FakeReply::error(500, QStringLiteral("P0001"), QString::fromUtf8(error.what()));
    }
    // Failures and replies without a body are passed on before the query is parsed, so a bad
    // parameter cannot hide the procedure's own error.
    if (reply.status >= 400 || !reply.hasBody)
        return reply;

    // A set-returning procedure's rows can be filtered, ordered, cut and asked for as one object.
    const Plan plan = this->plan(request, isRead ? params.keys() : QStringList());
    if (!reply.body.isArray())
        return reply;
    const QJsonArray items = reply.body.toArray();
    // True for an empty array, so a single object asked from no rows gets the 406.
    const bool rowsAreObjects
        = std::all_of(items.begin(), items.end(), [](const QJsonValue &v) { return v.isObject(); });
    // Plain values have no columns to filter, order or select, so such a list is returned uncut.
    if (!rowsAreObjects)
        return plan.wantsObject ? singleOrError(items) : reply;
    const FakeQuery::Scope root = plan.scopes.value(QString());
    QList<QJsonObject> rows;
    for (const QJsonValue &value : items)
        rows << value.toObject();
    // Unlike read, the window is cut before shaping; no total is reported here.
    rows = FakeQuery::applyScope(rows, root);
    QJsonArray shaped;
    FakeRelations::Lookup lookup;
    for (const QJsonObject &row : std::as_const(rows)) {
        // The empty table name means no declared columns, so "*" returns just what the row holds.
        if (auto out = m_relations.project(QString(), row, plan.select, QString(), plan.scopes, lookup))
            shaped.append(*out);
    }
    FakeReply answer = plan.wantsObject ? singleOrError(shaped) : FakeReply(shaped);
    // A success keeps the status the procedure chose, such as 201, while a 406 from the
    // single-object check stands.
    if (answer.status == 200)
        answer.status = reply.status;
    answer.headers = reply.headers;
    if (request.method == QLatin1String("HEAD"))
        answer.hasBody = false;
    return answer;
}

// Guards filters and written keys alike. A table without declared columns accepts any name, and
// for a JSON path only the leading column is checked: "data->key" needs "data".
void FakeRest::checkColumns(const FakeTable &table, const QStringList &columns) const
{
    if (table.columns().isEmpty())
        return;
    for (const QString &column : columns) {
        const QString base = column.section(QStringLiteral("->"), 0, 0);
        if (!table.columns().contains(base))
            throw Error(400, QStringLiteral("PGRST204"),
                QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                    .arg(base, table.name()));
    }
}
