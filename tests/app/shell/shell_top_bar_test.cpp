#include "app/shell/shell_top_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/theme/theme_manager.h"
#include "shared/widgets/widget_test_support.h"
#include "support/missing_widget.h"
#include "support/qt_printers.h"
#include "support/readability.h"

TEST(ShellTopBar, TakesTheWholeFirstCharacterOfTheNameForTheAvatar)
{
    const struct
    {
        const char *name;
        QString text;
        QString initial;
    } cases[] = {
        {"arabic name", QStringLiteral("سارة"), QStringLiteral("س")},
        {"combined character", QStringLiteral("e\u0301milie"), QStringLiteral("e\u0301")},
        {"emoji with a modifier", QStringLiteral("👍🏽 Omar"), QStringLiteral("👍🏽")},
        {"latin", QStringLiteral("Omar"), QStringLiteral("O")},
        {"empty", QString(), QStringLiteral("م")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShellTopBar::initialOf(c.text), c.initial);
    }
}

TEST(ShellTopBar, ReportsTheMenuEntryChosenAndLeavesOutWhatIsNotOffered)
{
    ShellTopBar bar;
    bar.resize(1000, 80);
    bar.show();
    QApplication::processEvents();
    QSignalSpy chosen(&bar, &ShellTopBar::menuActionChosen);

    bar.setMenuOffers(false, false);
    QTest::mouseClick(required(bar.findChild<QPushButton *>(QStringLiteral("shellUserButton")),
                               "QPushButton \"shellUserButton\"", &bar), Qt::LeftButton);
    ASSERT_NE(bar.userMenu(), nullptr);
    EXPECT_EQ(bar.userMenu()->values(), QStringList{"logout"});
    EXPECT_EQ(bar.userMenu()->findChild<QFrame *>(QStringLiteral("userMenuDivider")), nullptr);
    bar.userMenu()->close();

    bar.setMenuOffers(true, true);
    QTest::mouseClick(required(bar.findChild<QPushButton *>(QStringLiteral("shellUserButton")),
                               "QPushButton \"shellUserButton\"", &bar), Qt::LeftButton);
    UserMenu *menu = bar.userMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->values(), (QStringList{"profile", "settings", "logout"}));
    QStringList labels;
    for (QPushButton *entry : menu->findChildren<QPushButton *>())
        labels << entry->text();
    EXPECT_EQ(labels, (QStringList{"الملف الشخصي", "الإعدادات", "تسجيل الخروج"}));
    // 56 below the top of the button it opened from (the window system may nudge it further).
    const QPoint anchor = required(bar.findChild<QPushButton *>(QStringLiteral("shellUserButton")),
                                   "QPushButton \"shellUserButton\"", &bar)->mapToGlobal(QPoint());
    EXPECT_GE(menu->pos().y(), anchor.y() + ShellTopBar::menuOffset);
    EXPECT_LE(menu->pos().y(), anchor.y() + ShellTopBar::menuOffset + 4);

    QTest::mouseClick(required(menu->findChild<QPushButton *>(QStringLiteral("userMenu_settings")),
                               "QPushButton \"userMenu_settings\"", menu), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), QStringLiteral("settings"));
    EXPECT_FALSE(menu->isVisible());
}

TEST(ShellTopBar, ShowsTheAvatarAloneAndAMenuButtonOnNarrowWindows)
{
    ShellTopBar bar;
    bar.setUser({QStringLiteral("سارة أحمد"), QStringLiteral("معلم مستقل")});
    bar.setCenterName(QStringLiteral("مركز النور"));
    bar.resize(1000, 80);
    bar.show();
    EXPECT_TRUE(required(bar.findChild<QLabel *>(QStringLiteral("shellUserName")),
                         "QLabel \"shellUserName\"", &bar)->isVisible());
    EXPECT_TRUE(required(bar.findChild<QLabel *>(QStringLiteral("shellGreeting")),
                         "QLabel \"shellGreeting\"", &bar)->isVisible());
    EXPECT_EQ(bar.findChild<QWidget *>(QStringLiteral("shellMenuButton")), nullptr);

    bar.setMobile(true);
    QApplication::processEvents();
    EXPECT_EQ(bar.height(), ShellTopBar::mobileHeight);
    EXPECT_EQ(bar.findChild<QLabel *>(QStringLiteral("shellUserName")), nullptr);
    EXPECT_EQ(bar.findChild<QLabel *>(QStringLiteral("shellGreeting")), nullptr);
    EXPECT_EQ(required(bar.findChild<QLabel *>(QStringLiteral("shellAvatar")),
                       "QLabel \"shellAvatar\"", &bar)->text(), QStringLiteral("س"));
    EXPECT_EQ(required(bar.findChild<QLabel *>(QStringLiteral("shellCenterName")),
                       "QLabel \"shellCenterName\"", &bar)->text(), QStringLiteral("مركز النور"));
    QSignalSpy drawer(&bar, &ShellTopBar::drawerRequested);
    QTest::mouseClick(required(bar.findChild<QAbstractButton *>(QStringLiteral("shellMenuButton")),
                               "QAbstractButton \"shellMenuButton\"", &bar), Qt::LeftButton);
    EXPECT_EQ(drawer.size(), 1);
}

TEST(ShellTopBar, EveryUserMenuEntryReadsClearlyOnTheMenuInBothThemes)
{
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        const bool dark = mode == ThemeMode::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        ThemeManager::instance().setThemeMode(mode);
        ShellTopBar bar;
        bar.setDark(dark);
        bar.setUser({QStringLiteral("سارة أحمد"), QStringLiteral("معلم مستقل")});
        bar.resize(1000, 80);
        bar.show();
        QApplication::processEvents();
        QTest::mouseClick(required(bar.findChild<QPushButton *>(QStringLiteral("shellUserButton")),
                                   "QPushButton \"shellUserButton\"", &bar), Qt::LeftButton);
        UserMenu *menu = bar.userMenu();
        ASSERT_NE(menu, nullptr);
        QApplication::processEvents();

        const QList<TextReading> readings = readTexts(menu);
        ASSERT_EQ(readings.size(), 3);
        for (const TextReading &reading : readings)
            EXPECT_GE(reading.contrast, 4.5) << reading.text.toStdString();
        // Hovering an entry keeps it readable.
        auto *settings = menu->findChild<QPushButton *>(QStringLiteral("userMenu_settings"));
        QTest::mouseMove(settings);
        QApplication::processEvents();
        EXPECT_GE(readText(settings).contrast, 4.5);
        menu->grab().save(testOutputDir(QStringLiteral("shell")) + QStringLiteral("/user_menu_%1.png")
                                                                      .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        menu->close();
    }
}
