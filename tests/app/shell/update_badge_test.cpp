/*
 * Checks that the updater's badge appears in the shell's top bar after an update check has found a
 * release, and that it keeps its place when the bar changes layout. The fixture puts one release
 * row into the fake backend and gives the bar an indicator built on the test's own cubit. Both
 * tests go online before they run checkForUpdates() on that cubit, and only then expect the badge.
 */
#include "app/shell/shell_top_bar.h"

#include <QHBoxLayout>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/constants/app_config.h"
#include "core/offline/network_monitor.h"
#include "core/theme/theme_manager.h"
#include "features/updater/bloc/update_cubit.h"
#include "features/updater/data/data_sources/update_local_data_source_impl.h"
#include "features/updater/data/data_sources/update_remote_data_source_impl.h"
#include "features/updater/data/repositories/update_repository_impl.h"
#include "features/updater/presentation/update_indicator.h"
#include "support/await.h"
#include "support/screen_test.h"

namespace {

// The top bar with the updater's badge, over the fake backend's releases.
class UpdateBadgeTest : public ScreenWindowTest
{
protected:
    UpdateBadgeTest()
    {
        fake.table("app_versions")
            .setRows({ QJsonObject { { "id", "r-1.0.13+2" }, { "version", "1.0.13+2" },
                { "platform", AppConfig::updatePlatformKey() }, { "is_mandatory", true },
                { "download_url", "https://downloads.example/Setup.exe" },
                { "checksum", QString(64, QLatin1Char('a')) }, { "file_size", 5242880 },
                { "created_at", "2026-01-10T09:00:00Z" } } });
        bar->setUser({ QStringLiteral("مدير السنتر"), QStringLiteral("معلم مستقل") });
        bar->setUpdateIndicator(new UpdateIndicator(cubit));
        window.layout()->addWidget(bar);
        // isVisible() is false for every child of a hidden window, so without this the badge could
        // not count as shown, and the check that it starts hidden would prove nothing.
        window.show();
    }

    // Searched for on each call, so no pointer is kept across a change of layout; null when the
    // bar holds no indicator.
    UpdateIndicator *badge() const { return bar->findChild<UpdateIndicator *>(); }

    // Whether the badge stands in the bar's row just before the notifications button.
    bool badgeBesideNotifications() const
    {
        auto *notifications = bar->findChild<QToolButton *>(QStringLiteral("shellNotificationsButton"));
        if (!badge() || !notifications || !badge()->isVisible())
            return false;
        auto *row = qobject_cast<QHBoxLayout *>(notifications->parentWidget()->layout());
        // indexOf() gives -1 for a widget outside the row, and -1 + 1 would match a notifications
        // button at index 0, hence the separate test for >= 0.
        return row && row->indexOf(badge()) >= 0 && row->indexOf(badge()) + 1 == row->indexOf(notifications);
    }

    UpdateCubit cubit { std::make_unique<UpdateRepositoryImpl>(std::make_unique<UpdateRemoteDataSourceImpl>(),
                            std::make_unique<UpdateLocalDataSourceImpl>()),
        NetworkMonitor::instance() };
    ShellTopBar *bar = new ShellTopBar;
};

} // namespace

TEST_F(UpdateBadgeTest, ShowsBesideTheNotificationsInTheNarrowAndTheWideBar)
{
    settle();
    EXPECT_FALSE(badge()->isVisible());
    setOnline(true);
    await(cubit.checkForUpdates());
    settle();
    // Also proves that badge() is not null before its label is read.
    ASSERT_TRUE(badgeBesideNotifications());
    EXPECT_EQ(badge()->label(), "تحديث جديد v1.0.13+2");

    resize(500);
    bar->setMobile(true);
    settle();
    EXPECT_TRUE(badgeBesideNotifications()) << "the narrow bar";
    EXPECT_EQ(badge()->label(), "تحديث جديد v1.0.13+2");

    resize(1280);
    bar->setMobile(false);
    bar->setDark(true);
    settle();
    EXPECT_TRUE(badgeBesideNotifications()) << "the wide bar, rebuilt";
}

TEST_F(UpdateBadgeTest, RendersInTheTopBarWithNothingCut)
{
    setOnline(true);
    await(cubit.checkForUpdates());
    resize(1280, 120);
    // The theme is read inside the callback, so the bar takes the one in force at the moment it is
    // asked for.
    renderAll("updater", "top_bar_badge", [this]() -> QWidget * {
        bar->setDark(ThemeManager::instance().isDark());
        return bar;
    });
}
