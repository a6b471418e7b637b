/*
 * Checks the route table in both directions and its inner consistency. match() turns a path into a
 * route and its decoded parameters, locationOf() builds a path from a route's name and parameters,
 * and the last test walks over the table to check names, parents and redirect targets.
 */
#include "core/routing/route_table.h"

#include <QSet>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <stdexcept>

TEST(AppRoutes, MatchesPathsToTheirRoutesAndParameters)
{
    // A parameter fills exactly one segment that is not empty. So /students/s-1/more and /support/
    // match nothing, while /students/account-statement, lacking its id, is read as a student whose
    // id is account-statement.
    const struct
    {
        const char *name;
        QString path;
        QString route; // empty: no match
        QHash<QString, QString> parameters;
    } cases[] = {
        { "home", "/", "/", {} },
        { "a fixed student route before the details", "/students/add", "/students/add", {} },
        { "a student's details", "/students/s-1", "/students/:id", { { "id", "s-1" } } },
        { "an account statement", "/students/account-statement/s-2", "/students/account-statement/:id",
            { { "id", "s-2" } } },
        { "a smart invoice", "/students/smart-invoice/s-3", "/students/smart-invoice/:studentId",
            { { "studentId", "s-3" } } },
        { "a ticket's chat", "/support/t-9", "/support/:id", { { "id", "t-9" } } },
        { "a child route", "/attendance/fast-barcode", "/attendance/fast-barcode", {} },
        { "an encoded parameter is decoded", "/students/a%20b", "/students/:id", { { "id", "a b" } } },
        { "a statement without its id", "/students/account-statement", "/students/:id",
            { { "id", "account-statement" } } },
        { "an empty parameter does not match", "/support/", "", {} },
        { "an extra segment does not match", "/students/s-1/more", "", {} },
        { "letter case counts", "/Students", "", {} },
        { "unknown", "/nowhere", "", {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto match = AppRoutes::match(c.path);
        // A row without a route expects no match, so there is nothing to compare and the loop
        // moves on.
        if (c.route.isEmpty()) {
            EXPECT_FALSE(match.has_value());
            continue;
        }
        // ASSERT stops the test here, because the next lines dereference the match.
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->route->path, c.route);
        EXPECT_EQ(match->pathParameters, c.parameters);
    }
}

TEST(AppRoutes, BuildsTheLocationOfANamedRoute)
{
    EXPECT_EQ(AppRoutes::locationOf(QStringLiteral("students")), QStringLiteral("/students"));
    // The slash inside the value must become %2F. Left as it is, it would split the id into two
    // segments and /students/:id would no longer match.
    EXPECT_EQ(AppRoutes::locationOf(QStringLiteral("studentDetails"), { { "id", "a b/c" } }),
        QStringLiteral("/students/a%20b%2Fc"));
    EXPECT_EQ(AppRoutes::locationOf(QStringLiteral("takeAttendance")), QStringLiteral("/attendance/take"));
    // A missing parameter throws instead of leaving :id in the location.
    EXPECT_THROW(AppRoutes::locationOf(QStringLiteral("studentDetails")), std::invalid_argument);
    EXPECT_THROW(AppRoutes::locationOf(QStringLiteral("nowhere")), std::invalid_argument);
    // Routes may have an empty name, so an empty name must be rejected and not find one of them.
    EXPECT_THROW(AppRoutes::locationOf(QString()), std::invalid_argument);
}

TEST(AppRoutes, KeepsNamesUniqueAndParentsInTheTable)
{
    QSet<QString> names;
    for (const RouteDefinition &route : AppRoutes::all()) {
        SCOPED_TRACE(route.path.toStdString());
        // Unnamed routes are left out, as several of them would otherwise count as duplicates.
        if (!route.name.isEmpty()) {
            EXPECT_FALSE(names.contains(route.name));
            names.insert(route.name);
        }
        if (!route.parent.isEmpty()) {
            const RouteDefinition *parent = AppRoutes::byPath(route.parent);
            // byPath() gives a null pointer for an unknown path, and the parent is dereferenced
            // below, so the test has to stop here.
            ASSERT_NE(parent, nullptr);
            // The added slash makes the parent end at a segment border: /students is no parent of
            // /studentsx. It also rules out / as the parent of /students, since the prefix would
            // be two slashes.
            EXPECT_TRUE(route.path.startsWith(route.parent + u'/'));
            // A parent's path holds no parameter, so it can be used as a location without values
            // to fill in.
            EXPECT_FALSE(parent->path.contains(u':'));
        }
        if (!route.redirectTo.isEmpty()) {
            EXPECT_TRUE(AppRoutes::match(route.redirectTo).has_value());
        }
    }
}
