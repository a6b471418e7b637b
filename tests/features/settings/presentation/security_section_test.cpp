/*
 * Works the security section through its widgets: the password form, the sign-out dialog and the
 * reset that empties this machine. It then checks what is left on the screen, in the database, in
 * the preferences, in the log and at the fake backend. Every test begins with openSecurity(),
 * which signs in and clicks through the settings sidebar; tests about unsynced changes then insert
 * students straight into the local database. Where goOffline() is used it comes after that
 * sign-in. The changes must exist before a dialog opens, because its warning is compared with
 * unsyncedWarning() for the same count.
 */
#include "features/settings/presentation/security_section.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "core/database/app_database.h"
#include "core/database/database_test_fixture.h"
#include "core/monitoring/app_logger.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/storage/secure_local_storage.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_operation.h"
#include "core/sync/sync_service.h"
#include "features/auth/data/guarded_local_data_wiper.h"
#include "features/settings/presentation/app_reset_dialog.h"
#include "features/settings/presentation/settings_sidebar_item.h"
#include "platform/app_paths.h"
#include "platform/key_value_store.h"
#include "platform/secure_store.h"
#include "platform/service_locator.h"
#include "support/await.h"
#include "support/screen_test.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

namespace {

// A preferences store that cannot be emptied, as a preferences file that cannot be written.
class UnclearableKeyValueStore final : public KeyValueStore
{
public:
    bool contains(const QString &key) const override { return m_values.contains(key); }
    void remove(const QString &key) override { m_values.remove(key); }
    // The text matters: the test that installs this store expects it word for word behind the
    // colon of the failure message. Single keys can still be removed and written, so emptying the
    // whole store is the one operation that fails.
    void clear() override { throw std::runtime_error("preferences file is read-only"); }
    QStringList keys() const override { return m_values.keys(); }

protected:
    // A missing key gives nullopt and not an invalid QVariant, which keeps "not set" apart from a
    // stored empty value.
    std::optional<QVariant> read(const QString &key) const override
    {
        return m_values.contains(key) ? std::optional<QVariant>(m_values.value(key)) : std::nullopt;
    }
    void write(const QString &key, const QVariant &value) override { m_values.insert(key, value); }

private:
    QVariantMap m_values;
};

// The security section of the settings at "/settings" for the manager of centre "c1", with the
// wipe guard the program installs in front of every wipe.
class SecuritySectionTest : public ScreenTest
{
protected:
    // Has to be the account that signInToCentre() signs in, since the fake backend is asked
    // whether this account has the new password.
    static inline const QString kEmail = QStringLiteral("owner@c1.test");

    // The guard is built on the fixture's own `sync`, so it judges a wipe by the same unsynced
    // changes the tests create. It is registered here, before a test opens a screen.
    SecuritySectionTest()
    {
        ServiceLocator::instance().registerSingleton<LocalDataWiper>(
            std::make_shared<GuardedLocalDataWiper>(sync));
    }

    // Opens the page 1280 wide because the way to the section leads through the sidebar, which a
    // narrow window does not show.
    void openSecurity()
    {
        signInToCentre();
        open("/settings", 1280);
        drive([this] { return shown("settingsSidebar") != nullptr; });
        settle();
        // Entries are matched by their Arabic title, so this has to run while the program is in
        // Arabic. Without a match nothing is clicked and the section does not appear.
        for (auto *item : find<QWidget>("settingsSidebar")->findChildren<SettingsSidebarItem *>()) {
            if (item->text() == u"الأمان")
                click(item);
        }
        drive([this] { return shown("securitySection") != nullptr; });
        settle();
    }

    void goOffline()
    {
        // The lookup is made to fail first and the check is awaited afterwards, so the monitor has
        // seen the failure by the time the test goes on.
        TestEnvironment::hostLookup().failWithSocketError();
        await(NetworkMonitor::instance().checkConnection());
    }

    // Students added on this machine that the backend has not taken.
    void addUnsyncedStudents(int count)
    {
        // The ids run from s-1 to s-count, so a second call in one test would insert the same ids
        // again.
        for (int i = 1; i <= count; ++i)
            database->students().insert(minimalStudent(QStringLiteral("s-%1").arg(i)));
        // Compares for equality and not for "at least": changes that were unsynced before the call
        // make it fail, which keeps the numbers in the warnings predictable.
        ASSERT_EQ(sync->unsyncedChanges().total(), count);
    }

    AppResetDialog *openResetDialog()
    {
        // The click alone does not promise an open dialog, so its appearance is waited for before
        // it is looked up.
        click("appResetButton");
        drive([this] { return shown("appResetDialog") != nullptr; });
        return find<AppResetDialog>("appResetDialog");
    }

    // Takes the table names from the schema itself, so a table added later is counted too, and a
    // wipe that forgets it shows up as a sum above zero.
    qint64 rowsInAllTables() const
    {
        qint64 rows = 0;
        // Names beginning with sqlite_ belong to SQLite's own bookkeeping, which may keep rows
        // after the program's tables are empty.
        for (const ResultRow &table : database->query(
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
            // A table name cannot be bound as a parameter. It is quoted as an identifier instead,
            // which also lets a name that is an SQL keyword through.
            rows += database->query("SELECT COUNT(*) FROM \"" + table.at(0).toText() + "\"")
                        .first()
                        .at(0)
                        .toInteger();
        }
        return rows;
    }

    static QStringList loggedMessages()
    {
        QStringList messages;
        for (const LogEntry &entry : AppLogger::getAllLogs())
            messages.append(entry.message);
        return messages;
    }

    // The shell's line naming the changes a sign-out would lose.
    static QString unsyncedWarning(int count)
    {
        // Both the sign-out dialog and the reset dialog are held to this one sentence, with the
        // count put in for %1.
        return QStringLiteral(
            "لديك %1 من التغييرات لم تتم مزامنتها بعد، وستُحذف من هذا الجهاز عند تسجيل الخروج.")
            .arg(count);
    }

    // Asks the backend client and not the screen, so a session that outlives the move to the
    // sign-in page is noticed.
    bool signedIn() const { return SupabaseClientManager::currentUser().has_value(); }
};

// Opens the dialog anew for each case. The accepted password comes first, so the single request
// counted at the end also shows that the four refused forms after it sent nothing.
TEST_F(SecuritySectionTest, ThePasswordFormChecksBothRulesOnTheTextsAsTypedAndSendsOnlyAnAcceptedPassword)
{
    struct Case
    {
        QString password;
        QString confirmation;
        QString passwordError;
        QString confirmationError;
    };
    // Spaces count as typed: " 12345" has six characters and passes the length rule, then fails
    // because "12345" differs from it. The empty pair matches itself and fails on length alone. An
    // empty error text means that no error may show.
    const QList<Case> cases {
        { "123456", "123456", "", "" },
        { "12345", "12345", "يجب أن تكون 6 أحرف على الأقل", "" },
        { "", "", "يجب أن تكون 6 أحرف على الأقل", "" },
        { "123456", "123456 ", "", "كلمات المرور غير متطابقة" },
        { " 12345", "12345", "", "كلمات المرور غير متطابقة" },
    };
    openSecurity();
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.password + "|" + c.confirmation));
        click("changePasswordEntry");
        drive([this] { return shown("changePasswordDialog") != nullptr; });
        type("newPasswordField", c.password);
        type("confirmPasswordField", c.confirmation);
        EXPECT_EQ(find<QLineEdit>("newPasswordField")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(shown("newPasswordError"), nullptr) << "nothing is checked before saving";
        click("changePasswordSave");
        settle();
        // Expecting neither error is what marks a case as accepted; here that is the first one.
        const bool accepted = c.passwordError.isEmpty() && c.confirmationError.isEmpty();
        if (accepted) {
            // Waits for the closed dialog and the message together, since stopping at whichever
            // comes first could check the other too early.
            drive([&] {
                return shown("changePasswordDialog") == nullptr
                    && snackBarText() == u"تم تغيير كلمة المرور بنجاح";
            });
            EXPECT_EQ(shown("changePasswordDialog"), nullptr);
            EXPECT_TRUE(fake.checkPassword(kEmail, c.password));
            EXPECT_EQ(snackBarKind(), SnackBarKind::success);
            EXPECT_TRUE(signedIn()) << "the user stays signed in";
            continue;
        }
        ASSERT_NE(shown("changePasswordDialog"), nullptr) << "a refused form stays open";
        // A label that is not shown comes back as null and is read as empty text below, which is
        // how it matches the "" in the table of cases.
        auto *passwordError = qobject_cast<QLabel *>(shown("newPasswordError"));
        auto *confirmationError = qobject_cast<QLabel *>(shown("confirmPasswordError"));
        EXPECT_EQ(passwordError ? passwordError->text() : QString(), c.passwordError);
        EXPECT_EQ(confirmationError ? confirmationError->text() : QString(), c.confirmationError);
        click("changePasswordCancel");
        settle();
        EXPECT_EQ(shown("changePasswordDialog"), nullptr);
    }
    EXPECT_EQ(fake.requestsTo("PUT", "/auth/v1/user").size(), 1) << "only the accepted password was sent";
}

TEST_F(SecuritySectionTest, APasswordChangeWithoutTheBackendClientSaysWhyItFailed)
{
    openSecurity();
    // Dropped after the section is open, so that the sign-in still works and the failure falls on
    // the save.
    SupabaseClientManager::reset();
    click("changePasswordEntry");
    drive([this] { return shown("changePasswordDialog") != nullptr; });
    // A pair that satisfies both rules, so the form cannot be refused before the backend is
    // needed.
    type("newPasswordField", "123456");
    type("confirmPasswordField", "123456");
    click("changePasswordSave");
    // Stops at whatever message comes, so a wrong text fails in the comparison below with both
    // texts printed.
    drive([this] { return !snackBarText().isEmpty(); });

    // The client's own words ("Supabase not initialized...") stay in the log.
    EXPECT_EQ(snackBarText(),
        "فشل تغيير كلمة المرور: تعذّر الوصول إلى الخادم. ما حُفظ على هذا الجهاز ما زال متاحاً، حاول مرة أخرى عند عودة "
        "الاتصال.");
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
}

// Uses the dialog twice: cancelling must leave the session, the page and both students alone, and
// confirming must take all of them away.
TEST_F(SecuritySectionTest, TheSectionsSignOutIsTheShellsOwnDialogAndEndsOnTheSignInPage)
{
    openSecurity();
    addUnsyncedStudents(2);
    click("logoutEntry");
    drive([this] { return shown("signOutDialog") != nullptr; });
    auto *warning = find<QLabel>("signOutUnsyncedWarning");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), unsyncedWarning(2));

    click("signOutCancelButton");
    settle();
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(router->location(), "/settings");
    EXPECT_EQ(database->students().count(), 2);

    // Without a connection the two students cannot be sent in the meantime, so the confirmed
    // sign-out really has unsynced changes to drop.
    goOffline();
    click("logoutEntry");
    drive([this] { return shown("signOutDialog") != nullptr; });
    click("signOutConfirmButton");
    drive([this] { return router->location() == u"/login" && !signedIn(); });
    EXPECT_EQ(router->location(), "/login");
    // The wait above covers the page and the session but not the wipe, so the emptied table gets a
    // wait of its own.
    drive([this] { return database->students().count() == 0; });
    EXPECT_EQ(database->students().count(), 0) << "the changes the dialog named went with the user's word";
}

// Opens the dialog twice: first offline to cancel, after which nothing may have changed, then
// online to send the changes, which must not end the session.
TEST_F(SecuritySectionTest, TheResetNamesTheUnsyncedChangesAndOffersToSendThemFirst)
{
    openSecurity();
    goOffline();
    addUnsyncedStudents(3);
    // A preference a reset would erase; it has to outlive the cancelled one.
    KeyValueStore::instance().setString("theme_mode", "dark");

    AppResetDialog *dialog = openResetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(find<QLabel>("appResetQuestion")->text(), AppResetDialog::question());
    auto *warning = find<QLabel>("appResetUnsyncedWarning");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), unsyncedWarning(3));
    // The comparison above relies on the test's own helper for the sentence. This pins the digit
    // itself, in case the number were missing from both.
    EXPECT_TRUE(warning->text().contains("3"));
    EXPECT_NE(shown("appResetSyncFirst"), nullptr);

    click("appResetCancel");
    settle();
    EXPECT_EQ(shown("appResetDialog"), nullptr);
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(router->location(), "/settings");
    EXPECT_EQ(database->students().count(), 3);
    EXPECT_EQ(KeyValueStore::instance().getString("theme_mode"), "dark");
    EXPECT_EQ(sync->unsyncedChanges().total(), 3);

    setOnline(true);
    // Attached before the click, or a run that ends quickly would go uncounted and the wait below
    // would not be met.
    QSignalSpy runs(sync.get(), &SyncService::runFinished);
    openResetDialog();
    click("appResetSyncFirst");
    drive([&runs] { return runs.count() >= 1; });
    EXPECT_TRUE(signedIn()) << "sending first keeps everything";
    EXPECT_EQ(router->location(), "/settings");
}

TEST_F(SecuritySectionTest, AConfirmedResetEmptiesThisMachineKeepsTheOpenDatabaseFileAndEndsOnTheSignInPage)
{
    openSecurity();
    // With the backend gone as well, the sign-out that follows the reset cannot reach the server.
    // It must still end the session here; the single "ignored" entry checked in the log shows that
    // it met the error.
    fake.goAway();
    goOffline();
    addUnsyncedStudents(2);
    // A deletion waiting in the queue: a change of this machine as well.
    sync->addSyncOperation(
        SyncOperation::pending(SyncOperationType::Delete, "payments", "p1", { { "id", "p1" } }));
    ASSERT_EQ(sync->unsyncedChanges().total(), 3);
    // Of the three unsynced changes, two are inserted rows and one is a queued operation, and this
    // count covers the queue alone.
    ASSERT_EQ(sync->pendingChangesCount(), 1);
    const QString stray = QDir(AppPaths::documents()).filePath("db.sqlite");
    // The folder may not exist yet, and QFile does not create missing folders when it opens a
    // file.
    QDir().mkpath(AppPaths::documents());
    {
        // The block ends the file's life before the reset, so the text is flushed and no open
        // handle stands in the way of the deletion.
        QFile file(stray);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    KeyValueStore::instance().setString("theme_mode", "dark");

    AppResetDialog *dialog = openResetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(find<QLabel>("appResetUnsyncedWarning")->text(), unsyncedWarning(3));
    click("appResetConfirm");
    drive([this] { return snackBarText() == u"تمت إعادة ضبط التطبيق بنجاح"; });

    EXPECT_EQ(snackBarKind(), SnackBarKind::success);
    EXPECT_EQ(router->location(), "/login");
    EXPECT_FALSE(signedIn());
    EXPECT_EQ(await(SecureStore::instance().read(SecureLocalStorage::sessionKey)), std::nullopt)
        << "no session is kept even though the server could not be told";
    EXPECT_FALSE(KeyValueStore::instance().contains("theme_mode"));
    // Only the word that no session is stored, written by the sign-out after the reset.
    EXPECT_EQ(KeyValueStore::instance().keys(), QStringList { SecureLocalStorage::sessionStoredKey });
    EXPECT_EQ(KeyValueStore::instance().getBool(SecureLocalStorage::sessionStoredKey), false);
    EXPECT_EQ(rowsInAllTables(), 0);
    // A sum of zero rows would also come from a database without tables. SQLite keeps user_version
    // in the file's header and not in a table, so this shows that the schema mark outlived the
    // wipe.
    EXPECT_EQ(database->query("PRAGMA user_version;").first().at(0).toInteger(), AppDatabase::schemaVersion);
    EXPECT_EQ(sync->unsyncedChanges().total(), 0);
    EXPECT_EQ(sync->pendingChangesCount(), 0);
    EXPECT_FALSE(QFile::exists(stray)) << "the file the program never opens is deleted";
    EXPECT_FALSE(centerProvider().centerId().has_value());
    const QStringList logged = loggedMessages();
    // contains() asks for the whole message and filter() for a part of one: one deletion, one
    // ignored sign-out error, and no deletion entry for the other file name.
    EXPECT_TRUE(logged.contains("✅ Deleted database file: db.sqlite"));
    EXPECT_TRUE(logged.filter("⚠️ Supabase signout error (ignored): ").size() == 1);
    EXPECT_TRUE(logged.filter("Deleted database file: kestrova.sqlite").isEmpty());

    // The open file was emptied, not unlinked: what is written now is read back.
    database->students().insert(minimalStudent("after"));
    EXPECT_EQ(database->students().count(), 1);
    // A second connection opens the file by its path. Had the reset unlinked it, the row just
    // inserted would live in a file without a name, and this one would not find it.
    AppDatabase reopened(TestEnvironment::tempPath() + QStringLiteral("/screen.sqlite"));
    EXPECT_EQ(reopened.students().count(), 1);
}

// The user agreed to lose the three changes the question named; a fourth made meanwhile was never
// agreed to, so the wipe keeps them all and the reset says it failed.
TEST_F(SecuritySectionTest, AResetNeverDropsMoreUnsyncedChangesThanTheQuestionNamed)
{
    openSecurity();
    goOffline();
    addUnsyncedStudents(3);
    openResetDialog();
    // Inserted while the dialog is open: it named 3 changes, and the confirm meets 4. The id
    // follows the helper's s-1 to s-3, so it adds a row and does not clash.
    database->students().insert(minimalStudent("s-4"));
    click("appResetConfirm");
    // Matches the beginning alone, as the reason for the failure follows the colon.
    drive([this] { return snackBarText().startsWith(u"حدث خطأ أثناء إعادة الضبط: "); });

    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    EXPECT_EQ(database->students().count(), 4);
    EXPECT_EQ(sync->unsyncedChanges().total(), 4);
    EXPECT_TRUE(loggedMessages().filter("❌ App Reset Error: ").size() == 1);
}

TEST_F(SecuritySectionTest, AResetWhosePreferencesCannotBeEmptiedSaysSoAndLeavesTheScreenUsable)
{
    openSecurity();
    // Swapped in after the sign-in and the opening, so the store that throws is first met by the
    // reset.
    KeyValueStore::setInstance(std::make_shared<UnclearableKeyValueStore>());

    openResetDialog();
    EXPECT_EQ(shown("appResetUnsyncedWarning"), nullptr) << "nothing unsynced, nothing to warn of";
    EXPECT_EQ(shown("appResetSyncFirst"), nullptr);
    click("appResetConfirm");
    drive([this] { return snackBarText().startsWith(u"حدث خطأ أثناء إعادة الضبط: "); });

    EXPECT_EQ(snackBarText(), "حدث خطأ أثناء إعادة الضبط: preferences file is read-only");
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    // The overlay has to go after a failure too, or it would stay above the screen and catch the
    // clicks.
    drive([this] { return shown("settingsBusyOverlay") == nullptr; });
    EXPECT_EQ(shown("settingsBusyOverlay"), nullptr);
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(router->location(), "/settings");
}

TEST_F(SecuritySectionTest, RendersTheSectionAndItsDialogsInBothLanguagesAndThemesWithNothingCut)
{
    openSecurity();
    goOffline();
    // Gives the reset dialog something to warn of, so its warning and its offer to send first are
    // part of what is drawn.
    addUnsyncedStudents(3);
    renderAll("settings", "security");
    // A change of theme or language draws the section anew, without its dialogs: they open again.
    renderAll("settings", "security_reset", [this]() -> QWidget * {
        // Opens the dialog if it is missing and leaves an open one alone, so the callback can be
        // run again after every change of theme or language.
        if (!shown("appResetDialog"))
            openResetDialog();
        return shown("appResetDialog");
    });
    // A dialog still open from the last rendering would lie above the entry that the next callback
    // clicks.
    if (shown("appResetDialog"))
        click("appResetCancel");
    renderAll("settings", "security_password", [this]() -> QWidget * {
        if (!shown("changePasswordDialog")) {
            click("changePasswordEntry");
            drive([this] { return shown("changePasswordDialog") != nullptr; });
            // "123" is shorter than six characters and "1234" differs from it, so the form is
            // refused and drawn with its errors, when it needs the most room.
            type("newPasswordField", "123");
            type("confirmPasswordField", "1234");
            click("changePasswordSave");
            settle();
        }
        return shown("changePasswordDialog");
    });
}

} // namespace
