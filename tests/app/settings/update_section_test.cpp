/*
 * Drives the settings page's update section through a check, a download and an install attempt,
 * against a fake release table and small local HTTP servers. A test fills the table first, because
 * opening the section starts a check that reads it at once; openUpdateSection() then signs in,
 * navigates and lets that check end. After that a test clicks the page's buttons or calls the
 * cubit directly, and reads the outcome back from visible widgets by their object names.
 */
#include "features/updater/presentation/update_section.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/app_scope.h"
#include "core/constants/app_config.h"
#include "core/l10n/app_strings.h"
#include "core/monitoring/app_logger.h"
#include "features/settings/presentation/settings_sidebar_item.h"
#include "features/updater/bloc/update_cubit.h"
#include "features/updater/data/hand_written_server.h"
#include "features/updater/presentation/update_prompt_dialog.h"
#include "support/await.h"
#include "support/fake_http_server.h"
#include "support/real_time_limit.h"
#include "support/screen_test.h"

namespace {

// The update section of the settings at "/settings", over the root's updater, whose first use
// (the section's) checks the fake backend's releases at once.
class UpdateSectionTest : public ScreenTest
{
protected:
    // Names the table without rows, so a test that sets none opens the section with no release to
    // find.
    UpdateSectionTest() { fake.table("app_versions"); }

    ~UpdateSectionTest() override
    {
        // findChildren() returns a list of its own, so deleting a dialog, which takes it out of
        // the window's children, does not upset the loop.
        for (auto *dialog : window.findChildren<UpdatePromptDialog *>())
            delete dialog;
    }

    // The checksum's 64 characters are accepted as well formed; the test of a failed check swaps
    // in "abc" to have the row refused.
    static QJsonObject releaseRow(const QString &version)
    {
        return QJsonObject { { "id", "r-" + version }, { "version", version },
            { "platform", AppConfig::updatePlatformKey() }, { "is_mandatory", false },
            { "download_url", "https://downloads.example/Setup.exe" },
            { "checksum", QString(64, QLatin1Char('a')) }, { "file_size", 1000 },
            { "created_at", "2026-01-10T09:00:00Z" } };
    }

    // Handed straight to the cubit, past the check. The checksum matches no body these tests send,
    // so an install attempt ends in the mismatch message.
    static AppVersionInfo loopbackRelease(const QString &address)
    {
        AppVersionInfo info;
        info.id = "r-1.0.13+2";
        info.version = "1.0.13+2";
        info.platform = "windows_offline";
        info.downloadUrl = address;
        info.checksum = QString(64, QLatin1Char('a'));
        info.fileSize = 1000;
        return info;
    }

    // The sidebar entry is found by its Arabic label, so the locale has to be Arabic when this is
    // called.
    void openUpdateSection()
    {
        signInToCentre();
        open("/settings", 1280);
        drive([this] { return shown("settingsSidebar") != nullptr; });
        settle();
        for (auto *item : find<QWidget>("settingsSidebar")->findChildren<SettingsSidebarItem *>()) {
            if (item->text() == u"تحديث التطبيق")
                click(item);
        }
        drive([this] { return shown("updateSection") != nullptr; });
        // The section's first use of the updater started a check: it ends first.
        drive([this] { return !std::holds_alternative<UpdateChecking>(cubit().state()); });
        settle();
    }

    UpdateCubit &cubit() { return scope->updateCubit(); }

    // A dialog that is hidden but not yet deleted is still a child of the window, hence the check
    // of visibility.
    QList<UpdatePromptDialog *> shownDialogs() const
    {
        QList<UpdatePromptDialog *> dialogs;
        for (auto *dialog : window.findChildren<UpdatePromptDialog *>()) {
            if (dialog->isVisible())
                dialogs.append(dialog);
        }
        return dialogs;
    }

    // Gives an empty string while the label is not shown, so a wait on a text simply goes on until
    // the label is there.
    QString shownText(const QString &name) const
    {
        auto *label = qobject_cast<QLabel *>(shown(name));
        return label ? label->text() : QString();
    }

    // A download of `length` bytes (0: no length announced) of which `received` have come.
    void downloadPart(HandWrittenServer &server, int length, int received)
    {
        cubit().downloadUpdate(loopbackRelease(server.url("/app.zip")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasRequest(); }, RealTimeLimit::of(5'000)));
        // Without a Content-Length the body ends where the connection closes, which is how the
        // test of an unknown size finishes its download.
        const QByteArray length_
            = length > 0 ? "Content-Length: " + QByteArray::number(length) + "\r\n" : QByteArray();
        // The connection stays open after this part, so the download stands still here: 456 of
        // 1000 bytes is 45.6%, shown as "46%".
        server.write("HTTP/1.1 200 OK\r\n" + length_ + "\r\n" + QByteArray(received, 'x'));
        // The state can be downloading before bytes are counted, so progress has to leave 0 first.
        // This holds for a download of no announced length too.
        ASSERT_TRUE(drive([&] {
            const auto *downloading = std::get_if<UpdateDownloading>(&cubit().state());
            return downloading && downloading->progress != 0;
        }));
        settle();
    }
};

} // namespace

TEST_F(UpdateSectionTest, EachReleaseFoundWhileTheSectionIsShownOpensItsDialogOnce)
{
    fake.table("app_versions").setRows({ releaseRow("1.0.13+2") });
    openUpdateSection();
    ASSERT_TRUE(drive([&] { return shownDialogs().size() == 1; }));
    EXPECT_EQ(shownDialogs().first()->release().version, "1.0.13+2");
    // The running version is 1.0.12+16, and 1.0.13+2 still counts as newer: 13 beats 12 before the
    // build numbers 2 and 16 matter.
    EXPECT_EQ(shownText("updateCurrentVersion"), "v1.0.12+16");
    EXPECT_NE(shown("updateAvailableBadge"), nullptr);

    // Checks while the dialog shows come from the program, not the page: the window beneath the
    // dialog takes no clicks.
    await(cubit().checkForUpdates());
    // An absence cannot be waited for like a presence, so a wrongly opened second dialog is given
    // time to show up.
    settle(500);
    EXPECT_EQ(shownDialogs().size(), 1) << "the same release again opens no second dialog";

    fake.table("app_versions").setRows({ releaseRow("1.0.14") });
    await(cubit().checkForUpdates());
    // Exactly one dialog again: the newer release takes the old dialog's place and does not stack
    // on it.
    ASSERT_TRUE(drive([&] {
        const QList<UpdatePromptDialog *> dialogs = shownDialogs();
        return dialogs.size() == 1 && dialogs.first()->release().version == "1.0.14";
    }));

    // Away from the section, a release found opens nothing.
    for (auto *dialog : shownDialogs())
        delete dialog;
    for (auto *item : find<QWidget>("settingsSidebar")->findChildren<SettingsSidebarItem *>()) {
        if (item->text() == u"المظهر")
            click(item);
    }
    // The section has to be gone before the next check, or it would still be there to open a
    // dialog.
    drive([this] { return shown("updateSection") == nullptr; });
    fake.table("app_versions").setRows({ releaseRow("1.0.15") });
    await(cubit().checkForUpdates());
    settle();
    EXPECT_TRUE(shownDialogs().isEmpty());
}

// The user reads which step failed and why, in the language shown and the program's own words;
// the exception's text and a TLS library's words stay in the log.
TEST_F(UpdateSectionTest, AFailedCheckOrDownloadShowsItsStepAndReasonAndLogsTheCause)
{
    QJsonObject broken = releaseRow("1.0.13+2");
    // This one bad field makes the whole row invalid, so the check fails and the release is not
    // offered.
    broken["checksum"] = "abc";
    fake.table("app_versions").setRows({ broken });
    // Cleared before the section opens, because the opening check is what writes the entry looked
    // for below.
    AppLogger::reset();
    openUpdateSection();
    ASSERT_TRUE(drive([&] { return shown("updateFailureBox") != nullptr; }));
    EXPECT_EQ(
        shownText("updateFailureMessage"), "خطأ أثناء التحقق من التحديثات: بيانات الإصدار المنشور غير صالحة");
    bool logged = false;
    for (const LogEntry &entry : AppLogger::getAllLogs())
        logged = logged || entry.message.contains("Invalid release");
    EXPECT_TRUE(logged) << "the cause is kept in the log";

    FakeHttpServer server([](std::shared_ptr<FakeExchange> exchange) {
        exchange->respond(404, { { "Content-Type", "text/html" } }, "<h1>Not Found</h1>");
    });
    const quint16 port = server.listen(0);
    // One row for each language, its messages in the order the loop provokes them: invalid row,
    // backend gone, file refused.
    const struct
    {
        const char *language;
        const char *invalidRelease;
        const char *refused;
        const char *fileRefused;
    } languages[] = {
        { "ar", "خطأ أثناء التحقق من التحديثات: بيانات الإصدار المنشور غير صالحة",
            "خطأ أثناء التحقق من التحديثات: رفض الخادم الاتصال",
            "فشل تحميل الملف: رفض الخادم إرسال الملف، رمز الرد 404" },
        { "en", "An error occurred while checking for updates: The published release's details are not valid",
            "An error occurred while checking for updates: Connection refused",
            "The update file could not be downloaded: The server did not send the file, status 404" },
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.language);
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(language.language)));
        click("updateCheckButton");
        ASSERT_TRUE(drive([&] { return shownText("updateFailureMessage") == language.invalidRelease; }))
            << shownText("updateFailureMessage").toStdString();

        fake.goAway();
        setOnline(true);
        click("updateCheckButton");
        ASSERT_TRUE(drive([&] { return shownText("updateFailureMessage") == language.refused; }))
            << shownText("updateFailureMessage").toStdString();
        // The next language starts by reading the broken row again, so the backend has to be back
        // by then.
        fake.comeBack();
        setOnline(true);

        cubit().downloadUpdate(loopbackRelease(QStringLiteral("http://127.0.0.1:%1/app.zip").arg(port)));
        ASSERT_TRUE(drive([&] { return shownText("updateFailureMessage") == language.fileRefused; }))
            << shownText("updateFailureMessage").toStdString();
    }
    // The locale is program-wide, and openUpdateSection() needs the Arabic label, so Arabic is put
    // back for what runs next.
    AppStrings::setCurrentLocale(QLocale(QStringLiteral("ar")));
}

TEST_F(UpdateSectionTest, TheCheckButtonRefusesClicksWhileACheckRuns)
{
    openUpdateSection();
    ASSERT_EQ(fake.requestsTo("GET", "/rest/v1/app_versions").size(), 1);
    // Placed after the opening check has ended; that check would otherwise wait at the gate. The
    // gate then keeps the clicked check running for as long as the button is examined.
    const std::shared_ptr<FakeGate> gate = fake.holdRoute("GET", "/rest/v1/app_versions");
    click("updateCheckButton");
    ASSERT_TRUE(drive([&] { return gate->waiting() == 1; }));
    settle();
    auto *button = find<QPushButton>("updateCheckButton");
    EXPECT_EQ(find<QLabel>("updateCheckButtonLabel")->text(), "جاري الفحص...");
    EXPECT_FALSE(button->isEnabled());
    click(button);
    settle();
    EXPECT_EQ(gate->waiting(), 1);
    gate->release();
    ASSERT_TRUE(drive([&] { return find<QLabel>("updateCheckButtonLabel")->text() == "فحص التحديثات"; }));
    // The opening check is request 1 and the first click is request 2; the click on the disabled
    // button added none.
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/app_versions").size(), 2);
}

TEST_F(UpdateSectionTest, ShowsTheDownloadsShareOrARunningBar)
{
    openUpdateSection();
    {
        HandWrittenServer server;
        downloadPart(server, 1000, 456);
        auto *bar = find<QProgressBar>("updateProgressBar");
        // Qt shows a busy bar when both ends of the range are 0, so a maximum above 0 means a real
        // share is drawn.
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_EQ(shownText("updateProgressText"), "46%");
        EXPECT_EQ(shown("updateInstallButton"), nullptr);
        // Closed while the server still lives: the server's end would otherwise reach a running
        // download as a dropped connection.
        cubit().close();
    }
}

TEST_F(UpdateSectionTest, ADownloadOfUnknownSizeRunsTheBarAndTheInstallButtonWaitsForItsEnd)
{
    openUpdateSection();
    HandWrittenServer server;
    downloadPart(server, 0, 10);
    EXPECT_EQ(find<QProgressBar>("updateProgressBar")->maximum(), 0);
    EXPECT_EQ(shownText("updateProgressText"), "...");
    EXPECT_EQ(shown("updateInstallButton"), nullptr);

    // With no length announced, closing the connection completes the download, and the install
    // button may appear.
    server.close();
    ASSERT_TRUE(drive([&] { return shown("updateInstallButton") != nullptr; }));
    EXPECT_EQ(shown("updateProgressBar"), nullptr);
    click("updateInstallButton");
    ASSERT_TRUE(drive([&] { return shown("updateFailureBox") != nullptr; }));
    // Ten 'x' bytes do not hash to the release's checksum, so the install stops at the
    // verification and the button is withdrawn.
    EXPECT_EQ(shownText("updateFailureMessage"), "ملف التحديث غير صالح أو تالف (Checksum mismatch)");
    EXPECT_EQ(shown("updateInstallButton"), nullptr);
}

TEST_F(UpdateSectionTest, RendersWithNothingCut)
{
    openUpdateSection();
    HandWrittenServer server;
    // Leaves a download half way, so the bar and its percentage are part of what is rendered.
    downloadPart(server, 1000, 456);
    renderAll("updater", "update_section_downloading");
    cubit().close();
}
