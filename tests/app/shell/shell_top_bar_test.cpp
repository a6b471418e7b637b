#include "app/shell/shell_top_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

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
    QTest::mouseClick(bar.findChild<QPushButton *>(QStringLiteral("shellUserButton")), Qt::LeftButton);
    ASSERT_NE(bar.userMenu(), nullptr);
    EXPECT_EQ(bar.userMenu()->values(), QStringList{"logout"});
    EXPECT_EQ(bar.userMenu()->findChild<QFrame *>(QStringLiteral("userMenuDivider")), nullptr);
    bar.userMenu()->close();

    bar.setMenuOffers(true, true);
    QTest::mouseClick(bar.findChild<QPushButton *>(QStringLiteral("shellUserButton")), Qt::LeftButton);
    UserMenu *menu = bar.userMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->values(), (QStringList{"profile", "settings", "logout"}));
    QStringList labels;
    for (QPushButton *entry : menu->findChildren<QPushButton *>())
        labels << entry->text();
    EXPECT_EQ(labels, (QStringList{"الملف الشخصي", "الإعدادات", "تسجيل الخروج"}));
    // 56 below the top of the button it opened from (the window system may nudge it further).
    const QPoint anchor = bar.findChild<QPushButton *>(QStringLiteral("shellUserButton"))->mapToGlobal(QPoint());
    EXPECT_GE(menu->pos().y(), anchor.y() + ShellTopBar::menuOffset);
    EXPECT_LE(menu->pos().y(), anchor.y() + ShellTopBar::menuOffset + 4);

    QTest::mouseClick(menu->findChild<QPushButton *>(QStringLiteral("userMenu_settings")), Qt::LeftButton);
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
    EXPECT_TRUE(bar.findChild<QLabel *>(QStringLiteral("shellUserName"))->isVisible());
    EXPECT_TRUE(bar.findChild<QLabel *>(QStringLiteral("shellGreeting"))->isVisible());
    EXPECT_EQ(bar.findChild<QWidget *>(QStringLiteral("shellMenuButton")), nullptr);

    bar.setMobile(true);
    QApplication::processEvents();
    EXPECT_EQ(bar.height(), ShellTopBar::mobileHeight);
    EXPECT_EQ(bar.findChild<QLabel *>(QStringLiteral("shellUserName")), nullptr);
    EXPECT_EQ(bar.findChild<QLabel *>(QStringLiteral("shellGreeting")), nullptr);
    EXPECT_EQ(bar.findChild<QLabel *>(QStringLiteral("shellAvatar"))->text(), QStringLiteral("س"));
    EXPECT_EQ(bar.findChild<QLabel *>(QStringLiteral("shellCenterName"))->text(), QStringLiteral("مركز النور"));
    QSignalSpy drawer(&bar, &ShellTopBar::drawerRequested);
    QTest::mouseClick(bar.findChild<QAbstractButton *>(QStringLiteral("shellMenuButton")), Qt::LeftButton);
    EXPECT_EQ(drawer.size(), 1);
}
