/*
 * Takes each request off the local HTTP server, turns it into a FakeRequest, records it and
 * announces it, then lets the newest matching fault rule decide its fate. Without a rule, or once
 * a rule, timer or gate lets it go on, process() carries it out: a WebSocket upgrade goes to the
 * realtime service, and the rest goes through route(), which checks the API key and bearer before
 * it picks the REST, authentication or function side. The remaining FakeBackend methods set up
 * tables, users, handlers and rules, or read back what happened. Rules are consulted once, on
 * arrival, so work resumed later does not meet them again.
 */
#include "support/fake_backend.h"

#include <QJsonDocument>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <stdexcept>
#include <utility>

#include "platform/clock.h"
#include "support/fake_auth.h"
#include "support/fake_http_server.h"
#include "support/fake_realtime.h"
#include "support/fake_rest.h"

namespace {

// Compared with the decoded path after the query is cut off, so an "apikey" parameter on the
// socket URL does not disturb the match.
const QString kRealtimePath = QStringLiteral("/realtime/v1/websocket");

QString decodeComponent(QByteArray text)
{
    // The gateway decodes '+' as a blank, as HTML forms do: a literal plus must arrive as %2B.
    text.replace('+', ' ');
    // Percent-decoding has to come second: "a%2Bb+c" gives "a+b c", while the other order would
    // turn the encoded plus into a blank as well.
    return QUrl::fromPercentEncoding(text);
}

// QJsonDocument holds just an object or an array at its top level, so those two are written
// directly and scalars take a detour.
QByteArray jsonText(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: written inside an array, then unwrapped.
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    // Drops the outer brackets: the text "x" is written as ["x"] and comes out as "x" with its
    // quotes, and a null comes out as the word null.
    return wrapped.mid(1, wrapped.size() - 2);
}

// Gives an empty string both for a missing header and for another scheme; callers treat the two
// alike, as a request without a bearer. Both accepted spellings are 7 bytes long with their blank,
// hence the fixed cut.
QString bearerOf(const FakeRequest &request)
{
    const QByteArray header = request.header("authorization");
    if (!header.startsWith("Bearer ") && !header.startsWith("bearer "))
        return {};
    return QString::fromUtf8(header.mid(7)).trimmed();
}

// Sends the body exactly as given, for the errors that do not have the four fields
// FakeReply::error() writes.
FakeReply gatewayError(int status, const QJsonObject &body)
{
    FakeReply reply(body);
    reply.status = status;
    return reply;
}

} // namespace

// A key sent without '=' also yields a null string, because handle() stores it that way;
// hasParam() tells it apart from an absent key.
QString FakeRequest::param(const QString &key) const
{
    for (const auto &[name, value] : params) {
        if (name == key)
            return value;
    }
    return {};
}

// Keeps repeated keys in the order sent: "a=gt.1&a=lt.5" gives both values for "a", where param()
// would stop at the first.
QStringList FakeRequest::paramValues(const QString &key) const
{
    QStringList values;
    for (const auto &[name, value] : params) {
        if (name == key)
            values << value;
    }
    return values;
}

bool FakeRequest::hasParam(const QString &key) const
{
    return std::any_of(params.begin(), params.end(), [&](const auto &pair) { return pair.first == key; });
}

QByteArray FakeRequest::header(const QByteArray &name) const
{
    // Just the wanted name is lowered here; the match relies on the stored names being in lower
    // case already.
    const QByteArray wanted = name.toLower();
    for (const auto &[key, value] : headers) {
        if (key == wanted)
            return value;
    }
    return {};
}

bool FakeRequest::hasHeader(const QByteArray &name) const
{
    const QByteArray wanted = name.toLower();
    return std::any_of(
        headers.begin(), headers.end(), [&](const auto &pair) { return pair.first == wanted; });
}

QJsonValue FakeRequest::json() const
{
    QJsonParseError error;
    // Parsed inside an array so that a scalar body reads too.
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    // An empty body becomes "[]", which parses without an error, so it needs its own test to come
    // out as undefined.
    if (error.error != QJsonParseError::NoError || body.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    return document.array().first();
}

// Empty details or hint are sent as JSON null, not as empty strings, and all four fields are
// present whichever arguments are given.
FakeReply FakeReply::error(
    int status, const QString &code, const QString &message, const QString &details, const QString &hint)
{
    FakeReply reply(QJsonObject { { "code", code }, { "message", message },
        { "details", details.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(details) },
        { "hint", hint.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(hint) } });
    reply.status = status;
    return reply;
}

// Clearing hasBody is what keeps the answer bare: a default reply holds a JSON null, which
// process() would otherwise write out as the text null.
FakeReply FakeReply::empty(int status)
{
    FakeReply reply;
    reply.status = status;
    reply.hasBody = false;
    return reply;
}

FakeBackend::FakeBackend(QObject *parent)
    : FakeBackend(0, parent)
{
}

// The order matters: the realtime service refers to the authentication service and takes the anon
// key, so both exist before it, and listening comes last, when everything a request could reach is
// in place.
FakeBackend::FakeBackend(quint16 port, QObject *parent)
    : QObject(parent)
    , m_anonKey(FakeAuth::makeToken(QJsonObject { { "iss", "supabase" }, { "ref", "kestrova-fake" },
          { "role", "anon" }, { "iat", 1700000000 }, { "exp", 2700000000LL } }))
    , m_rest(std::make_unique<FakeRest>([this](const QString &name) -> FakeTable * {
        // Looks up without creating, unlike table(): a request that names an unknown table gets
        // nullptr and must not bring that table into being.
        const auto found = m_tables.find(name);
        return found == m_tables.end() ? nullptr : found->second.get();
    }))
    , m_auth(std::make_unique<FakeAuth>())
{
    m_realtime = std::make_unique<FakeRealtime>(*m_auth, m_anonKey);
    m_server = std::make_unique<FakeHttpServer>(
        [this](std::shared_ptr<FakeExchange> exchange) { handle(std::move(exchange)); });
    connect(m_server.get(), &FakeHttpServer::webSocketConnected, m_realtime.get(), &FakeRealtime::attach);
    // listen() reads the wanted port from m_port and writes back the one it got, so 0 is replaced
    // by the real port before url() can be asked.
    m_port = port;
    listen();
}

// The server is declared before the services and would by default be destroyed after them. Closing
// and deleting it first keeps its callback and signals from reaching services that are already
// gone.
FakeBackend::~FakeBackend()
{
    m_server->close();
    m_server.reset();
}

QString FakeBackend::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// The map owns each table through a pointer, so a reference given out here stays good while
// further tables are created.
FakeTable &FakeBackend::table(const QString &name)
{
    auto &slot = m_tables[name];
    if (!slot) {
        slot = std::make_unique<FakeTable>(name);
        // Ties table changes to the realtime service: whatever the table announces is pushed under
        // its name, with no further call from the test.
        slot->setChangeListener([this, name](const QString &type, const QJsonObject &record,
                                    const QJsonObject &old) { m_realtime->push(name, type, record, old); });
    }
    return *slot;
}

bool FakeBackend::hasTable(const QString &name) const
{
    return m_tables.count(name) > 0;
}

void FakeBackend::addForeignKey(const QString &table, const QString &column, const QString &referencedTable,
    const QString &referencedColumn)
{
    // Creates both tables if need be, so that a relation never names a table the REST side cannot
    // find.
    this->table(table);
    this->table(referencedTable);
    m_rest->relations().addForeignKey({ table, column, referencedTable, referencedColumn });
}

void FakeBackend::setEnforceForeignKeys(bool enforce)
{
    m_rest->relations().setEnforced(enforce);
}

void FakeBackend::setMaxRows(std::optional<int> maxRows)
{
    m_rest->setMaxRows(maxRows);
}

void FakeBackend::registerProcedure(const QString &name, FakeHandler handler)
{
    m_rest->registerProcedure(name, std::move(handler));
}

// Registering a name again replaces its earlier handler.
void FakeBackend::registerFunction(const QString &name, FakeHandler handler)
{
    m_functions.insert(name, std::move(handler));
}

QString FakeBackend::createUser(const QString &email, const QString &password,
    const QJsonObject &userMetadata, const QJsonObject &appMetadata, bool confirmed)
{
    return m_auth->createUser(email, password, userMetadata, appMetadata, confirmed);
}

QJsonObject FakeBackend::user(const QString &userId) const
{
    return m_auth->userJson(userId);
}

QString FakeBackend::userIdByEmail(const QString &email) const
{
    return m_auth->userIdByEmail(email);
}

void FakeBackend::confirmUser(const QString &email)
{
    m_auth->confirm(email);
}

void FakeBackend::setUserMetadata(const QString &userId, const QJsonObject &metadata)
{
    m_auth->setUserMetadata(userId, metadata);
}

void FakeBackend::setAppMetadata(const QString &userId, const QJsonObject &metadata)
{
    m_auth->setAppMetadata(userId, metadata);
}

bool FakeBackend::checkPassword(const QString &email, const QString &password) const
{
    return m_auth->checkPassword(email, password);
}

void FakeBackend::setSignUpConfirmsAtOnce(bool atOnce)
{
    m_auth->setSignUpConfirmsAtOnce(atOnce);
}

void FakeBackend::onSignUp(std::function<void(const QJsonObject &)> hook)
{
    m_auth->onSignUp(std::move(hook));
}

void FakeBackend::setAccessTokenLifetime(qint64 seconds)
{
    m_auth->setAccessTokenLifetime(seconds);
}

QJsonObject FakeBackend::createSession(const QString &userId)
{
    return m_auth->createSession(userId);
}

QString FakeBackend::userIdForToken(const QString &accessToken) const
{
    return m_auth->ownerOf(accessToken);
}

// Stricter than route(), which looks at the token's state alone: after a logout an unexpired token
// still passes there, yet is reported as not valid here.
bool FakeBackend::isAccessTokenValid(const QString &accessToken) const
{
    return m_auth->tokenState(accessToken) == FakeAuth::TokenState::Valid
        && m_auth->isSessionOpen(accessToken);
}

bool FakeBackend::isRefreshTokenUsable(const QString &refreshToken) const
{
    return m_auth->isRefreshTokenUsable(refreshToken);
}

QList<FakeMail> FakeBackend::mails() const
{
    return m_auth->mails();
}

int FakeBackend::realtimeConnectionCount() const
{
    return m_realtime->connectionCount();
}

QStringList FakeBackend::joinedTopics() const
{
    return m_realtime->joinedTopics();
}

QList<QJsonObject> FakeBackend::realtimeMessages() const
{
    return m_realtime->messages();
}

// Goes straight to the realtime service; no table is read or changed, so the record need not exist
// as a row.
void FakeBackend::pushChange(
    const QString &table, const QString &type, const QJsonObject &record, const QJsonObject &oldRecord)
{
    m_realtime->push(table, type, record, oldRecord);
}

// The rule methods fill RouteRule by position: kind, method, prefix, predicate, times, status,
// body, delay, text, gate. A field added or moved in the struct shifts the values here.
void FakeBackend::failRoute(
    const QString &method, const QString &pathPrefix, int status, const QJsonValue &body, int times)
{
    addRule({ RouteRule::Kind::Fail, method, pathPrefix, {}, times, status, body });
}

void FakeBackend::failWhere(
    std::function<bool(const FakeRequest &)> predicate, int status, const QJsonValue &body, int times)
{
    // Empty method and prefix match every request, which leaves the decision to the predicate.
    addRule({ RouteRule::Kind::Fail, {}, {}, std::move(predicate), times, status, body });
}

void FakeBackend::answerWithText(
    const QString &method, const QString &pathPrefix, int status, const QByteArray &text, int times)
{
    // A Fail rule like failRoute()'s, but with the text set, which handle() prefers over the body.
    // Never merely fills the delay's place, as a Fail rule does not read it.
    addRule({ RouteRule::Kind::Fail, method, pathPrefix, {}, times, status, {}, Never, text });
}

void FakeBackend::stallRoute(const QString &method, const QString &pathPrefix, int delayMs, int times)
{
    addRule({ RouteRule::Kind::Stall, method, pathPrefix, {}, times, 0, {}, delayMs });
}

void FakeBackend::stallWhere(std::function<bool(const FakeRequest &)> predicate, int delayMs, int times)
{
    addRule({ RouteRule::Kind::Stall, {}, {}, std::move(predicate), times, 0, {}, delayMs });
}

void FakeBackend::loseReply(const QString &method, const QString &pathPrefix, int times)
{
    addRule({ RouteRule::Kind::LoseReply, method, pathPrefix, {}, times, 0, {}, Never });
}

void FakeBackend::failAfterWork(const QString &method, const QString &pathPrefix, int status, int times)
{
    addRule({ RouteRule::Kind::FailAfterWork, method, pathPrefix, {}, times, status });
}

void FakeBackend::failAfterWorkWhere(
    std::function<bool(const FakeRequest &)> predicate, int status, int times)
{
    addRule({ RouteRule::Kind::FailAfterWork, {}, {}, std::move(predicate), times, status });
}

// The caller and the rule share the gate. It keeps its waiting requests after the rule is used up
// or cleared, and they can still be released.
std::shared_ptr<FakeGate> FakeBackend::holdRoute(const QString &method, const QString &pathPrefix, int times)
{
    auto gate = std::make_shared<FakeGate>();
    gate->m_backend = this;
    addRule({ RouteRule::Kind::Hold, method, pathPrefix, {}, times, 0, {}, Never, std::nullopt, gate });
    return gate;
}

std::shared_ptr<FakeGate> FakeBackend::holdWhere(
    std::function<bool(const FakeRequest &)> predicate, int times)
{
    auto gate = std::make_shared<FakeGate>();
    gate->m_backend = this;
    addRule({ RouteRule::Kind::Hold, {}, {}, std::move(predicate), times, 0, {}, Never, std::nullopt, gate });
    return gate;
}

void FakeGate::release()
{
    // The list is emptied before the loop because carrying out a request can run test handlers; a
    // request that arrives at the gate meanwhile joins the new list and waits for the next
    // release.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &waiting : held) {
        // m_backend turns null when the backend is destroyed, so a gate that outlives it does
        // nothing. process() is called directly, not handle(), so the request is neither recorded
        // twice nor caught by a rule again.
        if (m_backend && waiting.exchange->isOpen())
            m_backend->process(waiting.exchange, waiting.request);
    }
}

void FakeGate::endUnanswered(bool carriedOut)
{
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &waiting : held) {
        if (!waiting.exchange->isOpen())
            continue;
        // A failed status of 0 makes process() do the work and then drop the connection. With the
        // backend gone the work cannot be done, and the connection is just dropped.
        if (carriedOut && m_backend)
            m_backend->process(waiting.exchange, waiting.request, 0);
        else
            waiting.exchange->drop();
    }
}

// Affects later arrivals only: requests already waiting at a gate or on a stall timer keep their
// course.
void FakeBackend::clearRouteRules()
{
    m_rules.clear();
}

void FakeBackend::goAway()
{
    m_away = true;
    m_server->close();
}

// Does nothing unless goAway() came first, so the server is not made to listen twice. Tables,
// users, rules and recorded requests are untouched by the absence.
void FakeBackend::comeBack()
{
    if (!m_away)
        return;
    m_away = false;
    listen();
}

QList<FakeRequest> FakeBackend::requestsTo(const QString &method, const QString &pathPrefix) const
{
    QList<FakeRequest> out;
    for (const FakeRequest &request : m_requests) {
        if ((method.isEmpty() || request.method.compare(method, Qt::CaseInsensitive) == 0)
            && request.path.startsWith(pathPrefix))
            out.append(request);
    }
    return out;
}

void FakeBackend::listen()
{
    // A returned port of 0 means failure. The exception reaches whoever constructed the backend or
    // called comeBack(), for instance when another program took the port in between.
    const quint16 port = m_server->listen(m_port);
    if (port == 0)
        throw std::runtime_error(
            QStringLiteral("the fake backend could not listen on 127.0.0.1:%1").arg(m_port).toStdString());
    m_port = port;
}

void FakeBackend::addRule(RouteRule rule)
{
    m_rules.append(std::move(rule));
}

// Searches from the newest rule back, so a rule added later overrides an older one until its uses
// run out, and then the older one applies again.
std::optional<FakeBackend::RouteRule> FakeBackend::takeRule(const FakeRequest &request)
{
    for (qsizetype i = m_rules.size() - 1; i >= 0; --i) {
        RouteRule &rule = m_rules[i];
        const bool methodMatches
            = rule.method.isEmpty() || rule.method.compare(request.method, Qt::CaseInsensitive) == 0;
        const bool pathMatches = request.path.startsWith(rule.pathPrefix);
        // Evaluated even when the method or path has already failed to match, so a predicate that
        // counts its calls also sees requests the rule does not take.
        const bool predicateMatches = !rule.predicate || rule.predicate(request);
        if (!methodMatches || !pathMatches || !predicateMatches)
            continue;
        // Copied first, since `rule` refers into the list and removeAt() would leave it dangling.
        // With times 2 the first match leaves 1 and the second reaches 0 and removes the rule;
        // Always is negative and is never counted down.
        RouteRule taken = rule;
        if (rule.times > 0 && --rule.times == 0)
            m_rules.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

// Splits the target at the first '?'. For "/rest/v1/students?name=eq.a%2Bb&x" the path is
// "/rest/v1/students", rawQuery keeps "name=eq.a%2Bb&x", and params holds "name" with "eq.a+b" and
// "x" with a null value. A '+' in the path stays a plus, as the blank rule applies to the query
// alone.
void FakeBackend::handle(std::shared_ptr<FakeExchange> exchange)
{
    FakeRequest request;
    request.method = exchange->method;
    const qsizetype question = exchange->target.indexOf('?');
    request.path
        = QUrl::fromPercentEncoding(question < 0 ? exchange->target : exchange->target.left(question));
    request.rawQuery = question < 0 ? QString() : QString::fromLatin1(exchange->target.mid(question + 1));
    request.query = QUrlQuery(request.rawQuery);
    if (!request.rawQuery.isEmpty()) {
        // Works on the raw bytes and decodes each half afterwards, so an encoded %26 or %3D inside
        // a value is not taken for a separator. The first '=' divides the pair: "a=b=c" gives "a"
        // and "b=c".
        for (const QByteArray &pair : exchange->target.mid(question + 1).split('&')) {
            if (pair.isEmpty())
                continue;
            const qsizetype equals = pair.indexOf('=');
            request.params.append({ decodeComponent(equals < 0 ? pair : pair.left(equals)),
                equals < 0 ? QString() : decodeComponent(pair.mid(equals + 1)) });
        }
    }
    request.headers = exchange->headers;
    request.body = exchange->body;
    const QString token = bearerOf(request);
    // An expired token leaves userId empty even though its owner is known, so handlers do not act
    // for that user.
    if (!token.isEmpty() && m_auth->tokenState(token) == FakeAuth::TokenState::Valid)
        request.userId = m_auth->ownerOf(token);

    // Recording comes before the rules, so failed, stalled and held requests count too. The signal
    // is also sent before the rule is chosen: a directly connected slot can still add a rule that
    // catches this very request.
    m_requests.append(request);
    emit requestReceived(request);

    const std::optional<RouteRule> rule = takeRule(request);
    if (!rule) {
        process(exchange, request);
        return;
    }
    switch (rule->kind) {
    case RouteRule::Kind::Fail:
        if (rule->status == 0) {
            exchange->drop();
        } else if (rule->text) {
            exchange->respond(rule->status, { { "Content-Type", "text/html" } }, *rule->text);
        } else {
            // A null body counts as not given, because that is what the default argument of
            // failRoute() holds. The default then repeats the status as text, for example code
            // "503" for 503.
            const QJsonValue body = rule->body.isUndefined() || rule->body.isNull()
                ? QJsonValue(QJsonObject { { "code", QString::number(rule->status) },
                    { "message", QStringLiteral("failed by the test") }, { "details", QJsonValue::Null },
                    { "hint", QJsonValue::Null } })
                : rule->body;
            exchange->respond(rule->status, {}, jsonText(body));
        }
        return;
    case RouteRule::Kind::Stall:
        if (rule->delayMs >= 0) {
            // The lambda keeps its own copies of the exchange and the request, which outlive this
            // call. Using the backend as context cancels the timer when the backend is destroyed,
            // and the open check skips the work if the client has left by then.
            QTimer::singleShot(rule->delayMs, this, [this, exchange, request] {
                if (exchange->isOpen())
                    process(exchange, request);
            });
        }
        // Held forever otherwise: the connection stays open and silent until the client gives up.
        return;
    case RouteRule::Kind::LoseReply:
        process(exchange, request, -1);
        return;
    case RouteRule::Kind::FailAfterWork:
        process(exchange, request, rule->status);
        return;
    case RouteRule::Kind::Hold:
        // Nothing is carried out yet; the gate now holds the exchange and the request until
        // release() or endUnanswered(). The rule is a copy, but it points to the same gate the
        // test holds.
        rule->gate->m_held.append({ exchange, request });
        return;
    }
}

void FakeBackend::process(const std::shared_ptr<FakeExchange> &exchange, const FakeRequest &request,
    std::optional<int> failedStatus)
{
    if (exchange->isWebSocketUpgrade) {
        // The path is judged before the key, so an upgrade elsewhere gives 404 even when it
        // carries no key.
        if (request.path != kRealtimePath) {
            exchange->respond(
                404, {}, jsonText(QJsonObject { { "message", "no Route matched with those values" } }));
            return;
        }
        if (const auto refused = checkApiKey(request)) {
            exchange->respond(refused->status, {}, jsonText(refused->body));
            return;
        }
        exchange->upgrade();
        return;
    }
    // Runs before failedStatus is looked at: that order is what makes the work count as done while
    // the client sees a lost or failed answer.
    const FakeReply reply = route(request);
    // A lost answer never comes: the connection stays open and silent.
    if (failedStatus == -1)
        return;
    if (failedStatus == 0) {
        exchange->drop();
        return;
    }
    // The special values -1 and 0 have already returned, so what is left here is a real HTTP
    // status to send in place of the reply.
    if (failedStatus) {
        exchange->respond(*failedStatus, { { "Content-Type", "text/html" } },
            QByteArrayLiteral("<html>gateway failure</html>"));
        return;
    }
    exchange->respond(
        reply.status, reply.headers, reply.hasBody ? jsonText(reply.body) : QByteArray(), reply.hasBody);
}

// An empty result means the key is accepted. The header wins, and the parameter is read when the
// header is missing or empty, which lets a socket pass its key in the URL.
std::optional<FakeReply> FakeBackend::checkApiKey(const FakeRequest &request) const
{
    QString key = QString::fromUtf8(request.header("apikey"));
    if (key.isEmpty())
        key = request.param(QStringLiteral("apikey"));
    if (key.isEmpty())
        return gatewayError(401,
            QJsonObject { { "message", "No API key found in request" },
                { "hint", "No `apikey` request header or url param was found." } });
    if (key != m_anonKey)
        return gatewayError(401,
            QJsonObject { { "message", "Invalid API key" },
                { "hint", "Double check your Supabase `anon` or `service_role` API key." } });
    return std::nullopt;
}

FakeReply FakeBackend::route(const FakeRequest &request)
{
    if (const auto refused = checkApiKey(request))
        return *refused;
    const QString token = bearerOf(request);
    // A missing bearer and the anon key both count as valid, so anonymous calls get through;
    // request.userId stays empty for them and tells the services there is no user.
    const FakeAuth::TokenState state
        = token.isEmpty() || token == m_anonKey ? FakeAuth::TokenState::Valid : m_auth->tokenState(token);

    if (request.path.startsWith(QLatin1String("/rest/v1/"))) {
        if (state == FakeAuth::TokenState::Expired)
            return FakeReply::error(401, QStringLiteral("PGRST303"), QStringLiteral("JWT expired"));
        if (state == FakeAuth::TokenState::Unknown)
            return FakeReply::error(
                401, QStringLiteral("PGRST301"), QStringLiteral("No suitable key or wrong key type"));
        return m_rest->handle(request);
    }
    // The bearer's state is deliberately not judged here: a client whose access token has expired
    // must still be able to refresh its session, and the authentication service checks the bearer
    // where it needs one.
    if (request.path.startsWith(QLatin1String("/auth/v1/")))
        return m_auth->handle(request);
    if (request.path.startsWith(QLatin1String("/functions/v1/"))) {
        // Unlike the REST side, functions insist on a bearer, although a missing one counted as
        // valid above. The anon key is enough.
        if (token.isEmpty())
            return gatewayError(
                401, QJsonObject { { "code", 401 }, { "message", "Missing authorization header" } });
        if (state != FakeAuth::TokenState::Valid)
            return gatewayError(401, QJsonObject { { "code", 401 }, { "message", "Invalid JWT" } });
        // Everything after the prefix is the name, slashes included: "/functions/v1/mail/send"
        // looks for "mail/send".
        const QString name = request.path.mid(QStringLiteral("/functions/v1/").size());
        const auto handler = m_functions.constFind(name);
        if (handler == m_functions.constEnd())
            return gatewayError(404,
                QJsonObject { { "code", "NOT_FOUND" }, { "message", "Requested function was not found" } });
        const QJsonValue body = request.json();
        try {
            // For a body that is not an object, params is empty and the handler finds the value in
            // `body`. The call refers to the request without copying it, so a handler must not
            // keep the FakeCall after it returns.
            return (*handler)(FakeCall { body.toObject(), body, request.userId, request });
        } catch (const std::exception &error) {
            // A standard exception from the handler becomes a 500 with its message, so a failing
            // handler reaches the client as an answer and does not unwind through the server's
            // callback.
            return gatewayError(500, QJsonObject { { "error", QString::fromUtf8(error.what()) } });
        }
    }
    return gatewayError(404, QJsonObject { { "message", "no Route matched with those values" } });
}
