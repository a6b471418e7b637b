#pragma once

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/routing/navigation_guard.h"

class QStackedWidget;
class PushOutcome;
struct RouteDefinition;

// What a screen is built from: the location it was opened at, the route's path parameters
// ("/students/:id" gives "id") and the extra value the caller attached.
struct RouteRequest
{
    QString location;
    QHash<QString, QString> pathParameters;
    QVariant extra;

    QString pathParameter(const QString &name) const { return pathParameters.value(name); }
    // A text of an extra value that is a map (QVariantMap or QVariantHash); `fallback` when there
    // is no map, no such key or an empty text.
    QString extraText(const QString &key, const QString &fallback = {}) const;
};

// Builds the page of a route. Throwing is allowed: the page then shows the error screen.
using ScreenFactory = std::function<QWidget *(const RouteRequest &)>;
// Wraps the area where the signed-in screens are shown into the shell (sidebar, top bar, banner)
// and returns the shell, which takes ownership of `content`.
using ShellFactory = std::function<QWidget *(QWidget *content)>;

// The application's one router: a stack of pages over the route table, behind the navigation
// guard. Signed-in screens live inside one shell that stays in place while the user moves between
// them and is discarded when the user leaves for a full-window page (sign-in, loading, a centre
// status). Until a later screen is registered for a route, the route opens a page naming it.
class AppRouter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppRouter)
public:
    static inline const QString initialLocation = QStringLiteral("/login");

    explicit AppRouter(QWidget *parent = nullptr);
    ~AppRouter() override;

    // The router `widget` is shown in (a screen, or a dialog opened over one), found by walking up
    // its parents; nullptr outside a router. Screens look it up when they move, not when they are
    // built: a page is placed into the router only after its factory returns.
    static AppRouter *of(const QWidget *widget);

    // Sets the screen of the route with this path pattern ("/students/:id"). Throws
    // std::invalid_argument for a pattern that is not a route with a page of its own.
    void setScreen(const QString &pathPattern, ScreenFactory factory);
    // Without a shell factory the signed-in screens fill the window as they are.
    void setShell(ShellFactory factory);
    // Where the guard reads the sign-in and the centre's state; read afresh on every run. Until set,
    // nobody is signed in and the centre has not loaded.
    void setSignInSource(std::function<SignInSnapshot()> source);
    void setCenterSource(std::function<CenterSnapshot()> source);

    // Opens the initial location.
    void start();

    // Replaces every page with the location's (a child route keeps its parent below it).
    void go(const QString &location, const QVariant &extra = {});
    // Throws std::invalid_argument for an unknown name or a missing path parameter.
    void goNamed(
        const QString &name, const QHash<QString, QString> &pathParameters = {}, const QVariant &extra = {});
    // Opens the location on top of the current page and gives back what the page pops with (an
    // invalid QVariant when it is closed otherwise). When the guard sends the user elsewhere, the
    // navigation becomes a go and the answer is an invalid QVariant at once.
    QCoro::Task<QVariant> push(QString location, QVariant extra = {});
    QCoro::Task<QVariant> pushNamed(
        QString name, QHash<QString, QString> pathParameters = {}, QVariant extra = {});
    // Shows a page that has no route of its own (built by the screen that opens it) on top of the
    // current page, in the same place (inside the shell when the current page is), and gives back
    // what it pops with, like push. The location does not change; the router owns the page. With no
    // page shown the new one is dropped and the answer is an invalid QVariant at once.
    QCoro::Task<QVariant> pushPage(QWidget *page);
    bool canPop() const;
    // Closes the top page, handing `result` to the one who pushed it. The last page stays.
    void pop(const QVariant &result = {});

    // The page of a route without path parameters, built as a navigation to it would build it but
    // shown nowhere: the caller takes it (the shell shows the centre status screens in its own
    // place this way). Throws std::invalid_argument for a path that is not such a route.
    QWidget *buildPage(const QString &path);

    // The current location, query included.
    QString location() const { return m_location; }
    QWidget *currentPage() const;
    // The shell while a signed-in screen is shown, else nullptr.
    QWidget *shell() const { return m_shell; }

public slots:
    // Runs the guard again for the current location (after a sign-in event or a change of the
    // centre context) and moves the user when it says so.
    void refresh();

signals:
    void locationChanged(const QString &location);
    // A navigation asked for an address the user's role may not open; it has landed elsewhere
    // (the location now shown), where the user is told why.
    void accessRefused(const QString &address);

private:
    struct Entry
    {
        QString location;
        const RouteDefinition *route = nullptr;
        QVariant extra;
        QPointer<QWidget> page;
        std::shared_ptr<PushOutcome> outcome;
    };
    using Settlement = std::pair<std::shared_ptr<PushOutcome>, QVariant>;

    QString resolve(const QString &location) const;
    NavigationGuard::Landing land(const QString &location) const;
    void replaceStack(const QString &location, const QVariant &extra);
    std::shared_ptr<PushOutcome> pushEntry(const QString &location, const QVariant &extra);
    std::shared_ptr<PushOutcome> pushBuiltPage(QWidget *page);
    Entry makeEntry(const QString &location, const QVariant &extra);
    QWidget *buildScreen(const RouteDefinition &route, const RouteRequest &request);
    void ensureShell();
    void release(Entry &entry, const QVariant &result, std::vector<Settlement> &settlements);
    // Shows the top page; `keyboardWasOnPage` tells whether the keyboard was on the page shown
    // before the stack changed, and so goes on to the new one (see keyboardOnPage()).
    void showTop(bool keyboardWasOnPage);
    // Whether the keyboard focus is on a control of the page shown (not on the shell around it).
    bool keyboardOnPage() const;
    // Puts the keyboard on the first control of the page shown, unless it is there already: the
    // control that had it went with the page before, and Qt would hand it to the next control of
    // the window, the shell's top bar.
    void keyboardToPage();
    static void settle(std::vector<Settlement> &settlements);

    QStackedWidget *m_pages = nullptr;
    QPointer<QWidget> m_shell;
    QPointer<QStackedWidget> m_shellContent;
    std::vector<Entry> m_stack;
    QString m_location;
    QHash<QString, ScreenFactory> m_screens;
    ShellFactory m_shellFactory;
    std::function<SignInSnapshot()> m_signIn;
    std::function<CenterSnapshot()> m_center;
};
