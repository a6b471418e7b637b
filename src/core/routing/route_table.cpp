/*
 * Holds the fixed list of routes and translates between locations and its entries. Matching cuts a
 * path and each pattern into segments and compares them one by one, collecting parameters;
 * building a location walks a pattern's segments the other way and fills them in. Both cut with
 * segmentsOf and treat parameters one segment at a time, so a value survives the round trip even
 * when it contains a slash. The list is built on first use and does not change, which keeps the
 * route pointers handed out valid.
 */
#include "core/routing/route_table.h"

#include <QStringList>
#include <QUrl>

#include <stdexcept>

namespace {

RouteDefinition top(QString path, QString name, QString screen)
{
    return { std::move(path), std::move(name), std::move(screen), false, {}, {} };
}

// Left out, the parent is empty and the route counts as top-level: "/attendance/take" names
// "/attendance", but "/students/add" names none despite its path.
RouteDefinition shell(QString path, QString name, QString screen, QString parent = {})
{
    return { std::move(path), std::move(name), std::move(screen), true, std::move(parent), {} };
}

// With no name it cannot be reached through locationOf, and with no screen it serves just as a
// signpost: NavigationGuard::land replaces "/dashboard" by "/" and runs its steps again.
RouteDefinition redirect(QString path, QString to)
{
    return { std::move(path), {}, {}, true, {}, std::move(to) };
}

QList<RouteDefinition> buildTable()
{
    return {
        top("/loading", "loading", "StartupLoadingScreen"),
        top("/login", "login", "LoginScreen"),
        top("/pending-approval", "pendingApproval", "PendingApprovalScreen"),
        top("/center-frozen", "centerFrozen", "FrozenCenterScreen"),
        top("/center-rejected", "centerRejected", "RejectedCenterScreen"),
        top("/center-terminated", "centerTerminated", "TerminatedCenterScreen"),

        shell("/", "dashboard", "DashboardScreen"),
        redirect("/dashboard", "/"),
        shell("/students", "students", "StudentsScreen"),
        shell("/students/add", "addStudent", "AddStudentScreen"),
        shell("/students/account-statement/:id", "studentAccountStatement", "StudentAccountStatementScreen"),
        shell("/students/smart-invoice/:studentId", "smartInvoice", "SmartInvoiceScreen"),
        shell("/students/:id", "studentDetails", "StudentDetailsScreen"),
        shell("/groups", "groups", "GroupsManagementScreen"),
        shell("/schedule", "schedule", "ScheduleScreen"),
        shell("/attendance", "attendance", "AttendanceScreen"),
        shell("/attendance/take", "takeAttendance", "TakeAttendanceScreen", "/attendance"),
        shell("/attendance/fast-barcode", "fastBarcodeAttendance", "FastBarcodeAttendanceScreen",
            "/attendance"),
        shell("/subjects", "subjects", "SubjectsScreen"),
        shell("/quick-collection", "quickFeeCollection", "QuickFeeCollectionScreen"),
        shell("/payments", "payments", "PaymentsScreen"),
        shell("/payments/record", "recordPayment", "RecordPaymentScreen", "/payments"),
        redirect("/expenses", "/payments"),
        shell("/reports", "reports", "ReportsScreen"),
        shell("/reports/students", "studentsReport", "StudentsReportScreen", "/reports"),
        shell("/reports/analytics", "analytics", "SmartFinancialDashboardScreen", "/reports"),
        shell("/financial-insights", "financialInsights", "SmartFinancialDashboardScreen"),
        shell("/notifications", "notifications", "NotificationsScreen"),
        shell("/settings", "settings", "SettingsScreen"),
        shell("/settings/users", "settingsUsers", "UsersPage", "/settings"),
        shell("/settings/course-prices", "coursePrices", "CoursePricesScreen", "/settings"),
        shell("/profile", "profile", "ProfileScreen"),
        shell("/messages", "messages", "MessagesScreen"),
        shell("/support", "support", "SupportTicketsScreen"),
        shell("/support/:id", "supportChat", "TicketChatScreen", "/support"),
        shell("/library", "library", "CenterLibraryScreen"),
        shell("/inventory", "inventory", "MaterialInventoryScreen"),
        shell("/search", "search", "SearchScreen"),

        top("/signup", {}, "SignupScreen"),
    };
}

// Drops the first character unread, so callers pass a path that starts with a slash. A trailing
// slash leaves an empty last segment: "/students/" gives "students" and "".
QStringList segmentsOf(const QString &path)
{
    // "/" has no segments; "/students/5" has two.
    return path.mid(1).isEmpty() ? QStringList {} : path.mid(1).split(u'/');
}

} // namespace

const QList<RouteDefinition> &AppRoutes::all()
{
    static const QList<RouteDefinition> table = buildTable();
    return table;
}

std::optional<RouteMatch> AppRoutes::match(const QString &path)
{
    if (!path.startsWith(u'/'))
        return std::nullopt;
    const QStringList segments = segmentsOf(path);
    for (const RouteDefinition &route : all()) {
        const QStringList pattern = segmentsOf(route.path);
        // A parameter stands for exactly one segment, so the lengths must agree before comparing
        // by index.
        if (pattern.size() != segments.size())
            continue;
        RouteMatch found { &route, {} };
        bool fits = true;
        for (qsizetype i = 0; i < pattern.size() && fits; ++i) {
            if (pattern[i].startsWith(u':')) {
                // "/students/" has as many segments as "/students/:id" but must not open a student
                // without an id.
                fits = !segments[i].isEmpty();
                // Decoding comes after the split, so an id sent as "a%2Fb" stays one segment and
                // arrives as "a/b".
                found.pathParameters.insert(
                    pattern[i].mid(1), QUrl::fromPercentEncoding(segments[i].toUtf8()));
            } else {
                fits = pattern[i] == segments[i];
            }
        }
        if (fits)
            return found;
    }
    return std::nullopt;
}

// Compares the pattern's own text, so "/students/:id" is found but "/students/5" is not.
const RouteDefinition *AppRoutes::byPath(const QString &pattern)
{
    for (const RouteDefinition &route : all()) {
        if (route.path == pattern)
            return &route;
    }
    return nullptr;
}

QString AppRoutes::locationOf(const QString &name, const QHash<QString, QString> &pathParameters)
{
    for (const RouteDefinition &route : all()) {
        // Redirects and "/signup" have empty names; a request for an empty name must end in the
        // exception, not at the first of them.
        if (name.isEmpty() || route.name != name)
            continue;
        QStringList segments = segmentsOf(route.path);
        for (QString &segment : segments) {
            if (!segment.startsWith(u':'))
                continue;
            // A missing key also reads as empty text, and an empty value would make a location
            // that match refuses.
            const QString value = pathParameters.value(segment.mid(1));
            if (value.isEmpty())
                throw std::invalid_argument("Missing path parameter \"" + segment.mid(1).toStdString()
                    + "\" for route \"" + name.toStdString() + "\"");
            // Encodes a slash inside the value as well, which would otherwise add a segment and
            // break the match.
            segment = QString::fromUtf8(QUrl::toPercentEncoding(value));
        }
        return u'/' + segments.join(u'/');
    }
    throw std::invalid_argument("No route named \"" + name.toStdString() + "\"");
}

QString AppRoutes::pathOf(const QString &location)
{
    for (qsizetype i = 0; i < location.size(); ++i) {
        if (location[i] == u'?' || location[i] == u'#')
            return location.left(i);
    }
    return location;
}
