/*
 * Checks how the notices bar takes messages from SyncService, shows them in the current language
 * and drops them when dismissed. A notice given to tellUser reaches the bar whether it was told
 * before the bar existed or while the bar is on show. Once shown, it is no longer waiting in the
 * service, and the bar alone holds the list until it is dismissed.
 */
#include "app/shell/sync_notices_bar.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "core/database/app_database.h"
#include "core/l10n/app_strings.h"
#include "core/sync/sync_service.h"
#include "support/missing_widget.h"
#include "support/qt_printers.h"
#include "support/test_environment.h"

namespace {

class SyncNoticesBarTest : public ::testing::Test
{
protected:
    // The locale is shared by the whole process and the language test ends in English, so it is
    // set back to Arabic after each test.
    ~SyncNoticesBarTest() override { AppStrings::setCurrentLocale(QLocale(QLocale::Arabic)); }

    // The bar in a window, as the shell holds it above its screens.
    std::unique_ptr<SyncNoticesBar> showBar()
    {
        // The caller owns the bar although the window is its parent. Held in a local of the test,
        // it is destroyed before the fixture's window, so the window does not delete it a second
        // time.
        auto bar = std::make_unique<SyncNoticesBar>(sync, &window);
        window.resize(900, 160);
        window.show();
        QApplication::processEvents();
        return bar;
    }

    static void dismiss(SyncNoticesBar &bar)
    {
        QTest::mouseClick(required(bar.findChild<QPushButton *>(QStringLiteral("syncNoticesDismiss")),
                              "QPushButton \"syncNoticesDismiss\"", &bar),
            Qt::LeftButton);
        QApplication::processEvents();
    }

    const SyncNotice phone { QStringLiteral("لم يُطبَّق تعديل رقم الهاتف"),
        QStringLiteral("The phone change was not applied") };
    const SyncNotice address { QStringLiteral("لم يُطبَّق تعديل العنوان"),
        QStringLiteral("The address change was not applied") };
    QWidget window;
    AppDatabase database { TestEnvironment::tempPath() + QStringLiteral("/notices.sqlite") };
    // Built on database, so it must stay declared after it; members are destroyed in reverse
    // order, which ends the service first.
    SyncService sync { database };
};

} // namespace

TEST_F(SyncNoticesBarTest, ShowsWhatARunCouldNotApplyInTheUsersLanguageUntilDismissed)
{
    const struct
    {
        const char *name;
        QLocale locale;
        QString first, second, dismiss;
    } cases[] = {
        { "Arabic", QLocale(QLocale::Arabic), phone.arabic, address.arabic, QStringLiteral("حسناً") },
        { "English", QLocale(QLocale::English), phone.english, address.english, QStringLiteral("Dismiss") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppStrings::setCurrentLocale(c.locale);
        // Told while no screen was there to show it: kept for the first bar.
        sync.tellUser(phone);
        // Each language gets a new bar on the same service. The notice still on show at the end of
        // a round goes away with its bar, so the next round starts with phone alone.
        const std::unique_ptr<SyncNoticesBar> bar = showBar();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->text(), c.first);
        EXPECT_EQ(required(bar->findChild<QPushButton *>(QStringLiteral("syncNoticesDismiss")),
                      "QPushButton \"syncNoticesDismiss\"", bar.get())
                      ->text(),
            c.dismiss);

        sync.tellUser(address);
        EXPECT_EQ(bar->text(), c.first + QLatin1Char('\n') + c.second) << "a later one joins the list";
        EXPECT_TRUE(sync.takeUserNotices().isEmpty()) << "each is shown once";

        dismiss(*bar);
        EXPECT_FALSE(bar->isVisible());
        // The same notice told again after a dismissal is shown again, and by itself: dismissing
        // empties the list but does not silence that text for later.
        sync.tellUser(address);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->text(), c.second) << "what was dismissed stays away";
    }
}

TEST_F(SyncNoticesBarTest, StaysHiddenWhileThereIsNothingToTell)
{
    const std::unique_ptr<SyncNoticesBar> bar = showBar();
    // The window itself is on show here, so the bar must be hidden on its own account.
    EXPECT_FALSE(bar->isVisible());
}
