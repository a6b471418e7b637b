/*
 * Drives the update state holder through checks, downloads, installations and starts, and judges
 * it by the states it emits, the requests that reach the fake backend and the files on disk. The
 * usual path runs from idle through checking to an offered release, then downloading, ready to
 * install and applying; a failed check, download or installation ends in a failure state with a
 * message. What an earlier installation left is read from files, so a restart is played by
 * building another holder over the same files. Network steps run beside the test, which waits for
 * a condition with a time limit.
 */
#include "features/updater/bloc/update_cubit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

#include "core/error/app_exceptions.h"
#include "core/error/message_exception.h"
#include "core/monitoring/app_logger.h"
#include "core/offline/network_monitor.h"
#include "core/services/app_version_resolver.h"
#include "features/updater/data/hand_written_server.h"
#include "features/updater/data/models/app_version_model.h"
#include "features/updater/data/updater_data_fixture.h"
#include "platform/app_paths.h"
#include "platform/async.h"
#include "support/fake_http_server.h"
#include "support/real_time_limit.h"

namespace {

// The updater's state holder over the real repository and sources, the fake backend and a server
// on 127.0.0.1 for downloads; every state it emits is recorded.
class UpdateCubitTest : public UpdaterDataTest
{
protected:
    UpdateCubitTest()
    {
        // The signal brings no state with it, so the state is read from the holder at the moment
        // of the signal.
        QObject::connect(&cubit, &StateHolderBase::stateChanged, [this] { states.append(cubit.state()); });
    }

    // Starts from a valid release row and then sets the address and the checksum directly, so
    // these two do not pass through fromJson and its checks. With a file size of 0 the progress
    // rests on what the server announces.
    static AppVersionInfo release(
        const QString &version, const QString &address, const QString &checksum = goodChecksum)
    {
        AppVersionInfo info = AppVersionModel::fromJson(releaseRow(version));
        info.downloadUrl = address;
        info.checksum = checksum;
        info.fileSize = 0;
        return info;
    }

    int releaseRequests() const { return int(fake.requestsTo("GET", "/rest/v1/app_versions").size()); }

    template<typename S> bool reached() const { return std::holds_alternative<S>(cubit.state()); }

    static QList<LogEntry> entriesStartingWith(const QString &start)
    {
        QList<LogEntry> found;
        for (const LogEntry &entry : AppLogger::getAllLogs()) {
            if (entry.message.startsWith(start))
                found.append(entry);
        }
        return found;
    }

    UpdateCubit cubit { std::make_unique<UpdateRepositoryImpl>(std::make_unique<UpdateRemoteDataSourceImpl>(),
                            std::make_unique<UpdateLocalDataSourceImpl>()),
        NetworkMonitor::instance() };
    QList<UpdateState> states;
};

QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

TEST_F(UpdateCubitTest, OfflineTheCheckStaysIdleWithoutAskingTheBackend)
{
    // A newer release is waiting, so an idle state can only come from being offline and not from
    // having nothing to offer. The fixture starts offline; tests that need the backend switch
    // online first.
    fake.table("app_versions").setRows({ releaseRow("1.0.13+2") });

    await(cubit.checkForUpdates());

    EXPECT_TRUE(reached<UpdateInitial>());
    EXPECT_EQ(releaseRequests(), 0);
}

TEST_F(UpdateCubitTest, ANewerReleaseIsOfferedOnceWhileTheCheckRuns)
{
    TestEnvironment::setOnline(true);
    AppLogger::reset();
    fake.table("app_versions").setRows({ releaseRow("1.0.13+2", { { "is_mandatory", true } }) });
    // The gate holds back the answer, which keeps the check running for as long as the test needs
    // to look at the state in between.
    const std::shared_ptr<FakeGate> gate = fake.holdRoute("GET", "/rest/v1/app_versions");

    Async::start(cubit.checkForUpdates());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting() == 1; }, RealTimeLimit::of(5'000)));
    EXPECT_TRUE(reached<UpdateChecking>());
    // This second check has to return at once without a request. If it asked too, it would wait at
    // the closed gate and the test would not reach the release.
    await(cubit.checkForUpdates());
    gate->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached<UpdateAvailable>(); }, RealTimeLimit::of(5'000)));

    EXPECT_EQ(releaseRequests(), 1);
    // 1.0.13+2 is newer than the running 1.0.12+16 although its build number is lower: the version
    // is compared before the build.
    EXPECT_EQ(std::get<UpdateAvailable>(cubit.state()).info.version, "1.0.13+2");
    const QList<LogEntry> found = entriesStartingWith("🆕 يوجد تحديث متاح: 1.0.13+2");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].type, LogType::success);
    const QVariantMap data = found[0].data;
    EXPECT_EQ(data.value("version").toString(), "1.0.13+2");
    EXPECT_EQ(data.value("is_mandatory").toBool(), true);
    EXPECT_EQ(data.value("running_version").toString(), "1.0.12+16");
}

// States carry their payload into the comparison: another error, or a newer release, is shown.
TEST_F(UpdateCubitTest, EachNewFailureAndEachNewerReleaseIsEmitted)
{
    TestEnvironment::setOnline(true);
    // A malformed checksum makes the check fail with "Invalid release"; the file size below that
    // is no number fails with another message.
    fake.table("app_versions").setRows({ releaseRow("1.0.13", { { "checksum", "abc" } }) });
    await(cubit.checkForUpdates());
    fake.table("app_versions").setRows({ releaseRow("1.0.13", { { "file_size", "many" } }) });
    await(cubit.checkForUpdates());
    fake.table("app_versions").setRows({ releaseRow("1.0.13") });
    await(cubit.checkForUpdates());
    fake.table("app_versions").setRows({ releaseRow("1.0.14") });
    await(cubit.checkForUpdates());

    QStringList failures;
    QStringList offered;
    for (const UpdateState &state : states) {
        if (const auto *failure = std::get_if<UpdateFailure>(&state))
            failures.append(failure->message);
        if (const auto *available = std::get_if<UpdateAvailable>(&state))
            offered.append(available->info.version);
    }
    ASSERT_EQ(failures.size(), 2);
    EXPECT_EQ(failures[0], "خطأ أثناء التحقق من التحديثات: Exception: Invalid release");
    EXPECT_NE(failures[1], failures[0]);
    EXPECT_TRUE(failures[1].startsWith("خطأ أثناء التحقق من التحديثات: ")) << failures[1].toStdString();
    EXPECT_EQ(offered, QStringList({ "1.0.13", "1.0.14" }));
}

TEST_F(UpdateCubitTest, ADownloadWithoutASizeReportsMinusOneUntilItIsReady)
{
    HandWrittenServer server;
    const QByteArray body = "installer-bytes";
    cubit.downloadUpdate(release("1.0.13+2", server.url("/files/Setup.EXE"), sha256Of(body)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasRequest(); }, RealTimeLimit::of(5'000)));
    // No Content-Length is sent, so the end of the body is the end of the connection and no share
    // can be worked out: progress is -1 instead.
    server.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\ninstaller-");
    // Waits for the starting state and one progress state before sending the rest; otherwise the
    // body might arrive in one piece with its end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() >= 2; }, RealTimeLimit::of(5'000)));
    server.write("bytes");
    server.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached<UpdateReadyToInstall>(); }, RealTimeLimit::of(5'000)));

    ASSERT_GE(states.size(), 3);
    EXPECT_EQ(std::get<UpdateDownloading>(states.first()).progress, 0.0);
    // How many progress states come depends on how the bytes arrive, so everything between the
    // first state and the last is checked, not a fixed count.
    for (qsizetype i = 1; i + 1 < states.size(); ++i)
        EXPECT_EQ(std::get<UpdateDownloading>(states[i]).progress, -1.0);
    const QString expected = AppPaths::temporary() + "/updates/update_1.0.13+2.exe";
    EXPECT_EQ(std::get<UpdateReadyToInstall>(cubit.state()).filePath, expected);
    QFile saved(expected);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), body);
}

// The kind of file is that of the last segment of the address's path, in any case.
TEST_F(UpdateCubitTest, TheSavedNameFollowsTheLastSegmentOfTheAddress)
{
    const QString folder = AppPaths::temporary() + "/updates/";
    // The query is not part of the path, so "App.Zip?token=a.exe" is a zip and "get?f=x.exe" is
    // refused. In "app.exe.zip" the last ending decides, and "setup.exe/" ends in an empty segment
    // that names no kind.
    const struct
    {
        const char *address;
        const char *saved; // nullptr: refused
    } cases[] = {
        { "https://downloads.example/1.0.13/Setup.EXE", "update_1.0.13+2.exe" },
        { "https://downloads.example/app.zip", "update_1.0.13+2.zip" },
        { "https://downloads.example/app.exe.zip", "update_1.0.13+2.zip" },
        { "https://downloads.example/App.Zip?token=a.exe", "update_1.0.13+2.zip" },
        { "https://downloads.example/get?f=x.exe", nullptr },
        { "https://downloads.example/setup.exe/", nullptr },
        { "https://downloads.example/setup.msi", nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        const AppVersionInfo info = release("1.0.13+2", c.address);
        if (c.saved) {
            EXPECT_EQ(UpdateCubit::downloadTarget(info), folder + c.saved);
        } else {
            EXPECT_THROW(UpdateCubit::downloadTarget(info), MessageException);
        }
    }

    // The exception thrown for such an address has to become a failure state inside the call
    // itself, which is why nothing is awaited here. It comes before a file is written, so the
    // folder is empty or was not made.
    cubit.downloadUpdate(release("1.0.13+2", "https://downloads.example/get?f=x.exe"));
    ASSERT_TRUE(reached<UpdateFailure>());
    EXPECT_EQ(std::get<UpdateFailure>(cubit.state()).message,
        "خطأ أثناء تهيئة تحميل التحديث: Exception: Unsupported update file type");
    EXPECT_FALSE(QDir(folder).exists() && !QDir(folder).isEmpty());
}

TEST_F(UpdateCubitTest, AFailedDownloadCanBeRetriedAtOnce)
{
    FakeHttpServer server([](std::shared_ptr<FakeExchange> exchange) {
        exchange->respond(404, { { "Content-Type", "text/html" } }, "<h1>Not Found</h1>");
    });
    const quint16 port = server.listen(0);
    const AppVersionInfo info = release("1.0.13+2", QStringLiteral("http://127.0.0.1:%1/app.zip").arg(port));

    cubit.downloadUpdate(info);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached<UpdateFailure>(); }, RealTimeLimit::of(5'000)));
    EXPECT_EQ(std::get<UpdateFailure>(cubit.state()).message,
        "فشل تحميل الملف: Failed to download update. Server returned code 404");
    // Emptied so that the first state found below belongs to the second download.
    states.clear();
    cubit.downloadUpdate(info);

    // There is no wait before this check: the failed download must no longer count as running, or
    // the second call would start nothing and leave the list empty.
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.first(), UpdateState(UpdateDownloading { info, 0 }));
    // Lets the second download end while the local server still exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached<UpdateFailure>(); }, RealTimeLimit::of(5'000)));
}

TEST_F(UpdateCubitTest, ClosingCancelsTheRunningDownload)
{
    HandWrittenServer server;
    cubit.downloadUpdate(release("1.0.13+2", server.url("/app.zip")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasRequest(); }, RealTimeLimit::of(5'000)));
    // 100 of the announced 1,000 bytes give a progress of 0.1.
    server.write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(100, 'x'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() >= 2; }, RealTimeLimit::of(5'000)));
    EXPECT_EQ(std::get<UpdateDownloading>(cubit.state()).progress, 0.1);

    cubit.close();
    // These bytes would complete the body, so a download that was not cancelled could still save
    // the file.
    server.write(QByteArray(900, 'x'));

    EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientClosed(); }, RealTimeLimit::of(5'000)));
    EXPECT_TRUE(reached<UpdateDownloading>());
    EXPECT_FALSE(QFile::exists(AppPaths::temporary() + "/updates/update_1.0.13+2.zip"));
}

// An installer cannot run on this system: like a mismatch it must end in a failure the user sees,
// never in a success, and the program goes on.
TEST_F(UpdateCubitTest, InstallingAnInstallerHereEndsInAFailureAndAMismatchIsNamed)
{
    const QByteArray body = "the release's bytes";
    const QString path = writeTempFile("update_1.0.13+2.exe", body);

    // The checksum belongs to other bytes, so the installation stops at the comparison; the
    // applying state has come before it.
    await(cubit.installUpdate(
        release("1.0.13+2", "https://downloads.example/Setup.exe", sha256Of("other")), path));
    ASSERT_TRUE(reached<UpdateFailure>());
    EXPECT_EQ(
        std::get<UpdateFailure>(cubit.state()).message, "ملف التحديث غير صالح أو تالف (Checksum mismatch)");
    EXPECT_TRUE(std::holds_alternative<UpdateApplying>(states.first()));

    EXPECT_FALSE(QFile::exists(path)) << "a refused file goes";

    // The refused file was removed above and has to be written again. Its checksum now matches, so
    // this time the installer step itself is what fails.
    writeTempFile("update_1.0.13+2.exe", body);
    await(cubit.installUpdate(
        release("1.0.13+2", "https://downloads.example/Setup.exe", sha256Of(body)), path));
    ASSERT_TRUE(reached<UpdateFailure>());
    EXPECT_EQ(std::get<UpdateFailure>(cubit.state()).message,
        "خطأ أثناء تثبيت التحديث: Exception: " + UpdateLocalDataSourceImpl::installerRefusedMessage);
    for (const UpdateState &state : states)
        EXPECT_FALSE(std::holds_alternative<UpdateSuccess>(state));
    EXPECT_FALSE(QFile::exists(path)) << "a refused file goes";
}

TEST_F(UpdateCubitTest, AFailedEarlierInstallationIsReportedOnceAndItsFilesCleared)
{
    writeUpdaterFile("update_status.txt", "FAILED\n");
    writeUpdaterFile("updater_log.txt", "log");
    // Names the release whose installation was started. The holder needs it to tell which release
    // failed, and that knowledge has to outlast the status file, which is removed once reported.
    writeUpdaterFile("installed_version.txt", "1.0.13+2");

    await(cubit.checkPreviousUpdateStatus());
    ASSERT_TRUE(reached<UpdateRollbackDetected>());
    EXPECT_FALSE(updaterFileExists("update_status.txt"));
    EXPECT_FALSE(updaterFileExists("updater_log.txt"));
    EXPECT_TRUE(cubit.failedHere(release("1.0.13+2", "https://downloads.example/app.zip")))
        << "the release whose installation was started is the one that failed";
    // Same version, build 3 instead of 2: a different release, so it is not held to have failed.
    EXPECT_FALSE(cubit.failedHere(release("1.0.13+3", "https://downloads.example/app.zip")));
    EXPECT_EQ(
        entriesStartingWith("⚠️ تم رصد فشل في تحديث التطبيق السابق").size(),
        1);

    states.clear();
    await(cubit.checkPreviousUpdateStatus());
    EXPECT_TRUE(states.isEmpty());
}

// The first look tells a failed earlier installation and leaves it standing: a check started with
// it would replace the failure before any screen has shown it.
TEST_F(UpdateCubitTest, AtStartAFailedEarlierInstallationStaysTheStateInsteadOfACheck)
{
    TestEnvironment::setOnline(true);
    // A newer release is there in each case, so a check that was made would show as a request and
    // an offer.
    fake.table("app_versions").setRows({ releaseRow("1.0.13+2") });
    const struct
    {
        const char *name;
        const char *status; // nullptr: no status file
        bool rolledBack;
    } cases[] = {
        { "a failed installation", "FAILED\n", true },
        { "no earlier installation", nullptr, false },
        { "an installation that did not fail", "OK", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left its file, and the case without one depends on its
        // absence.
        QFile::remove(UpdateLocalDataSourceImpl::_updatesDir() + "/update_status.txt");
        if (c.status)
            writeUpdaterFile("update_status.txt", c.status);
        UpdateCubit fresh { std::make_unique<UpdateRepositoryImpl>(
                                std::make_unique<UpdateRemoteDataSourceImpl>(),
                                std::make_unique<UpdateLocalDataSourceImpl>()),
            NetworkMonitor::instance() };
        QList<UpdateState> seen;
        QObject::connect(&fresh, &StateHolderBase::stateChanged, [&] { seen.append(fresh.state()); });
        // Requests add up over the cases, so each case compares with the count from before its own
        // start.
        const int asked = releaseRequests();

        await(fresh.checkAtStart());

        if (c.rolledBack) {
            EXPECT_EQ(fresh.state(), UpdateState(UpdateRollbackDetected {}));
            // One state and no more: a checking state in the list would mean that a check had
            // begun.
            EXPECT_EQ(seen, QList<UpdateState> { UpdateRollbackDetected {} });
            EXPECT_EQ(releaseRequests(), asked) << "no check in the run that tells the failure";
            EXPECT_FALSE(updaterFileExists("update_status.txt")) << "the failure is told once";
        } else {
            EXPECT_TRUE(std::holds_alternative<UpdateAvailable>(fresh.state())) << fresh.state().index();
            EXPECT_EQ(releaseRequests(), asked + 1);
        }
    }
}

TEST_F(UpdateCubitTest, ACheckWhileADownloadWaitsToBeInstalledOffersTheReleaseAgain)
{
    TestEnvironment::setOnline(true);
    HandWrittenServer server;
    const AppVersionInfo info = release("1.0.13+2", server.url("/app.zip"));
    cubit.downloadUpdate(info);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasRequest(); }, RealTimeLimit::of(5'000)));
    server.write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nzip!");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached<UpdateReadyToInstall>(); }, RealTimeLimit::of(5'000)));
    fake.table("app_versions").setRows({ releaseRow("1.0.13+2") });

    // A finished download that waits must not block the check as a running check does; the state
    // goes back from ready to offered.
    await(cubit.checkForUpdates());

    ASSERT_TRUE(reached<UpdateAvailable>());
    EXPECT_EQ(std::get<UpdateAvailable>(cubit.state()).info.version, "1.0.13+2");
}

TEST_F(UpdateCubitTest, TheRunningVersionIsReadOnceAndAnnouncedOnlyWhenItDiffers)
{
    const struct
    {
        const char *version;
        const char *build;
        const char *shown;
        int announcements;
    } cases[] = {
        { "2.4.0", "31", "2.4.0+31", 1 },
        // The built-in version is what the holder starts with: nothing new to announce.
        { "1.0.12", "16", "1.0.12+16", 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        UpdateCubit fresh { std::make_unique<UpdateRepositoryImpl>(
                                std::make_unique<UpdateRemoteDataSourceImpl>(),
                                std::make_unique<UpdateLocalDataSourceImpl>()),
            NetworkMonitor::instance() };
        int announced = 0;
        QObject::connect(&fresh, &UpdateCubit::runningVersionChanged, [&] { ++announced; });
        AppVersionResolver::setPackageInfoReader([&c] {
            return AppVersionResolver::PackageInfo { QString::fromLatin1(c.version),
                QString::fromLatin1(c.build) };
        });
        EXPECT_EQ(fresh.runningVersion(), AppVersionResolver::fallbackVersion);
        await(fresh.loadRunningVersion());
        await(fresh.loadRunningVersion());
        EXPECT_EQ(fresh.runningVersion(), QString::fromLatin1(c.shown));
        EXPECT_EQ(announced, c.announcements);
        EXPECT_TRUE(std::holds_alternative<UpdateInitial>(fresh.state()))
            << "the update's own state is untouched";
    }
    // The reader is shared by the whole process and refers to the local table of cases, so it must
    // be taken out before that table goes.
    AppVersionResolver::setPackageInfoReader(nullptr);
}

// The program's own look at its start passes over a release that failed to start here; the user
// who checks gets it, and a newer release is offered as any other.
TEST_F(UpdateCubitTest, AReleaseThatFailedHereIsOfferedOnlyWhenAskedForOrWhenANewerOneAppears)
{
    TestEnvironment::setOnline(true);
    writeUpdaterFile("update_status.txt", "FAILED");
    writeUpdaterFile("installed_version.txt", "1.0.13+2");
    fake.table("app_versions").setRows({ releaseRow("1.0.13+2", { { "is_mandatory", true } }) });
    // A new holder over the same files and backend stands for a restart: whatever it knows of the
    // failure must come from disk.
    const auto startAgain = [] {
        return std::make_unique<UpdateCubit>(
            std::make_unique<UpdateRepositoryImpl>(std::make_unique<UpdateRemoteDataSourceImpl>(),
                std::make_unique<UpdateLocalDataSourceImpl>()),
            NetworkMonitor::instance());
    };

    std::unique_ptr<UpdateCubit> run = startAgain();
    await(run->checkAtStart());
    EXPECT_EQ(run->state(), UpdateState(UpdateRollbackDetected {})) << "the failure is told first";

    QList<UpdateState> seen;
    // Two starts, because passing over the release must last and not end with the first start
    // after the failure. That the release is mandatory makes no difference to this.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        // Replacing the holder ends the old one together with its connection, so the handler
        // connected below reads the state of the new one.
        run = startAgain();
        seen.clear();
        QObject::connect(run.get(), &StateHolderBase::stateChanged, [&] { seen.append(run->state()); });
        await(run->checkAtStart());
        EXPECT_EQ(run->state(), UpdateState(UpdateInitial {}));
        for (const UpdateState &state : seen)
            EXPECT_FALSE(std::holds_alternative<UpdateAvailable>(state)) << "not offered by itself";
    }

    await(run->checkForUpdates());
    ASSERT_TRUE(std::holds_alternative<UpdateAvailable>(run->state())) << "the user asked";
    const AppVersionInfo offered = std::get<UpdateAvailable>(run->state()).info;
    EXPECT_EQ(offered.version, "1.0.13+2");
    EXPECT_TRUE(run->failedHere(offered));

    // Build 3 after build 2 is enough to count as newer, and the failure noted for +2 does not
    // stick to it.
    fake.table("app_versions").setRows({ releaseRow("1.0.13+3") });
    run = startAgain();
    await(run->checkAtStart());
    ASSERT_TRUE(std::holds_alternative<UpdateAvailable>(run->state()));
    EXPECT_EQ(std::get<UpdateAvailable>(run->state()).info.version, "1.0.13+3");
    EXPECT_FALSE(run->failedHere(std::get<UpdateAvailable>(run->state()).info));
}

TEST_F(UpdateCubitTest, AtStartTheDownloadsAnEarlierRunLeftGo)
{
    const QString folder = UpdateCubit::downloadFolder();
    QDir().mkpath(folder);
    // Two names in the pattern of saved downloads, one for each ending, and one foreign file that
    // has to survive.
    for (const char *name : { "update_1.0.13+2.zip", "update_1.0.14.exe", "notes.txt" })
        writeFile(folder + "/" + name, "bytes");

    // The test has not gone online, so the clearing does not depend on a check reaching the
    // backend.
    await(cubit.checkAtStart());

    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList { "notes.txt" });
}
