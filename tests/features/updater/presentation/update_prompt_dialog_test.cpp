/*
 * Checks what a user sees and can do while a release is offered, downloading, failed or ready to
 * install. A test hands a hand-made release straight to the dialog, or lets the cubit reach a
 * state through a check or a download, and then looks widgets up by name and compares what they
 * show. The dialog and the badge work on the same cubit, so a step taken in one shows in the
 * other. Input and state changes reach the widgets through the event loop, so the tests settle or
 * drive it before they look. Texts are expected in Arabic unless a test switches the language.
 */
#include "features/updater/presentation/update_prompt_dialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "core/constants/app_config.h"
#include "core/l10n/app_strings.h"
#include "core/offline/network_monitor.h"
#include "features/updater/bloc/update_cubit.h"
#include "features/updater/data/data_sources/update_local_data_source_impl.h"
#include "features/updater/data/data_sources/update_remote_data_source_impl.h"
#include "features/updater/data/hand_written_server.h"
#include "features/updater/data/repositories/update_repository_impl.h"
#include "features/updater/presentation/update_indicator.h"
#include "shared/widgets/app_button.h"
#include "support/accessibility_tree.h"
#include "support/await.h"
#include "support/fake_http_server.h"
#include "support/qt_printers.h"
#include "support/real_time_limit.h"
#include "support/screen_test.h"

namespace {

// The update dialog and the badge over one updater on the real repository, the fake backend for
// the release check and a server on 127.0.0.1 for downloads. The badge sits in the window.
class UpdatePromptDialogTest : public ScreenWindowTest
{
protected:
    UpdatePromptDialogTest()
    {
        fake.table("app_versions");
        window.layout()->addWidget(indicator);
        resize(1280, 860);
        window.show();
    }

    // This body runs before the members are destroyed, so a dialog left open is deleted while the
    // cubit it was given is still alive. Left to the window, it would outlive the cubit.
    ~UpdatePromptDialogTest() override
    {
        for (auto *dialog : window.findChildren<UpdatePromptDialog *>())
            delete dialog;
    }

    // Builds the release without asking the backend. The checksum is the letter a 64 times
    // whatever a server sends, and the size, 5 * 1024 * 1024 bytes, is likewise independent of the
    // served body.
    static AppVersionInfo releaseOf(const QString &address, bool mandatory = false)
    {
        AppVersionInfo info;
        info.id = "r-1.0.13+2";
        info.version = "1.0.13+2";
        info.platform = "windows_offline";
        info.isMandatory = mandatory;
        info.downloadUrl = address;
        info.checksum = QString(64, QLatin1Char('a'));
        info.fileSize = 5242880;
        info.changelogAr = QStringLiteral("تحسينات الجدول");
        info.changelogEn = QStringLiteral("Timetable improvements");
        return info;
    }

    // The same release as a backend row, without change logs. Its platform comes from AppConfig,
    // so the row carries the key of the program under test.
    static QJsonObject releaseRow(bool mandatory)
    {
        return QJsonObject { { "id", "r-1.0.13+2" }, { "version", "1.0.13+2" },
            { "platform", AppConfig::updatePlatformKey() }, { "is_mandatory", mandatory },
            { "download_url", "https://downloads.example/Setup.exe" },
            { "checksum", QString(64, QLatin1Char('a')) }, { "file_size", 5242880 },
            { "created_at", "2026-01-10T09:00:00Z" } };
    }

    UpdatePromptDialog *openDialog(const AppVersionInfo &release)
    {
        UpdatePromptDialog *dialog = UpdatePromptDialog::show(&window, cubit, release);
        settle();
        return dialog;
    }

    // Gives an empty string when nothing of that name is shown or it is no label, so a comparison
    // with a text fails instead of crashing.
    QString shownText(const QString &name) const
    {
        auto *label = qobject_cast<QLabel *>(shown(name));
        return label ? label->text() : QString();
    }

    // Lets the server answer the download's request with headers that give no length and a part
    // of the body.
    void startUnsizedDownload(HandWrittenServer &server)
    {
        // A failed ASSERT leaves only this helper, which has to return void for it; the calling
        // test goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasRequest(); }, RealTimeLimit::of(5'000)));
        // Without a length, the body ends only when the connection does, so the download stays in
        // progress for as long as the server keeps it open.
        server.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nfirst-part");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // A download starts with progress 0 and turns negative once its total is known to
                // be missing, so waiting for a negative value waits for the headers to be handled.
                const auto *downloading = std::get_if<UpdateDownloading>(&cubit.state());
                return downloading && downloading->progress < 0;
            },
            RealTimeLimit::of(5'000)));
        settle();
    }

    // Declared before the badge because members are initialized in this order and the badge takes
    // the cubit in its constructor.
    UpdateCubit cubit { std::make_unique<UpdateRepositoryImpl>(std::make_unique<UpdateRemoteDataSourceImpl>(),
                            std::make_unique<UpdateLocalDataSourceImpl>()),
        NetworkMonitor::instance() };
    UpdateIndicator *indicator = new UpdateIndicator(cubit);
};

} // namespace

TEST_F(UpdatePromptDialogTest, AMandatoryReleaseKeepsTheUserInTheDialog)
{
    UpdatePromptDialog *dialog = openDialog(releaseOf("https://downloads.example/Setup.exe", true));
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(shown("updateDialogClose"), nullptr);
    EXPECT_EQ(shown("updateLaterButton"), nullptr);
    EXPECT_EQ(shownText("updateDialogBadge"), "تحديث إجباري");

    QTest::keyClick(dialog, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(dialog->isVisible());
    // With no button to leave by, the test tries the other ways out: Escape above, here a click
    // near the window's corner, and below a close() called by the program itself. The next test
    // posts its close to the window handle instead, and that one is let through.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    dialog->close();
    settle();
    EXPECT_TRUE(dialog->isVisible());
}

// The user is kept in the dialog, yet a close request from the window system of the window closes
// the window, whatever release is offered: the program ends, and the update waits for its next
// start. The window system's close of a mandatory release's dialog closes the window too; an
// optional release's dialog just closes.
TEST_F(UpdatePromptDialogTest, WhileAReleaseIsOfferedClosingTheWindowIsNotHeldBack)
{
    // Some cases close the last window, which would otherwise make the application quit in the
    // middle of the loop. The setting belongs to the whole process, so it is turned back on at the
    // end.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    int pressed = 0;
    auto *beneath = new QPushButton("beneath");
    window.layout()->addWidget(beneath);
    QObject::connect(beneath, &QPushButton::clicked, [&] { ++pressed; });
    const struct
    {
        const char *name;
        bool mandatory;
        bool closeTheDialog;
        bool windowCloses;
    } cases[] = {
        { "mandatory, the window closed", true, false, true },
        { "mandatory, the dialog closed", true, true, true },
        { "optional, the window closed", false, false, true },
        { "optional, the dialog closed", false, true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have closed the window.
        window.show();
        // Closing may delete the dialog, so a guarded pointer is kept: it turns null then, and the
        // delete at the end of the case does nothing.
        QPointer<UpdatePromptDialog> dialog
            = openDialog(releaseOf("https://downloads.example/Setup.exe", c.mandatory));
        ASSERT_TRUE(dialog && dialog->isVisible());
        // Qt's modality would block the close request together with the mouse and the keys. The
        // dialog has to keep input out without it, which the click and the Space key below check.
        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "nothing holds the window's close request back";
        QTest::mouseClick(beneath, Qt::LeftButton);
        beneath->setFocus();
        QTest::keyClick(beneath, Qt::Key_Space);
        settle();
        EXPECT_EQ(pressed, 0) << "the window beneath takes no input";
        EXPECT_TRUE(dialog->isVisible());

        // What the window system's close button delivers.
        QWidget *target = c.closeTheDialog ? static_cast<QWidget *>(dialog.data()) : &window;
        // The event goes to the native window's handle, not to the widget, and is delivered once
        // the loop runs. The event queue owns it, so it is made with new and not deleted here.
        QCoreApplication::postEvent(target->windowHandle(), new QCloseEvent);
        if (c.windowCloses) {
            EXPECT_TRUE(drive([&] { return !window.isVisible(); }));
        } else {
            EXPECT_TRUE(drive([&] { return !dialog || !dialog->isVisible(); }));
            EXPECT_TRUE(window.isVisible());
        }
        EXPECT_TRUE(std::holds_alternative<UpdateInitial>(cubit.state())) << "nothing was downloaded";
        delete dialog;
    }
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

TEST_F(UpdatePromptDialogTest, AnOptionalReleaseClosesEveryWay)
{
    for (const char *way : { "escape", "close button", "later" }) {
        SCOPED_TRACE(way);
        QPointer<UpdatePromptDialog> dialog = openDialog(releaseOf("https://downloads.example/Setup.exe"));
        EXPECT_EQ(shownText("updateDialogBadge"), "تحديث اختياري");
        // Wrapped in a QByteArray to compare the characters; two const char pointers would be
        // compared by address.
        if (QByteArray(way) == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            click(QByteArray(way) == "later" ? "updateLaterButton" : "updateDialogClose");
        settle();
        EXPECT_TRUE(!dialog || !dialog->isVisible());
    }
}

TEST_F(UpdatePromptDialogTest, ShowsTheSizeInMegabytesAndTheChangeLogOfTheLanguage)
{
    // A megabyte is 1024 * 1024 bytes here: 1572864 / 1048576 = 1.5. One decimal is kept even for
    // a whole number or zero.
    const struct
    {
        qint64 bytes;
        const char *shown;
    } sizes[] = { { 5242880, "5.0 MB" }, { 0, "0.0 MB" }, { 1572864, "1.5 MB" } };
    for (const auto &size : sizes)
        EXPECT_EQ(UpdatePromptDialog::sizeText(size.bytes), size.shown);

    AppVersionInfo release = releaseOf("https://downloads.example/Setup.exe");
    UpdatePromptDialog *dialog = openDialog(release);
    EXPECT_EQ(shownText("updateDialogSize"), "الحجم: \u20665.0 MB\u2069");
    EXPECT_EQ(shownText("updateChangelog"), "تحسينات الجدول");
    delete dialog;

    // The change log falls back step by step: without the Arabic text the English one is shown
    // even in Arabic, and without both a built-in sentence in the language of the strings.
    release.changelogAr.reset();
    dialog = openDialog(release);
    EXPECT_EQ(shownText("updateChangelog"), "Timetable improvements");
    delete dialog;

    release.changelogEn.reset();
    dialog = openDialog(release);
    EXPECT_EQ(shownText("updateChangelog"), "إصلاح الأخطاء وتحسين استقرار النظام.");
    delete dialog;
    const AppStrings english { QLocale(QLocale::English) };
    EXPECT_EQ(UpdatePromptDialog::changelogText(release, english), "Bug fixes and performance improvements.");
}

TEST_F(UpdatePromptDialogTest, ReadsTheDownloadButtonAsItShowsInBothLanguages)
{
    const AppVersionInfo release = releaseOf("https://downloads.example/Setup.exe");
    const struct
    {
        QLocale::Language language;
        const char *read;
    } cases[] = { { QLocale::Arabic, "تنزيل وتثبيت الآن" }, { QLocale::English, "Download & Install Now" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.read);
        // The language is set before the dialog is built and is shared by the whole process, so
        // Arabic is put back after the loop.
        AppStrings::setCurrentLocale(QLocale(c.language));
        UpdatePromptDialog *dialog = openDialog(release);
        auto *download = find<AppButton>("updateDownloadButton");
        EXPECT_EQ(AccessibilityTree::nameOf(download), QString::fromUtf8(c.read));
        // Qt takes a single "&" in a button's text as the mark of a shortcut and hides it. The one
        // in the English text must be both seen and read out, and create no shortcut.
        EXPECT_TRUE(download->shortcut().isEmpty()) << "its \"&\" marks no shortcut";
        delete dialog;
    }
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
}

TEST_F(UpdatePromptDialogTest, ADownloadWithoutASizeRunsTheBarAndTheBadgeSaysNoPercentage)
{
    HandWrittenServer server;
    openDialog(releaseOf(server.url("/Setup.exe")));
    click("updateDownloadButton");
    startUnsizedDownload(server);

    auto *bar = qobject_cast<QProgressBar *>(shown("updateDialogProgressBar"));
    ASSERT_NE(bar, nullptr);
    // QProgressBar shows a busy animation when its minimum and maximum are both 0.
    EXPECT_EQ(bar->maximum(), 0) << "a bar without a value runs";
    EXPECT_EQ(shownText("updateDialogProgressText"), "...");
    EXPECT_EQ(shown("updateDownloadButton"), nullptr);
    EXPECT_EQ(shown("updateDialogClose"), nullptr) << "no close button while downloading";
    // For the same negative progress the dialog writes dots, while the badge's text has 0%.
    EXPECT_EQ(indicator->label(), "جاري تحميل التحديث (0%)");
    server.close();
}

TEST_F(UpdatePromptDialogTest, AfterAFailedDownloadRetryStartsItAgainWithTheDialogsRelease)
{
    int requests = 0;
    FakeHttpServer server([&requests](std::shared_ptr<FakeExchange> exchange) {
        ++requests;
        exchange->respond(404, { { "Content-Type", "text/html" } }, "<h1>Not Found</h1>");
    });
    // Port 0 lets the system pick a free port, which listen returns for the address.
    const quint16 port = server.listen(0);
    const AppVersionInfo release = releaseOf(QStringLiteral("http://127.0.0.1:%1/Setup.exe").arg(port));
    openDialog(release);
    EXPECT_EQ(find<QAbstractButton>("updateDownloadButton")->text(), "تنزيل وتثبيت الآن");

    click("updateDownloadButton");
    ASSERT_TRUE(drive([&] { return shown("updateFailureBox") != nullptr; }));
    EXPECT_EQ(shownText("updateFailureMessage"), "فشل تحميل الملف: رفض الخادم إرسال الملف، رمز الرد 404")
        << "the server's own answer is for the log";
    EXPECT_EQ(find<QAbstractButton>("updateDownloadButton")->text(), "إعادة المحاولة");
    EXPECT_EQ(indicator->label(), QString()) << "the badge shows nothing after a failure";

    QList<UpdateState> states;
    // Each state is copied as it is announced, because a quick second failure could replace the
    // downloading state before the test looks at it.
    QObject::connect(&cubit, &StateHolderBase::stateChanged, [&] { states.append(cubit.state()); });
    click("updateDownloadButton");
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.first(), UpdateState(UpdateDownloading { release, 0 }));
    // The request count is part of the condition because a failure box alone would not prove that
    // the server was asked again.
    ASSERT_TRUE(drive([&] { return requests == 2 && shown("updateFailureBox") != nullptr; }));
}

TEST_F(UpdatePromptDialogTest, TheBadgeFollowsTheUpdatersState)
{
    setOnline(true);
    EXPECT_FALSE(indicator->isVisible());
    // Holding the answer back keeps the cubit in its checking state long enough to be looked at.
    // One waiting request shows that the check has reached the backend.
    const std::shared_ptr<FakeGate> gate = fake.holdRoute("GET", "/rest/v1/app_versions");
    fake.table("app_versions").setRows({ releaseRow(true) });
    Async::start(cubit.checkForUpdates());
    ASSERT_TRUE(drive([&] { return gate->waiting() == 1; }));
    EXPECT_TRUE(std::holds_alternative<UpdateChecking>(cubit.state()));
    EXPECT_FALSE(indicator->isVisible()) << "no badge while checking";
    gate->release();
    ASSERT_TRUE(drive([&] { return indicator->isVisible(); }));
    EXPECT_EQ(indicator->label(), "تحديث جديد v1.0.13+2");
    auto *label = find<QLabel>("updateIndicatorLabel");
    // The style's colours reach the palette only when the widget is polished, so this comes before
    // reading it. A mandatory release is red, an optional one blue.
    label->ensurePolished();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xFFEF4444));

    // Lifts the hold on the route, so that the second check is answered without a gate.
    fake.clearRouteRules();
    fake.table("app_versions").setRows({ releaseRow(false) });
    await(cubit.checkForUpdates());
    settle();
    label = find<QLabel>("updateIndicatorLabel");
    label->ensurePolished();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xFF3B82F6));

    click(indicator);
    ASSERT_NE(shown("updatePromptDialog"), nullptr) << "a click opens the release's dialog";
    EXPECT_EQ(shownText("updateDialogVersion"), "رقم الإصدار الجديد: \u2066v1.0.13+2\u2069");
}

TEST_F(UpdatePromptDialogTest, AFinishedDownloadOffersTheInstallationWhichFailsPlainlyOnThisSystem)
{
    HandWrittenServer server;
    cubit.downloadUpdate(releaseOf(server.url("/Setup.exe")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasRequest(); }, RealTimeLimit::of(5'000)));
    // The length matches the four bytes of the body, so the download completes without the
    // connection closing.
    server.write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nexe!");
    ASSERT_TRUE(drive([&] { return std::holds_alternative<UpdateReadyToInstall>(cubit.state()); }));
    settle();
    EXPECT_EQ(indicator->label(), "اكتمل التنزيل! اضغط للتثبيت");

    click(indicator);
    ASSERT_NE(shown("updateRestartButton"), nullptr);
    EXPECT_EQ(shownText("updateReadyHeading"), "اكتمل التنزيل وجاهز للتثبيت!");
    click("updateRestartButton");
    ASSERT_TRUE(drive([&] { return shown("updateFailureBox") != nullptr; }));
    // The download reached its ready state with this body; the complaint about the checksum comes
    // only after the restart button is clicked.
    EXPECT_EQ(shownText("updateFailureMessage"), "ملف التحديث غير صالح أو تالف (Checksum mismatch)");
    EXPECT_NE(shown("updatePromptDialog"), nullptr) << "the program and its dialog go on";
}

TEST_F(UpdatePromptDialogTest, RendersAMandatoryReleaseDuringItsDownloadWithNothingCut)
{
    HandWrittenServer server;
    const AppVersionInfo release = releaseOf(server.url("/Setup.exe"), true);
    cubit.downloadUpdate(release);
    startUnsizedDownload(server);
    QPointer<UpdatePromptDialog> dialog;
    // Each call replaces the dialog of the call before, so a picture is taken of a fresh dialog
    // opened in the middle of the running download.
    renderAll("updater", "dialog_mandatory_downloading", [&]() -> QWidget * {
        delete dialog;
        dialog = openDialog(release);
        return dialog;
    });
    delete dialog;
    server.close();
}
