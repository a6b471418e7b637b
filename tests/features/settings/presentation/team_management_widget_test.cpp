/*
 * Drives the team section of the settings from the outside, with a fake server behind it. A test
 * signs in, puts rows in the fake users table, opens the section and acts on it through helpers
 * that click, type and choose as a user would. It then checks three things against each other: the
 * widgets shown, the requests the fake recorded and the rows left in its table. Procedures and
 * failing or held routes must be set up before the action they affect, and recorded requests are
 * cleared where a test counts from a later moment.
 */
#include "features/settings/presentation/team_management_widget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include "core/constants/app_config.h"
#include "core/l10n/app_strings.h"
#include "core/monitoring/app_logger.h"
#include "core/providers/center_provider.h"
#include "core/providers/role_access.h"
#include "core/routing/app_router.h"
#include "core/routing/navigation_guard.h"
#include "core/routing/route_table.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/theme/theme_manager.h"
#include "features/settings/data/team_repository.h"
#include "features/settings/presentation/settings_sidebar_item.h"
#include "features/settings/presentation/staff_role_look.h"
#include "platform/console.h"
#include "support/await.h"
#include "support/fake_staff_accounts.h"
#include "support/screen_test.h"

namespace {

// The team section of the settings at "/settings" for the owner of centre "c1", whose own row is
// of that centre too.
class TeamManagementTest : public ScreenTest
{
protected:
    // The update must follow signInToCentre, since it needs the id of the signed-in user. That id
    // is kept in adminId so that a test can later prove the session still belongs to the same
    // account.
    void signIn()
    {
        signInToCentre();
        adminId = SupabaseClientManager::currentUser()->id;
        fake.table("users").update(
            "id", adminId, QJsonObject { { "default_center_id", "c1" }, { "role", "owner" } });
    }

    // An undefined name or role leaves the key out of the row, but a default QJsonValue() is JSON
    // null, not undefined. Callers passing QJsonValue() therefore store an explicit null under the
    // key.
    void addMember(const QString &id, const QJsonValue &name, const QString &phone, const QJsonValue &role,
        const QString &createdAt, const QString &centerId = QStringLiteral("c1"))
    {
        QJsonObject row { { "id", id }, { "phone", phone }, { "default_center_id", centerId },
            { "created_at", createdAt } };
        if (!name.isUndefined())
            row.insert("full_name", name);
        if (!role.isUndefined())
            row.insert("role", role);
        fake.table("users").insert(row);
    }

    // Goes the way a user does: opens the settings, waits for the sidebar, clicks the item whose
    // sectionId is "team", then waits for a finished list. It returns nothing because ASSERT_TRUE
    // needs a void function.
    void openTeam()
    {
        open("/settings", 1440, 900);
        drive([this] { return shown("settingsSidebar") != nullptr; });
        settle();
        for (auto *item : find<QWidget>("settingsSidebar")->findChildren<SettingsSidebarItem *>()) {
            if (item->property("sectionId").toString() == u"team")
                click(item);
        }
        ASSERT_TRUE(drive([this] { return shown("teamManagementSection") != nullptr && listDrawn(); }));
        settle();
    }

    // The members' cards, or the empty state, are shown.
    bool listDrawn() const
    {
        // Cards found while the loading sign is still up do not count, so a test does not read a
        // list that is about to be replaced.
        return !shown("teamLoading") && (!cards().isEmpty() || shown("teamEmptyState"));
    }

    // Searches inside one card instead of the window, because the member cards repeat the same
    // object names and a search of the window could find another member's label.
    static QLabel *label(QWidget *in, const char *name)
    {
        return required(in->findChild<QLabel *>(name), QStringLiteral("QLabel \"%1\"").arg(name), in);
    }

    // Searches the whole window and keeps the visible cards, so it also works for a section that a
    // test has placed straight in the window without opening the settings page.
    QList<QWidget *> cards() const
    {
        QList<QWidget *> visible;
        for (auto *card : window.findChildren<QWidget *>("teamMemberCard")) {
            if (card->isVisible())
                visible.append(card);
        }
        return visible;
    }

    // Keeps the order in which the cards are found, so a comparison with a list of names checks
    // the sorting as well as the members.
    QStringList names() const
    {
        QStringList shownNames;
        for (auto *card : cards())
            shownNames.append(label(card, "memberName")->text());
        return shownNames;
    }

    // The shown name is the key and the first match wins, so the members of one test need distinct
    // names. It gives nullptr when there is no match, which suits waiting loops that poll until a
    // card appears.
    QWidget *cardOrNone(const QString &name) const
    {
        for (auto *card : cards()) {
            if (label(card, "memberName")->text() == name)
                return card;
        }
        return nullptr;
    }

    // For callers that need the card to exist. It is looked up at each call, because a write can
    // redraw the row and delete the widgets a test found before.
    QWidget *card(const QString &name) const
    {
        return required(cardOrNone(name), QStringLiteral("the card of \"%1\"").arg(name), &window);
    }

    // What the section sends: sign-ups and the users table, by either way of writing it.
    QList<FakeRequest> teamRequests() const
    {
        return fake.requestsTo("", "/auth/v1/signup") + fake.requestsTo("", "/rest/v1/users")
            + fake.requestsTo("", "/rest/v1/rpc/admin_upsert_user");
    }

    // The member's role selector; none on a read-only row.
    QComboBox *selector(const QString &name) const
    {
        return card(name)->findChild<QComboBox *>("memberRoleSelector");
    }
    QComboBox *roleSelector(const QString &name) const
    {
        return required(selector(name), QStringLiteral("the role selector of \"%1\"").arg(name), card(name));
    }
    QToolButton *deleteButton(const QString &name) const
    {
        return required(card(name)->findChild<QToolButton *>("memberDelete"),
            QStringLiteral("the delete button of \"%1\"").arg(name), card(name));
    }

    // Opens the member's selector and picks `roleName` in its list, as a user would.
    void chooseRole(const QString &name, const QString &roleName)
    {
        QComboBox *box = selector(name);
        ASSERT_NE(box, nullptr);
        // findText compares the labels shown, so `roleName` must be in the current language. An
        // absent role gives -1 and stops at the next check, before the list is opened.
        const int target = box->findText(roleName);
        ASSERT_GE(target, 0);
        box->showPopup();
        drive([box] { return box->view()->isVisible(); });
        // Setting the view's index only highlights the entry. Return is what commits it and makes
        // the box report a choice by the user, even if the entry is the one already selected.
        box->view()->setCurrentIndex(box->model()->index(target, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
        settle();
    }

    int chips(const QString &name) const
    {
        int count = 0;
        // isVisibleTo asks whether a chip would show if its card did, so a chip hidden on its own
        // is left out while the state of the widgets around the card has no effect.
        for (auto *chip : card(name)->findChildren<QWidget *>("permissionChip"))
            count += chip->isVisibleTo(card(name)) ? 1 : 0;
        return count;
    }

    QList<FakeRequest> userWrites() const { return fake.requestsTo("PATCH", "/rest/v1/users"); }

    // Opens the add-member dialog and fills it; `roleKey` empty keeps reception.
    void fillDialog(const QString &name, const QString &phone, const QString &roleKey = {})
    {
        // An open dialog is used again. After a refused submission the next call retypes the
        // fields in place, and a test may open the dialog by another button before calling this.
        if (!shown("addMemberDialog")) {
            click("teamAddMember");
            drive([this] { return shown("addMemberDialog") != nullptr; });
        }
        type("addMemberName", name);
        type("addMemberPhone", phone);
        if (!roleKey.isEmpty()) {
            for (auto *chip :
                find<QWidget>("addMemberDialog")->findChildren<QPushButton *>("addMemberRoleChip")) {
                if (chip->property("roleKey").toString() == roleKey)
                    click(chip);
            }
        }
    }

    void submit()
    {
        // Counted before the click, so that a notice shown at once is still seen as new. With two
        // notices so far, the wait ends at the third or when the access card appears. An access
        // card left from an earlier submission would end the wait immediately, so tests press its
        // done button first.
        const int shownBefore = int(snackBarsShown().size());
        click("addMemberSubmit");
        drive([&] { return snackBarsShown().size() > shownBefore || shown("staffAccessCard") != nullptr; });
        settle();
    }

    // The login is an e-mail address built from the phone's digits: "1234" becomes "1234@"
    // followed by the configured staff domain. Callers pass the digits already stripped of spaces,
    // dashes and plus signs.
    QString loginOf(const QString &digits) const { return digits + u'@' + AppConfig::staffLoginDomain(); }

    // Gives the control the keyboard focus in the active window, as Tab would.
    void giveFocus(QWidget *control)
    {
        // A widget holds the keyboard focus only while its window is active, hence the wait before
        // setFocus. A failed wait throws, because a fatal assertion in a helper would leave only
        // the helper and let the test go on.
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            throw MissingWidget(QStringLiteral("an active window"), &window);
        control->setFocus(Qt::TabFocusReason);
    }

    // Whether a line of `colour` (give or take antialiasing) runs down the picture's side at its
    // middle, as a box's border does.
    static bool edgeOf(const QImage &picture, const QColor &colour)
    {
        // Looks at the first three columns at half the height and accepts a difference of up to 12
        // in each colour channel: for a red of 100, values from 88 to 112 match. An image without
        // width gives false.
        for (int x = 0; x < 3 && x < picture.width(); ++x) {
            const QColor shown = picture.pixelColor(x, picture.height() / 2);
            if (std::abs(shown.red() - colour.red()) <= 12 && std::abs(shown.green() - colour.green()) <= 12
                && std::abs(shown.blue() - colour.blue()) <= 12)
                return true;
        }
        return false;
    }

    QString adminId;
    TeamRepository team;
};

TEST_F(TeamManagementTest, ListsTheCentresStaffButTheUserAndStudentsWithTheirRolesAndAreas)
{
    signIn();
    addMember("u-old", "Mona", "0100", QJsonValue(), "2026-01-01T10:00:00Z");
    addMember("u-student", "Student Sami", "0101", "student", "2026-01-02T10:00:00Z");
    addMember("u-owner", "Other Owner", "0102", "owner", "2026-01-03T10:00:00Z");
    addMember("u-acc", "Omar", "0103", "accountant", "2026-01-04T10:00:00Z");
    addMember("u-man", QJsonValue(), "0104", "manager", "2026-01-05T10:00:00Z");
    addMember("u-far", "Elsewhere", "0105", "teacher", "2026-01-06T10:00:00Z", "c2");
    openTeam();

    // Newest first by created_at: the nameless manager of 5 January, then Omar, the other owner
    // and Mona of 1 January. The student, the member of "c2" and the signed-in user are left out,
    // and a null name gets a placeholder.
    EXPECT_EQ(names(), (QStringList { "بدون اسم", "Omar", "Other Owner", "Mona" }));
    // Mona's stored role is null, and her selector shows reception for it.
    EXPECT_EQ(roleSelector("Mona")->currentText(), "استقبال");
    // The owner's row is read-only: no selector, no delete.
    EXPECT_EQ(selector("Other Owner"), nullptr);
    EXPECT_EQ(card("Other Owner")->findChild<QToolButton *>("memberDelete"), nullptr);
    EXPECT_EQ(label(card("Other Owner"), "memberRoleReadOnly")->text(), "المالك");
    // Seven chips are a manager's full set of areas and three are an accountant's; the next test
    // checks which areas these are.
    EXPECT_EQ(chips("بدون اسم"), 7);
    EXPECT_EQ(chips("Omar"), 3);
    EXPECT_EQ(card("Mona")->findChild<QLabel *>("memberInactiveBadge"), nullptr);
}

// Every card names the areas its account opens, from the one access table the router's guard
// reads: for a role that is not a manager, the areas through which the guard lets it open a screen
// (every route of the program, at an example address); a manager's card names every area. The
// role's name follows the language shown; a row without a role is reception's.
TEST_F(TeamManagementTest, EachCardNamesTheAreasItsAccountOpensAndItsRoleInTheLanguageShown)
{
    // Shared by the manager, owner and center_admin rows, whose cards are expected to name the
    // same seven areas.
    const QStringList managerAreas { "students", "teachers", "groups", "attendance", "payments", "reports",
        "settings" };
    const struct
    {
        const char *name;
        QJsonValue role;
        const char *arabic;
        const char *english;
        QStringList areas;
    } rows[] = {
        { "Rana", "reception", "استقبال", "Reception", { "students", "groups", "attendance" } },
        { "Tarek", "teacher", "معلم", "Teacher", { "students", "groups", "attendance" } },
        { "Omar", "accountant", "محاسب", "Accountant", { "students", "payments", "reports" } },
        { "Kamal", "coordinator", "مساعد معلّم / منسق", "Coordinator / Assistant",
            { "students", "groups", "attendance", "payments" } },
        { "Mai", "manager", "مدير", "Manager", managerAreas },
        { "Sara", "center_staff", "مساعد", "Assistant",
            { "students", "payments", "attendance", "schedule" } },
        { "Nour", "owner", "المالك", "Owner", managerAreas },
        { "Hany", "center_admin", "مدرس (صاحب المنصة)", "Teacher (platform owner)", managerAreas },
        { "Mona", QJsonValue(), "استقبال", "Reception", { "students", "groups", "attendance" } },
    };
    signIn();
    // The index makes the id, phone and date of a row: index 0 gives "u-0", "0100" and 1 January.
    // The date has room for one digit, so the nine rows reach "2026-01-09" and a tenth would need
    // another pattern.
    for (int i = 0; i < int(std::size(rows)); ++i)
        addMember(QStringLiteral("u-%1").arg(i), rows[i].name, QStringLiteral("010%1").arg(i), rows[i].role,
            QStringLiteral("2026-01-0%1T10:00:00Z").arg(i + 1));
    // Sorted on both sides of a comparison, so the order of the chips does not matter but a
    // missing, extra or repeated area still fails. It is called after the locale is set, so the
    // labels come out in the language under test.
    const auto labelsOf = [](const QStringList &areas) {
        QStringList labels;
        for (const QString &area : areas)
            labels << StaffRoleLook::area(area).label;
        labels.sort();
        return labels;
    };
    // Read-only rows have no selector, so their role is read from the label that stands in its
    // place.
    const auto roleShown = [this](const QString &name) {
        QComboBox *box = selector(name);
        return box ? box->currentText() : label(card(name), "memberRoleReadOnly")->text();
    };

    for (const char *language : { "ar", "en" }) {
        SCOPED_TRACE(language);
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(language)));
        // Leaves the settings after the locale changes, so that openTeam enters them again and the
        // cards read below are drawn in the new language. The members are inserted once, before
        // the loop, and serve both rounds.
        router->go("/");
        settle();
        openTeam();
        for (const auto &row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(roleShown(row.name),
                QString::fromUtf8(QByteArray(language) == "ar" ? row.arabic : row.english));
            QStringList shown;
            for (auto *chip : card(row.name)->findChildren<QLabel *>("permissionChipLabel"))
                shown << chip->text();
            shown.sort();
            EXPECT_EQ(shown, labelsOf(row.areas));

            // toString returns its argument when the value is not a string, so Mona's null role is
            // treated as reception here, just as her card is expected to show it.
            const QString role = row.role.toString(QStringLiteral("reception"));
            // The snapshot describes an approved centre "c1", so between the rows only the role
            // can change what the guard answers.
            const CenterSnapshot centre { true, QStringLiteral("c1"), QStringLiteral("approved"), role };
            QStringList opened;
            for (const RouteDefinition &route : AppRoutes::all()) {
                // Routes outside the shell and routes that merely redirect are no screens of an
                // area, so they are left out of the comparison.
                if (!route.isInShell || !route.redirectTo.isEmpty())
                    continue;
                QString address = route.path;
                // Puts a sample value in place of each path parameter: a pattern like "/x/:id"
                // becomes "/x/x-1", an address the guard can judge.
                address.replace(QRegularExpression(QStringLiteral(":\\w+")), QStringLiteral("x-1"));
                const QString area = RoleAccess::areaOfPage(role, address);
                // The guard answers with the address to go to, so getting the same address back
                // means that the role is let in. An area counts once, however many of its screens
                // open.
                if (NavigationGuard::resolve(address, SignInSnapshot { true, false }, centre) == address
                    && !area.isEmpty() && !opened.contains(area))
                    opened << area;
            }
            // Managers are left out of this second comparison; their cards are checked against
            // managerAreas above.
            if (!RoleAccess::isManager(role))
                EXPECT_EQ(labelsOf(opened), labelsOf(row.areas)) << "the card names what the account opens";
        }
    }
}

TEST_F(TeamManagementTest, ARoleChangeWritesOnceAndChangesTheRowInPlace)
{
    signIn();
    addMember("u-ali", "Ali", "0100", "reception", "2026-01-01T10:00:00Z");
    openTeam();
    // The requests made while opening the section are dropped, so the counts below cover the role
    // changes alone and a reload would show up as a new GET.
    fake.clearRequests();

    // Ali is already at reception. Picking the same entry still counts as a choice in the list,
    // and it must not lead to a write.
    chooseRole("Ali", "استقبال");
    settle();
    EXPECT_TRUE(userWrites().isEmpty());

    chooseRole("Ali", "محاسب");
    drive([this] { return snackBarsShown().contains("تم تغيير الدور بنجاح"); });
    ASSERT_EQ(userWrites().size(), 1);
    // The body holds the role and nothing else, so a role change cannot overwrite the member's
    // other columns.
    EXPECT_EQ(userWrites()[0].json().toObject(), (QJsonObject { { "role", "accountant" } }));
    EXPECT_EQ(fake.table("users").find("id", "u-ali")->value("role").toString(), "accountant");
    EXPECT_EQ(roleSelector("Ali")->currentText(), "محاسب");
    EXPECT_EQ(chips("Ali"), 3);
    EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/users").isEmpty()) << "no reload after a role change";

    // From here the write is refused. The selector must return to accountant, the role last
    // stored, and the notice must carry the app's own wording instead of the server's "boom".
    fake.failRoute("PATCH", "/rest/v1/users", 500, QJsonObject { { "message", "boom" } });
    chooseRole("Ali", "معلم");
    drive([this] { return snackBarText().startsWith(u"فشل تغيير الدور: "); });
    EXPECT_TRUE(snackBarText().contains(AppStrings::of().serverError()));
    EXPECT_FALSE(snackBarText().contains("boom")) << "the server's own words";
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    EXPECT_EQ(roleSelector("Ali")->currentText(), "محاسب");
}

// The role list shows when it has the keyboard, as a text field does; the arrows on the closed
// list open it instead of writing each role they pass, and after the one role chosen there is
// written the keyboard is on the member's list again.
TEST_F(TeamManagementTest, TheKeyboardOpensTheRoleListChoosesOnceAndStaysOnIt)
{
    signIn();
    addMember("u-ali", "Ali", "0100", "reception", "2026-01-01T10:00:00Z");
    addMember("u-mona", "Mona", "0101", "teacher", "2026-01-02T10:00:00Z");
    openTeam();
    fake.clearRequests();
    const QColor accent = ThemeManager::instance().theme().components.accent;

    // Looked up anew after a write: the row is drawn anew and the old list deleted.
    QPointer<QComboBox> box = roleSelector("Ali");
    EXPECT_FALSE(edgeOf(box->grab().toImage(), accent));
    giveFocus(box);
    EXPECT_TRUE(edgeOf(box->grab().toImage(), accent)) << "a focused list is edged in the accent";

    // On a closed QComboBox these keys normally move the selection at once, which here would mean
    // a write for each role passed. Each round checks that the list opens, nothing is written and
    // the role shown stays the same.
    for (const Qt::Key key : { Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_PageDown }) {
        SCOPED_TRACE(key);
        QTest::keyClick(box, key);
        ASSERT_TRUE(drive([&box] { return box && box->view()->isVisible(); })) << "the list opens";
        settle();
        EXPECT_TRUE(userWrites().isEmpty());
        EXPECT_EQ(roleSelector("Ali")->currentText(), "استقبال");
        ASSERT_TRUE(box);
        // Escape closes the list without choosing. The wait tests `box` first, because the
        // QPointer becomes null if the row is redrawn meanwhile.
        QTest::keyClick(box->view(), Qt::Key_Escape);
        ASSERT_TRUE(drive([&box] { return box && !box->view()->isVisible(); }));
    }
    settle();
    EXPECT_TRUE(userWrites().isEmpty());

    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_TRUE(drive([&box] { return box && box->view()->isVisible(); }));
    const int target = box->findText("محاسب");
    // Steps towards the wanted entry from wherever the list starts. Only one of the two loops has
    // work to do: down when the current row is above the target, up when it is below.
    while (box->view()->currentIndex().row() < target)
        QTest::keyClick(box->view(), Qt::Key_Down);
    while (box->view()->currentIndex().row() > target)
        QTest::keyClick(box->view(), Qt::Key_Up);
    QTest::keyClick(box->view(), Qt::Key_Return);
    ASSERT_TRUE(drive([this] { return snackBarsShown().contains("تم تغيير الدور بنجاح"); }));
    settle();
    ASSERT_EQ(userWrites().size(), 1);
    EXPECT_EQ(userWrites()[0].json().toObject(), (QJsonObject { { "role", "accountant" } }));
    EXPECT_EQ(roleSelector("Ali")->currentText(), "محاسب");
    // focusWidget gives the widget the window remembers as focused, even while the window is not
    // active, so this holds before the activation below. The selector is looked up again because
    // the write redrew the row.
    EXPECT_EQ(window.focusWidget(), roleSelector("Ali"));
    // Offscreen, the window is not made active again when the list closes, as on a desktop.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(edgeOf(roleSelector("Ali")->grab().toImage(), accent));
}

// The delete button's tooltip says what a screen reader says of it, in the language shown.
TEST_F(TeamManagementTest, TheDeleteButtonsTooltipIsItsNameInTheLanguageShown)
{
    signIn();
    addMember("u-ali", "Ali", "0100", "teacher", "2026-01-01T10:00:00Z");
    const struct
    {
        const char *language;
        QString name;
    } cases[] = {
        { "en", "Delete member" },
        { "ar", "حذف العضو" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(c.language)));
        // The theme is applied with the language as well, and both are set before the section is
        // opened again, so the new button is built under the new settings.
        ThemeManager::instance().apply(ThemeMode::dark, QString::fromLatin1(c.language));
        router->go("/");
        settle();
        openTeam();
        // Fetched in each round, after the section was reopened, since a button from the round
        // before belongs to the section that was left.
        QToolButton *remove = deleteButton("Ali");
        EXPECT_EQ(remove->accessibleName(), c.name);
        EXPECT_EQ(remove->toolTip(), c.name);
    }
}

TEST_F(TeamManagementTest, DeactivationAsksThenKeepsTheMemberWithABadge)
{
    signIn();
    addMember("u-ali", "Ali", "0100", "teacher", "2026-01-01T10:00:00Z");
    openTeam();

    click(deleteButton("Ali"));
    drive([this] { return shown("deleteMemberDialog") != nullptr; });
    EXPECT_EQ(find<QLabel>("deleteMemberQuestion")->text(), "هل أنت متأكد من حذف \"Ali\"؟");
    click("deleteMemberConfirm");
    drive([this] { return snackBarsShown().contains("تم حذف العضو"); });
    // Confirming a deletion sends a single PATCH that sets is_active to false. The row stays in
    // the table, and so the member stays in the list, now with a badge.
    ASSERT_EQ(userWrites().size(), 1);
    EXPECT_EQ(userWrites()[0].json().toObject(), (QJsonObject { { "is_active", false } }));
    // Looks the card up on every pass instead of keeping a pointer, because the card can be
    // replaced while the list is redrawn.
    drive([this] {
        return cardOrNone("Ali") && cardOrNone("Ali")->findChild<QLabel *>("memberInactiveBadge");
    });
    EXPECT_EQ(label(card("Ali"), "memberInactiveBadge")->text(), "غير نشط");
}

TEST_F(TeamManagementTest, WithoutAManagerNothingIsWrittenAndWithoutACentreTheListIsEmpty)
{
    // Registered before signIn, so that the role fetched during sign-in is already "teacher". The
    // user's own row still says owner, which shows that the procedure's answer is the one that
    // counts here.
    fake.registerProcedure("get_my_role", [](const FakeCall &) { return FakeReply("teacher"); });
    signIn();
    addMember("u-ali", "Ali", "0100", "teacher", "2026-01-01T10:00:00Z");
    TeamManagementWidget section(team, centerProvider(), false);
    // The section is a local object with the window as parent. It is destroyed at the end of the
    // test, before the fixture's window, and leaves its parent's children then, so it is not
    // deleted twice. Being inside the window is also what lets the helpers find its widgets.
    section.setParent(&window);
    section.resize(900, 600);
    section.show();
    ASSERT_TRUE(drive([&] { return !section.cubit().state().isLoading && cardOrNone("Ali") != nullptr; }));
    settle();
    fake.clearRequests();
    chooseRole("Ali", "محاسب");
    click(deleteButton("Ali"));
    drive([this] { return shown("deleteMemberDialog") != nullptr; });
    click("deleteMemberConfirm");
    // Nothing on screen marks the absence of a write, so the test waits a while to give a late
    // request time to arrive before it checks that there was none.
    settle(500);
    EXPECT_TRUE(userWrites().isEmpty());
    EXPECT_EQ(fake.table("users").find("id", "u-ali")->value("role").toString(), "teacher");
}

TEST_F(TeamManagementTest, NoCentreEndsInTheEmptyStateAndRefusesCreationBeforeAnyRequest)
{
    signInWithoutCentre();
    TeamManagementWidget section(team, centerProvider(), false);
    section.setParent(&window);
    section.resize(900, 600);
    section.show();
    drive([this] { return shown("teamEmptyState") != nullptr; });
    fake.clearRequests();
    // Opens the dialog from the empty state's own button; fillDialog then finds it open and does
    // not press teamAddMember.
    click("teamEmptyAdd");
    drive([this] { return shown("addMemberDialog") != nullptr; });
    fillDialog("Ali", "01001234567");
    submit();
    EXPECT_EQ(snackBarText(), "فشل إنشاء العضو: السنتر غير معرف");
    // The missing centre is noticed before the sign-up. Otherwise an account could be created with
    // no centre to record it in, so neither a sign-up nor a write to the users table may have been
    // sent.
    EXPECT_TRUE(teamRequests().isEmpty());
    EXPECT_TRUE(shown("addMemberDialog"));
}

TEST_F(TeamManagementTest, PhonesAreCheckedAndTheLoginIsMadeOfTheirDigits)
{
    signIn();
    openTeam();
    struct Case
    {
        const char *name;
        QString fullName;
        QString phone;
        QString message; // empty: accepted
    };
    // "12a3" has three digits once the letter is dropped, one fewer than the "1234" accepted
    // further down. The Arabic-Indic number has five characters, but they do not count as digits
    // for a login. A name of two spaces counts as empty.
    const Case cases[] = {
        { "no phone", "Ali", "", "يرجى إدخال الاسم ورقم الهاتف" },
        { "no name", "  ", "0100", "يرجى إدخال الاسم ورقم الهاتف" },
        { "three digits", "Ali", "12a3", "رقم الهاتف غير صالح" },
        { "arabic-indic digits", "Ali", "١٢٣٤٥", "رقم الهاتف غير صالح" },
    };
    // A refusal leaves the dialog open, so the rounds after the first type over the previous
    // values in the same dialog.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearRequests();
        fillDialog(c.fullName, c.phone);
        submit();
        EXPECT_EQ(snackBarText(), c.message);
        EXPECT_TRUE(teamRequests().isEmpty());
        EXPECT_TRUE(shown("addMemberDialog"));
    }

    // Four digits are enough: this account is created and found under the login made of "1234".
    fillDialog("Ali", "1234", "teacher");
    submit();
    ASSERT_TRUE(shown("staffAccessCard"));
    EXPECT_FALSE(fake.userIdByEmail(loginOf("1234")).isEmpty());
    click("staffAccessDone");
    settle();

    fillDialog("Samir", "+20 100-123 4567", "accountant");
    submit();
    ASSERT_TRUE(shown("staffAccessCard"));
    // "+20 100-123 4567" gives the login digits 201001234567, while the account's metadata, the
    // users row and the access card keep the phone as it was typed.
    const QString id = fake.userIdByEmail(loginOf("201001234567"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(fake.user(id).value("user_metadata").toObject().value("phone").toString(), "+20 100-123 4567");
    EXPECT_EQ(fake.user(id).value("user_metadata").toObject().value("center_id").toString(), "c1");
    const QJsonObject row = *fake.table("users").find("id", id);
    EXPECT_EQ(row.value("phone").toString(), "+20 100-123 4567");
    EXPECT_EQ(row.value("role").toString(), "accountant");
    EXPECT_EQ(row.value("default_center_id").toString(), "c1");
    EXPECT_TRUE(row.value("is_active").toBool());
    EXPECT_EQ(find<QLabel>("staffAccessRole")->text(), "محاسب");
    EXPECT_EQ(find<QLabel>("staffAccessPhone")->text(), "+20 100-123 4567");
    click("staffAccessDone");
    // The new member comes into the list through a refresh after the creation, hence the wait
    // instead of a direct check.
    EXPECT_TRUE(drive([this] { return names().contains("Samir"); })) << qPrintable(names().join(", "));
    EXPECT_FALSE(shown("addMemberDialog"));
}

TEST_F(TeamManagementTest, ANewAccountLeavesTheSignedInSessionAloneAndItsPasswordOnlyOnTheCard)
{
    signIn();
    openTeam();
    // A sign-up can answer with a session for the new account. Taking that session over would sign
    // the owner out, so the token and user id from before are compared with those after the
    // creation.
    const QString tokenBefore = SupabaseClientManager::auth().currentSession()->accessToken;
    // Older log lines are cleared and the console is captured before the dialog is filled, so the
    // searches below cover the whole creation and nothing earlier.
    AppLogger::clearLogs();
    ConsoleCapture console;
    fillDialog("Ali", "01001234567");
    submit();
    ASSERT_TRUE(shown("staffAccessCard"));
    const QString password = find<QLabel>("staffAccessPassword")->text();
    ASSERT_EQ(password.size(), 6);
    EXPECT_TRUE(fake.checkPassword(loginOf("01001234567"), password));
    EXPECT_EQ(SupabaseClientManager::currentUser()->id, adminId);
    EXPECT_EQ(SupabaseClientManager::auth().currentSession()->accessToken, tokenBefore);

    click("staffAccessCopy");
    drive([this] { return SnackBar::current(find<QWidget>("staffAccessCard")) != nullptr; });
    EXPECT_EQ(
        required(SnackBar::current(find<QWidget>("staffAccessCard")), "a message on the access card")->text(),
        "تم نسخ البيانات");
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
        QStringLiteral("رقم الدخول: 01001234567\nكلمة المرور: ") + password);
    // This expected line also proves that the console was really being captured; without it, the
    // search for the password below could pass on an empty capture.
    EXPECT_TRUE(
        console.contains("👥 [Team] Creating member: " + loginOf("01001234567") + " with role: reception"));
    for (const QString &line : console.lines())
        EXPECT_FALSE(line.contains(password)) << qPrintable(line);
    EXPECT_FALSE(AppLogger::exportLogsAsText().contains(password));
    for (const QString &message : snackBarsShown())
        EXPECT_FALSE(message.contains(password)) << qPrintable(message);
    click("staffAccessDone");
}

TEST_F(TeamManagementTest, AnAlreadyRegisteredPhoneIsRecoveredFromTheCentresRowOrBySignIn)
{
    signIn();
    // A deactivated member of this centre added again: found by the phone's digits and written anew.
    const QString known = fake.createUser(loginOf("01001234567"), "other1");
    addMember(known, "Old Ali", "01001234567", "teacher", "2026-01-01T10:00:00Z");
    fake.table("users").update("id", known, QJsonObject { { "is_active", false } });
    // Only another centre's row carries this phone: the sign-in decides, and fails.
    fake.createUser(loginOf("01112223333"), "other2");
    addMember("u-far", "Far", "01112223333", "teacher", "2026-01-01T10:00:00Z", "c2");
    openTeam();

    // "010-0123-4567" reduces to 01001234567, which matches the login and the deactivated row's
    // phone. The row is then updated under its old id with the new name, role and phone and made
    // active, and the result is a notice without an access card.
    fillDialog("Ali", "010-0123-4567", "coordinator");
    submit();
    EXPECT_EQ(snackBarText(), "تم إضافة Ali إلى الفريق بنجاح");
    EXPECT_FALSE(shown("staffAccessCard"));
    const QJsonObject row = *fake.table("users").find("id", known);
    EXPECT_EQ(row.value("role").toString(), "coordinator");
    EXPECT_EQ(row.value("full_name").toString(), "Ali");
    EXPECT_EQ(row.value("phone").toString(), "010-0123-4567");
    EXPECT_TRUE(row.value("is_active").toBool());

    // The row of "c2" is not used for this centre. What remains is signing in with the newly made
    // password, which fails because the account was created with "other2".
    fillDialog("Far", "01112223333");
    submit();
    EXPECT_EQ(snackBarText(),
        "فشل إنشاء العضو: هذا الرقم مسجل مسبقاً بكلمة مرور مختلفة. جرب رقماً آخر أو تواصل مع الدعم.");
    EXPECT_TRUE(shown("addMemberDialog"));
}

TEST_F(TeamManagementTest, ASecondPressAfterAFailedWriteSignsInWithTheSamePassword)
{
    signIn();
    openTeam();
    // Both ways of writing the users table fail but the sign-up does not, so the first press
    // leaves an account on the server without its record.
    fake.failRoute("POST", "/rest/v1/users", 500, QJsonObject { { "message", "upsert down" } });
    fake.failRoute("PATCH", "/rest/v1/users", 500, QJsonObject { { "message", "update down" } });
    fillDialog("Ali", "01001234567");
    submit();
    EXPECT_TRUE(snackBarText().startsWith(u"فشل إنشاء العضو: "));
    EXPECT_TRUE(snackBarText().contains(AppStrings::of().serverError()));
    ASSERT_TRUE(shown("addMemberDialog"));
    // The procedure (absent here) was tried first, then the upsert, then the update.
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/rpc/admin_upsert_user").size(), 1);
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/users").size(), 1);

    // Only the failing routes are removed; the account and the recorded requests remain. The
    // second press finds the phone registered and signs in, which works only if the password of
    // the first press was kept. A new one would end in the message about a different password.
    fake.clearRouteRules();
    submit();
    ASSERT_TRUE(shown("staffAccessCard"));
    const QString id = fake.userIdByEmail(loginOf("01001234567"));
    EXPECT_EQ(fake.table("users").find("id", id)->value("role").toString(), "reception");
    // One sign-up for each press: the first made the account, the second was refused as registered
    // and led to the sign-in.
    EXPECT_EQ(fake.requestsTo("POST", "/auth/v1/signup").size(), 2);
    click("staffAccessDone");
}

TEST_F(TeamManagementTest, TheRecordIsWrittenByTheProcedureWhenItAnswers)
{
    signIn();
    QJsonObject received;
    // Stands in for the server's procedure: it keeps the parameters for the checks below and
    // inserts the row itself, since no other write is expected to do so.
    fake.registerProcedure("admin_upsert_user", [&](const FakeCall &call) -> FakeReply {
        received = call.params;
        fake.table("users").insert(QJsonObject { { "id", call.params["p_user_id"] },
            { "full_name", call.params["p_full_name"] }, { "phone", call.params["p_phone"] },
            { "role", call.params["p_role"] }, { "default_center_id", call.params["p_center_id"] } });
        // A null answer is a success here, so the section must not take it for a failed call and
        // go on to the upsert.
        return QJsonValue(QJsonValue::Null);
    });
    openTeam();
    fillDialog("Ali", "01001234567", "manager");
    submit();
    ASSERT_TRUE(shown("staffAccessCard"));
    EXPECT_EQ(received.value("p_role").toString(), "manager");
    EXPECT_EQ(received.value("p_center_id").toString(), "c1");
    EXPECT_EQ(received.value("p_phone").toString(), "01001234567");
    EXPECT_TRUE(fake.requestsTo("POST", "/rest/v1/users").isEmpty());
    EXPECT_TRUE(fake.requestsTo("PATCH", "/rest/v1/users").isEmpty());
    click("staffAccessDone");
}

TEST_F(TeamManagementTest, ATypedPhoneNeverAddsAConditionToTheLookUp)
{
    signIn();
    // The comma and the bracket have a meaning in PostgREST's "or" filter. Unquoted, this text
    // would end the phone condition and add one on the role. Its digits are 1234, the login
    // registered next.
    const QString phone = QStringLiteral("1234),role.eq.manager");
    fake.createUser(loginOf("1234"), "other1");
    // A manager of this centre that an added condition would find.
    addMember("u-man", "Boss", "0999", "manager", "2026-01-01T10:00:00Z");
    openTeam();
    fillDialog("Ali", phone);
    submit();
    EXPECT_EQ(snackBarText(),
        "فشل إنشاء العضو: هذا الرقم مسجل مسبقاً بكلمة مرور مختلفة. جرب رقماً آخر أو تواصل مع الدعم.");
    QStringList lookUps;
    // The section also loads its list with GET requests, so the look-up is picked out by its "or"
    // parameter.
    for (const FakeRequest &request : fake.requestsTo("GET", "/rest/v1/users")) {
        if (request.hasParam("or"))
            lookUps.append(request.param("or"));
    }
    ASSERT_EQ(lookUps.size(), 1);
    // Both values are quoted: the phone as typed, then its digits. The typed text is thus compared
    // as a whole and matches no row, so the sign-in decides and fails against "other1".
    EXPECT_EQ(lookUps[0], "(phone.eq.\"1234),role.eq.manager\",phone.eq.\"1234\")");
    // The dialog was left at reception, so had the look-up found Boss, his row would have been
    // rewritten with that role.
    EXPECT_EQ(fake.table("users").find("id", "u-man")->value("role").toString(), "manager");
}

TEST_F(TeamManagementTest, ASecondClickDuringACreationMakesNoSecondAccount)
{
    signIn();
    openTeam();
    // Holding the sign-up keeps the creation in progress for as long as the test needs, so the
    // second click surely falls inside it and not after its end.
    const auto gate = fake.holdRoute("POST", "/auth/v1/signup");
    fillDialog("Ali", "01001234567");
    click("addMemberSubmit");
    drive([&] { return gate->waiting() == 1; });
    EXPECT_FALSE(find<QWidget>("addMemberSubmit")->isEnabled());
    click("addMemberSubmit");
    settle();
    // Still one sign-up waiting: the click on the disabled button started nothing. After the
    // release the total is checked again, in case a second one was queued.
    EXPECT_EQ(gate->waiting(), 1);
    gate->release();
    drive([this] { return shown("staffAccessCard") != nullptr; });
    EXPECT_EQ(fake.requestsTo("POST", "/auth/v1/signup").size(), 1);
    click("staffAccessDone");
}

// The centre's administrator, as the server names it, makes an account of every role the section
// offers; each signs in with its phone and the password on its card, with the rights of its role.
TEST_F(TeamManagementTest, AnAccountOfEachRoleSignsInWithTheRightsOfItsRole)
{
    // Registered before signIn, so the role read during sign-in comes from these procedures:
    // "center_admin", although the user's row says owner.
    FakeStaffAccounts::registerProcedures(fake);
    signIn();
    ASSERT_EQ(centerProvider().role(), "center_admin");
    openTeam();
    const struct
    {
        const char *role;
        QString phone;
        bool isManager;
        // Where a visit to "/reports" ends for the role: managers and accountants stay there, and
        // the other three are sent to "/".
        QString reportsLand;
    } cases[] = {
        { "manager", "01001110001", true, "/reports" },
        { "accountant", "01001110002", false, "/reports" },
        { "coordinator", "01001110003", false, "/" },
        { "reception", "01001110004", false, "/" },
        { "teacher", "01001110005", false, "/" },
    };
    // Runs parallel to `cases`: passwords[i] belongs to cases[i]. A creation that fails ends the
    // test at the ASSERT above the append, so the two cannot get out of step.
    QStringList passwords;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        fillDialog(QStringLiteral("Member ") + QLatin1String(c.role), c.phone, QString::fromLatin1(c.role));
        submit();
        ASSERT_TRUE(shown("staffAccessCard")) << qPrintable(snackBarText());
        passwords.append(find<QLabel>("staffAccessPassword")->text());
        click("staffAccessDone");
        settle();
    }
    // A second loop, because the accounts must be made while the administrator is signed in, and
    // each sign-in here replaces the session before it.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.role);
        await(SupabaseClientManager::auth().signOut());
        signInAs(loginOf(c.phone), passwords[i]);
        // A fatal failure inside signInAs ends only that helper. This check ends the test too, so
        // the rights are not compared against a sign-in that did not happen.
        if (HasFatalFailure())
            return;
        EXPECT_EQ(SupabaseClientManager::currentUser()->email, loginOf(c.phone));
        EXPECT_EQ(centerProvider().role(), c.role);
        EXPECT_EQ(centerProvider().isManager(), c.isManager);
        router->go("/reports");
        // Read straight after go, without waiting, so the guard's decision has to be made within
        // that call.
        EXPECT_EQ(router->location(), c.reportsLand);
    }
}

TEST_F(TeamManagementTest, RendersTheListWithItsBadgesAndReadOnlyRows)
{
    signIn();
    // The three rows cover the looks a card can take here: a deactivated teacher with the badge, a
    // manager with an Arabic name, and an owner whose row is read-only.
    addMember("u-ali", "Ali Hassan", "01001234567", "teacher", "2026-01-01T10:00:00Z");
    addMember("u-sara", "سارة محمود", "01112223333", "manager", "2026-01-02T10:00:00Z");
    addMember("u-owner", "Owner", "0100", "owner", "2026-01-03T10:00:00Z");
    fake.table("users").update("id", "u-ali", QJsonObject { { "is_active", false } });
    openTeam();
    renderAll("settings", "team_list", [this]() -> QWidget * {
        // Waits until the section and its three cards are on screen, so that a picture does not
        // catch a list that is still loading.
        drive([this] { return shown("teamManagementSection") != nullptr && cards().size() == 3; });
        return nullptr;
    });
}

} // namespace
