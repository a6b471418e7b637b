/*
 * Gathers the parts of one REST request, sends it and reads the answer. The chained calls only set
 * members; request() turns these into method, address, headers and body for the wanted Shape. Each
 * awaiting member passes the result to its own run function, which waits for perform() to fetch
 * the token, send and check the status, and then converts the body or the row count in the
 * headers. The write calls share one method and one body, which the last of them sets.
 */
#include "core/supabase/postgrest_builder.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <algorithm>

#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_exceptions.h"
#include "platform/async.h"
#include "platform/clock.h"

namespace {

// Asks PostgREST for a bare object instead of an array; it then answers with error PGRST116 unless
// exactly one row matches.
const QByteArray kObjectMediaType = "application/vnd.pgrst.object+json";

// "id, name, courses ( name )" -> "id,name,courses(name)"; blanks inside double quotes stay.
QString compactColumns(const QString &columns)
{
    QString compact;
    compact.reserve(columns.size());
    bool inQuotes = false;
    for (const QChar c : columns) {
        // The quote flips the state before the blank is tested and is itself kept. A doubled quote
        // inside a quoted name flips it twice, so the name's blanks still stay.
        if (c == QLatin1Char('"'))
            inQuotes = !inQuotes;
        if (c.isSpace() && !inQuotes)
            continue;
        compact += c;
    }
    return compact;
}

// Any JSON text, a bare string or number included (QJsonDocument takes only objects and arrays).
QJsonValue parseJson(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Null);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + body + ']', &error);
    // Unreadable text comes back as a string, just like a real JSON string; answerOf() tells the
    // two apart by the body's first character.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().isEmpty())
        return QJsonValue(QString::fromUtf8(body));
    return document.array().first();
}

// Error fields can hold a value of another type than text. Missing and null become empty text,
// which lets errorFrom() fall back to the reason phrase; 42 becomes "42", and an object or array
// becomes compact JSON.
QString jsonText(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return {};
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    const QJsonDocument document
        = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

// A JSON object is read as the server's own error. Another body, such as a proxy's page, becomes
// the message itself, with the HTTP status as code: a 502 gives code "502".
PostgrestException errorFrom(const HttpResponse &response)
{
    const QJsonValue body = parseJson(response.body);
    if (body.isObject()) {
        const QJsonObject json = body.toObject();
        QString message = jsonText(json.value(QStringLiteral("message")));
        if (message.isEmpty())
            message = QString::fromUtf8(response.reasonPhrase);
        return PostgrestException(message, jsonText(json.value(QStringLiteral("code"))),
            jsonText(json.value(QStringLiteral("details"))), jsonText(json.value(QStringLiteral("hint"))),
            response.status);
    }
    QString message = QString::fromUtf8(response.body).trimmed();
    if (message.isEmpty())
        message = QString::fromUtf8(response.reasonPhrase);
    return PostgrestException(message, QString::number(response.status), {}, {}, response.status);
}

// The single-row answer for no row at all (PostgREST: "The result contains 0 rows").
bool isNoRowsAnswer(const PostgrestException &error)
{
    // The blank before the 0 matters: "The result contains 10 rows" holds "0 rows" but not " 0
    // rows", so several rows are not mistaken for none.
    const QString &details = error.details();
    return error.code() == QLatin1String("PGRST116")
        && (details.startsWith(QLatin1String("0 rows")) || details.contains(QLatin1String(" 0 rows")));
}

QCoro::Task<HttpResponse> perform(PostgrestContext context, HttpRequest request)
{
    // Taken before the token is fetched, because the time limit covers the fetch and the request
    // together.
    const QDateTime started = Clock::instance().now();
    std::optional<QString> token;
    if (context.auth) {
        if (request.timeoutMs > 0)
            token = co_await Async::withTimeout(context.auth->validAccessToken(), request.timeoutMs);
        else
            token = co_await context.auth->validAccessToken();
        if (request.timeoutMs > 0) {
            const qint64 spent = started.msecsTo(Clock::instance().now());
            // With a limit of 30000 ms and 1200 ms spent on the token, 28800 ms remain. The floor
            // of 1 matters because 0 or less counts as no limit in the checks above.
            request.timeoutMs = std::max<qint64>(1, request.timeoutMs - spent);
        }
    }
    HttpResponse response;
    // Without a session or a token the request keeps the anonymous bearer that request() put in.
    if (token)
        response = co_await context.auth->sendWithToken(request, *token);
    else
        response = co_await SupabaseHttp::send(context.network, request);
    if (!response.isSuccess())
        throw errorFrom(response);
    co_return response;
}

// A successful answer's body. One that is not JSON (a proxy's page, a cut-off answer) is no
// answer at all: read as an empty list it would pass for "nothing there".
QJsonValue answerOf(const HttpResponse &response)
{
    const QJsonValue value = parseJson(response.body);
    // A JSON string opens with a quote, so the body "admin" in quotes passes, while a page
    // starting with <html> is refused.
    if (value.isString() && !response.body.trimmed().startsWith('"'))
        throw PostgrestException(QStringLiteral("The backend's answer could not be read: it is not JSON"), {},
            {}, {}, response.status);
    return value;
}

// One object counts as a list of one row. Null, as from an empty body, and bare values give no
// rows.
QJsonArray asRows(const QJsonValue &value)
{
    if (value.isArray())
        return value.toArray();
    if (value.isObject())
        return QJsonArray { value };
    return {};
}

qint64 totalFrom(const HttpResponse &response)
{
    // "0-9/42" or "*/42"
    const QByteArray range = response.header("Content-Range");
    // "0-9/42" gives 42. A missing header or a total of "*" leaves ok false and throws, so an
    // unknown total is not reported as 0.
    const int slash = range.lastIndexOf('/');
    bool ok = false;
    const qint64 total = slash >= 0 ? range.mid(slash + 1).trimmed().toLongLong(&ok) : 0;
    if (!ok)
        throw PostgrestException(
            QStringLiteral("The answer did not carry an exact count"), {}, {}, {}, response.status);
    return total;
}

// This and the run functions below are coroutines outside the class that own their context and
// request. The builder is often a temporary in the caller's expression, and they do not refer to
// it while waiting.
QCoro::Task<QJsonValue> runExecute(PostgrestContext context, HttpRequest request)
{
    const HttpResponse response = co_await perform(std::move(context), std::move(request));
    co_return answerOf(response);
}

QCoro::Task<QJsonArray> runRows(PostgrestContext context, HttpRequest request)
{
    const HttpResponse response = co_await perform(std::move(context), std::move(request));
    co_return asRows(answerOf(response));
}

QCoro::Task<QJsonObject> runSingle(PostgrestContext context, HttpRequest request)
{
    const HttpResponse response = co_await perform(std::move(context), std::move(request));
    const QJsonValue value = answerOf(response);
    // Covers a successful answer without an object, such as an empty body read as null. It fails
    // with the same code and details as the server's own refusal, so callers have one case to
    // handle.
    if (!value.isObject())
        throw PostgrestException(QStringLiteral("JSON object requested, multiple (or no) rows returned"),
            QStringLiteral("PGRST116"), QStringLiteral("The result contains 0 rows"), {}, 406);
    co_return value.toObject();
}

QCoro::Task<std::optional<QJsonObject>> runMaybeSingle(PostgrestContext context, HttpRequest request)
{
    HttpResponse response;
    bool noRows = false;
    try {
        response = co_await perform(std::move(context), std::move(request));
    } catch (const PostgrestException &error) {
        // Only the answer for no rows becomes std::nullopt. Several rows carry the same code
        // PGRST116, so the details decide, and that error goes on to the caller.
        if (!isNoRowsAnswer(error))
            throw;
        noRows = true;
    }
    if (noRows)
        co_return std::nullopt;
    const QJsonValue value = answerOf(response);
    if (!value.isObject())
        co_return std::nullopt;
    co_return value.toObject();
}

QCoro::Task<qint64> runCount(PostgrestContext context, HttpRequest request)
{
    const HttpResponse response = co_await perform(std::move(context), std::move(request));
    // The request was a HEAD, whose answer has no body, so the number comes from the Content-Range
    // header alone.
    co_return totalFrom(response);
}

QCoro::Task<CountedRows> runRowsWithCount(PostgrestContext context, HttpRequest request)
{
    const HttpResponse response = co_await perform(std::move(context), std::move(request));
    // Braces evaluate from left to right: an unreadable body is reported before a missing count.
    co_return CountedRows { asRows(answerOf(response)), totalFrom(response) };
}

// The server takes the columns of a batch from its first row and refuses rows with other keys,
// unless the request names the columns: then, for rows whose keys differ, every key of any row,
// in the order first seen, each quoted.
QStringList columnsOfMixedBatch(const QJsonValue &body)
{
    if (!body.isArray())
        return {};
    const QJsonArray rows = body.toArray();
    QStringList columns;
    bool mixed = false;
    for (const QJsonValue &row : rows) {
        // keys() returns the names sorted, so rows that list the same keys in another order do not
        // count as mixed.
        const QStringList keys = row.toObject().keys();
        if (!columns.isEmpty() && keys != rows.first().toObject().keys())
            mixed = true;
        for (const QString &key : keys) {
            if (!columns.contains(key))
                columns << key;
        }
    }
    // Rows with equal keys need no list; the empty result also keeps request() from adding
    // missing=default. Rows {id, name} and {id, note} give "id", "name", "note", each in quotes.
    if (!mixed)
        return {};
    QStringList quoted;
    for (const QString &column : std::as_const(columns))
        quoted << QLatin1Char('"') + column + QLatin1Char('"');
    return quoted;
}

} // namespace

PostgrestBuilder::PostgrestBuilder(PostgrestContext context, QString table)
    : PostgrestBuilder(std::move(context), std::move(table), false)
{
}

PostgrestBuilder::PostgrestBuilder(PostgrestContext context, QString path, bool isProcedure)
    : m_context(std::move(context))
    , m_path(std::move(path))
    , m_isProcedure(isProcedure)
{
}

PostgrestBuilder PostgrestBuilder::procedure(PostgrestContext context, QString function, QJsonObject params)
{
    // A procedure is sent as POST but flagged as no write, so request() asks for no
    // return=representation and does not inspect the parameters as a batch of rows.
    PostgrestBuilder builder(std::move(context), QStringLiteral("rpc/") + function, true);
    builder.m_method = "POST";
    builder.m_body = QJsonValue(std::move(params));
    return builder;
}

PostgrestBuilder &PostgrestBuilder::select(QString columns)
{
    // Once set, this does two jobs in request(): it fills the select parameter and, for a write,
    // asks for the written rows back.
    m_columns = compactColumns(columns);
    return *this;
}

PostgrestBuilder &PostgrestBuilder::insert(QJsonValue rows)
{
    m_method = "POST";
    m_body = std::move(rows);
    return *this;
}

PostgrestBuilder &PostgrestBuilder::upsert(QJsonValue rows, QString onConflict, bool ignoreDuplicates)
{
    m_method = "POST";
    m_body = std::move(rows);
    // The conflict columns travel in the address, the resolution in the Prefer header. With no
    // columns given the parameter is left out.
    m_onConflict = compactColumns(onConflict);
    m_resolution = ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                    : QStringLiteral("resolution=merge-duplicates");
    return *this;
}

// The filters choose the rows to change, here and in deleteRows(). Callers must add them, since
// without one the request addresses the whole table.
PostgrestBuilder &PostgrestBuilder::update(QJsonObject values)
{
    m_method = "PATCH";
    m_body = QJsonValue(std::move(values));
    return *this;
}

PostgrestBuilder &PostgrestBuilder::deleteRows()
{
    m_method = "DELETE";
    // Drops a body set by an earlier call, so that none goes out with the DELETE.
    m_body.reset();
    return *this;
}

PostgrestBuilder &PostgrestBuilder::eq(QString column, QVariant value)
{
    return filter(PostgrestCondition::eq(std::move(column), std::move(value)));
}

PostgrestBuilder &PostgrestBuilder::neq(QString column, QVariant value)
{
    return filter(PostgrestCondition::neq(std::move(column), std::move(value)));
}

PostgrestBuilder &PostgrestBuilder::gt(QString column, QVariant value)
{
    return filter(PostgrestCondition::gt(std::move(column), std::move(value)));
}

PostgrestBuilder &PostgrestBuilder::gte(QString column, QVariant value)
{
    return filter(PostgrestCondition::gte(std::move(column), std::move(value)));
}

PostgrestBuilder &PostgrestBuilder::lt(QString column, QVariant value)
{
    return filter(PostgrestCondition::lt(std::move(column), std::move(value)));
}

PostgrestBuilder &PostgrestBuilder::lte(QString column, QVariant value)
{
    return filter(PostgrestCondition::lte(std::move(column), std::move(value)));
}

PostgrestBuilder &PostgrestBuilder::like(QString column, QString pattern)
{
    return filter(PostgrestCondition::like(std::move(column), std::move(pattern)));
}

PostgrestBuilder &PostgrestBuilder::ilike(QString column, QString pattern)
{
    return filter(PostgrestCondition::ilike(std::move(column), std::move(pattern)));
}

PostgrestBuilder &PostgrestBuilder::isNull(QString column)
{
    return filter(PostgrestCondition::isNull(std::move(column)));
}

PostgrestBuilder &PostgrestBuilder::isFilter(QString column, QVariant value)
{
    return filter(PostgrestCondition::is(std::move(column), std::move(value)));
}

PostgrestBuilder &PostgrestBuilder::inFilter(QString column, QVariantList values)
{
    return filter(PostgrestCondition::in(std::move(column), std::move(values)));
}

PostgrestBuilder &PostgrestBuilder::inFilter(QString column, QStringList values)
{
    return filter(PostgrestCondition::in(std::move(column), std::move(values)));
}

PostgrestBuilder &PostgrestBuilder::notFilter(QString column, QString op, QVariant value)
{
    return filter(PostgrestCondition { std::move(column), std::move(op), std::move(value), true });
}

PostgrestBuilder &PostgrestBuilder::orFilter(QList<PostgrestCondition> conditions)
{
    // The conditions become one parameter under the key "or", while filters added by separate
    // calls must all hold.
    return addQuery(QStringLiteral("or"), PostgrestEncoding::orValue(conditions));
}

PostgrestBuilder &PostgrestBuilder::filter(PostgrestCondition condition)
{
    // Must be worked out before the next line moves the column out of the condition.
    const QString value = PostgrestEncoding::conditionValue(condition);
    return addQuery(std::move(condition.column), value);
}

PostgrestBuilder &PostgrestBuilder::order(
    QString column, Qt::SortOrder direction, std::optional<bool> nullsFirst)
{
    QString term
        = column + (direction == Qt::AscendingOrder ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    if (nullsFirst)
        term += *nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast");
    // Terms add up, the first call sorting first: name ascending, then id descending with
    // nullsFirst false, gives "name.asc,id.desc.nullslast".
    m_order << term;
    return *this;
}

PostgrestBuilder &PostgrestBuilder::limit(int count)
{
    m_limit = count;
    return *this;
}

PostgrestBuilder &PostgrestBuilder::range(int from, int to)
{
    m_offset = from;
    // Both ends count, so range(10, 19) gives offset 10 and limit 10, and range(5, 4) gives limit
    // 0. The limit is shared with limit(); the later call wins.
    m_limit = std::max(0, to - from + 1);
    return *this;
}

PostgrestBuilder &PostgrestBuilder::timeout(qint64 ms)
{
    m_timeoutMs = ms;
    return *this;
}

PostgrestBuilder &PostgrestBuilder::addQuery(QString key, QString value)
{
    // A list and not a map, because one column may carry several conditions, such as gte and lt
    // for a span. Texts are kept unencoded until request().
    m_filters.append({ std::move(key), std::move(value) });
    return *this;
}

// Only reads the members, so one builder can be sent several times and in different shapes.
HttpRequest PostgrestBuilder::request(Shape shape) const
{
    HttpRequest request;
    request.method = shape == Shape::Count ? QByteArray("HEAD") : m_method;
    request.timeoutMs = m_timeoutMs;

    const bool isWrite = m_method != "GET" && !m_isProcedure;
    QList<std::pair<QString, QString>> query;
    // A read without select() asks for every column. A write without it gets no select parameter,
    // and a procedure's result is left as it is.
    if (m_columns)
        query.append({ QStringLiteral("select"), *m_columns });
    else if (!isWrite && !m_isProcedure)
        query.append({ QStringLiteral("select"), QStringLiteral("*") });
    query += m_filters;
    if (!m_order.isEmpty())
        query.append({ QStringLiteral("order"), m_order.join(QLatin1Char(',')) });
    if (m_limit)
        query.append({ QStringLiteral("limit"), QString::number(*m_limit) });
    if (m_offset)
        query.append({ QStringLiteral("offset"), QString::number(*m_offset) });
    if (!m_onConflict.isEmpty())
        query.append({ QStringLiteral("on_conflict"), m_onConflict });
    // Only inserts and upserts can carry a batch of rows; an update's body is one object.
    const QStringList batchColumns
        = m_method == "POST" && !m_isProcedure && m_body ? columnsOfMixedBatch(*m_body) : QStringList();
    if (!batchColumns.isEmpty())
        query.append({ QStringLiteral("columns"), batchColumns.join(QLatin1Char(',')) });

    // Names and values are encoded one by one before the separators go in, so the added & and =
    // keep their meaning as separators.
    QByteArray encodedQuery;
    for (const auto &[key, value] : query) {
        if (!encodedQuery.isEmpty())
            encodedQuery += '&';
        encodedQuery
            += PostgrestEncoding::encodeQueryPart(key) + '=' + PostgrestEncoding::encodeQueryPart(value);
    }
    QByteArray encodedPath = m_context.restUrl.toEncoded();
    // Splitting first keeps the slash in "rpc/get_my_role" as a path separator, while each part is
    // encoded by itself.
    for (const QString &segment : m_path.split(QLatin1Char('/')))
        encodedPath += '/' + PostgrestEncoding::encodeQueryPart(segment);
    if (!encodedQuery.isEmpty())
        encodedPath += '?' + encodedQuery;
    // The text is already encoded, so it is parsed as such. StrictMode makes a malformed address
    // invalid where the tolerant mode would try to mend it.
    request.url = QUrl::fromEncoded(encodedPath, QUrl::StrictMode);

    const QByteArray key = m_context.anonKey.toUtf8();
    request.setHeader("apikey", key);
    request.setHeader("Authorization", "Bearer " + key);
    const bool wantsObject = shape == Shape::Single || shape == Shape::MaybeSingle;
    request.setHeader("Accept", wantsObject ? kObjectMediaType : QByteArray("application/json"));

    // Wishes that apply are joined in one header: an upsert with select() sends
    // "return=representation,resolution=merge-duplicates".
    QStringList prefer;
    if (isWrite && m_columns)
        prefer << QStringLiteral("return=representation");
    if (!m_resolution.isEmpty())
        prefer << m_resolution;
    // A row that leaves a named column out gets the column's default, as a one-row insert would,
    // not null.
    if (!batchColumns.isEmpty())
        prefer << QStringLiteral("missing=default");
    if (shape == Shape::Count || shape == Shape::RowsWithCount)
        prefer << QStringLiteral("count=exact");
    if (!prefer.isEmpty())
        request.setHeader("Prefer", prefer.join(QLatin1Char(',')).toUtf8());

    // A count goes out as HEAD, so a stored body is left off.
    if (m_body && shape != Shape::Count) {
        request.setHeader("Content-Type", "application/json");
        request.body = m_body->isArray() ? QJsonDocument(m_body->toArray()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(m_body->toObject()).toJson(QJsonDocument::Compact);
    }
    return request;
}

QCoro::Task<QJsonValue> PostgrestBuilder::execute() const
{
    return runExecute(m_context, request(Shape::Rows));
}

QCoro::Task<QJsonArray> PostgrestBuilder::rows() const
{
    return runRows(m_context, request(Shape::Rows));
}

QCoro::Task<QJsonObject> PostgrestBuilder::single() const
{
    return runSingle(m_context, request(Shape::Single));
}

QCoro::Task<std::optional<QJsonObject>> PostgrestBuilder::maybeSingle() const
{
    return runMaybeSingle(m_context, request(Shape::MaybeSingle));
}

QCoro::Task<qint64> PostgrestBuilder::count() const
{
    return runCount(m_context, request(Shape::Count));
}

QCoro::Task<CountedRows> PostgrestBuilder::rowsWithCount() const
{
    return runRowsWithCount(m_context, request(Shape::RowsWithCount));
}
