/*
 * Drives the top bar with clicks and keys and checks what it shows and reports: the avatar's
 * initial, the user menu, the narrow layout and the names of its buttons. Child widgets are looked
 * up by object name, so renaming one breaks these tests even if the bar looks the same. BarWindow
 * supplies a window with room for the menu, and a choice made there is observed through the
 * menuActionChosen signal. Where a test sets a language or theme, it does so before building the
 * bar.
 */
#include "app/shell/shell_top_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/l10n/app_strings.h"
#include "core/theme/theme_manager.h"
#include "shared/widgets/widget_test_support.h"
#include "support/accessibility_tree.h"
#include "support/missing_widget.h"
#include "support/qt_printers.h"
#include "support/readability.h"
#include "support/real_time_limit.h"

// The initial is one character as a reader sees it, not one QChar. "e" with its combining accent
// takes two code units and the thumb with its skin tone takes four, so cutting after the first
// unit would lose the accent or leave half a surrogate pair. An empty name gives "م" instead of an
// empty avatar.
TEST(ShellTopBar, TakesTheWholeFirstCharacterOfTheNameForTheAvatar)
{
    const struct
    {
        const char *name;
        QString text;
        QString initial;
    } cases[] = {
        { "arabic name", QStringLiteral("سارة"), QStringLiteral("س") },
        { "combined character", QStringLiteral("e\u0301milie"), QStringLiteral("e\u0301") },
        { "emoji with a modifier", QStringLiteral("👍🏽 Omar"), QStringLiteral("👍🏽") },
        { "latin", QStringLiteral("Omar"), QStringLiteral("O") },
        { "empty", QString(), QStringLiteral("م") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShellTopBar::initialOf(c.text), c.initial);
    }
}

namespace {

// A window with the bar at its top and room below it for the user menu, which opens inside it.
struct BarWindow
{
    BarWindow()
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(bar);
        // The stretch takes up the spare height, which keeps the bar at the top and leaves the
        // rest of the 400 pixels free for the menu.
        column->addStretch(1);
        window.resize(1000, 400);
        window.show();
    }
    QWidget window;
    // The window owns the bar as its parent, so nothing deletes it here. It must stay declared
    // after window, since members are initialised in order and the window has to exist first.
    ShellTopBar *bar = new ShellTopBar(&window);
};

} // namespace

// Opens the menu twice on the same bar, first with nothing optional offered and then with
// everything. Logout is present both times because setMenuOffers has no say over it.
TEST(ShellTopBar, ReportsTheMenuEntryChosenAndLeavesOutWhatIsNotOffered)
{
    BarWindow frame;
    ShellTopBar &bar = *frame.bar;
    QApplication::processEvents();
    QSignalSpy chosen(&bar, &ShellTopBar::menuActionChosen);

    bar.setMenuOffers(false, false);
    QTest::mouseClick(required(bar.findChild<QPushButton *>(QStringLiteral("shellUserButton")),
                          "QPushButton \"shellUserButton\"", &bar),
        Qt::LeftButton);
    ASSERT_NE(bar.userMenu(), nullptr);
    EXPECT_EQ(bar.userMenu()->values(), QStringList { "logout" });
    // Logout alone has nothing to be set apart from, so the divider must be missing as well.
    EXPECT_EQ(bar.userMenu()->findChild<QFrame *>(QStringLiteral("userMenuDivider")), nullptr);
    // The first menu is closed before the offers change, so the next click opens a menu with the
    // new entries instead of meeting one that is still open.
    bar.userMenu()->close();

    bar.setMenuOffers(true, true);
    QTest::mouseClick(required(bar.findChild<QPushButton *>(QStringLiteral("shellUserButton")),
                          "QPushButton \"shellUserButton\"", &bar),
        Qt::LeftButton);
    UserMenu *menu = bar.userMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->values(), (QStringList { "profile", "settings", "logout" }));
    QStringList labels;
    for (QPushButton *entry : menu->findChildren<QPushButton *>())
        labels << entry->text();
    EXPECT_EQ(labels, (QStringList { "الملف الشخصي", "الإعدادات", "تسجيل الخروج" }));
    // 56 below the top of the button it opened from (the window system may nudge it further).
    const QPoint anchor = required(bar.findChild<QPushButton *>(QStringLiteral("shellUserButton")),
        "QPushButton \"shellUserButton\"", &bar)
                              ->mapToGlobal(QPoint());
    // Both points are in screen coordinates, so the bar's place in the window does not matter: a
    // button whose top is at 100 puts the menu's top at 156.
    EXPECT_EQ(menu->mapToGlobal(QPoint()).y(), anchor.y() + ShellTopBar::menuOffset);
    EXPECT_EQ(menu->window(), bar.window())
        << "the menu is part of the window, where a screen reader finds it";

    QTest::mouseClick(required(menu->findChild<QPushButton *>(QStringLiteral("userMenu_settings")),
                          "QPushButton \"userMenu_settings\"", menu),
        Qt::LeftButton);
    // The spy has been listening since before the first opening. Exactly one signal therefore also
    // shows that closing the first menu reported nothing.
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), QStringLiteral("settings"));
    EXPECT_FALSE(menu->isVisible());
}

// The same bar goes from the wide to the narrow form. The test switches it by calling setMobile
// and leaves the width it asked for at 1000, so the change comes from the call and not from a
// resize.
TEST(ShellTopBar, ShowsTheAvatarAloneAndAMenuButtonOnNarrowWindows)
{
    ShellTopBar bar;
    bar.setUser({ QStringLiteral("سارة أحمد"), QStringLiteral("معلم مستقل") });
    bar.setCenterName(QStringLiteral("مركز النور"));
    bar.resize(1000, 80);
    bar.show();
    EXPECT_TRUE(
        required(bar.findChild<QLabel *>(QStringLiteral("shellUserName")), "QLabel \"shellUserName\"", &bar)
            ->isVisible());
    EXPECT_TRUE(
        required(bar.findChild<QLabel *>(QStringLiteral("shellGreeting")), "QLabel \"shellGreeting\"", &bar)
            ->isVisible());
    EXPECT_EQ(bar.findChild<QWidget *>(QStringLiteral("shellMenuButton")), nullptr);

    bar.setMobile(true);
    QApplication::processEvents();
    EXPECT_EQ(bar.height(), ShellTopBar::mobileHeight);
    // findChild finds hidden widgets too, so a null result means that the label has left the bar's
    // widget tree, not merely that it is invisible.
    EXPECT_EQ(bar.findChild<QLabel *>(QStringLiteral("shellUserName")), nullptr);
    EXPECT_EQ(bar.findChild<QLabel *>(QStringLiteral("shellGreeting")), nullptr);
    EXPECT_EQ(required(bar.findChild<QLabel *>(QStringLiteral("shellAvatar")), "QLabel \"shellAvatar\"", &bar)
                  ->text(),
        QStringLiteral("س"));
    EXPECT_EQ(required(bar.findChild<QLabel *>(QStringLiteral("shellCenterName")),
                  "QLabel \"shellCenterName\"", &bar)
                  ->text(),
        QStringLiteral("مركز النور"));
    QSignalSpy drawer(&bar, &ShellTopBar::drawerRequested);
    QTest::mouseClick(required(bar.findChild<QAbstractButton *>(QStringLiteral("shellMenuButton")),
                          "QAbstractButton \"shellMenuButton\"", &bar),
        Qt::LeftButton);
    EXPECT_EQ(drawer.size(), 1);
}

// The bell's and the messages' tooltips say what a screen reader says of them, in the language
// shown.
TEST(ShellTopBar, TheActionButtonsTooltipsAreTheirNamesInTheLanguageShown)
{
    const struct
    {
        const char *language;
        QString notifications;
        QString messages;
    } cases[] = {
        { "en", QStringLiteral("Notifications"), QStringLiteral("Messages") },
        { "ar", QStringLiteral("الإشعارات"), QStringLiteral("الرسائل") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set before the bar is built, and each case builds a new one, so this
        // covers the texts a bar starts with and not a change of language while it is shown.
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(c.language)));
        BarWindow frame;
        const struct
        {
            const char *button;
            QString name;
        } buttons[] = {
            { "shellNotificationsButton", c.notifications },
            { "shellMessagesButton", c.messages },
        };
        for (const auto &b : buttons) {
            SCOPED_TRACE(b.button);
            QWidget *button = required(frame.bar->findChild<QWidget *>(QString::fromLatin1(b.button)),
                QString::fromLatin1(b.button), frame.bar);
            // The accessible name and the tooltip are held against the same expected string, so
            // changing one without the other fails here.
            EXPECT_EQ(AccessibilityTree::nameOf(button), b.name);
            EXPECT_EQ(button->toolTip(), b.name);
        }
    }
}

TEST(ShellTopBar, EveryUserMenuEntryReadsClearlyOnTheMenuInBothThemes)
{
    for (const ThemeMode mode : { ThemeMode::light, ThemeMode::dark }) {
        const bool dark = mode == ThemeMode::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        ThemeManager::instance().setThemeMode(mode);
        BarWindow frame;
        ShellTopBar &bar = *frame.bar;
        // The bar is told about the theme separately from ThemeManager, so both have to be given
        // the same mode or the menu would be read in a mixture of the two.
        bar.setDark(dark);
        bar.setUser({ QStringLiteral("سارة أحمد"), QStringLiteral("معلم مستقل") });
        QApplication::processEvents();
        QTest::mouseClick(required(bar.findChild<QPushButton *>(QStringLiteral("shellUserButton")),
                              "QPushButton \"shellUserButton\"", &bar),
            Qt::LeftButton);
        UserMenu *menu = bar.userMenu();
        ASSERT_NE(menu, nullptr);
        QApplication::processEvents();

        const QList<TextReading> readings = readTexts(menu);
        // One reading each for profile, settings and logout, which a bar offers without any call
        // to setMenuOffers. An empty list would pass the loop below without checking anything, so
        // the count is asserted first.
        ASSERT_EQ(readings.size(), 3);
        for (const TextReading &reading : readings)
            EXPECT_GE(reading.contrast, 4.5) << reading.text.toStdString();
        // Hovering an entry keeps it readable.
        auto *settings = menu->findChild<QPushButton *>(QStringLiteral("userMenu_settings"));
        // The pointer is moved onto the entry and the events are processed before it is read
        // again, so the second reading is of the hovered look.
        QTest::mouseMove(settings);
        QApplication::processEvents();
        EXPECT_GE(readText(settings).contrast, 4.5);
        menu->grab().save(testOutputDir(QStringLiteral("shell"))
            + QStringLiteral("/user_menu_%1.png")
                  .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        menu->close();
    }
}

// Reached with the keyboard alone, and found by a screen reader walking the window's tree.
TEST(ShellTopBar, TheUserMenuOpensFromTheKeyboardInsideTheWindowsAccessibilityTree)
{
    BarWindow frame;
    ShellTopBar &bar = *frame.bar;
    frame.window.activateWindow();
    // Keyboard focus is reported only for the active window, so the focus checks below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame.window));
    QSignalSpy chosen(&bar, &ShellTopBar::menuActionChosen);
    auto *button = required(bar.findChild<QPushButton *>(QStringLiteral("shellUserButton")),
        "QPushButton \"shellUserButton\"", &bar);
    // Names the widget that has the focus, or gives "(none)" when there is none, so that a lost
    // focus shows up as a failed comparison and not as a null dereference.
    const auto focused = [] {
        QWidget *widget = QApplication::focusWidget();
        return widget ? widget->objectName() : QStringLiteral("(none)");
    };

    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    UserMenu *menu = required(bar.userMenu(), "the user menu", &bar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, RealTimeLimit::of(5'000)));
    EXPECT_TRUE(AccessibilityTree::reaches(menu)) << "a screen reader walking the window finds the menu";
    EXPECT_FALSE(AccessibilityTree::nameOf(menu).isEmpty());
    EXPECT_EQ(focused(), "userMenu_profile");
    // The focus starts on profile. Down takes it to settings, the first Up back to profile, and
    // the second Up past the first entry round to logout, the last one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(focused(), "userMenu_settings");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(focused(), "userMenu_logout") << "the arrows go round";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(focused(), "shellUserButton") << "Escape gives the focus back to where the menu came from";
    // Moving through the entries and leaving with Escape must report nothing. The count of 1
    // further down relies on the spy still being empty here.
    EXPECT_TRUE(chosen.isEmpty());

    QTest::keyClick(button, Qt::Key_Space);
    // The menu is asked for again after each opening, as the pointer from the one before may no
    // longer be the menu that is open.
    menu = required(bar.userMenu(), "the user menu", &bar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, RealTimeLimit::of(5'000)));
    // A newly opened menu starts on profile again, so one Down reaches settings and Return chooses
    // it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), QStringLiteral("settings"));
    EXPECT_FALSE(menu->isVisible());

    // A press outside closes it, as a pop-up's does.
    QTest::keyClick(button, Qt::Key_Space);
    menu = required(bar.userMenu(), "the user menu", &bar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, RealTimeLimit::of(5'000)));
    // The point is 10 pixels in from the left and 10 up from the bottom of the 1000 by 400 window,
    // in the free space well below the bar. The count stays at 1 afterwards because closing this
    // way chooses nothing.
    QTest::mouseClick(&frame.window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 390));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(chosen.size(), 1);
}
