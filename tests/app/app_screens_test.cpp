/*
 * Builds pages straight from the screen table, without a router, and checks what the price list
 * screen makes of the loosely typed extra value a route can carry. The fixture registers a
 * database and a sync service, then makes the scope that the table's build functions take. Each
 * case sends one extra through build() and reads the result back from the finished widget.
 */
#include "app/app_screens.h"

#include <QVariantHash>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

#include "app/app_scope.h"
#include "core/database/app_database.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "core/sync/sync_service.h"
#include "features/settings/presentation/course_prices_screen.h"
#include "platform/service_locator.h"
#include "support/missing_widget.h"
#include "support/qt_printers.h"
#include "support/test_environment.h"

namespace {

class AppScreensTest : public ::testing::Test
{
protected:
    AppScreensTest()
    {
        // Registration comes before the scope is made, so a lookup during the scope's construction
        // already finds both services.
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
        ServiceLocator::instance().registerSingleton<SyncService>(sync);
        scope = std::make_unique<AppScope>();
    }

    // The page the screen table builds for `path` with `extra`.
    std::unique_ptr<QWidget> build(const QString &path, const QVariant &extra = {})
    {
        // Paths are compared literally and the first match wins. A path without an entry throws,
        // so a missing screen never reaches the caller as a null page.
        for (const AppScreens::Entry &entry : AppScreens::all()) {
            if (entry.path == path)
                return std::unique_ptr<QWidget>(entry.build(*scope, RouteRequest { path, {}, extra }));
        }
        throw MissingWidget(QStringLiteral("a screen for ") + path, nullptr);
    }

    // Declaration order matters: the sync service is built from this database, and destruction
    // runs backwards, scope first.
    std::shared_ptr<AppDatabase> database
        = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + QStringLiteral("/screens.sqlite"));
    std::shared_ptr<SyncService> sync = std::make_shared<SyncService>(*database);
    std::unique_ptr<AppScope> scope;
};

} // namespace

TEST_F(AppScreensTest, ThePriceListOpensForTheSubjectItsExtraMapNames)
{
    const struct
    {
        const char *name;
        QVariant extra;
        std::optional<QString> subject;
        bool autoOpen;
    } cases[] = {
        { "from the settings", {}, std::nullopt, false },
        { "from a subject", QVariantMap { { "preselectedSubject", "Math" }, { "autoOpenAddDialog", true } },
            "Math", true },
        { "a hash works alike",
            QVariantHash { { "preselectedSubject", "Math" }, { "autoOpenAddDialog", true } }, "Math", true },
        { "only a true flag opens the dialog",
            QVariantMap { { "preselectedSubject", "Math" }, { "autoOpenAddDialog", "yes" } }, "Math", false },
        { "an empty subject is none",
            QVariantMap { { "preselectedSubject", "" }, { "autoOpenAddDialog", true } }, std::nullopt, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> page = build(AppRoutes::coursePrices, c.extra);
        auto *screen = qobject_cast<CoursePricesScreen *>(page.get());
        // Stops the whole test, not just this case, because the next lines dereference the
        // pointer.
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->preselectedSubject(), c.subject);
        EXPECT_EQ(screen->autoOpenAddDialog(), c.autoOpen);
    }
}
