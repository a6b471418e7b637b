/*
 * Runs the settings screen against the fake backend and checks which sections a role gets, how
 * edits of the centre's row are saved or refused, and how language, theme, currency and
 * notifications are stored. Tests pick sidebar entries by title, then read widgets by object name,
 * the preferences, and the PATCH requests the fake has recorded. setRole() changes the backend's
 * answer and nothing else, so a sign-in or loadCenterData() has to follow before the screen can
 * show the new role. Most tests open the screen through the router; a few build it directly to see
 * it under roles or at moments of their own choosing.
 */
#include "features/settings/presentation/settings_screen.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/providers/settings_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "core/theme/theme_manager.h"
#include "features/settings/presentation/settings_sidebar_item.h"
#include "platform/key_value_store.h"
#include "shared/widgets/snack_bar.h"
#include "support/await.h"
#include "support/real_time_limit.h"
#include "support/scope_settings.h"
#include "support/screen_test.h"

namespace {

const QString settingsRoute = QStringLiteral("/settings");
// The title of the sidebar entry for the centre's record, not the name of a centre. Managers find
// it first in the list and selected.
const QString centreName = QStringLiteral("بيانات الحساب والمعلم");
// The grades that must leave availableGrades() once the secondary stage is switched off.
const QStringList secondaryGrades { QStringLiteral("الصف الأول الثانوي"),
    QStringLiteral("الصف الثاني الثانوي"), QStringLiteral("الصف الثالث الثانوي") };

// The settings screen at "/settings" in the program's router, over the fake backend's centre
// "c1"; the settings' changes of theme and language reach the whole program as they do in the
// application window.
class SettingsScreenTest : public ScreenTest
{
protected:
    SettingsScreenTest()
    {
        // `window` is the connection's context object, so the lambda is no longer called once the
        // window is destroyed.
        QObject::connect(&settingsOf(*scope), &SettingsProvider::changed, &window, [this] {
            const SettingsProvider &settings = settingsOf(*scope);
            AppStrings::setCurrentLocale(QLocale(settings.locale()));
            ThemeManager::instance().apply(settings.themeMode(), settings.locale());
        });
    }

    void TearDown() override
    {
        // Goes before the base class is torn down: this screen was built on the centre provider
        // and the scope's settings and sits in the window's layout, so it must not outlive them.
        outsideTheRouter.reset();
        ScreenTest::TearDown();
        // The locale and the theme belong to the whole process. Without this, a test that ends in
        // English or in dark would hand that on to the next one.
        AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
        ThemeManager::instance().reset();
    }

    void setRole(const QString &role)
    {
        // The role is captured by value because the procedure is called after this method has
        // returned.
        fake.registerProcedure("get_my_role", [role](const FakeCall &) { return FakeReply(role); });
    }

    // Signs in to centre "c1" whose row has `changes`.
    void signInToCentreWith(const QJsonObject &changes)
    {
        // The row is changed after the sign-in, so the provider has to load the centre a second
        // time to learn of `changes`.
        signInToCentre();
        fake.table("centers").update("id", "c1", changes);
        await(centerProvider().loadCenterData());
    }

    void openSettings(int width = 1280)
    {
        open(settingsRoute, width);
        // The screen can exist before its content does. A section title inside it is taken as the
        // sign that a section has been built.
        drive([this] {
            SettingsScreen *screen = shownSettingsScreen();
            return screen && screen->findChild<QObject *>("sectionTitle");
        });
        settle();
    }

    // The screen as a role the router keeps off its address would see it.
    void showOutsideTheRouter()
    {
        // The router's page is hidden so that lookups of shown widgets meet this screen and not a
        // second one with the same object names.
        router->hide();
        outsideTheRouter = std::make_unique<SettingsScreen>(centerProvider(), settingsOf(*scope));
        window.layout()->addWidget(outsideTheRouter.get());
        outsideTheRouter->show();
        drive([this] { return outsideTheRouter->findChild<QObject *>("sectionTitle") != nullptr; });
        settle();
    }

    // Null unless showOutsideTheRouter() has run. The layout makes the window its Qt parent, but
    // this pointer owns it; deleting it here first also takes it out of the window's children.
    std::unique_ptr<SettingsScreen> outsideTheRouter;

    // Null while the screen is not on show, which suits conditions that are polled.
    // settingsScreen() is for code that cannot go on without it.
    SettingsScreen *shownSettingsScreen() const
    {
        return qobject_cast<SettingsScreen *>(shown("settingsScreen"));
    }
    SettingsScreen *settingsScreen() const
    {
        return required(shownSettingsScreen(), QStringLiteral("the settings screen"));
    }

    // The sidebar top to bottom: group headers in brackets, then the entries' titles.
    QStringList sidebar() const
    {
        QStringList rows;
        // Walks the layout because its order is the order on the screen, which findChildren() does
        // not promise.
        QLayout *list = find<QWidget>("settingsSidebar")->layout();
        for (int i = 0; i < list->count(); ++i) {
            QWidget *widget = list->itemAt(i)->widget();
            // Spacers and nested layouts have no widget. isHidden() asks whether the row itself
            // was hidden, so the answer does not depend on whether its parents are on show.
            if (!widget || widget->isHidden())
                continue;
            if (auto *item = qobject_cast<SettingsSidebarItem *>(widget))
                rows << item->text();
            else if (widget->objectName() == u"sidebarGroupHeader")
                rows << u'['
                        + required(qobject_cast<QLabel *>(widget), "a group header's label", widget)->text()
                        + u']';
        }
        return rows;
    }

    QString selected() const
    {
        for (auto *item : find<QWidget>("settingsSidebar")->findChildren<SettingsSidebarItem *>()) {
            // A hidden entry that still carries the selection does not count. With no visible one
            // selected the result is an empty string.
            if (!item->isHidden() && item->isSelected())
                return item->text();
        }
        return {};
    }

    void select(const QString &title)
    {
        auto *sidebar = find<QWidget>("settingsSidebar");
        for (auto *item : sidebar->findChildren<SettingsSidebarItem *>()) {
            if (!item->isHidden() && item->text() == title) {
                click(item);
                settle();
                // Leaves the loop right after the click: the new section may have rebuilt the
                // sidebar, and the remaining pointers of the list must not be used then.
                return;
            }
        }
        // Throws, so a title that is misspelt or hidden from the role stops the test here and not
        // at a later lookup in the wrong section.
        throw MissingWidget(QStringLiteral("the sidebar entry \"%1\"").arg(title), sidebar);
    }

    QString fieldText(const QString &name) const { return find<QLineEdit>(name)->text(); }
    bool saveButtonShown() const { return shown("saveChangesButton") != nullptr; }

    QList<QJsonObject> centreUpdates() const
    {
        QList<QJsonObject> bodies;
        // Reads what was sent and not what the row holds afterwards, so an empty list means that
        // no update reached the fake.
        for (const FakeRequest &request : fake.requestsTo("PATCH", "/rest/v1/centers"))
            bodies << QJsonDocument::fromJson(request.body).object();
        return bodies;
    }

    // Clicks where a user would: on whatever is topmost at the widget's centre.
    void clickWhereShown(QWidget *target)
    {
        // childAt() finds the visible child at that point, so an overlay above the target receives
        // the click, as it would from a real mouse.
        const QPoint centre = target->mapTo(&window, target->rect().center());
        QWidget *topmost = window.childAt(centre);
        ASSERT_NE(topmost, nullptr);
        // The event wants its position in the receiver's own coordinates, hence the way back from
        // the window to `topmost`.
        QTest::mouseClick(topmost, Qt::LeftButton, {}, topmost->mapFrom(&window, centre));
        settle();
    }

    // Saves and waits until the save has ended and told how it went.
    void saveAndWait()
    {
        // Counted before the click, so an earlier message with the same text cannot pass for the
        // answer to this save.
        const qsizetype before = snackBarsShown().size();
        click("saveChangesButton");
        ASSERT_TRUE(drive([&] {
            // Asks for both, as the message and the end of loading need not come at the same
            // moment.
            return snackBarsShown().size() > before && !settingsScreen()->cubit().state().isLoading;
        }));
    }
};

// The centre's owner and managers, its administrator and the platform's administrator, as the
// server names each of them.
TEST_F(SettingsScreenTest, EveryManagerSeesEverySectionInItsGroupWithTheFirstSelected)
{
    for (const char *role : { "owner", "center_admin", "super_admin", "manager" }) {
        SCOPED_TRACE(role);
        setRole(role);
        // The first role signs in. The later ones keep that session and load the centre again,
        // which is when the provider asks for the role anew.
        if (!centerProvider().hasCenter())
            signInToCentre();
        else
            await(centerProvider().loadCenterData());
        openSettings();

        // Three group headers and nine entries make the 12 rows that the test on a change of role
        // counts.
        EXPECT_EQ(sidebar(),
            (QStringList { "[عام]", centreName, "نظام الدفع", "جدول الأسعار", "المظهر", "[الإدارة]",
                "إدارة الفريق", "[النظام]", "الإشعارات", "النسخ الاحتياطي", "الأمان", "تحديث التطبيق" }));
        EXPECT_EQ(selected(), centreName);
        EXPECT_FALSE(saveButtonShown());
        EXPECT_EQ(find<QLabel>("settingsTitle")->text(), "الإعدادات");
        select("إدارة الفريق");
        EXPECT_NE(shown("teamManagementSection"), nullptr);
        select("النسخ الاحتياطي");
        EXPECT_NE(shown("backupSection"), nullptr);
        // Leaves the settings, so the next role gets a newly opened screen and not one carried
        // over from this role.
        router->go("/");
        settle();
    }
}

TEST_F(SettingsScreenTest, OthersThanManagersSeeTheirOwnSectionsAndNotTheCentres)
{
    for (const char *role : { "teacher", "accountant", "coordinator", "reception", "center_staff" }) {
        SCOPED_TRACE(role);
        setRole(role);
        if (!centerProvider().hasCenter())
            signInToCentre();
        else
            await(centerProvider().loadCenterData());
        router->go(settingsRoute);
        settle();
        // The router has to let these roles in: the address stays and is not redirected.
        EXPECT_EQ(router->location(), settingsRoute);
        // Two headers and four entries. The administration group has no entry left for these
        // roles, and its header goes with it.
        EXPECT_EQ(sidebar(),
            (QStringList { "[عام]", "المظهر", "[النظام]", "الإشعارات", "الأمان", "تحديث التطبيق" }));
        EXPECT_EQ(selected(), "المظهر");
        EXPECT_NE(shown("appearanceSection"), nullptr);
        EXPECT_EQ(shown("centerNameField"), nullptr);
        // Their own password and sign-out, but not the wipe of this machine.
        select("الأمان");
        EXPECT_NE(shown("changePasswordEntry"), nullptr);
        EXPECT_NE(shown("logoutEntry"), nullptr);
        EXPECT_EQ(shown("dangerZoneCard"), nullptr);
        router->go("/");
        settle();
    }
}

TEST_F(SettingsScreenTest, AChangeOfRoleRebuildsTheSectionsAtOnce)
{
    signInToCentre();
    // Shown apart from the router, so the role can change under an open screen without the router
    // having a say in it.
    showOutsideTheRouter();
    // Both roles have this entry, and still the selection does not stay on it: the rebuilt list
    // starts at its first entry, the appearance for a teacher and the centre's record for a
    // manager.
    select("الإشعارات");

    setRole("teacher");
    await(centerProvider().loadCenterData());
    settle();
    EXPECT_EQ(sidebar().size(), 6);
    EXPECT_EQ(selected(), "المظهر");

    setRole("manager");
    await(centerProvider().loadCenterData());
    settle();
    EXPECT_EQ(sidebar().size(), 12);
    EXPECT_EQ(selected(), centreName);
}

TEST_F(SettingsScreenTest, TheSidebarShowsFromSixHundredWide)
{
    signInToCentre();
    // The limit is inclusive: at 599 the section stands alone, at 600 the sidebar joins it. The
    // window is resized with the screen open, so the layout has to follow without a new opening.
    openSettings(599);
    EXPECT_EQ(shown("settingsSidebar"), nullptr);
    EXPECT_NE(shown("centerNameField"), nullptr);
    resize(600);
    settle();
    EXPECT_NE(shown("settingsSidebar"), nullptr);
}

TEST_F(SettingsScreenTest, AnEditSurvivesASwitchOfSectionsAndKeepsTheSaveButton)
{
    signInToCentre();
    openSettings();
    type("centerAddressField", "شارع النيل");
    EXPECT_TRUE(saveButtonShown());

    select("المظهر");
    // The edit is still unsaved, so the button has to stay although the edited field is no longer
    // on show.
    EXPECT_TRUE(saveButtonShown());
    EXPECT_EQ(shown("centerAddressField"), nullptr);
    select(centreName);
    EXPECT_EQ(fieldText("centerAddressField"), "شارع النيل");
}

TEST_F(SettingsScreenTest, WhileASaveRunsTheScreenTakesNoClicks)
{
    signInToCentre();
    openSettings();
    type("centerPhoneField", "0100");
    // Holds back the answer to the save, so the busy state lasts as long as the test needs it. One
    // waiting request means that the save has arrived there.
    auto gate = fake.holdRoute("PATCH", "/rest/v1/centers");
    click("saveChangesButton");
    drive([&] { return gate->waiting() == 1; });
    ASSERT_TRUE(drive([this] { return shown("settingsBusyOverlay") != nullptr; }));
    EXPECT_EQ(find<QLabel>("busyText")->text(), "جاري المعالجة... يرجى الانتظار");
    for (auto *item : find<QWidget>("settingsSidebar")->findChildren<SettingsSidebarItem *>()) {
        // Aimed at the entry's place on the screen: the overlay lies above it and has to catch the
        // click, so the selection stays.
        if (item->text() == u"الأمان")
            clickWhereShown(item);
    }
    EXPECT_EQ(selected(), centreName);

    gate->release();
    ASSERT_TRUE(drive([this] {
        return !settingsScreen()->cubit().state().isLoading && shown("settingsBusyOverlay") == nullptr;
    }));
    // The same entry takes a click now, which shows that it was the running save that kept it from
    // working before.
    select("الأمان");
    EXPECT_EQ(selected(), "الأمان");
}

TEST_F(SettingsScreenTest, ChoosingEnglishRebuildsTheScreenInEnglishWithTheSameSectionSelected)
{
    signInToCentre();
    openSettings();
    select("المظهر");
    choose("languageChoice", "English");
    settle();

    // The confirmation is expected in Arabic, the language in use when the choice was made, while
    // the screen rebuilt after it is in English.
    EXPECT_TRUE(snackBarsShown().contains("تم تغيير اللغة إلى الإنجليزية"));
    EXPECT_EQ(KeyValueStore::instance().getString("language_code"), std::optional<QString>("en"));
    EXPECT_EQ(sidebar(),
        (QStringList { "[General]", "Teacher & Profile Info", "Billing", "Price List", "Appearance",
            "[Administration]", "Team", "[System]", "Notifications", "Backup", "Security", "App Update" }));
    // The same section under its new title, so keeping the selection cannot rest on comparing
    // titles.
    EXPECT_EQ(selected(), "Appearance");
    EXPECT_EQ(find<QLabel>("settingsTitle")->text(), "Settings");
    EXPECT_EQ(settingsScreen()->layoutDirection(), Qt::LeftToRight);
}

// In a 1024x700 window the language list shows both languages at once, and the mouse takes the
// one not in use, back and forth.
TEST_F(SettingsScreenTest, TheLanguageListShowsBothLanguagesAndEitherIsChosenWithTheMouse)
{
    signInToCentre();
    openSettings(1024);
    resize(1024, 700);
    settle();
    // The program starts in Arabic, so every round asks for the language not in use, and the third
    // repeats the first on a screen that has been rebuilt twice.
    for (const char *to : { "English", "العربية", "English" }) {
        SCOPED_TRACE(to);
        // The sidebar still speaks the language before the choice: on the way to Arabic its entry
        // is called "Appearance".
        select(QString::fromUtf8(to) == u"العربية" ? "Appearance" : "المظهر");
        // Looked up again in each round, since a change of language rebuilds the screen and with
        // it this box.
        auto *box = find<QComboBox>("languageChoice");
        box->showPopup();
        QAbstractItemView *view = box->view();
        // The popup is a window of its own and may take a moment to show; its rows are measured
        // once it is visible.
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, RealTimeLimit::of(2000)));
        for (int row = 0; row < box->count(); ++row) {
            // visualRect() answers in the viewport's coordinates, so a row reached by scrolling
            // lies partly or wholly outside the viewport's rectangle.
            const QRect shownRow = view->visualRect(view->model()->index(row, 0));
            EXPECT_TRUE(view->viewport()->rect().contains(shownRow))
                << qPrintable(box->itemText(row)) << " is not shown whole without scrolling";
        }
        const int row = box->findText(QString::fromUtf8(to));
        // An item view takes its mouse events on the viewport, so the click goes there and not to
        // the view itself.
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
        settle();
        // One condition serves both directions: being in Arabic must equal having asked for
        // Arabic.
        ASSERT_TRUE(
            drive([&] { return AppStrings::of().isArabic() == (QString::fromUtf8(to) == u"العربية"); }));
        settle();
    }
}

TEST_F(SettingsScreenTest, TheDarkSwitchAndTheCurrencyAreStored)
{
    signInToCentre();
    openSettings();
    select("المظهر");
    click("darkModeSwitch");
    settle();
    EXPECT_EQ(KeyValueStore::instance().getBool("is_dark_mode"), std::optional<bool>(true));
    // Gets here through the connection made in the fixture's constructor, from the provider's
    // changed() to the theme manager.
    EXPECT_TRUE(ThemeManager::instance().isDark());
    EXPECT_TRUE(snackBarsShown().contains("تم تفعيل الوضع الداكن"));

    choose("currencyChoice", "دولار أمريكي (USD)");
    settle();
    EXPECT_EQ(KeyValueStore::instance().getString("currency"), std::optional<QString>("USD"));
    EXPECT_EQ(snackBarText(), "تم تغيير العملة");
}

TEST_F(SettingsScreenTest, TheNotificationSwitchesAreStoredAndShownAgainAtTheNextOpening)
{
    signInToCentre();
    openSettings();
    select("الإشعارات");
    EXPECT_TRUE(find<QCheckBox>("emailNotificationsSwitch")->isChecked());
    click("emailNotificationsSwitch");
    settle();
    EXPECT_EQ(KeyValueStore::instance().getBool("notifications_email"), std::optional<bool>(false));
    // Changing one switch stores the others too: the SMS setting was not touched, yet it is now in
    // the preferences with its value of true.
    EXPECT_EQ(KeyValueStore::instance().getBool("notifications_sms"), std::optional<bool>(true));
    EXPECT_EQ(snackBarText(), "تم حفظ إعدادات الإشعارات");
    // Shown for a second.
    clock->advance(1100);
    settle(0);
    EXPECT_EQ(snackBarText(), QString());

    // Goes to another page first, so the switches below have to come from the stored settings and
    // not from widgets left standing.
    open(AppRoutes::home);
    openSettings();
    select("الإشعارات");
    EXPECT_FALSE(find<QCheckBox>("emailNotificationsSwitch")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("smsNotificationsSwitch")->isChecked());
}

TEST_F(SettingsScreenTest, TheGuideOpensThePriceListAndGoingBackShowsTheGuideAgain)
{
    signInToCentre();
    openSettings();
    select("جدول الأسعار");
    click("openCoursePricesButton");
    // Waits for the address and the screen together, since a changed address alone does not mean
    // that the page is on show.
    drive([this] { return router->location() == AppRoutes::coursePrices && shown("coursePricesScreen"); });
    settle();
    EXPECT_EQ(shown("priceDialog"), nullptr);

    // Takes the way back through the history instead of opening the settings again, and the
    // section that was left has to be the one selected.
    router->pop();
    ASSERT_TRUE(drive([this] { return router->location() == settingsRoute && shown("settingsScreen"); }));
    settle();
    EXPECT_EQ(selected(), "جدول الأسعار");
    EXPECT_NE(shown("priceGuideSection"), nullptr);
}

// The centre's record.

TEST_F(SettingsScreenTest, FieldsAreFilledFromTheCentresOwnRowAndSavedTrimmed)
{
    signInToCentreWith({ { "name", QJsonValue::Null }, { "address", "القاهرة" }, { "phone", "0100" },
        { "license_number", "L-7" } });
    openSettings();
    drive([this] { return fieldText("centerAddressField") == u"القاهرة"; });
    // A row without a name leaves the field empty: no stand-in name is saved over it.
    EXPECT_EQ(fieldText("centerNameField"), QString());
    EXPECT_EQ(fieldText("centerPhoneField"), "0100");
    EXPECT_EQ(fieldText("centerEmailField"), QString());
    EXPECT_EQ(fieldText("centerLicenseField"), "L-7");
    // Filling the fields from the row is not an edit, so there is nothing to save yet.
    EXPECT_FALSE(saveButtonShown());

    // Blanks before and after show the trimming at both ends: "  0111 " has to arrive as "0111".
    type("centerPhoneField", "  0111 ");
    type("centerEmailField", " a@b.test");
    saveAndWait();

    const QList<QJsonObject> updates = centreUpdates();
    ASSERT_EQ(updates.size(), 1);
    // The update carries all five fields, the untouched address and licence included, and the
    // row's null name goes out as an empty string.
    EXPECT_EQ(updates[0]["name"], "");
    EXPECT_EQ(updates[0]["phone"], "0111");
    EXPECT_EQ(updates[0]["email"], "a@b.test");
    EXPECT_EQ(updates[0]["address"], "القاهرة");
    EXPECT_EQ(updates[0]["license_number"], "L-7");
}

TEST_F(SettingsScreenTest, OpenedBeforeTheCentreIsKnownTheFieldsStayEmpty)
{
    // Built before the sign-in and outside the router, so its widgets are looked up through
    // `early` itself.
    SettingsScreen early(centerProvider(), settingsOf(*scope));
    early.resize(1200, 800);
    early.show();
    settle();
    // No role is known yet: nothing of the centre's own shows.
    EXPECT_EQ(early.findChild<QLineEdit *>("centerNameField"), nullptr);

    signInToCentre();
    // The sign-in alone has to bring the fields up; the screen is not opened again.
    drive([&] { return early.findChild<QLineEdit *>("centerNameField") != nullptr; });
    settle();
    for (const char *name : { "centerNameField", "centerAddressField", "centerPhoneField", "centerEmailField",
             "centerLicenseField" }) {
        auto *field = early.findChild<QLineEdit *>(name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(field->text(), QString()) << name;
    }
    // The button exists but stays invisible: values that arrive from the centre's row must not
    // count as an edit.
    EXPECT_FALSE(
        required(early.findChild<QWidget *>("saveChangesButton"), "the save button", &early)->isVisible());
}

TEST_F(SettingsScreenTest, ASaveTellsHowItWent)
{
    // Both cases run on one screen, and their order matters: the successful save leaves no unsaved
    // edit behind, while the offline one keeps its text and the save button.
    const struct
    {
        const char *name;
        bool online;
        QString message;
        bool changesKept;
    } cases[] = {
        { "saved", true, "تم حفظ الإعدادات بنجاح", false },
        { "offline", false, "فشل حفظ التغييرات", true },
    };
    signInToCentre();
    openSettings();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name makes the text differ from the one before it, so each round is a real
        // edit.
        type("centerAddressField", QStringLiteral("العنوان ") + c.name);
        setOnline(c.online);
        saveAndWait();
        setOnline(true);
        EXPECT_EQ(snackBarText(), c.message);
        EXPECT_EQ(saveButtonShown(), c.changesKept);
        EXPECT_EQ(fieldText("centerAddressField"), QStringLiteral("العنوان ") + c.name);
    }
    // The one update belongs to the first case; the offline save adds none.
    EXPECT_EQ(centreUpdates().size(), 1);
}

// The school stages.

TEST_F(SettingsScreenTest, TheLastStageCannotBeSwitchedOffAndAnotherStageCanTakeItsPlace)
{
    // One stage is on, so switching it off would leave the centre with none.
    signInToCentreWith({ { "primary_stage_enabled", false }, { "prep_stage_enabled", false },
        { "secondary_stage_enabled", true } });
    openSettings();
    click("secondaryStageSwitch");
    ASSERT_TRUE(drive([this] { return !snackBarText().isEmpty(); }));
    EXPECT_EQ(snackBarText(), "يجب تفعيل مرحلة واحدة على الأقل");
    // The refusal comes before anything is sent, and the switch returns to on.
    EXPECT_TRUE(centreUpdates().isEmpty());
    EXPECT_TRUE(find<QCheckBox>("secondaryStageSwitch")->isChecked());

    // Each switch waits for the backend's answer, which a message tells.
    qsizetype shownBefore = snackBarsShown().size();
    // The order is what makes the exchange possible: the primary stage comes on first, so one
    // stage is still on when the secondary one goes off.
    click("primaryStageSwitch");
    ASSERT_TRUE(drive([&] {
        return snackBarsShown().size() > shownBefore && find<QCheckBox>("primaryStageSwitch")->isChecked();
    }));
    // Counted again, or the message of the primary switch would already satisfy the next wait.
    shownBefore = snackBarsShown().size();
    click("secondaryStageSwitch");
    ASSERT_TRUE(drive([&] {
        return snackBarsShown().size() > shownBefore && !find<QCheckBox>("secondaryStageSwitch")->isChecked();
    }));
    EXPECT_EQ(snackBarText(), "✅ تم تحديث المراحل التعليمية");
    const QStringList grades = centerProvider().availableGrades();
    // The primary stage is the one left on, and it has six grades.
    EXPECT_EQ(grades.size(), 6);
    for (const QString &grade : secondaryGrades)
        EXPECT_FALSE(grades.contains(grade)) << qPrintable(grade);
}

TEST_F(SettingsScreenTest, AStageSwitchedOfflineStaysAsItWas)
{
    signInToCentre();
    openSettings();
    setOnline(false);
    click("prepStageSwitch");
    drive([this] { return !snackBarText().isEmpty(); });
    // Goes back online after the message has come, so the change was decided while offline.
    setOnline(true);
    EXPECT_EQ(snackBarText(), "❌ فشل التحديث: يجب توفر اتصال بالإنترنت لتعديل المراحل التعليمية");
    EXPECT_TRUE(find<QCheckBox>("prepStageSwitch")->isChecked());
    EXPECT_TRUE(centreUpdates().isEmpty());
}

TEST_F(SettingsScreenTest, RendersWithNothingCut)
{
    // Nothing is wider than the window: the page only scrolls up and down.
    const auto fitsTheWidth = [this] {
        auto *scroll = find<QScrollArea>("settingsScroll");
        // Compares the least width the content can shrink to with the width there is, so one row
        // that cannot give way fails the check, above all at 390.
        EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width());
        return nullptr;
    };
    signInToCentre();
    // One width on each side of the sidebar's limit of 600: 1440 draws it and 390 does without.
    for (const int width : { 1440, 390 }) {
        openSettings(width);
        renderAll("settings", QStringLiteral("settings_manager_%1").arg(width), fitsTheWidth);
    }
    setRole("teacher");
    await(centerProvider().loadCenterData());
    for (const int width : { 1440, 390 }) {
        resize(width);
        showOutsideTheRouter();
        renderAll("settings", QStringLiteral("settings_teacher_%1").arg(width), fitsTheWidth);
        // Dropped before the next width, so the next screen does not share the window's layout
        // with this one.
        outsideTheRouter.reset();
    }
}

} // namespace
