#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class FakeAuth;
class FakeBackend;
class FakeExchange;
class FakeHttpServer;
class FakeRealtime;
class FakeRest;

// One request as the fake received it, kept for assertions.
struct FakeRequest
{
    QString method; // "GET", "POST", "PATCH", "DELETE", "HEAD", ...
    QString path; // percent-decoded, "/rest/v1/students"
    QString rawQuery; // as sent, still percent-encoded
    QUrlQuery query; // built from rawQuery
    QList<QPair<QString, QString>> params; // decoded as the gateway decodes them ('+' is a blank)
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case, in the order sent
    QByteArray body;
    QString userId; // whose access token the request carried; empty for the anon key or none

    // The first decoded value of a query parameter (a null QString when absent).
    QString param(const QString &key) const;
    QStringList paramValues(const QString &key) const;
    bool hasParam(const QString &key) const;
    // The first value of a header, by case-insensitive name (empty when absent).
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // The body parsed as JSON (undefined when it is not JSON).
    QJsonValue json() const;
};

// What a procedure or function handler answers: a JSON body and a status (200 unless set).
struct FakeReply
{
    FakeReply() = default;
    FakeReply(QJsonValue value)
        : body(std::move(value))
    {
    }
    FakeReply(QJsonObject value)
        : body(std::move(value))
    {
    }
    FakeReply(QJsonArray value)
        : body(std::move(value))
    {
    }
    FakeReply(const char *text)
        : body(QString::fromUtf8(text))
    {
    }
    FakeReply(QString text)
        : body(std::move(text))
    {
    }

    // An error in the REST gateway's shape: {"code","message","details","hint"}.
    static FakeReply error(int status, const QString &code, const QString &message,
        const QString &details = {}, const QString &hint = {});
    // An answer with no body (204).
    static FakeReply empty(int status = 204);

    QJsonValue body = QJsonValue::Null;
    int status = 200;
    bool hasBody = true;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// What a procedure or function handler is given.
struct FakeCall
{
    QJsonObject params; // the procedure's arguments (a function: its body when that is an object)
    QJsonValue body; // the request body as JSON (a GET procedure call: the params object)
    QString userId; // auth.uid(): the caller's user id, empty when anonymous
    const FakeRequest &request;
};

using FakeHandler = std::function<FakeReply(const FakeCall &)>;

// Requests a hold rule keeps back until the test lets them through: each is recorded when it
// arrives, and carried out and answered only when the gate is released, so a test can look at the
// program while its request is on the way and then decide when the answer comes.
class FakeGate final
{
public:
    // How many requests wait at the gate now.
    int waiting() const { return int(m_held.size()); }
    // Carries out and answers every waiting request, in the order they came (a request whose
    // client has given up meanwhile is left undone). Later matching requests wait again.
    void release();
    // The program that sent the waiting requests ended before any answer: each is carried out
    // first when `carriedOut` (the backend had done the work) or left undone, and its connection
    // dropped unanswered.
    void endUnanswered(bool carriedOut);

private:
    friend class FakeBackend;
    struct Held
    {
        std::shared_ptr<FakeExchange> exchange;
        FakeRequest request;
    };
    QPointer<FakeBackend> m_backend;
    QList<Held> m_held;
};

// A mail the authentication service would have sent: a sign-up confirmation or a password reset.
struct FakeMail
{
    QString kind; // "signup" or "recovery"
    QString email;
    QString userId;
    QString authCode; // the code the mail's link carries; exchanged at /token?grant_type=pkce
};

// One table of the fake database. Rows are JSON objects; what a row does not hold reads as null.
// Unless told otherwise the primary key is "id", filled with a new UUID when an insert leaves it out.
class FakeTable final
{
public:
    explicit FakeTable(QString name);

    const QString &name() const { return m_name; }

    // The rows as stored, in insertion order.
    QJsonArray rows() const;
    const QList<QJsonObject> &rowList() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    // Changes whenever a row is added, changed or removed: what a helper gathered from the rows
    // holds while it is the same.
    quint64 revision() const { return m_revision; }
    // Replaces every row as given: no defaults, no key checks, no realtime events.
    void setRows(const QJsonArray &rows);
    void clear()
    {
        m_rows.clear();
        ++m_revision;
        forgetKeyIndex();
    }

    // Inserts as a client's insert would (defaults, unique keys, realtime events) and gives the
    // stored row. A duplicate key is a mistake of the test: it throws std::logic_error.
    QJsonObject insert(QJsonObject row);
    void insert(const QJsonArray &rows);
    // Changes or removes every row whose `column` equals `value`, with realtime events; gives the
    // number of rows touched.
    int update(const QString &column, const QJsonValue &value, const QJsonObject &changes);
    int remove(const QString &column, const QJsonValue &value);

    std::optional<QJsonObject> find(const QString &column, const QJsonValue &value) const;
    QList<QJsonObject> findAll(const QString &column, const QJsonValue &value) const;

    // Declarations. The primary key (default {"id"}; empty for none) is the default conflict
    // target of an upsert. Unique keys give 409 / 23505 on a duplicate. Defaults fill columns an
    // insert leaves out. Declared columns make unknown columns an error, as in a real schema.
    void setPrimaryKey(const QStringList &columns);
    const QStringList &primaryKey() const { return m_primaryKey; }
    void addUniqueKey(const QStringList &columns, const QString &constraintName = {});
    void setDefault(const QString &column, std::function<QJsonValue()> make);
    void setDefault(const QString &column, const QJsonValue &value);
    void setColumns(const QStringList &columns);
    const QStringList &columns() const { return m_columns; }
    // Columns of the SQL type date: a written date-time text keeps only its calendar day
    // ("2026-01-15T10:00:00+02:00" is stored "2026-01-15"), as the database casts it.
    void setDateColumns(const QStringList &columns);
    // A column the backend fills from another whenever a write gives the other and leaves this
    // one out, as a trigger would; it takes part in conflict targets like any written column.
    void fillFrom(const QString &column, const QString &source);
    // Dates cut to their day, filled columns filled: what the database makes of a written row.
    void castValues(QJsonObject &row) const;

    // Used by the fake's gateway.
    struct UniqueKey
    {
        QStringList columns;
        QString constraintName;
    };
    struct Conflict
    {
        UniqueKey key;
        QJsonObject row;
    };
    QList<UniqueKey> uniqueKeys() const; // the primary key first
    void applyDefaults(QJsonObject &row) const;
    // The first duplicate between a row of `changed` and any other row of `rows`. `rows` is the
    // stored rows with those of `changed` rewritten or appended; the stored rows are looked up by
    // key, so a check costs the changed rows, not the table.
    std::optional<Conflict> findConflict(const QList<QJsonObject> &rows, const QList<int> &changed) const;
    // The texts of a key's `columns` in `row`, as the key index holds them; none when a part is
    // null, as such a key never collides.
    static std::optional<QStringList> keyTexts(const QJsonObject &row, const QStringList &columns);
    // The stored rows whose `columns` (a unique key's, in any order) hold the same texts as `row`'s.
    QList<int> storedRowsWithKey(const QStringList &columns, const QJsonObject &row) const;
    void replaceRows(QList<QJsonObject> rows);
    // The same for rows made as findConflict() takes them: the key index follows the changed rows.
    void replaceRows(QList<QJsonObject> rows, const QList<int> &changed);
    void setChangeListener(
        std::function<void(const QString &, const QJsonObject &, const QJsonObject &)> listener);
    void announce(const QString &type, const QJsonObject &record, const QJsonObject &oldRecord) const;

private:
    QString m_name;
    QList<QJsonObject> m_rows;
    quint64 m_revision = 0;
    QStringList m_primaryKey { "id" };
    QList<UniqueKey> m_uniqueKeys;
    QHash<QString, std::function<QJsonValue()>> m_defaults;
    QStringList m_columns;
    QStringList m_dateColumns;
    QList<std::pair<QString, QString>> m_filledColumns; // column, source
    std::function<void(const QString &, const QJsonObject &, const QJsonObject &)> m_listener;

    // The stored rows by the texts of each unique key (in uniqueKeys() order), built on demand,
    // followed by inserts and dropped by any other change: without it each insert scanned the
    // whole table, and a large fixture took quadratic time.
    struct KeyIndex
    {
        QStringList columns;
        QMultiHash<QStringList, int> rows;
    };
    const QList<KeyIndex> &keyIndex() const;
    void indexRow(int at) const;
    void unindexRow(int at) const;
    void forgetKeyIndex() { m_keyIndex.reset(); }
    // Whether every row of `rows` past the stored ones is one of `changed`: the stored rows then
    // stand for the unchanged ones, and the key index with them.
    bool extendsStored(const QList<QJsonObject> &rows, const QSet<int> &changed) const;
    mutable std::optional<QList<KeyIndex>> m_keyIndex;
};

// An in-process stand-in for the cloud backend, listening on 127.0.0.1 and a free port: the REST
// gateway over in-memory tables, remote procedures and server functions answered by handlers the
// test registers, the authentication service with real expiring tokens (on Clock::instance()), and
// the realtime socket. Every request is recorded; a test can make routes fail, stall, lose their
// answers, wait at a gate until it lets them through, or the whole server go away. Point the real
// client at url() and anonKey().
//
// It is as strict as the real services where a client can go wrong:
// - every request needs the "apikey" header (or parameter): 401 without it or with another key; a
//   bearer that is neither the anon key nor a live access token gives 401 (expired: PGRST303);
// - query strings are decoded as the gateway decodes them, '+' as a blank: encode a plus as %2B;
// - a plain filter value is taken as written; only inside in.(...) and or=(...) are double-quoted
//   items unquoted (with \" and \\ escapes);
// - comparisons follow SQL: a null column matches no eq/neq/gt/like/in (nor their not. forms),
//   numbers compare as numbers, ISO timestamps as instants; text order is by code points;
// - PATCH and DELETE without a filter give 400 (21000); a batch insert whose objects have different
//   keys gives 400 (PGRST102); an embedding that matches two foreign keys gives 300 (PGRST201);
// - the single-object form gives 406 (PGRST116) unless exactly one row results, and a write asked
//   for one object that touches several rows is rolled back.
// Responses: 200 (206 when a counted read is cut by its limit) with Content-Range "0-9/42", "*/0" or
// "0-9/*"; inserts 201; PATCH/DELETE 204, or 200 with return=representation.
class FakeBackend final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeBackend)
public:
    static constexpr int Always = -1;
    static constexpr int Never = -1;

    explicit FakeBackend(QObject *parent = nullptr);
    // Listens on `port` (0: a free one); throws std::runtime_error when the port is taken.
    explicit FakeBackend(quint16 port, QObject *parent = nullptr);
    ~FakeBackend() override;

    // "http://127.0.0.1:PORT"; the port stays the same across goAway()/comeBack().
    QString url() const;
    quint16 port() const { return m_port; }
    // The key every request must carry in "apikey" (a realtime socket: the "apikey" parameter).
    QString anonKey() const { return m_anonKey; }

    // Tables: created on first use; a request to a table never created gives 404 (PGRST205).
    FakeTable &table(const QString &name);
    bool hasTable(const QString &name) const;
    // A foreign key `table.column` -> `referencedTable.referencedColumn`. It lets `table` embed the
    // referenced row as an object (by the referenced table's name or by `column`), and lets
    // `referencedTable` embed the rows of `table` that point at it as an array.
    void addForeignKey(const QString &table, const QString &column, const QString &referencedTable,
        const QString &referencedColumn = QStringLiteral("id"));
    // Off by default: with it on, a write whose foreign key points at no row gives 409 (23503).
    void setEnforceForeignKeys(bool enforce);
    // The most rows one read of a table gives, as a hosted backend caps them; none by default.
    void setMaxRows(std::optional<int> maxRows);

    // POST /rest/v1/rpc/<name>; a missing one gives 404 (PGRST202). An array result can be
    // filtered, ordered, limited and asked for as one object like a table.
    void registerProcedure(const QString &name, FakeHandler handler);
    // /functions/v1/<name>; a missing one gives 404.
    void registerFunction(const QString &name, FakeHandler handler);

    // Authentication. Users are found by e-mail without regard to case.
    QString createUser(const QString &email, const QString &password, const QJsonObject &userMetadata = {},
        const QJsonObject &appMetadata = {}, bool confirmed = true);
    // The user as GET /auth/v1/user gives it; empty when unknown.
    QJsonObject user(const QString &userId) const;
    QString userIdByEmail(const QString &email) const;
    void confirmUser(const QString &email);
    void setUserMetadata(const QString &userId, const QJsonObject &metadata);
    void setAppMetadata(const QString &userId, const QJsonObject &metadata);
    bool checkPassword(const QString &email, const QString &password) const;
    // Whether sign-up opens a session at once (default) or leaves the user to confirm by mail.
    void setSignUpConfirmsAtOnce(bool atOnce);
    // Runs after a sign-up created a user (a database trigger's place), with the new user.
    void onSignUp(std::function<void(const QJsonObject &user)> hook);
    // Lifetime of access tokens in seconds (default 3600), counted on Clock::instance().
    void setAccessTokenLifetime(qint64 seconds);
    // A session for the user as a password sign-in would give it, without a request.
    QJsonObject createSession(const QString &userId);
    // The user an access token was issued to (expired or not); empty when the fake never issued it.
    QString userIdForToken(const QString &accessToken) const;
    // True for an issued access token that has not expired and whose session is still open.
    bool isAccessTokenValid(const QString &accessToken) const;
    // True for a refresh token that can still be exchanged.
    bool isRefreshTokenUsable(const QString &refreshToken) const;
    QList<FakeMail> mails() const;

    // Realtime.
    int realtimeConnectionCount() const;
    // Topics currently joined over all sockets ("realtime:notifications").
    QStringList joinedTopics() const;
    // Every message the clients sent on their sockets, in order.
    QList<QJsonObject> realtimeMessages() const;
    // Pushes a change of a table to every subscription that matches it, as a database write would.
    void pushChange(const QString &table, const QString &type, const QJsonObject &record,
        const QJsonObject &oldRecord = {});

    // Faults. A rule matches by method (empty: any) and path prefix (empty: any) or by predicate,
    // for `times` requests (Always: until cleared); the newest matching rule wins.
    // failRoute answers `status` with `body` (a default error body when undefined); status 0 drops
    // the connection without answering. Nothing of the request is carried out. Note that
    // QNetworkAccessManager may send a request whose connection dropped before any answer again on
    // its own: to make a client surely see a dropped connection, drop it Always.
    void failRoute(const QString &method, const QString &pathPrefix, int status, const QJsonValue &body = {},
        int times = Always);
    void failWhere(std::function<bool(const FakeRequest &)> predicate, int status,
        const QJsonValue &body = {}, int times = Always);
    // Answers `status` with `text` as it stands, as HTML: what a proxy or a broken gateway sends in
    // place of JSON. Nothing of the request is carried out.
    void answerWithText(const QString &method, const QString &pathPrefix, int status, const QByteArray &text,
        int times = Always);
    // Holds the request for `delayMs` of real time before carrying it out and answering; Never holds
    // it until the client gives up.
    void stallRoute(
        const QString &method, const QString &pathPrefix, int delayMs = Never, int times = Always);
    void stallWhere(
        std::function<bool(const FakeRequest &)> predicate, int delayMs = Never, int times = Always);
    // Carries the request out and never answers (the connection stays open and silent): the work is
    // done, the answer is lost, and the client has to give up on its own.
    void loseReply(const QString &method, const QString &pathPrefix, int times = Always);
    // Carries the request out, then answers `status` in place of the real answer; status 0 drops
    // the connection without answering. The work is done and the client is told nothing of it: a
    // reply lost on the way back, or a gateway that gave up after the backend had done the work.
    void failAfterWork(const QString &method, const QString &pathPrefix, int status = 0, int times = 1);
    void failAfterWorkWhere(
        std::function<bool(const FakeRequest &)> predicate, int status = 0, int times = 1);
    // Keeps the matching requests back at the gate it gives until the test releases them.
    std::shared_ptr<FakeGate> holdRoute(const QString &method, const QString &pathPrefix, int times = Always);
    std::shared_ptr<FakeGate> holdWhere(
        std::function<bool(const FakeRequest &)> predicate, int times = Always);
    void clearRouteRules();
    // Closes the listening socket and every connection (realtime ones too): the next request is
    // refused. comeBack() listens on the same port again.
    void goAway();
    void comeBack();
    bool isAway() const { return m_away; }

    // Recording.
    QList<FakeRequest> requests() const { return m_requests; }
    // The recorded requests whose method (empty: any) and path prefix match.
    QList<FakeRequest> requestsTo(const QString &method, const QString &pathPrefix) const;
    void clearRequests() { m_requests.clear(); }

signals:
    // After a request was recorded, before it is answered.
    void requestReceived(const FakeRequest &request);

private:
    friend class FakeGate;
    struct RouteRule
    {
        enum class Kind {
            Fail,
            Stall,
            LoseReply,
            FailAfterWork,
            Hold,
        };
        Kind kind = Kind::Fail;
        QString method;
        QString pathPrefix;
        std::function<bool(const FakeRequest &)> predicate;
        int times = Always;
        int status = 0;
        QJsonValue body;
        int delayMs = Never;
        std::optional<QByteArray> text; // sent as it stands in place of `body`
        std::shared_ptr<FakeGate> gate = nullptr;
    };

    void handle(std::shared_ptr<FakeExchange> exchange);
    // Carries the request out and answers it; with `failedStatus` the answer is replaced by that
    // status (0: the connection is dropped, -1: no answer at all).
    void process(const std::shared_ptr<FakeExchange> &exchange, const FakeRequest &request,
        std::optional<int> failedStatus = std::nullopt);
    FakeReply route(const FakeRequest &request);
    std::optional<FakeReply> checkApiKey(const FakeRequest &request) const;
    std::optional<RouteRule> takeRule(const FakeRequest &request);
    void addRule(RouteRule rule);
    void listen();

    QString m_anonKey;
    quint16 m_port = 0;
    bool m_away = false;
    std::unique_ptr<FakeHttpServer> m_server;
    std::map<QString, std::unique_ptr<FakeTable>> m_tables;
    std::unique_ptr<FakeRest> m_rest;
    std::unique_ptr<FakeAuth> m_auth;
    std::unique_ptr<FakeRealtime> m_realtime;
    QHash<QString, FakeHandler> m_functions;
    QList<RouteRule> m_rules;
    QList<FakeRequest> m_requests;
};
