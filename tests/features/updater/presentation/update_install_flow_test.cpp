/*
 * Follows a release from its published row to the swapped program folder, through the badge and
 * the update dialog. The row points at the test's own server; the cubit finds it, downloads and
 * verifies the archive, and unpacks it beside the program as a `.new` folder. The tests then play
 * the program's next start by running StagedUpdateStart with a second fake launcher, whose
 * callback either confirms the new version or ends it. Files on disk, recorded starts, the count
 * of program endings and the cubit's state tell what happened.
 */
#include "core/services/app_version_resolver.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>

#include <algorithm>

#include "core/constants/app_config.h"
#include "core/monitoring/app_logger.h"
#include "core/offline/network_monitor.h"
#include "features/updater/bloc/update_cubit.h"
#include "features/updater/data/data_sources/update_local_data_source_impl.h"
#include "features/updater/data/data_sources/update_remote_data_source_impl.h"
#include "features/updater/data/fake_process_launcher.h"
#include "features/updater/data/program_folder_swap.h"
#include "features/updater/data/release_check.h"
#include "features/updater/data/repositories/update_repository_impl.h"
#include "features/updater/data/staged_update_start.h"
#include "features/updater/data/zip_writer.h"
#include "features/updater/domain/use_cases/apply_update_use_case.h"
#include "features/updater/presentation/update_indicator.h"
#include "features/updater/presentation/update_prompt_dialog.h"
#include "platform/async.h"
#include "support/fake_http_server.h"
#include "support/screen_test.h"
#include "support/test_environment.h"

namespace {

// A release published on the fake backend and served from 127.0.0.1, the one plain-HTTP origin
// the tests allow; the program is a folder of the test's own, and the fake launcher stands for
// starting it again. The user goes through the badge and the update dialog.
class UpdateInstallFlowTest : public ScreenWindowTest
{
protected:
    UpdateInstallFlowTest()
    {
        QDir().mkpath(folder);
        QDir().mkpath(QFileInfo(releaseZip).absolutePath());
        QFile program(programPath);
        if (program.open(QIODevice::WriteOnly))
            program.write("program 1.0.12");
        program.close();
        // The 0755 mode matters: the first test asks whether the staged program can be executed,
        // so the permission has to survive packing and unpacking.
        EXPECT_TRUE(writeZip(releaseZip,
            { { "kestrova", "program 1.0.13", ZipItem::file, {}, 0755 }, { "lib/", {}, ZipItem::folder },
                { "lib/libkestrova_pdf_text.so", "pdf module 1.0.13" } }));
        QFile zip(releaseZip);
        EXPECT_TRUE(zip.open(QIODevice::ReadOnly));
        // Kept in memory because the same bytes are served, measured for the row's size and hashed
        // for its checksum.
        releaseBytes = zip.readAll();
        port = server.listen(0);
        // Set once the port is known. The release's address starts with this same origin, which is
        // what allows plain HTTP here.
        qputenv(ReleaseCheck::localOriginVariable, QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());
        // The layout makes the window the badge's parent; deleting the badge later also takes it
        // out of the layout.
        window.layout()->addWidget(indicator);
        resize(1280, 860);
        window.show();
    }

    // Clears the process-wide variable for later tests and deletes dialogs left open, since the
    // inherited window would keep them longer than the cubit they were given.
    ~UpdateInstallFlowTest() override
    {
        qunsetenv(ReleaseCheck::localOriginVariable);
        for (auto *dialog : window.findChildren<UpdatePromptDialog *>())
            delete dialog;
    }

    // Must run before the check for updates. The size is the archive's true one, so a test that
    // passes a foreign checksum publishes a release that is wrong in that alone.
    void publishRelease(const QString &checksum)
    {
        fake.table("app_versions")
            .setRows({ QJsonObject { { "id", "r-1.0.13+2" }, { "version", "1.0.13+2" },
                { "platform", AppConfig::updatePlatformKey() }, { "is_mandatory", false },
                { "download_url", QStringLiteral("http://127.0.0.1:%1/kestrova-1.0.13.zip").arg(port) },
                { "checksum", checksum }, { "file_size", releaseBytes.size() },
                { "created_at", "2026-01-10T09:00:00Z" } } });
    }

    static QString digestOf(const QByteArray &bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from an empty one when contents are
        // compared.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Finds the release, downloads it from the dialog the badge opens and presses "Restart Now".
    void findDownloadAndInstall()
    {
        // A failed assertion in this helper leaves only the helper, and the test goes on to its
        // own next check. The function also returns right after the last click, while the
        // installation is still under way, so each caller waits for its own sign of the end.
        setOnline(true);
        // Started without waiting for its result; the badge becoming visible is the sign that the
        // release was found.
        Async::start(cubit.checkForUpdates());
        ASSERT_TRUE(drive([&] { return indicator->isVisible(); })) << "the badge offers the release";
        click(indicator);
        ASSERT_NE(shown("updatePromptDialog"), nullptr);
        click("updateDownloadButton");
        ASSERT_TRUE(drive([&] { return shown("updateRestartButton") != nullptr; }));
        click("updateRestartButton");
    }

    QString folder = TestEnvironment::tempPath() + "/opt/kestrova";
    QString programPath = folder + "/kestrova";
    QString releaseZip = TestEnvironment::tempPath() + "/published/kestrova-1.0.13.zip";
    QByteArray releaseBytes;
    // Counts requests to the server, so a second fetch of the archive would show.
    int downloads = 0;
    FakeHttpServer server { [this](std::shared_ptr<FakeExchange> exchange) {
        ++downloads;
        exchange->respond(200, { { "Content-Type", "application/zip" } }, releaseBytes);
    } };
    quint16 port = 0;
    FakeProcessLauncher launcher;
    // Raised in place of ending the program, which lets the test look at the state the program
    // would have left behind.
    int programEnded = 0;
    // The path, the launcher and the counter are declared above because this initializer uses
    // them, and because they must still exist when the cubit is destroyed.
    UpdateCubit cubit { std::make_unique<UpdateRepositoryImpl>(std::make_unique<UpdateRemoteDataSourceImpl>(),
                            std::make_unique<UpdateLocalDataSourceImpl>(
                                UpdateLocalDataSourceImpl::Installation {
                                    UpdateLocalDataSourceImpl::InstallMethod::stagedSwap, programPath,
                                    &launcher, [this] { ++programEnded; } })),
        NetworkMonitor::instance() };
    UpdateIndicator *indicator = new UpdateIndicator(cubit);
    // The program started again after a roll-back, with the system's own installation.
    std::unique_ptr<UpdateCubit> restarted;
};

} // namespace

TEST_F(UpdateInstallFlowTest, AReleaseIsFoundDownloadedVerifiedStagedAndSwappedInAtTheNextStart)
{
    publishRelease(digestOf(releaseBytes));
    findDownloadAndInstall();
    // Waits for the program's end, which comes last: by then the folder is staged and the new
    // start is recorded.
    ASSERT_TRUE(drive([&] { return programEnded == 1; }))
        << "the program ends once the new version is staged";

    EXPECT_EQ(downloads, 1);
    // Stops the test on an empty list, because the next line reads its first element.
    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts[0].program, programPath) << "the program is started again";
    EXPECT_EQ(contentOf(programPath), "program 1.0.12")
        << "the running program's files stay until it starts again";
    EXPECT_EQ(contentOf(folder + ".new/kestrova"), "program 1.0.13");
    EXPECT_TRUE(QFileInfo(folder + ".new/kestrova").isExecutable());

    // The next start swaps the release in; the new version confirms once it is up.
    const ProgramFolderSwap swap(folder, UpdateLocalDataSourceImpl::_updatesDir());
    // A launcher of its own keeps this start apart from the one recorded during the installation.
    FakeProcessLauncher nextStart;
    // Stands for the new version coming up: it confirms while run() is still busy starting it. The
    // outcome endHere then means that this process gives way to the one it started.
    nextStart.onStart = [&](qint64) { swap.confirm(); };
    EXPECT_EQ(StagedUpdateStart::run(swap, nextStart, programPath, {}), StagedUpdateStart::Outcome::endHere);
    EXPECT_EQ(contentOf(programPath), "program 1.0.13");
    EXPECT_EQ(contentOf(folder + "/lib/libkestrova_pdf_text.so"), "pdf module 1.0.13");
    EXPECT_FALSE(QFileInfo::exists(folder + ".old"));

    // The installed release, running as the new start's program, is not offered again.
    AppVersionResolver::setPackageInfoReader([] {
        // Together these read 1.0.13+2, the very version published. An equal version is not newer,
        // so the check has nothing to offer.
        return AppVersionResolver::PackageInfo { "1.0.13", "2" };
    });
    Async::start(cubit.checkAtStart());
    // The outcome is kept so that the process-wide reader is put back first, whatever the wait
    // gave; a failed expectation is reported after that.
    const bool settled = drive([&] { return std::holds_alternative<UpdateInitial>(cubit.state()); });
    AppVersionResolver::reset();
    EXPECT_TRUE(settled) << "the state held: " << cubit.state().index();
    EXPECT_TRUE(QDir(UpdateCubit::downloadFolder()).isEmpty()) << "the installed archive goes";
}

TEST_F(UpdateInstallFlowTest, ADownloadWhoseDigestDoesNotMatchIsRefusedAndNothingChanges)
{
    // The row carries the digest of other bytes but the true size, so the download completes and
    // is refused at verification.
    publishRelease(digestOf("another build"));
    findDownloadAndInstall();
    ASSERT_TRUE(drive([&] { return shown("updateFailureBox") != nullptr; }))
        << "the dialog says the update failed";

    // Gives null when the cubit is in another state, hence the assertion before the message is
    // read.
    const auto *failure = std::get_if<UpdateFailure>(&cubit.state());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->message, ApplyUpdateUseCase::mismatchMessage);
    EXPECT_EQ(programEnded, 0) << "the program goes on";
    EXPECT_TRUE(launcher.starts.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder + ".new")) << "nothing is staged";
    EXPECT_EQ(contentOf(programPath), "program 1.0.12");
    EXPECT_NE(shown("updatePromptDialog"), nullptr);
    EXPECT_TRUE(QDir(UpdateCubit::downloadFolder()).isEmpty()) << "the refused archive goes";
}

// Install, a new version that ends before it has started, then the program's next starts: the
// failure is told once, the release is not offered again by itself, and the user who checks by
// hand is told that this version failed to start here.
TEST_F(UpdateInstallFlowTest, AReleaseThatFailedToStartIsOfferedAgainOnlyWhenTheUserChecks)
{
    publishRelease(digestOf(releaseBytes));
    findDownloadAndInstall();
    ASSERT_TRUE(drive([&] { return programEnded == 1; }));
    const ProgramFolderSwap swap(folder, UpdateLocalDataSourceImpl::_updatesDir());
    FakeProcessLauncher nextStart;
    // The new version ends the moment it is started and never confirms, which run() has to take as
    // a failed start. It answers carryOn: the old program is back in place and this process goes
    // on with it.
    nextStart.onStart = [&](qint64 pid) { nextStart.end(pid); };
    EXPECT_EQ(StagedUpdateStart::run(swap, nextStart, programPath, {}), StagedUpdateStart::Outcome::carryOn);
    // Everything below is about the time after a roll-back, so without one the test stops here.
    ASSERT_EQ(contentOf(programPath), "program 1.0.12") << "rolled back";
    // Searched as a whole, since the steps before have written entries of their own.
    const QList<LogEntry> logged = AppLogger::getAllLogs();
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const LogEntry &entry) {
        return entry.message
            == u"[Updater] the new version did not start; going back to the previous version";
    })) << "the system logs, which the notice names, hold what happened";

    // The program that ended takes its badge and its dialog with it.
    const auto startAgain = [&] {
        // Dialogs and badge work on a cubit, so they go before it does. On the second call
        // `restarted` still holds the cubit behind the badge, and the assignment below destroys
        // it.
        for (auto *dialog : window.findChildren<UpdatePromptDialog *>())
            delete dialog;
        delete indicator;
        // Built without the fake installation and sharing no object with the first cubit, as after
        // a real restart: what it knows of the failed release has to come from what was left on
        // disk.
        restarted = std::make_unique<UpdateCubit>(
            std::make_unique<UpdateRepositoryImpl>(std::make_unique<UpdateRemoteDataSourceImpl>(),
                std::make_unique<UpdateLocalDataSourceImpl>()),
            NetworkMonitor::instance());
        // The member is pointed at the new badge, so that later visibility checks and clicks do
        // not use the deleted one.
        indicator = new UpdateIndicator(*restarted);
        window.layout()->addWidget(indicator);
        Async::start(restarted->checkAtStart());
    };
    startAgain();
    // The first start after the roll-back tells of it. The next one must end in UpdateInitial
    // instead, although the release is still published and still newer than the program.
    ASSERT_TRUE(drive([&] { return std::holds_alternative<UpdateRollbackDetected>(restarted->state()); }));

    startAgain();
    ASSERT_TRUE(drive([&] { return std::holds_alternative<UpdateInitial>(restarted->state()); }))
        << restarted->state().index();
    // Pending work gets its turn before the absence of a badge is judged, or a late offer would be
    // missed.
    settle();
    EXPECT_FALSE(indicator->isVisible()) << "no badge offers the release";
    EXPECT_EQ(shown("updatePromptDialog"), nullptr);

    // Asks the way a user does, through checkForUpdates() and not checkAtStart(); this is the call
    // that brings the release back after the failed start.
    Async::start(restarted->checkForUpdates());
    ASSERT_TRUE(drive([&] { return indicator->isVisible(); })) << "the user asked";
    click(indicator);
    ASSERT_NE(shown("updatePromptDialog"), nullptr);
    // The cast gives null both when no such widget is shown and when it is no label, so one
    // assertion covers the two.
    auto *notice = qobject_cast<QLabel *>(shown("updateFailedHereText"));
    ASSERT_NE(notice, nullptr) << "the dialog says the version failed here";
    EXPECT_EQ(notice->text(), "فشل تشغيل هذا الإصدار على هذا الجهاز من قبل، فأُعيد الإصدار السابق.");
    EXPECT_NE(shown("updateDownloadButton"), nullptr) << "and offers it";
}
