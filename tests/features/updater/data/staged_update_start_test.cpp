/*
 * Runs StagedUpdateStart on real files in a temporary program folder and checks the outcome it
 * returns together with the files, started programs and update records left behind. The fixture
 * writes the old version, stageRelease() puts a new one beside it, and start() makes the decision.
 * In most tests the fake launcher's onStart plays the new process, which may confirm the swap,
 * end, or do nothing. A rollback must restore the old folder in full and mark the failure, which
 * one shared helper checks.
 */
#include "features/updater/data/staged_update_start.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "features/updater/data/data_sources/update_local_data_source_impl.h"
#include "features/updater/data/fake_process_launcher.h"
#include "features/updater/data/program_folder_swap.h"
#include "features/updater/data/updater_data_fixture.h"
#include "features/updater/data/zip_writer.h"
#include "platform/process_launcher.h"

namespace {

using namespace std::chrono_literals;

// A program folder of version 1.0.12 with a release of 1.0.13 staged beside it, and the fake
// launcher standing for the new version's process.
class StagedUpdateStartTest : public UpdaterDataTest
{
protected:
    // Must stay declared before programPath and swap, whose initialisers read it, because members
    // are initialised in the order of declaration.
    QString folder = TestEnvironment::tempPath() + "/opt/kestrova";
    QString programPath = folder + "/kestrova";
    ProgramFolderSwap swap { folder, UpdateLocalDataSourceImpl::_updatesDir() };
    FakeProcessLauncher launcher;
    StagedUpdateStart::Watch watch { 2s, 5ms };

    StagedUpdateStartTest()
    {
        QDir().mkpath(folder + "/lib");
        writeFile(programPath, "program 1.0.12");
        // This file is not in the new release, so it shows whether the folder was replaced as a
        // whole: it must be gone after a successful start and back after a rollback.
        writeFile(folder + "/lib/only-in-1.0.12.so", "old library");
        // The record names the new release before any start, and it must still do so afterwards,
        // whether the update succeeds or fails.
        writeUpdaterFile("installed_version.txt", "1.0.13+2");
    }

    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        // The marker keeps a missing file from passing for an empty one in the comparisons.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void stageRelease(const QByteArray &program = "#!/bin/sh\nexit 0\n")
    {
        const QString zip = TestEnvironment::tempPath() + "/kestrova-1.0.13.zip";
        // Mode 0755 makes the program executable, which matters to the test that runs it through
        // the system launcher. A failed ASSERT leaves only this helper, not the test that called
        // it.
        ASSERT_TRUE(writeZip(
            zip, { { "kestrova", program, ZipItem::file, {}, 0755 }, { "lib/new.so", "new library" } }));
        swap.stage(zip);
        ASSERT_TRUE(swap.hasStaged());
        EXPECT_EQ(contentOf(programPath), "program 1.0.12") << "staging leaves the program as it is";
    }

    StagedUpdateStart::Outcome start(ProcessLauncher &with)
    {
        return StagedUpdateStart::run(swap, with, programPath, { "--from-update" }, watch);
    }

    void expectOldVersionBackAndTheFailureMarked()
    {
        EXPECT_EQ(contentOf(programPath), "program 1.0.12");
        EXPECT_EQ(contentOf(folder + "/lib/only-in-1.0.12.so"), "old library");
        EXPECT_FALSE(QFileInfo::exists(folder + "/lib/new.so"));
        EXPECT_FALSE(QFileInfo::exists(swap.previousFolder()));
        // The failed release must not stay staged after the rollback.
        EXPECT_FALSE(QFileInfo::exists(swap.stagedFolder()));
        EXPECT_TRUE(await(repository.checkLastUpdateFailed())) << "the start-up reports the failed update";
        EXPECT_EQ(await(repository.getLastInstalledUpdateVersion()), "1.0.13+2")
            << "the record names the release that failed";
    }
};

} // namespace

TEST_F(StagedUpdateStartTest, TheNewVersionThatStartsKeepsItsPlaceAndTheOldFilesGo)
{
    stageRelease();
    // The fake calls this inside startDetached(), before the process id is returned, so the swap
    // is already confirmed when run() gets the id.
    launcher.onStart = [&](qint64) {
        EXPECT_EQ(contentOf(programPath), "#!/bin/sh\nexit 0\n")
            << "the new version is started from the program's folder";
        EXPECT_TRUE(swap.isOnTrial()) << "the old files are kept until the new version has started";
        swap.confirm();
    };

    EXPECT_EQ(start(launcher), StagedUpdateStart::Outcome::endHere);

    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts[0].program, programPath);
    EXPECT_EQ(launcher.starts[0].arguments, QStringList { "--from-update" });
    EXPECT_EQ(launcher.starts[0].environment.value(StagedUpdateStart::trialVariable), "1");
    EXPECT_EQ(contentOf(folder + "/lib/new.so"), "new library");
    EXPECT_FALSE(QFileInfo::exists(folder + "/lib/only-in-1.0.12.so"));
    EXPECT_FALSE(QFileInfo::exists(swap.previousFolder()));
    EXPECT_FALSE(QFileInfo::exists(swap.stagedFolder()));
    EXPECT_FALSE(await(repository.checkLastUpdateFailed()));
    EXPECT_EQ(await(repository.getLastInstalledUpdateVersion()), "1.0.13+2");
}

TEST_F(StagedUpdateStartTest, ANewVersionThatFailsItsFirstStartIsRolledBack)
{
    const struct
    {
        const char *name;
        // Left null, the fake starts a process that stays running and never confirms, which is how
        // a hang is played.
        std::function<void(qint64)> newVersion;
        bool canStart;
        // Only the hanging process has to be killed: one has already ended by itself, and the
        // other never got a process id.
        bool killed;
    } cases[] = {
        { "it ends at once", [&](qint64 pid) { launcher.end(pid); }, true, false },
        { "it hangs past the time limit", nullptr, true, true },
        { "it cannot be started", nullptr, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The record and the status file are reset so that a failure mark found after this case
        // comes from this case and not from the one before.
        writeUpdaterFile("installed_version.txt", "1.0.13+2");
        QFile::remove(UpdateLocalDataSourceImpl::_updatesDir() + "/update_status.txt");
        // Each rollback removes the staged folder, so every case has to stage again; this also
        // checks that the previous case left the old program in place.
        stageRelease();
        launcher.onStart = c.newVersion;
        launcher.canStart = c.canStart;
        launcher.killed.clear();
        // The hanging case neither ends nor confirms, so it lasts until this limit runs out.
        watch.timeLimit = 300ms;

        EXPECT_EQ(start(launcher), StagedUpdateStart::Outcome::carryOn)
            << "the watching old version carries on";

        EXPECT_EQ(launcher.killed.size(), c.killed ? 1 : 0);
        expectOldVersionBackAndTheFailureMarked();
    }
}

// The program started by the system launcher is a script that exits with an error.
TEST_F(StagedUpdateStartTest, ARealNewVersionThatExitsAtOnceIsRolledBack)
{
    // The script replaces the default one, which exits with 0. It never confirms the swap, so its
    // exit has to be noticed by watching a real process.
    stageRelease("#!/bin/sh\nexit 3\n");
    EXPECT_EQ(start(ProcessLauncher::instance()), StagedUpdateStart::Outcome::carryOn);
    expectOldVersionBackAndTheFailureMarked();
}

TEST_F(StagedUpdateStartTest, ATrialLeftWithoutAWatcherIsRolledBackAndTheOldVersionStarted)
{
    stageRelease();
    // Swapping in without start() leaves the new files in place and the old ones set aside with
    // nobody watching, as if the watching process had gone away.
    ASSERT_TRUE(swap.swapIn());

    EXPECT_EQ(start(launcher), StagedUpdateStart::Outcome::endHere);

    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts[0].program, programPath);
    // The restored program is started without the trial variable, since with it the old version
    // would take itself for a release on trial.
    EXPECT_FALSE(launcher.starts[0].environment.contains(StagedUpdateStart::trialVariable));
    expectOldVersionBackAndTheFailureMarked();
}

TEST_F(StagedUpdateStartTest, TheNewVersionKnowsItIsOnTrialAndNothingIsStagedOtherwise)
{
    // No release has been staged in this test, so the start carries on without launching anything.
    EXPECT_EQ(start(launcher), StagedUpdateStart::Outcome::carryOn);
    EXPECT_TRUE(launcher.starts.isEmpty());

    // This changes the environment of the test process itself; run() is expected to remove the
    // variable, or it would reach later tests too.
    qputenv(StagedUpdateStart::trialVariable, "1");
    EXPECT_EQ(start(launcher), StagedUpdateStart::Outcome::carryOnOnTrial);
    EXPECT_FALSE(qEnvironmentVariableIsSet(StagedUpdateStart::trialVariable))
        << "a later update of this process is watched afresh";
    EXPECT_TRUE(launcher.starts.isEmpty());
    EXPECT_EQ(contentOf(programPath), "program 1.0.12");
}
