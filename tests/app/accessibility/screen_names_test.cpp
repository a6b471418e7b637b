#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/shell/app_shell.h"
#include "core/database/app_database.h"
#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/theme/theme_manager.h"
#include "dev_server/dev_seed.h"
#include "features/payments/data/payments_local_source.h"
#include "platform/clock.h"
#include "support/accessibility_tree.h"
#include "support/keyboard_user.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"

// Every screen of the program, opened in its shell over the development seed, in Arabic and in
// English, as a user of the keyboard and a screen reader meets them: every control that Tab stops
// at has a name a reader announces, and Tab, pressed from the first of them, reaches each. The
// sign-in page, before anyone is signed in, the same.

namespace {

class ScreenWalk;

struct NamedScreen
{
    const char *name;
    QString location;
    // What a user does to open what is checked: a step as ScreenWindowTest::doStep does it, or
    // "section:id", which clicks the settings section of that id.
    QStringList steps = {};
    // A widget of this name shows once the screen has drawn what it loaded.
    QString ready = {};
    // What the backend or this machine holds besides the seed, put there before the screen opens in
    // each language (what is there already stays).
    void (*prepare)(ScreenWalk &) = nullptr;
};

void PrintTo(const NamedScreen &c, std::ostream *out)
{
    *out << c.name;
}

// The signed-in shell over the development seed, and the steps that open a screen or a dialog in it.
class ScreenWalk : public ScreenTest
{
public:
    // A payment not paid in full offers to record money towards it. The backend lists each payment as
    // paid, so the list is read offline, from this machine's copy.
    static void partialPaymentHeldOffline(ScreenWalk &)
    {
        Payment payment;
        payment.id = QStringLiteral("pay-partial");
        payment.studentId = QStringLiteral("st-2");
        payment.studentName = QStringLiteral("مريم حسن");
        payment.amount = 600;
        payment.paidAmount = 350;
        payment.status = PaymentStatus::partial;
        payment.paidDate = Clock::instance().now();
        payment.monthYear = Clock::instance().now().toString(QStringLiteral("yyyy-MM"));
        PaymentsLocalSource().savePayments({ payment });
        ScreenWindowTest::setOnline(false);
    }

    // The log lists the day's marks: one of today.
    static void aMarkOfToday(ScreenWalk &test)
    {
        if (test.fake.table("attendance").find("id", "att-today"))
            return;
        test.fake.table("attendance")
            .insert(QJsonObject { { "id", "att-today" }, { "student_id", "st-1" },
                { "date", test.clock->now().date().toString(Qt::ISODate) }, { "status", "present" },
                { "center_id", test.centerProvider().centerId().value_or(QString()) },
                { "session_id", QJsonValue() }, { "check_in_time", QJsonValue() } });
    }

protected:
    ScreenWalk()
    {
        const QList<DevAccount> accounts = seedDevBackend(fake);
        seedFeeOfMonth(fake, clock->now());
        // A student is moved only to another group of the same subject.
        QJsonObject group = *fake.table("groups").find("id", "g-math-a");
        group.insert("id", "g-math-b");
        group.insert("group_name", QStringLiteral("رياضيات - مجموعة الثلاثاء"));
        group.insert("group_code", "MTH-B");
        fake.table("groups").insert(group);
        // The groups page lists the newest first: the math group with students comes first, so a
        // step on the first group card is a step on it.
        for (const QJsonObject &row : fake.table("groups").findAll("center_id", group.value("center_id")))
            fake.table("groups").update(
                "id", row.value("id"), QJsonObject { { "created_at", "2026-01-01T08:00:00Z" } });
        fake.table("groups").update(
            "id", "g-math-a", QJsonObject { { "created_at", "2026-01-02T08:00:00Z" } });
        router->setShell([this](QWidget *content) { return new AppShell(*scope, *router, content); });
        signInAs(accounts.first().email, accounts.first().password);
        // The inventory is kept on this machine only: a material to sell.
        MaterialsCompanion material = MaterialsCompanion::insert(QStringLiteral("m-1"),
            centerProvider().centerId().value_or(QString()), QStringLiteral("ملزمة الجبر"), 40);
        material.quantityInStock = 12;
        database->materials().insertOrReplace(material);
    }

    void TearDown() override
    {
        AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
        ThemeManager::instance().reset();
        ScreenTest::TearDown();
    }

    QWidget *sectionItem(const QString &id) const
    {
        for (QWidget *item : window.findChildren<QWidget *>(QStringLiteral("settingsSidebarItem"))) {
            if (item->isVisible() && item->property("sectionId").toString() == id)
                return item;
        }
        return nullptr;
    }

    // Opens the case; false when a step could not be done in time.
    bool openCase(const NamedScreen &c)
    {
        router->go(QStringLiteral("/"));
        settle();
        if (c.prepare)
            c.prepare(*this);
        open(c.location);
        if (router->location() != c.location)
            return false;
        settle(1500);
        for (const QString &step : c.steps) {
            bool done = false;
            if (step.startsWith(u"section:")) {
                done = drive([&] { return sectionItem(step.mid(8)) != nullptr; });
                if (done)
                    click(sectionItem(step.mid(8)));
            } else {
                done = doStep(step);
            }
            if (!done) {
                ADD_FAILURE() << "could not do the step " << qPrintable(step);
                return false;
            }
            settle(1500);
        }
        if (!c.ready.isEmpty() && !drive([&] { return shown(c.ready) != nullptr; })) {
            ADD_FAILURE() << qPrintable(c.ready) << " never showed";
            return false;
        }
        settle(500);
        return true;
    }

    // Tab stops at one button of a group of choices, the arrows move between them.
    static bool reachedThroughItsGroup(QWidget *control, const QSet<QWidget *> &reached)
    {
        const auto *choice = qobject_cast<QAbstractButton *>(control);
        if (!choice)
            return false;
        if (const QButtonGroup *group = choice->group(); group && group->exclusive()) {
            const QList<QAbstractButton *> others = group->buttons();
            return std::any_of(others.begin(), others.end(),
                [&](QAbstractButton *other) { return reached.contains(other); });
        }
        if (!choice->autoExclusive() || !choice->parentWidget())
            return false;
        for (QAbstractButton *other :
            choice->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
            if (other->autoExclusive() && reached.contains(other))
                return true;
        }
        return false;
    }

    // The controls under `root` that Tab, pressed again and again from the first control, never
    // reaches.
    QStringList unreachedByTab(QWidget *root)
    {
        const QList<QWidget *> controls = AccessibilityTree::focusable(root);
        if (controls.isEmpty())
            return {};
        QWidget *top = root->window();
        top->activateWindow();
        if (!QTest::qWaitForWindowActive(top))
            return { QStringLiteral("the window never became active") };
        controls.first()->setFocus(Qt::TabFocusReason);
        QSet<QWidget *> reached;
        for (int i = 0; i < 3 * controls.size() + 10; ++i) {
            QWidget *focused = QApplication::focusWidget();
            if (!focused)
                break;
            reached.insert(focused);
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QStringList unreached;
        for (QWidget *control : controls) {
            if (!reached.contains(control) && !reachedThroughItsGroup(control, reached))
                unreached << AccessibilityTree::describe(control);
        }
        return unreached;
    }
};

class ScreenNamesTest : public ScreenWalk, public ::testing::WithParamInterface<NamedScreen>
{
};

const NamedScreen namedScreens[] = {
    { "dashboard", "/" },
    { "reports", "/reports", {}, "reportCards" },
    { "students report", "/reports/students" },
    { "financial insights", "/financial-insights" },
    { "student profitability", "/", { "profitabilityReportRow" } },
    { "financial audit log", "/", { "financialAuditLogRow" } },
    { "system log", "/", { "systemLogRow" } },
    { "notifications", "/notifications", {}, "notificationIcon" },
    { "messages", "/messages" },
    { "support tickets", "/support", {}, "ticketCard" },
    { "ticket chat", "/support", { "ticketCard" }, "replyField" },
    { "library", "/library", {}, "bookList" },
    { "library form", "/library", { "uploadBookButton" } },
    { "inventory", "/inventory" },
    { "profile", "/profile", {}, "profileForm" },
    { "search", "/search" },
    { "settings centre", "/settings", { "section:center" } },
    { "settings billing", "/settings", { "section:billing" } },
    { "settings prices", "/settings", { "section:prices" } },
    { "settings appearance", "/settings", { "section:appearance" } },
    { "settings team", "/settings", { "section:team" } },
    { "settings notifications", "/settings", { "section:notifications" } },
    { "settings backup", "/settings", { "section:backup" } },
    { "settings security", "/settings", { "section:security" } },
    { "settings update", "/settings", { "section:update" } },
    { "users", "/settings/users" },
    { "course prices", "/settings/course-prices" },
    { "record payment", "/payments/record", {}, "studentPickerRow" },
};

// The pages a screen opens over itself, and a sheet.
const NamedScreen innerPages[] = {
    { "add student", "/students/add" },
    { "student details", "/students/st-1", {}, "studentHeader" },
    { "student subjects", "/students/st-1", { "tab:1" } },
    { "student payments", "/students/st-1", { "tab:4" } },
    { "smart invoice", "/students/smart-invoice/st-2", {}, "paymentActions" },
    { "invoice discount", "/students/smart-invoice/st-2", { "openDiscountSheetButton" } },
    { "account statement", "/students/account-statement/st-1" },
    { "group details", "/groups", { "groupCard" } },
    { "group schedule", "/groups", { "groupCard", "tab:1" } },
    { "group statistics", "/groups", { "groupCard", "tab:2" } },
    { "barcode desk", "/attendance/fast-barcode" },
    { "group options", "/groups", { "groupCard", "groupOptionsButton" } },
    { "roster filters", "/students", { "searchFilterButton" } },
    { "analytics", "/reports/analytics" },
};

// The screens of the daily work.
const NamedScreen dailyScreens[] = {
    { "students", "/students", {}, "editButton" },
    { "quick collection", "/quick-collection", {}, "studentBox" },
    { "groups", "/groups", {}, "groupCard" },
    { "subjects", "/subjects", {}, "subjectMenuButton" },
    { "attendance", "/attendance" },
    { "take attendance", "/attendance/take" },
    { "payments", "/payments" },
    { "schedule", "/schedule", {}, "sessionCard" },
};

// The dialogs the screens open, each opened as a user opens it.
const NamedScreen dialogs[] = {
    { "student edit", "/students", { "editButton" } },
    { "student delete", "/students", { "deleteButton" } },
    { "new group", "/groups", { "newGroupFab" } },
    { "new subject", "/subjects", { "addSubjectButton" } },
    { "expense", "/payments", { "recordExpenseButton" } },
    { "new session", "/schedule", { "addSessionButton" } },
    { "new material", "/inventory", { "addMaterialButton" } },
    { "new ticket", "/support", { "newTicketButton" } },
    { "change password", "/settings", { "section:security", "changePasswordEntry" } },
    { "reset this machine", "/settings", { "section:security", "appResetButton" } },
    { "new team member", "/settings", { "section:team", "teamAddMember" } },
    { "sign out", "/", { "shellUserButton", "userMenu_logout" } },
    { "new user", "/settings/users", { "addUserButton" } },
    { "course price", "/settings/course-prices", { "addPriceButton" } },
    { "session details", "/schedule", { "sessionCard" } },
    { "session time", "/schedule", { "addSessionButton", "timeField" } },
    { "attendance date", "/attendance/take", { "dateButton" } },
    { "update prompt", "/", { "updateIndicator" } },
    { "fee desk student picker", "/quick-collection", { "studentBox" }, "pickerList" },
    { "payment form student picker", "/payments/record", { "studentPickerRow" }, "studentTile" },
    { "sell material", "/inventory", { "sellButton" } },
    { "invoice payment", "/students/smart-invoice/st-2", { "payPartialButton" } },
    { "record payment", "/payments", { "recordPaymentAction" }, {}, ScreenWalk::partialPaymentHeldOffline },
    { "library delete", "/library", { "bookMenuButton", "menu:deleteBookAction" } },
    { "subject rename", "/subjects", { "subjectMenuButton", "menu:editAction" } },
    { "subject delete", "/subjects", { "subjectMenuButton", "menu:deleteAction" } },
    { "invitation codes", "/students", { "invitationCodesButton" } },
    { "manage subjects", "/students/st-1", { "tab:1", "manageSubjectsButton" } },
    { "void invoice payment", "/students/smart-invoice/st-2", { "voidPaymentButton" } },
    { "edit group", "/groups", { "groupCard", "editGroupButton" } },
    { "group slot", "/groups", { "groupCard", "tab:1", "addSlotButton" } },
    { "group enrolment", "/groups", { "groupCard", "enrollStudentButton" } },
    { "group transfer", "/groups", { "groupCard", "studentMenuButton", "menu:transferAction" } },
    { "group withdrawal", "/groups", { "groupCard", "studentMenuButton", "menu:withdrawAction" } },
    { "audit log entry", "/", { "financialAuditLogRow", "auditLogRow" } },
    { "course price impact", "/settings/course-prices", { "addPriceButton", "impactButton" } },
    { "undo a desk payment", "/quick-collection", { "undoButton" } },
    { "delete material", "/inventory", { "deleteMaterialButton" } },
    { "blocked student", "/attendance/take",
        { "nextDayButton", "nextDayButton", "swipe_student_st-3>presentChip" } },
    { "group delete", "/groups", { "groupCard", "groupOptionsButton", "optionDeleteGroup" } },
    { "billing change", "/settings", { "section:billing", "billingTypeChip#1" } },
    { "attendance record edit", "/attendance", { "recordMenuButton", "menu:editRecordAction" }, {},
        ScreenWalk::aMarkOfToday },
    { "attendance record delete", "/attendance", { "recordMenuButton", "menu:deleteRecordAction" }, {},
        ScreenWalk::aMarkOfToday },
};

std::string underscored(const char *name)
{
    std::string words = name;
    for (char &ch : words) {
        if (ch == ' ')
            ch = '_';
    }
    return words;
}

std::string caseName(const ::testing::TestParamInfo<NamedScreen> &info)
{
    return underscored(info.param.name);
}

using DialogNamesTest = ScreenNamesTest;

// Nobody signed in: the router shows the sign-in page.
using SignInPageNamesTest = ScreenTest;

} // namespace

TEST_P(ScreenNamesTest, EveryControlTabStopsAtHasANameAndIsReachedInBothLanguages)
{
    const NamedScreen &c = GetParam();
    for (const char *language : { "ar", "en" }) {
        SCOPED_TRACE(language);
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(language)));
        ThemeManager::instance().apply(ThemeMode::light, QString::fromLatin1(language));
        ASSERT_TRUE(openCase(c)) << c.name << " did not open";
        EXPECT_EQ(AccessibilityTree::unnamedFocusable(&window), QStringList())
            << c.name << ": controls without a name";
        EXPECT_EQ(unreachedByTab(&window), QStringList()) << c.name << ": controls Tab never reaches";
    }
}

INSTANTIATE_TEST_SUITE_P(NewerScreens, ScreenNamesTest, ::testing::ValuesIn(namedScreens), caseName);
INSTANTIATE_TEST_SUITE_P(DailyWork, ScreenNamesTest, ::testing::ValuesIn(dailyScreens), caseName);
INSTANTIATE_TEST_SUITE_P(InnerPages, ScreenNamesTest, ::testing::ValuesIn(innerPages), caseName);

namespace {

// The dialog the steps opened, over the window: the modal one, else the last visible one.
QDialog *openedDialog()
{
    if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        return modal;
    QDialog *last = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (QDialog *dialog : top->findChildren<QDialog *>()) {
            if (dialog->isVisible())
                last = dialog;
        }
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
            last = dialog;
    }
    return last;
}

} // namespace

TEST_P(DialogNamesTest, EveryControlTabStopsAtHasANameAndIsReachedInBothLanguages)
{
    const NamedScreen &c = GetParam();
    for (const char *language : { "ar", "en" }) {
        SCOPED_TRACE(language);
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(language)));
        ThemeManager::instance().apply(ThemeMode::light, QString::fromLatin1(language));
        ASSERT_TRUE(openCase(c)) << c.name << " did not open";
        // A dialog that waits for a read (the groups a student may move to) shows a moment later.
        ASSERT_TRUE(drive([] { return openedDialog() != nullptr; })) << c.name << ": no dialog showed";
        QDialog *dialog = openedDialog();
        EXPECT_EQ(AccessibilityTree::unnamedFocusable(dialog), QStringList())
            << c.name << ": controls without a name";
        EXPECT_EQ(unreachedByTab(dialog), QStringList()) << c.name << ": controls Tab never reaches";
        // The dialog and any it was opened from.
        while (QDialog *open = openedDialog()) {
            open->reject();
            settle();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogNamesTest, ::testing::ValuesIn(dialogs), caseName);

// Each field is announced by the label shown above it, in the language the page shows.
TEST_F(SignInPageNamesTest, EveryControlOfTheSignInPageHasANameInTheLanguageShown)
{
    for (const char *language : { "ar", "en" }) {
        SCOPED_TRACE(language);
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(language)));
        ThemeManager::instance().apply(ThemeMode::light, QString::fromLatin1(language));
        open(QStringLiteral("/login"));
        settle(500);
        ASSERT_EQ(router->location(), QStringLiteral("/login"));
        EXPECT_EQ(AccessibilityTree::unnamedFocusable(&window), QStringList()) << "controls without a name";
        for (const char *field : { "identifierField", "passwordField" }) {
            SCOPED_TRACE(field);
            const QString label = find<QLabel>(QString::fromLatin1(field) + QStringLiteral("Label"))->text();
            EXPECT_FALSE(label.isEmpty());
            EXPECT_EQ(AccessibilityTree::nameOf(find<QLineEdit>(QString::fromLatin1(field))), label);
        }
    }
    EXPECT_EQ(find<QLabel>(QStringLiteral("identifierFieldLabel"))->text(), AppStrings::of().email())
        << "the English page names the e-mail field in English";
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
    ThemeManager::instance().reset();
}

TEST_F(SignInPageNamesTest, EveryControlOfTheForgottenPasswordDialogHasAName)
{
    open(QStringLiteral("/login"));
    settle(500);
    click(QStringLiteral("forgotPasswordLink"));
    ASSERT_TRUE(drive([] { return openedDialog() != nullptr; })) << "the dialog never showed";
    QDialog *dialog = openedDialog();
    EXPECT_EQ(AccessibilityTree::unnamedFocusable(dialog), QStringList()) << "controls without a name";
    dialog->reject();
}

namespace {

// A card or row that opens something on a click, and what shows once it is opened.
struct OpenedByKeys
{
    const char *name;
    QString location;
    QStringList steps;
    QString card;
    // A widget of this name shows, or "dialog": a dialog opens.
    QString opens;
};

void PrintTo(const OpenedByKeys &c, std::ostream *out)
{
    *out << c.name;
}

std::string openedName(const ::testing::TestParamInfo<OpenedByKeys> &info)
{
    return underscored(info.param.name);
}

class KeyOpensTest : public ScreenWalk, public ::testing::WithParamInterface<OpenedByKeys>
{
};

const OpenedByKeys openedByKeys[] = {
    { "group card", "/groups", {}, "groupCard", "enrollStudentButton" },
    { "session card", "/schedule", {}, "sessionCard", "dialog" },
    { "audit log row", "/", { "financialAuditLogRow" }, "auditLogRow", "dialog" },
    { "system log entry", "/", { "systemLogRow" }, "systemLogEntry", "logEntryDetails" },
    { "searched student", "/search", {}, "studentCard_st-1", "studentHeader" },
};

} // namespace

// What a click on a card opens, the keyboard opens too: Tab stops at the card and Return opens it.
TEST_P(KeyOpensTest, ReturnOnTheCardOpensWhatAClickOpens)
{
    const OpenedByKeys &c = GetParam();
    ASSERT_TRUE(openCase(NamedScreen { c.name, c.location, c.steps, c.card })) << c.name << " did not open";
    QWidget *card = shown(c.card);
    ASSERT_NE(card, nullptr) << c.card.toStdString() << " is not shown";
    EXPECT_FALSE(AccessibilityTree::nameOf(card).isEmpty()) << "the card has no name";
    ASSERT_TRUE(card->focusPolicy() & Qt::TabFocus) << "Tab does not stop at the card";
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << "the window never became active";
    card->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), card) << "the card takes no keyboard focus";
    ASSERT_TRUE(KeyboardUser::press({}, { Qt::Key_Return }));
    if (c.opens == u"dialog") {
        EXPECT_TRUE(drive([] { return openedDialog() != nullptr; })) << "no dialog opened";
        while (QDialog *open = openedDialog()) {
            open->reject();
            settle();
        }
    } else {
        EXPECT_TRUE(drive([&] { return shown(c.opens) != nullptr; }))
            << c.opens.toStdString() << " never showed";
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, KeyOpensTest, ::testing::ValuesIn(openedByKeys), openedName);
