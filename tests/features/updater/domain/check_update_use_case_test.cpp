#include "features/updater/domain/use_cases/check_update_use_case.h"

#include <QTcpServer>

#include "core/error/app_exceptions.h"
#include "features/updater/data/updater_data_fixture.h"
#include "features/updater/domain/use_cases/download_update_use_case.h"

namespace {

class CheckUpdateUseCaseTest : public UpdaterDataTest
{
protected:
    // Gives the version offered, or nothing. A failed check also gives nothing but is reported as
    // a test failure first, so a case that expects no offer cannot pass because of an error.
    std::optional<QString> offered(const QString &running)
    {
        const Result<std::optional<AppVersionInfo>> result = await(check.call(running));
        if (result.isFailure()) {
            ADD_FAILURE() << result.failure().message().toStdString();
            return std::nullopt;
        }
        return result.value() ? std::optional<QString>(result.value()->version) : std::nullopt;
    }

    CheckUpdateUseCase check { repository };
};

} // namespace

TEST_F(CheckUpdateUseCaseTest, OffersOnlyAReleaseNewerThanTheRunningProgram)
{
    EXPECT_EQ(offered("1.0.12+16"), std::nullopt);

    // A version without a build counts as build 0, so 1.0.12 is older than the running 1.0.12+16,
    // while 1.0.12+17 is newer by one build. 1.0.11+30 loses at its third part, before its larger
    // build is looked at.
    const struct
    {
        const char *release;
        const char *installed; // installed_version.txt; none when null
        std::optional<QString> offered;
    } cases[] = {
        { "1.0.12", nullptr, std::nullopt },
        { "1.0.12+16", nullptr, std::nullopt },
        { "1.0.11+30", nullptr, std::nullopt },
        { "1.0.12+17", nullptr, "1.0.12+17" },
        { "1.1.0", nullptr, "1.1.0" },
        // An installation that started but never took effect does not hide its release.
        { "1.0.12+17", "1.0.12+17", "1.0.12+17" },
        { "1.0.12+17", "1.0.13+1", "1.0.12+17" },
        { "1.0.12+17", "   \n", "1.0.12+17" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.release) + " installed " + (c.installed ? c.installed : "none"));
        fake.table("app_versions").setRows({ releaseRow(c.release) });
        // Cases share one folder, so the file of the case before has to go; otherwise a case with
        // a null `installed` would still find it.
        QFile::remove(UpdateLocalDataSourceImpl::_updatesDir() + "/installed_version.txt");
        if (c.installed)
            writeUpdaterFile("installed_version.txt", c.installed);
        EXPECT_EQ(offered("1.0.12+16"), c.offered);
    }
}

// A row that could steer a file name, a command or the download fails the check, and a release
// made from it is never downloaded unless only its scheme was at fault.
TEST_F(CheckUpdateUseCaseTest, ARowThatIsNotAWellFormedReleaseFailsTheCheck)
{
    QTcpServer downloads;
    ASSERT_TRUE(downloads.listen(QHostAddress::LocalHost, 0));
    const QString plainAddress
        = QStringLiteral("http://127.0.0.1:%1/kestrova.exe").arg(downloads.serverPort());
    // The last checksum cases part length from alphabet: 63 times 'a' is hex but one digit short,
    // and 64 times 'g' has the right length but no hex digit.
    const struct
    {
        const char *name;
        QJsonObject changes;
        // With false the case ends after the check. Running the download for the plain HTTP
        // address could open the very connection that the end of the test rules out.
        bool downloadRefused = true;
    } cases[] = {
        { "a version that climbs folders", { { "version", "1.0.0/../../x" } } },
        { "a version that carries a command", { { "version", "1.0.0\"$(calc)" } } },
        { "a version with a line after it", { { "version", "1.0.13\n" } } },
        { "a version of two parts", { { "version", "1.1" } } },
        { "a plain http address", { { "download_url", plainAddress } }, false },
        { "a file address", { { "download_url", "file:///C:/Windows/System32/calc.exe" } } },
        { "an address with no host", { { "download_url", "https:///kestrova.exe" } } },
        { "a short checksum", { { "checksum", "abc" } } },
        { "a checksum of 63 digits", { { "checksum", QString(63, QLatin1Char('a')) } } },
        { "a checksum that is no hex", { { "checksum", QString(64, QLatin1Char('g')) } } },
        { "an empty checksum", { { "checksum", "" } } },
    };
    DownloadUpdateUseCase download { repository };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject row = releaseRow("1.0.13", c.changes);
        fake.table("app_versions").setRows({ row });

        const Result<std::optional<AppVersionInfo>> result = await(check.call("1.0.12+16"));
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.failure().message(), "خطأ أثناء التحقق من التحديثات: Exception: Invalid release");
        // The scheme is the check's alone to judge; a release reaches a download only through it.
        if (!c.downloadRefused)
            continue;

        const QString target = TestEnvironment::tempPath() + "/updates/kestrova.exe";
        const std::unique_ptr<DownloadProgressStream> stream
            = download.call(AppVersionModel::fromJson(row), target);
        bool failed = false;
        // Connected before listen(), because the refusal is expected during that call: the flag is
        // read right after it, with no event loop run in between.
        QObject::connect(stream.get(), &DownloadProgressStream::failed, [&] { failed = true; });
        stream->listen();
        EXPECT_TRUE(failed);
        EXPECT_EQ(errorText(stream->error()), "Exception: Invalid release");
        EXPECT_FALSE(QFile::exists(target));
    }
    // The server learns of connections through the event loop, so it runs for a moment first;
    // without the wait a late connection would go unseen.
    QTest::qWait(50);
    EXPECT_FALSE(downloads.hasPendingConnections());
}
