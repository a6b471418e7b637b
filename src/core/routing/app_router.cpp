/*
 * Keeps a stack of pages and changes it by go, push and pop, asking the navigation guard where a
 * requested location really lands. A go rebuilds only the part of the stack that differs; a push
 * adds an entry whose outcome a coroutine awaits. The stack changes share one order: note the
 * keyboard focus, release old pages while collecting their answers, build new pages, show the top,
 * and hand out the answers last. Shell pages live in an inner stacked widget, the others in the
 * outer one beside the shell, which is built on first need and discarded once no entry uses it.
 */
#include "core/routing/app_router.h"

#include <QApplication>
#include <QCoroSignal>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/routing/not_found_page.h"
#include "core/routing/route_table.h"
#include "core/widgets/global_error_screen.h"
#include "platform/console.h"

// The answer a pushed page gives back, kept apart from the page so it outlives it.
class PushOutcome final : public QObject
{
    Q_OBJECT
public:
    bool isSettled() const { return m_isSettled; }
    QVariant value() const { return m_value; }
    // The first answer wins and later calls change nothing. The value is stored before the signal
    // goes out, because a resumed waiter reads value() next.
    void settle(const QVariant &value)
    {
        if (m_isSettled)
            return;
        m_isSettled = true;
        m_value = value;
        emit settled();
    }

signals:
    void settled();

private:
    bool m_isSettled = false;
    QVariant m_value;
};

namespace {

// Stands in for a screen that is not part of the program yet.
QWidget *placeholderPage(const QString &screen)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("placeholderPage"));
    auto *name = new QLabel(screen);
    name->setObjectName(QStringLiteral("placeholderScreenName"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(name, 0, Qt::AlignCenter);
    return page;
}

// A screen whose making failed (inside a catch): the page says so in the program's words, the log
// keeps the failure's own text.
QWidget *errorPage(const QString &screen)
{
    // Null when no exception is being handled, as when a factory returned nullptr; the log line
    // then ends without a failure text.
    const std::exception_ptr failure = std::current_exception();
    Console::print(QStringLiteral("❌ [AppRouter] ") + screen + QStringLiteral(" could not be built")
        + (failure ? QStringLiteral(": ") + errorText(failure) : QString()));
    return new GlobalErrorScreen(UserFacingError::current(), std::nullopt, false);
}

} // namespace

QString RouteRequest::extraText(const QString &key, const QString &fallback) const
{
    QVariant value;
    if (extra.typeId() == QMetaType::QVariantMap)
        value = extra.toMap().value(key);
    else if (extra.typeId() == QMetaType::QVariantHash)
        value = extra.toHash().value(key);
    // Only a real string counts, nothing is converted: { "id": "5" } gives "5", while { "id": 5 }
    // holds a number and gives the fallback.
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : QString();
    return text.isEmpty() ? fallback : text;
}

// The default sources let the guard run before the real ones are set; an empty std::function would
// throw as soon as land() called it.
AppRouter::AppRouter(QWidget *parent)
    : QWidget(parent)
    , m_pages(new QStackedWidget)
    , m_signIn([] { return SignInSnapshot {}; })
    , m_center([] { return CenterSnapshot {}; })
{
    setObjectName(QStringLiteral("appRouter"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
}

AppRouter::~AppRouter()
{
    // Whoever still waits on a pushed page hears that it closed.
    std::vector<Settlement> settlements;
    // Each collected pair shares ownership of its outcome, so clearing the stack cannot destroy
    // one before it is settled. The pages are child widgets and go with the QWidget base.
    for (Entry &entry : m_stack) {
        if (entry.outcome)
            settlements.emplace_back(entry.outcome, QVariant());
    }
    m_stack.clear();
    settle(settlements);
}

AppRouter *AppRouter::of(const QWidget *widget)
{
    for (QWidget *above = widget ? widget->parentWidget() : nullptr; above; above = above->parentWidget()) {
        if (auto *router = qobject_cast<AppRouter *>(above))
            return router;
    }
    return nullptr;
}

void AppRouter::setScreen(const QString &pathPattern, ScreenFactory factory)
{
    const RouteDefinition *route = AppRoutes::byPath(pathPattern);
    if (!route || !route->redirectTo.isEmpty())
        throw std::invalid_argument("No route with a page at \"" + pathPattern.toStdString() + "\"");
    // Registering a pattern again replaces its factory; pages already built stay as they are.
    m_screens.insert(pathPattern, std::move(factory));
}

void AppRouter::setShell(ShellFactory factory)
{
    m_shellFactory = std::move(factory);
}

void AppRouter::setSignInSource(std::function<SignInSnapshot()> source)
{
    m_signIn = std::move(source);
}

void AppRouter::setCenterSource(std::function<CenterSnapshot()> source)
{
    m_center = std::move(source);
}

void AppRouter::start()
{
    go(initialLocation);
}

void AppRouter::go(const QString &location, const QVariant &extra)
{
    const NavigationGuard::Landing landing = land(location);
    replaceStack(landing.location, extra);
    // Reported once the stack is replaced, so location() already gives the landing while the
    // signal carries the address that was asked for.
    if (landing.refusedToRole)
        emit accessRefused(location);
}

void AppRouter::goNamed(
    const QString &name, const QHash<QString, QString> &pathParameters, const QVariant &extra)
{
    go(AppRoutes::locationOf(name, pathParameters), extra);
}

// The parameters are taken by value because the coroutine's frame keeps its own copies; references
// could dangle after a suspension.
QCoro::Task<QVariant> AppRouter::push(QString location, QVariant extra)
{
    const std::shared_ptr<PushOutcome> outcome = pushEntry(location, extra);
    // A push that turned into a go has settled its outcome already, and the signal will not come
    // again, so awaiting it would never end. After the wait only the local outcome is used, not
    // the router, which may be gone by then.
    if (!outcome->isSettled())
        co_await qCoro(outcome.get(), &PushOutcome::settled);
    co_return outcome->value();
}

QCoro::Task<QVariant> AppRouter::pushNamed(
    QString name, QHash<QString, QString> pathParameters, QVariant extra)
{
    // Resolved before the first suspension: the router is certainly alive here.
    const std::shared_ptr<PushOutcome> outcome
        = pushEntry(AppRoutes::locationOf(name, pathParameters), extra);
    if (!outcome->isSettled())
        co_await qCoro(outcome.get(), &PushOutcome::settled);
    co_return outcome->value();
}

QCoro::Task<QVariant> AppRouter::pushPage(QWidget *page)
{
    const std::shared_ptr<PushOutcome> outcome = pushBuiltPage(page);
    if (!outcome->isSettled())
        co_await qCoro(outcome.get(), &PushOutcome::settled);
    co_return outcome->value();
}

bool AppRouter::canPop() const
{
    return m_stack.size() > 1;
}

void AppRouter::pop(const QVariant &result)
{
    if (!canPop())
        return;
    // Must be read before the page is released, since hiding the page takes the focus from its
    // controls.
    const bool keyboardWasOnPage = keyboardOnPage();
    std::vector<Settlement> settlements;
    Entry top = std::move(m_stack.back());
    m_stack.pop_back();
    // An entry made by go has no outcome, so popping such a child back to its parent drops the
    // result.
    release(top, result, settlements);
    showTop(keyboardWasOnPage);
    settle(settlements);
}

QWidget *AppRouter::buildPage(const QString &path)
{
    const auto match = AppRoutes::match(path);
    if (!match || !match->pathParameters.isEmpty() || !match->route->redirectTo.isEmpty())
        throw std::invalid_argument("No route with a page of its own at \"" + path.toStdString() + "\"");
    // The guard is not asked here, and the request carries neither path parameters nor an extra
    // value.
    return buildScreen(*match->route, RouteRequest { path, {}, {} });
}

QWidget *AppRouter::currentPage() const
{
    return m_stack.empty() ? nullptr : m_stack.back().page.data();
}

void AppRouter::refresh()
{
    if (m_stack.empty())
        return;
    // When the guard still lands on the same address, the whole stack stays, pushed pages
    // included. Only the landing's location is used, so a move from here does not emit
    // accessRefused.
    const QString target = resolve(m_location);
    if (target != m_location)
        replaceStack(target, {});
}

QString AppRouter::resolve(const QString &location) const
{
    return land(location).location;
}

NavigationGuard::Landing AppRouter::land(const QString &location) const
{
    return NavigationGuard::land(location, m_signIn(), m_center());
}

void AppRouter::replaceStack(const QString &location, const QVariant &extra)
{
    struct Planned
    {
        QString location;
        QVariant extra;
    };
    std::vector<Planned> plan;
    const auto match = AppRoutes::match(AppRoutes::pathOf(location));
    // Parents in the table take no path parameters, so their pattern is their location.
    if (match && !match->route->parent.isEmpty())
        plan.push_back({ match->route->parent, {} });
    plan.push_back({ location, extra });

    // Pages that stay where they are keep their state (going to the page already shown rebuilds
    // nothing).
    std::size_t keep = 0;
    // Counts the leading entries to keep. If /students is the parent of /students/:id, going from
    // /students/5 to /students/7 compares [/students, /students/5] with [/students, /students/7]:
    // keep is 1 and only the child is rebuilt. An entry with an outcome ends the count, so a
    // pushed page is closed and its pusher answered even when its location matches.
    while (keep < m_stack.size() && keep < plan.size() && !m_stack[keep].outcome
        && m_stack[keep].location == plan[keep].location && m_stack[keep].extra == plan[keep].extra)
        ++keep;

    const bool keyboardWasOnPage = keyboardOnPage();
    std::vector<Settlement> settlements;
    while (m_stack.size() > keep) {
        Entry dropped = std::move(m_stack.back());
        m_stack.pop_back();
        release(dropped, {}, settlements);
    }
    // The shell still stands here even if its last page was just released, because only showTop()
    // discards it. Moving from one shell screen to another therefore reuses it.
    for (std::size_t i = keep; i < plan.size(); ++i)
        m_stack.push_back(makeEntry(plan[i].location, plan[i].extra));
    showTop(keyboardWasOnPage);
    settle(settlements);
}

std::shared_ptr<PushOutcome> AppRouter::pushEntry(const QString &location, const QVariant &extra)
{
    auto outcome = std::make_shared<PushOutcome>();
    const NavigationGuard::Landing landing = land(location);
    const QString &target = landing.location;
    // A page is stacked only when the guard lets this exact location through and there is a page
    // to stand on. Otherwise the outcome is settled before it is returned and no entry holds it,
    // so a later pop cannot answer it.
    if (target != location || m_stack.empty()) {
        replaceStack(target, extra);
        outcome->settle({});
        if (landing.refusedToRole)
            emit accessRefused(location);
        return outcome;
    }
    const bool keyboardWasOnPage = keyboardOnPage();
    Entry entry = makeEntry(target, extra);
    entry.outcome = outcome;
    m_stack.push_back(std::move(entry));
    showTop(keyboardWasOnPage);
    return outcome;
}

std::shared_ptr<PushOutcome> AppRouter::pushBuiltPage(QWidget *page)
{
    auto outcome = std::make_shared<PushOutcome>();
    if (m_stack.empty()) {
        // The router owns the page from the call on, so a page it cannot show has to be deleted
        // here.
        page->deleteLater();
        outcome->settle({});
        return outcome;
    }
    const bool keyboardWasOnPage = keyboardOnPage();
    // The page stands under the current location and in the current page's place.
    const Entry &below = m_stack.back();
    Entry entry;
    // Sharing the location and route makes showTop() pick the right stacked widget and report no
    // change of location. The reference to the entry below must not be used after push_back(),
    // which may move the entries.
    entry.location = below.location;
    entry.route = below.route;
    entry.outcome = outcome;
    if (below.route && below.route->isInShell)
        m_shellContent->addWidget(page);
    else
        m_pages->addWidget(page);
    entry.page = page;
    m_stack.push_back(std::move(entry));
    showTop(keyboardWasOnPage);
    return outcome;
}

AppRouter::Entry AppRouter::makeEntry(const QString &location, const QVariant &extra)
{
    Entry entry;
    entry.location = location;
    entry.extra = extra;
    // Matched by path alone, while the entry and the request keep the location as given.
    const auto match = AppRoutes::match(AppRoutes::pathOf(location));
    QWidget *page = nullptr;
    if (match) {
        entry.route = match->route;
        page = buildScreen(*match->route, RouteRequest { location, match->pathParameters, extra });
    } else {
        // The entry's route stays null here, which the later checks read as a full-window page
        // outside the shell.
        auto *notFound = new NotFoundPage(location);
        connect(notFound, &NotFoundPage::homeRequested, this, [this] { go(QStringLiteral("/")); });
        page = notFound;
    }
    if (entry.route && entry.route->isInShell) {
        // Has to come first: it is what sets m_shellContent when no shell stands.
        ensureShell();
        m_shellContent->addWidget(page);
    } else {
        page->resize(window()->size());
        m_pages->addWidget(page);
    }
    entry.page = page;
    return entry;
}

QWidget *AppRouter::buildScreen(const RouteDefinition &route, const RouteRequest &request)
{
    // The result is never null: no factory gives the placeholder, and a factory that throws or
    // returns nullptr gives the error page. makeEntry() relies on this and places the page
    // unchecked.
    const auto factory = m_screens.constFind(route.path);
    if (factory == m_screens.constEnd())
        return placeholderPage(route.screen);
    try {
        if (QWidget *page = (*factory)(request))
            return page;
        return errorPage(route.screen);
    } catch (...) {
        return errorPage(route.screen);
    }
}

void AppRouter::ensureShell()
{
    if (m_shell)
        return;
    auto *content = new QStackedWidget;
    content->setObjectName(QStringLiteral("shellContent"));
    m_shellContent = content;
    QWidget *shell = nullptr;
    try {
        // Without a factory the content area is its own shell: m_shell and m_shellContent then
        // point to the same widget.
        shell = m_shellFactory ? m_shellFactory(content) : content;
    } catch (...) {
        shell = errorPage(QStringLiteral("AppShell"));
    }
    if (!shell)
        shell = errorPage(QStringLiteral("AppShell"));
    if (shell != content && !shell->isAncestorOf(content)) {
        // The shell failed: its pages are kept, out of sight, under the error that stands in for it.
        content->setParent(shell);
        content->hide();
    }
    m_shell = shell;
    m_pages->addWidget(shell);
}

void AppRouter::release(Entry &entry, const QVariant &result, std::vector<Settlement> &settlements)
{
    if (entry.outcome)
        settlements.emplace_back(entry.outcome, result);
    // The pointer is null when the page was already deleted elsewhere; its pusher's answer has
    // still been collected above.
    if (!entry.page)
        return;
    // The page may be the one whose button asked to close it: delete it once that call is over.
    if (auto *stack = qobject_cast<QStackedWidget *>(entry.page->parentWidget()))
        stack->removeWidget(entry.page);
    // removeWidget() neither deletes the page nor changes its parent, so it is hidden until the
    // deferred deletion runs.
    entry.page->hide();
    entry.page->deleteLater();
}

void AppRouter::showTop(bool keyboardWasOnPage)
{
    if (m_stack.empty())
        return;
    const Entry &top = m_stack.back();
    if (top.route && top.route->isInShell) {
        // Both levels have to be set: the page inside the shell, and the shell among the
        // full-window pages.
        m_shellContent->setCurrentWidget(top.page);
        m_pages->setCurrentWidget(m_shell);
    } else {
        m_pages->setCurrentWidget(top.page);
    }

    // The whole stack counts, not just the top: a full-window page pushed over a shell screen must
    // leave the shell standing for the pop that returns to it.
    const bool shellInUse = std::any_of(m_stack.begin(), m_stack.end(),
        [](const Entry &entry) { return entry.route && entry.route->isInShell; });
    if (m_shell && !shellInUse) {
        m_pages->removeWidget(m_shell);
        m_shell->hide();
        // Deletion is deferred because a control of the shell may have started this navigation.
        // The pointers are cleared at once so that the next ensureShell() builds a new shell.
        m_shell->deleteLater();
        m_shell = nullptr;
        m_shellContent = nullptr;
    }

    // Done only after the new page has become the current one, because keyboardToPage() gives up
    // on a page that is not visible.
    if (keyboardWasOnPage)
        keyboardToPage();

    // A page from pushPage() carries the location of the one below, so opening or closing it emits
    // nothing. The member is set first, so a listener calling location() gets the new value.
    if (m_location != top.location) {
        m_location = top.location;
        emit locationChanged(m_location);
    }
}

bool AppRouter::keyboardOnPage() const
{
    // isAncestorOf() is false for the page itself, so focus on the bare page, rather than on a
    // control in it, does not count.
    QWidget *page = currentPage();
    QWidget *focused = QApplication::focusWidget();
    return page && focused && page->isAncestorOf(focused);
}

void AppRouter::keyboardToPage()
{
    QWidget *page = currentPage();
    if (!page || !page->isVisible() || keyboardOnPage())
        return;
    // The first of the page's controls in the window's Tab order (controls made after the page
    // was placed stand further on), once round the window at most.
    for (QWidget *next = page->nextInFocusChain(); next && next != page; next = next->nextInFocusChain()) {
        // The mask passes controls reachable by Tab: StrongFocus (11) contains TabFocus (1),
        // ClickFocus (2) does not. If no control qualifies, the focus stays where it is.
        if (page->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled()
            && next->isVisible()) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// The list belongs to the calling method, so a resumed pusher that navigates fills a list of its
// own and does not disturb this loop.
void AppRouter::settle(std::vector<Settlement> &settlements)
{
    // Last, once the stack is consistent: a pusher that resumes here may navigate at once.
    for (auto &[outcome, value] : settlements)
        outcome->settle(value);
}

#include "app_router.moc"
