#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// One entry of the application's route table. Paths are full patterns; a segment written ":name" is
// a path parameter that matches one non-empty segment.
struct RouteDefinition
{
    QString path;
    // The route's name for named navigation; empty for routes reached by path only.
    QString name;
    // The screen the route opens, named as its class is (the placeholder page shows it).
    QString screen;
    // Signed-in screens live inside the shell; the others fill the window.
    bool isInShell = false;
    // A child route sits on its parent's page: going to it stacks the parent below, so going back
    // returns there. Empty for top-level routes.
    QString parent;
    // A route without a page of its own sends every visit to this location.
    QString redirectTo;
};

struct RouteMatch
{
    const RouteDefinition *route = nullptr;
    QHash<QString, QString> pathParameters;
};

namespace AppRoutes {

inline const QString loading = QStringLiteral("/loading");
inline const QString login = QStringLiteral("/login");
inline const QString signup = QStringLiteral("/signup");
inline const QString pendingApproval = QStringLiteral("/pending-approval");
inline const QString centerFrozen = QStringLiteral("/center-frozen");
inline const QString centerRejected = QStringLiteral("/center-rejected");
inline const QString centerTerminated = QStringLiteral("/center-terminated");
inline const QString home = QStringLiteral("/");
inline const QString search = QStringLiteral("/search");
inline const QString students = QStringLiteral("/students");
inline const QString coursePrices = QStringLiteral("/settings/course-prices");
inline const QString settings = QStringLiteral("/settings");
inline const QString settingsUsers = QStringLiteral("/settings/users");
inline const QString profile = QStringLiteral("/profile");
inline const QString subjects = QStringLiteral("/subjects");
inline const QString smartInvoice = QStringLiteral("/students/smart-invoice/:studentId");
inline const QString recordPayment = QStringLiteral("/payments/record");

// Every route, in matching order: the first route whose pattern fits a path wins, which is why the
// fixed student routes stand before "/students/:id".
const QList<RouteDefinition> &all();

// The route for a path (no query part), with its parameters percent-decoded.
std::optional<RouteMatch> match(const QString &path);

// The route with this path pattern, or nullptr.
const RouteDefinition *byPath(const QString &pattern);

// The location of a named route with its parameters filled in (percent-encoded). Throws
// std::invalid_argument for an unknown name or a missing parameter.
QString locationOf(const QString &name, const QHash<QString, QString> &pathParameters = {});

// The location's path: everything before a "?" or "#".
QString pathOf(const QString &location);

} // namespace AppRoutes
