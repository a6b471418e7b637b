/*
 * Tests the updater's repository over its real data sources, with release rows served by a fake
 * backend and the updater's files kept in a temporary folder. It follows an update from the query
 * for a newer release, through verification of the download, to applying it, and then covers the
 * failure mark a later start reads. A check or installation reports its outcome as a Result, while
 * the status calls give plain values. The time limit is driven by the test clock instead of real
 * waiting.
 */
#include "features/updater/data/repositories/update_repository_impl.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include "features/updater/data/fake_process_launcher.h"
#include "features/updater/data/models/app_version_model.h"
#include "features/updater/data/updater_data_fixture.h"
#include "features/updater/data/zip_writer.h"
#include "support/real_time_limit.h"

namespace {

class UpdateRepositoryTest : public UpdaterDataTest
{
protected:
    // Gives lower-case hex, the form in which the local source reports a file's digest.
    static QString digestOf(const QByteArray &content)
    {
        return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    }
};

} // namespace

TEST_F(UpdateRepositoryTest, TheNewestReleaseOfThisPlatformIsAskedForWithinThirtySeconds)
{
    // With an empty table the check still succeeds and carries no release; finding nothing is not
    // a failure.
    EXPECT_EQ(await(repository.checkForUpdate()).value(), std::nullopt);

    fake.table("app_versions").insert(releaseRow("1.0.13+20", { { "created_at", "2026-01-09T09:00:00Z" } }));
    fake.table("app_versions").insert(releaseRow("1.0.14+21", { { "created_at", "2026-01-11T09:00:00Z" } }));
    // This row has the latest date and the highest version, so it would win if the platform were
    // not part of the query.
    fake.table("app_versions")
        .insert(releaseRow("2.0.0+1", { { "platform", "macos" }, { "created_at", "2026-01-12T09:00:00Z" } }));
    const Result<std::optional<AppVersionInfo>> found = await(repository.checkForUpdate());
    ASSERT_TRUE(found.isSuccess()) << found.failure().message().toStdString();
    ASSERT_TRUE(found.value());
    EXPECT_EQ(found.value()->version, "1.0.14+21");

    fake.stallRoute("GET", "/rest/v1/app_versions");
    QCoro::Task<Result<std::optional<AppVersionInfo>>> stalled = repository.checkForUpdate();
    // The two earlier checks made one request each, so a third means the stalled one has reached
    // the backend. The clock may move only then: advanced sooner, it could pass before the limit
    // had begun to count. The wait itself is bounded in real time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.requestsTo("GET", "/rest/v1/app_versions").size() == 3; },
        RealTimeLimit::of(5'000)));
    clock->advance(UpdateRemoteDataSourceImpl::timeLimitMs);
    // A QCoro task can be moved but not copied, so it is handed over to await.
    const Result<std::optional<AppVersionInfo>> late = await(std::move(stalled));
    ASSERT_TRUE(late.isFailure());
    EXPECT_TRUE(late.failure().message().startsWith("خطأ أثناء التحقق من التحديثات: TimeoutException"))
        << late.failure().message().toStdString();
}

// Every file that is not the one expected fails; an empty digest never matches an empty checksum.
TEST_F(UpdateRepositoryTest, VerificationAcceptsOnlyTheExpectedFile)
{
    const QByteArray content = "the release's bytes";
    const QString path = writeTempFile("kestrova-1.0.13.exe", content);
    const QString missing = TestEnvironment::tempPath() + "/none.exe";
    const QString empty = writeTempFile("empty.exe", "");
    // A size of 0 means the size is not compared: the first case passes although the file has 19
    // bytes. Otherwise it must match exactly, so 19 passes and 20 fails even with the right
    // digest. The missing file is paired with the digest of empty content, which would match if an
    // unreadable file were hashed as an empty one.
    const struct
    {
        const char *name;
        QString path;
        QString expected;
        qint64 size;
        bool verified;
    } cases[] = {
        { "the same digest", path, digestOf(content), 0, true },
        { "the digest in upper case", path, digestOf(content).toUpper(), qint64(content.size()), true },
        { "another digest", path, digestOf("other bytes"), 0, false },
        { "a missing file", missing, digestOf(""), 0, false },
        { "an empty file and an empty checksum", empty, "", 0, false },
        { "an expected digest of 63 digits", path, digestOf(content).left(63), 0, false },
        { "a size other than the release's", path, digestOf(content), qint64(content.size()) + 1, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<bool> verified = await(repository.verifyChecksum(c.path, c.expected, c.size));
        // A file that does not match is a successful check with the answer false, not a failure;
        // callers must look at the value as well.
        ASSERT_TRUE(verified.isSuccess());
        EXPECT_EQ(verified.value(), c.verified);
    }
}

TEST_F(UpdateRepositoryTest, OnlyAnExactFailedMarkCountsAndClearingKeepsTheInstalledVersion)
{
    // The mark is compared after trimming but with its letter case, so "FAILED\n" counts and
    // "failed" does not. A null status stands for a missing file.
    const struct
    {
        const char *status;
        bool failed;
    } cases[] = {
        { "FAILED\n", true },
        { "FAILED", true },
        { "failed", false },
        { "SUCCESS", false },
        { nullptr, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status ? c.status : "no file");
        // Removes what the previous case wrote; without this the null case would read "SUCCESS"
        // from the case before it.
        QFile::remove(UpdateLocalDataSourceImpl::_updatesDir() + "/update_status.txt");
        if (c.status)
            writeUpdaterFile("update_status.txt", c.status);
        EXPECT_EQ(await(repository.checkLastUpdateFailed()), c.failed);
    }

    const QStringList cleared { "update_status.txt", "update_error.log", "apply_update.ps1",
        "updater_log.txt" };
    for (const QString &name : cleared)
        writeUpdaterFile(name, "x");
    writeUpdaterFile("installed_version.txt", "1.0.12+17");
    // Each of these files exists at this point, so its absence afterwards is the work of this
    // call.
    await(repository.clearLastUpdateStatus());
    for (const QString &name : cleared)
        EXPECT_FALSE(updaterFileExists(name)) << name.toStdString();
    EXPECT_TRUE(updaterFileExists("installed_version.txt"));
    EXPECT_EQ(await(repository.getLastInstalledUpdateVersion()), "1.0.12+17");
}

// A release is unpacked once: here the installation stages it while the program runs; on Windows
// the swap unpacks it after the program has ended, so it is tried in the folder "pending" first.
TEST_F(UpdateRepositoryTest, AZipReleaseIsUnpackedOnceHereAndTriedFirstWhereTheSwapUnpacksLater)
{
    const QString folder = TestEnvironment::tempPath() + "/opt/kestrova";
    QDir().mkpath(folder);
    const QString zip = TestEnvironment::tempPath() + "/update_1.0.13+2.zip";
    ASSERT_TRUE(writeZip(zip, { { "kestrova", "program 1.0.13", ZipItem::file, {}, 0755 } }));
    const QString pending = UpdateLocalDataSourceImpl::_updatesDir() + "/pending";
    // The PowerShell runs count the trial extraction; the command that starts the swap is recorded
    // among the launcher's starts instead.
    const struct
    {
        const char *name;
        UpdateLocalDataSourceImpl::InstallMethod method;
        int powerShellRuns;
        bool staged;
    } cases[] = {
        { "staged beside the program", UpdateLocalDataSourceImpl::InstallMethod::stagedSwap, 0, true },
        { "swapped by PowerShell", UpdateLocalDataSourceImpl::InstallMethod::powerShell, 1, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders are cleared so that neither case can pass or fail on what the other left.
        QDir(pending).removeRecursively();
        QDir(folder + ".new").removeRecursively();
        // The source keeps a pointer to the launcher and the callback refers to the counter, so
        // both are declared before the repository and outlive it.
        FakeProcessLauncher launcher;
        int ended = 0;
        UpdateRepositoryImpl installing(std::make_unique<UpdateRemoteDataSourceImpl>(),
            std::make_unique<UpdateLocalDataSourceImpl>(UpdateLocalDataSourceImpl::Installation {
                c.method, folder + "/kestrova", &launcher, [&] { ++ended; } }));

        // The temporary repository calls share one path: the row becomes a version model and the
        // zip is applied as if it had just been downloaded.
        const Result<> applied
            = await(installing.applyUpdate(AppVersionModel::fromJson(releaseRow("1.0.13+2")), zip));

        ASSERT_TRUE(applied.isSuccess()) << applied.failure().message().toStdString();
        EXPECT_EQ(ended, 1);
        // This must stop the test on a mismatch, because the next check reads the first run by
        // index.
        ASSERT_EQ(launcher.runs.size(), c.powerShellRuns);
        if (c.powerShellRuns) {
            EXPECT_TRUE(launcher.runs[0].arguments.last().contains(QDir::toNativeSeparators(pending)));
        }
        // With the staged swap the program must already lie in the ".new" folder; with PowerShell
        // nothing may be staged, since the script unpacks later.
        EXPECT_EQ(QFileInfo::exists(folder + ".new/kestrova"), c.staged);
        EXPECT_FALSE(QFileInfo::exists(pending + "/kestrova")) << "no second copy of the release";
    }
}
