#include "app/kestrova_app.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "app/app_scope.h"
#include "core/database/app_database.h"
#include "core/l10n/app_strings.h"
#include "core/providers/settings_provider.h"
#include "core/routing/app_router.h"
#include "core/sync/sync_service.h"
#include "core/theme/theme_manager.h"
#include "core/utils/screen_util.h"
#include "platform/key_value_store.h"
#include "platform/service_locator.h"
#include "support/test_environment.h"

namespace {

// The root view over a real database and sync engine, as start-up leaves them registered.
class RootViewTest : public ::testing::Test
{
protected:
    RootViewTest()
    {
        auto database = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + QStringLiteral("/root.sqlite"));
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
        ServiceLocator::instance().registerSingleton<SyncService>(std::make_shared<SyncService>(*database));
    }

    std::unique_ptr<KestrovaApp> show(int width = 1280)
    {
        auto app = std::make_unique<KestrovaApp>();
        app->resize(width, 800);
        app->show();
        QApplication::processEvents();
        return app;
    }
};

} // namespace

TEST_F(RootViewTest, StartsInArabicRightToLeftAndLightOnTheSignInRoute)
{
    auto app = show();
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(AppStrings::of().isArabic());
    EXPECT_FALSE(ThemeManager::instance().isDark());
    EXPECT_EQ(app->router().location(), QStringLiteral("/login"));
}

TEST_F(RootViewTest, AppliesTheSavedThemeAndLanguage)
{
    KeyValueStore::instance().setBool(QStringLiteral("is_dark_mode"), true);
    KeyValueStore::instance().setString(QStringLiteral("language_code"), QStringLiteral("en"));
    auto app = show();
    EXPECT_TRUE(ThemeManager::instance().isDark());
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(AppStrings::of().isArabic());
}

TEST_F(RootViewTest, FollowsChangedSettingsWithoutRebuildingTheRoutes)
{
    auto app = show();
    AppRouter *router = &app->router();
    router->go(QStringLiteral("/signup"));

    SettingsProvider &settings = app->scope().settings();
    settings.setLocale(QStringLiteral("en"));
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(AppStrings::of().isArabic());
    settings.toggleTheme(true);
    EXPECT_TRUE(ThemeManager::instance().isDark());
    settings.setLocale(QStringLiteral("ar"));
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);

    EXPECT_EQ(&app->router(), router);
    EXPECT_EQ(router->location(), QStringLiteral("/signup"));
}

TEST_F(RootViewTest, PicksTheDesignSizeByTheWindowsWidth)
{
    auto app = show();
    const struct
    {
        int width;
        QSize designSize;
    } cases[] = {
        {599, {390, 844}},
        {600, {800, 1280}},
        {1199, {800, 1280}},
        {1200, {1440, 900}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        app->resize(c.width, 800);
        QApplication::processEvents();
        EXPECT_EQ(ScreenUtil::instance().metrics().designSize, c.designSize);
    }
}
