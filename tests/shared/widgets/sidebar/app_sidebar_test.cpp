/*
 * Checks the application's sidebar from outside: which entries each role sees, in which language,
 * which entry is marked for a location, and which routes its clicks ask for. Widgets are mostly
 * found by object name, so the tests depend on those names staying as they are. The sidebar
 * reports clicks through signals and changes width only when setCollapsed is called, which a test
 * does itself or through a connected lambda. A test clock drives the width change, so a test can
 * stop part-way through it by advancing a chosen number of milliseconds.
 */
#include "shared/widgets/sidebar/app_sidebar.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <utility>

#include "support/accessibility_tree.h"
#include "support/missing_widget.h"
#include "support/qt_printers.h"

#include "core/l10n/app_strings.h"
#include "core/providers/role_access.h"
#include "platform/clock.h"
#include "shared/widgets/sidebar/sidebar_item.h"
#include "shared/widgets/sidebar/sidebar_menu.h"
#include "support/real_time_limit.h"

namespace {

// These two live at namespace scope so that a case table can hold references to them, as the
// toggle naming test does.
const AppStrings english { QLocale(QLocale::English) };
const AppStrings arabic { QLocale(QLocale::Arabic) };

// The entries the sidebar shows, top to bottom: a section header as "# title" (a collapsed one's bar
// as "#"), an item as its title. The help card that closes the list is neither; anything else
// is told by its class and name, so that it shows in the comparison.
QStringList shownEntries(const AppSidebar &sidebar)
{
    // The list follows the layout order, not the order of child objects, so comparing it also
    // checks the order on screen. If the entries container is not found, the loop does not run and
    // the result is an empty list, which fails against each expected menu.
    QStringList shown;
    auto *entries = sidebar.findChild<QWidget *>(QStringLiteral("sidebarEntries"));
    for (int i = 0; entries && i < entries->layout()->count(); ++i) {
        // Spacers and nested layouts have no widget, so they are skipped here and never reach the
        // comparison.
        QWidget *widget = entries->layout()->itemAt(i)->widget();
        if (!widget || widget->objectName() == u"sidebarHelp")
            continue;
        if (auto *item = qobject_cast<SidebarItem *>(widget))
            shown << required(item->findChild<QLabel *>(QStringLiteral("title")), "QLabel \"title\"", item)
                         ->text();
        else if (auto *label = qobject_cast<QLabel *>(widget);
                 label && label->objectName() == u"sectionHeader")
            shown << QStringLiteral("# ") + label->text();
        else if (widget->objectName() == u"sectionBar")
            shown << QStringLiteral("#");
        else
            shown << QStringLiteral("? %1 \"%2\"")
                         .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
    }
    return shown;
}

// Collects the key of each entry that is marked active and visible. Returning a list rather than a
// single key lets a test notice a second entry left marked. isVisible is true only once the
// sidebar itself is shown, so a sidebar that was never shown would give an empty list.
QStringList activeKeys(const AppSidebar &sidebar)
{
    QStringList keys;
    for (SidebarItem *item : sidebar.findChildren<SidebarItem *>()) {
        if (item->isVisible() && item->isActive())
            keys << item->item().key;
    }
    return keys;
}

// Starts each test with a shown sidebar in the owner's role, whose menu is the complete one, so
// that any entry can be looked up. The clock is declared before the sidebar on purpose: members
// are built in order and destroyed in reverse, so the test clock is in place for the sidebar's
// whole life.
class SidebarFixture : public ::testing::Test
{
protected:
    SidebarFixture()
    {
        sidebar.setRole(QStringLiteral("owner"));
        sidebar.show();
    }

    ScopedTestClock clock;
    AppSidebar sidebar;
};

} // namespace

// Runs all roles through one sidebar, so each case also checks that the previous role's entries
// are gone. The staff case comes first and the owner's next, which makes the menu shrink and then
// grow again. A header appears only with an item under it: the staff list has nothing of the
// system section, so that header is absent too.
TEST_F(SidebarFixture, ShowsEachRoleTheEntriesOfItsWorkAndDropsEmptySections)
{
    const QStringList wholeMenu { "الرئيسية", "# مكتب الاستقبال", "الطلاب", "التحصيل السريع",
        "المدفوعات والمصروفات", "الحضور", "# الإدارة الأكاديمية", "المواد", "المجموعات", "الجداول",
        "# الموارد والتحليلات", "المكتبة", "المبيعات والمخزن", "التقارير", "# النظام", "بحث...", "الإشعارات",
        "الإعدادات" };
    const QStringList staffMenu { "الرئيسية", "# مكتب الاستقبال", "الطلاب", "التحصيل السريع",
        "المدفوعات والمصروفات", "الحضور", "# الإدارة الأكاديمية", "الجداول" };
    const QStringList teacherMenu { "الرئيسية", "# مكتب الاستقبال", "الطلاب", "الحضور",
        "# الإدارة الأكاديمية", "المجموعات", "الجداول", "# النظام", "الإشعارات", "الإعدادات" };
    const QStringList accountantMenu { "الرئيسية", "# مكتب الاستقبال", "الطلاب", "التحصيل السريع",
        "المدفوعات والمصروفات", "# الموارد والتحليلات", "التقارير", "# النظام", "الإشعارات", "الإعدادات" };
    const QStringList coordinatorMenu { "الرئيسية", "# مكتب الاستقبال", "الطلاب", "التحصيل السريع", "الحضور",
        "# الإدارة الأكاديمية", "المجموعات", "الجداول", "# النظام", "الإشعارات", "الإعدادات" };
    // What a role that matches none of the known names gets. The empty role and "CENTER_STAFF"
    // both end here, so role names are compared with their case.
    const QStringList ownPagesOnly { "الرئيسية", "# النظام", "الإعدادات" };
    const struct
    {
        const char *role;
        QStringList shown;
    } cases[] = {
        { "center_staff", staffMenu },
        { "owner", wholeMenu },
        { "teacher", teacherMenu },
        { "reception", teacherMenu },
        { "accountant", accountantMenu },
        { "coordinator", coordinatorMenu },
        { "center_admin", wholeMenu },
        { "", ownPagesOnly },
        { "CENTER_STAFF", ownPagesOnly },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        sidebar.setRole(QString::fromLatin1(c.role));
        EXPECT_EQ(shownEntries(sidebar), c.shown);
    }
}

// Titles with an ampersand need care because Qt buttons read a single "&" in their text as the
// mark of a keyboard shortcut: it would vanish from the display and claim a key. The two entries
// checked closely are those whose English titles contain one.
TEST_F(SidebarFixture, SpeaksEnglishInEnglishWithEveryAmpersandShownAndNamed)
{
    sidebar.setStrings(english);
    EXPECT_EQ(shownEntries(sidebar),
        (QStringList { "Dashboard", "# Front Desk", "Students", "Quick Collection", "Payments & Expenses",
            "Attendance", "# Academic Management", "Subjects", "Groups", "Schedule",
            "# Resources & Analytics", "Library", "Inventory & Sales", "Reports", "# System", "Search...",
            "Notifications", "Settings" }));
    // What a screen reader announces, and no letter taken as a keyboard shortcut.
    for (const char *key : { "payments", "inventory" }) {
        SCOPED_TRACE(key);
        auto *item = sidebar.findChild<SidebarItem *>(QStringLiteral("sidebarItem_") + QLatin1String(key));
        ASSERT_NE(item, nullptr);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
        ASSERT_NE(accessible, nullptr);
        // The three checks belong together: the announced name equals the title, the title really
        // contains the "&", and no shortcut came out of it. Without the second, a title that lost
        // its ampersand would still pass.
        EXPECT_EQ(accessible->text(QAccessible::Name), item->title());
        EXPECT_TRUE(item->title().contains(u'&'));
        EXPECT_TRUE(item->shortcut().isEmpty());
    }
    EXPECT_EQ(required(sidebar.findChild<QPushButton *>(QStringLiteral("sidebarHelp")),
                  "QPushButton \"sidebarHelp\"", &sidebar)
                  ->toolTip(),
        QStringLiteral("Need Help?"));
    // Titles are resolved from the key alone, so the other two fields can stay empty. "rooms" and
    // "teachers" have titles although the owner's menu lists neither, and a key without a title
    // comes back unchanged instead of as blank text.
    EXPECT_EQ((SidebarMenuItem { "rooms", {}, {} }.getTitle(english)), QStringLiteral("Rooms"));
    EXPECT_EQ((SidebarMenuItem { "groups", {}, {} }.getTitle(arabic)), QStringLiteral("المجموعات"));
    EXPECT_EQ((SidebarMenuItem { "teachers", {}, {} }.getTitle(arabic)), QStringLiteral("المعلمين"));
    EXPECT_EQ((SidebarMenuItem { "unknownKey", {}, {} }.getTitle(arabic)), QStringLiteral("unknownKey"));
}

// The menu and the router decide access separately, through mayUseMenuKey and mayOpen. This test
// holds them together: an entry offered but refused on opening would be a dead end, and a page
// allowed but not offered would be hard to find. A new menu node is covered without editing the
// test, while a new role must be added to the list.
TEST(SidebarMenu, OffersEachRoleExactlyWhatTheRouterLetsItOpen)
{
    for (const char *role :
        { "owner", "accountant", "coordinator", "reception", "teacher", "center_staff", "guest" }) {
        SCOPED_TRACE(role);
        for (const SidebarNode &node : app_sidebar::sidebarNodes()) {
            // A node is a variant, and get_if gives null for one that is not an item, such as a
            // section header, which has no route to compare.
            const auto *item = std::get_if<SidebarMenuItem>(&node);
            if (!item)
                continue;
            SCOPED_TRACE(item->key.toStdString());
            // The assistants reach their notifications and settings from the top bar only.
            const bool fromTopBarOnly = QLatin1String(role) == RoleAccess::staffRole
                && (item->key == u"notifications" || item->key == u"settings");
            // For the staff role on "notifications", the right side is false even when mayOpen is
            // true, so the menu must withhold the entry. For other roles the two answers must
            // simply be equal.
            EXPECT_EQ(RoleAccess::mayUseMenuKey(QString::fromLatin1(role), item->key),
                RoleAccess::mayOpen(QString::fromLatin1(role), item->route) && !fromTopBarOnly);
        }
        EXPECT_TRUE(RoleAccess::mayOpen(QString::fromLatin1(role), app_sidebar::supportRoute));
    }
}

// An entry covers its own route and whatever follows it after a slash: "/students/add" marks
// "students", while "/studentsx" and "/students?page=2" mark nothing because the next character is
// not a slash. The root is matched exactly, otherwise "dashboard" would be marked for every
// location.
TEST_F(SidebarFixture, MarksTheEntryOfTheLocationAndTheLocationsBelowIt)
{
    const struct
    {
        QString location;
        QStringList active;
    } cases[] = {
        { "/", { "dashboard" } },
        { "/students", { "students" } },
        { "/students/add", { "students" } },
        { "/students/3f2a-11", { "students" } },
        { "/settings/users", { "settings" } },
        { "/reports/analytics", { "reports" } },
        { "/attendance/take", { "attendance" } },
        { "/financial-insights", {} },
        { "/students?page=2", {} },
        { "/studentsx", {} },
        { "/profile", {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        // The same sidebar moves from one location to the next, so each step must also clear the
        // former mark: after "/attendance/take", the location "/financial-insights" has to leave
        // the list empty.
        sidebar.setLocation(c.location);
        EXPECT_EQ(activeKeys(sidebar), c.active);
    }
}

// The badge shows the number itself from 1 to 9 and "9+" from 10 upwards. Zero and negative counts
// hide it, so -3 behaves like 0.
TEST_F(SidebarFixture, ShowsTheUnreadCountOnTheNotificationsEntryOnly)
{
    const struct
    {
        int count;
        QString badge; // empty: hidden
    } cases[] = { { 0, "" }, { 1, "1" }, { 9, "9" }, { 10, "9+" }, { 250, "9+" }, { -3, "" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        sidebar.setUnreadCount(c.count);
        auto *badge = sidebar.itemFor(QStringLiteral("notifications"))
                          ->findChild<QLabel *>(QStringLiteral("unreadBadge"));
        EXPECT_EQ(badge->isVisible(), !c.badge.isEmpty());
        if (!c.badge.isEmpty()) {
            EXPECT_EQ(badge->text(), c.badge);
        }
        // Another entry has a badge label as well, so it must be checked for staying hidden and
        // not for being absent.
        EXPECT_FALSE(sidebar.itemFor(QStringLiteral("students"))
                         ->findChild<QLabel *>(QStringLiteral("unreadBadge"))
                         ->isVisible());
    }
}

// The sidebar does not navigate; it emits the route and leaves the move to whoever listens. The
// help button goes through the same signal as the entries, so one listener serves both.
TEST_F(SidebarFixture, AsksForTheRouteOfTheEntryClicked)
{
    QSignalSpy requests(&sidebar, &AppSidebar::navigationRequested);
    QTest::mouseClick(sidebar.itemFor(QStringLiteral("students")), Qt::LeftButton);
    QTest::mouseClick(sidebar.itemFor(QStringLiteral("dashboard")), Qt::LeftButton);
    QTest::mouseClick(required(sidebar.findChild<QPushButton *>(QStringLiteral("sidebarHelp")),
                          "QPushButton \"sidebarHelp\"", &sidebar),
        Qt::LeftButton);
    // This has to stop the test on a wrong count, because the lines below index into the recorded
    // signals and would read past the end.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0][0].toString(), QStringLiteral("/students"));
    EXPECT_EQ(requests[1][0].toString(), QStringLiteral("/"));
    EXPECT_EQ(requests[2][0].toString(), QStringLiteral("/support"));
}

TEST_F(SidebarFixture, CollapsesOverAQuarterSecondAndExpandsFromItsLogo)
{
    QSignalSpy toggles(&sidebar, &AppSidebar::toggleRequested);
    // Without this the sidebar ignores requests to change its width, as
    // StaysNarrowWhenItOffersNoToggle shows, and the clicks below would emit nothing.
    sidebar.setToggleAvailable(true);
    sidebar.setLocation(QStringLiteral("/students"));
    EXPECT_EQ(sidebar.width(), AppSidebar::expandedWidth);
    // In the full form the title is readable beside the icon, so the tooltip is empty; it is
    // filled only in the compact form.
    EXPECT_EQ(sidebar.itemFor(QStringLiteral("students"))->toolTip(), QString());

    QTest::mouseClick(required(sidebar.findChild<QToolButton *>(QStringLiteral("sidebarToggle")),
                          "QToolButton \"sidebarToggle\"", &sidebar),
        Qt::LeftButton);
    ASSERT_EQ(toggles.size(), 1);
    sidebar.setCollapsed(true); // the shell's answer to the request

    // A short step into the animation: the width has begun to shrink but is still at or above
    // compactBelow, the limit under which the content changes to its compact form.
    clock->advance(32);
    EXPECT_LT(sidebar.width(), AppSidebar::expandedWidth);
    EXPECT_GE(sidebar.width(), AppSidebar::compactBelow);
    EXPECT_FALSE(sidebar.isCompact()); // the content follows the width, not the flag
    EXPECT_EQ(sidebar.itemFor(QStringLiteral("students"))->toolTip(), QString());

    // Adds the rest of the duration: 32 + (resizeMs - 32) is exactly resizeMs, so the sidebar must
    // have arrived by now and not a moment later.
    clock->advance(AppSidebar::resizeMs - 32);
    EXPECT_EQ(sidebar.width(), AppSidebar::collapsedWidth);
    EXPECT_TRUE(sidebar.isCompact());
    // Looked up again after the change of form. The location was set before the collapse, so the
    // active mark checked below has to be carried over to the compact form.
    SidebarItem *students = sidebar.itemFor(QStringLiteral("students"));
    EXPECT_EQ(students->toolTip(), QStringLiteral("الطلاب"));
    EXPECT_TRUE(students->isActive());
    // The compact form has no toggle button; the logo takes over its role and its tooltip.
    EXPECT_EQ(sidebar.findChild<QToolButton *>(QStringLiteral("sidebarToggle")), nullptr);

    auto *logo = sidebar.findChild<QToolButton *>(QStringLiteral("sidebarLogo"));
    EXPECT_EQ(logo->toolTip(), QStringLiteral("توسيع القائمة"));
    QTest::mouseClick(logo, Qt::LeftButton);
    EXPECT_EQ(toggles.size(), 2);
    sidebar.setCollapsed(false);
    clock->advance(AppSidebar::resizeMs);
    EXPECT_EQ(sidebar.width(), AppSidebar::expandedWidth);
    EXPECT_FALSE(sidebar.isCompact());
}

// The toggle says what it does, to a screen reader and in its tooltip, in the language shown: it
// collapses the sidebar, and while the sidebar narrows (still in its full form) it expands it.
TEST_F(SidebarFixture, TheToggleIsNamedForWhatItDoesInTheLanguageShown)
{
    // Each case goes through a whole collapse and expansion, so the second language starts from
    // the same full-width state as the first.
    const struct
    {
        const char *name;
        const AppStrings &strings;
        QString collapse;
        QString expand;
    } cases[] = {
        { "english", english, QStringLiteral("Collapse Menu"), QStringLiteral("Expand Menu") },
        { "arabic", arabic, QStringLiteral("طي القائمة"), QStringLiteral("توسيع القائمة") },
    };
    sidebar.setToggleAvailable(true);
    // Finds the button afresh on each call, so that no pointer is kept across a change of language
    // or width, when the sidebar may draw its controls anew.
    const auto toggle = [this] {
        return required(sidebar.findChild<QToolButton *>(QStringLiteral("sidebarToggle")),
            "QToolButton \"sidebarToggle\"", &sidebar);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sidebar.setStrings(c.strings);
        EXPECT_EQ(AccessibilityTree::nameOf(toggle()), c.collapse);
        EXPECT_EQ(toggle()->toolTip(), c.collapse);

        sidebar.setCollapsed(true);
        clock->advance(32);
        // Must stop the test here: once the sidebar is compact the toggle no longer exists, and
        // the lookups below would have nothing to find.
        ASSERT_FALSE(sidebar.isCompact());
        EXPECT_EQ(AccessibilityTree::nameOf(toggle()), c.expand);
        EXPECT_EQ(toggle()->toolTip(), c.expand);

        // Lets the collapse finish, then expands completely. Skipping either step would begin the
        // next language in the middle of an animation, with the toggle named for the wrong
        // direction.
        clock->advance(AppSidebar::resizeMs);
        sidebar.setCollapsed(false);
        clock->advance(AppSidebar::resizeMs);
    }
}

TEST(AppSidebar, StaysNarrowWhenItOffersNoToggle)
{
    ScopedTestClock clock;
    // Passing true starts the sidebar collapsed: its width is right at once, without advancing the
    // clock. setToggleAvailable is deliberately not called, so a click on the logo must emit
    // nothing although its tooltip is there.
    AppSidebar sidebar(true);
    sidebar.setStrings(english);
    sidebar.show();
    QSignalSpy toggles(&sidebar, &AppSidebar::toggleRequested);
    EXPECT_EQ(sidebar.width(), AppSidebar::collapsedWidth);
    auto *logo = sidebar.findChild<QToolButton *>(QStringLiteral("sidebarLogo"));
    EXPECT_EQ(logo->toolTip(), QStringLiteral("Expand Menu"));
    QTest::mouseClick(logo, Qt::LeftButton);
    // Gives a width change started by mistake the time to show itself before the width is checked
    // again.
    clock->advance(AppSidebar::resizeMs);
    EXPECT_EQ(toggles.size(), 0);
    EXPECT_EQ(sidebar.width(), AppSidebar::collapsedWidth);
}

// Collapsing or expanding from the keyboard leaves the keyboard on the control that undoes it: the
// redraw handed it to the next control of the window.
TEST(AppSidebar, TheKeyboardStaysOnTheToggleAsTheSidebarCollapsesAndExpands)
{
    // Needs a window of its own instead of the fixture, because there must be a second focusable
    // control for the keyboard to wander to. The layout gives both widgets to the window, which
    // deletes them.
    ScopedTestClock clock;
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *sidebar = new AppSidebar(false);
    auto *next = new QPushButton(QStringLiteral("next"));
    row->addWidget(sidebar);
    row->addWidget(next);
    sidebar->setStrings(english);
    sidebar->setToggleAvailable(true);
    // Plays the part of the shell: the sidebar only asks, and this answers by flipping its state.
    QObject::connect(sidebar, &AppSidebar::toggleRequested, sidebar,
        [sidebar] { sidebar->setCollapsed(!sidebar->isCollapsed()); });
    window.resize(600, 700);
    window.show();
    window.activateWindow();
    // A widget reports hasFocus only while its window is active, so the focus checks mean nothing
    // before this succeeds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The collapse button collapses; the logo drawn in its place expands again.
    for (const auto &[from, to] :
        { std::pair("sidebarToggle", "sidebarLogo"), std::pair("sidebarLogo", "sidebarToggle") }) {
        SCOPED_TRACE(from);
        // The order of the pairs matters: the first round leaves the sidebar collapsed, which is
        // what makes the logo the control to find in the second.
        auto *control = required(sidebar->findChild<QToolButton *>(QString::fromLatin1(from)),
            QStringLiteral("QToolButton \"%1\"").arg(QString::fromLatin1(from)), sidebar);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        QTest::keyClick(control, Qt::Key_Space);
        clock->advance(AppSidebar::resizeMs);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Searched for on each poll, since the control may not exist yet, or may still be
                // without focus, when the wait begins. This wait runs in real time, unlike the
                // animation, which the test clock has already finished.
                auto *undo = sidebar->findChild<QToolButton *>(QString::fromLatin1(to));
                return undo && undo->hasFocus();
            },
            RealTimeLimit::of(2000)))
            << "the keyboard is on " << QApplication::focusWidget();
        EXPECT_FALSE(next->hasFocus());
    }
}
