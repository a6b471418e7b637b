/*
 * Checks that attendance reported as saved survives the sudden death of the program. The test
 * starts its own executable again as a child, which saves 30 marks offline, prints a line and
 * waits; the parent kills it on reading that line. The parent then opens the same folder as a
 * restarted program would, finds the marks unsent, and sends them through the sync queue.
 */
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdio>

#include "core/sync/sync_queue_runner.h"
#include "features/attendance/attendance_fixture.h"
#include "features/sync/data/synced_tables.h"
#include "platform/key_value_store.h"

namespace {

// Set in the child process: the folder where it saves a session and then waits to be killed.
constexpr const char *childFolderVariable = "KESTROVA_KILLED_SAVE_FOLDER";
// The child prints this after the save has returned, so the parent cannot kill it before the save
// was reported done.
constexpr const char *savedLine = "SESSION-SAVED";
constexpr int marks = 30;

class AttendanceDurabilityTest : public AttendanceDataTest
{
protected:
    // The program's files in `folder`: its database, its preferences and the sync engine over them.
    void useFilesIn(const QString &folder)
    {
        // Store, database and sync engine are all built anew over the folder, so a second process
        // calling this sees what the files hold and nothing from the first one's memory.
        KeyValueStore::setInstance(std::make_shared<SettingsKeyValueStore>(folder + "/preferences.ini"));
        database = std::make_shared<AppDatabase>(folder + "/kestrova.sqlite");
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
        sync = std::make_shared<SyncService>(*database);
        SyncedTables::registerAll(sync->tables());
        ServiceLocator::instance().registerSingleton<SyncService>(sync);
    }

    static QList<AttendanceRecord> session()
    {
        QList<AttendanceRecord> records;
        for (int i = 0; i < marks; ++i)
            records.append(mark(QString("m%1").arg(i), QString("s%1").arg(i), at(15, 16)));
        return records;
    }

    // In the child: saves the session offline, says so, and waits for the kill.
    [[noreturn]] void saveAndWait(const QString &folder)
    {
        useFilesIn(folder);
        await(repository.addBulkAttendance(session()));
        std::printf("%s\n", savedLine);
        // Standard output is a pipe here and therefore buffered; without the flush the line would
        // stay in the child and the parent would time out.
        std::fflush(stdout);
        // The child must not end by itself: an orderly exit could still write data that a kill
        // would lose.
        while (true)
            QThread::sleep(60);
    }
};

} // namespace

TEST_F(AttendanceDurabilityTest, ASessionToldSavedSurvivesAKillAndIsSentAfterTheRestart)
{
    // Parent and child run this same test body; the variable sends the child into a call that does
    // not return.
    if (qEnvironmentVariableIsSet(childFolderVariable))
        saveAndWait(qEnvironmentVariable(childFolderVariable));

    const QString folder = TestEnvironment::tempPath() + "/killed";
    ASSERT_TRUE(QDir().mkpath(folder));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childFolderVariable, folder);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    const QString name = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    child.start(
        QCoreApplication::applicationFilePath(), { "--gtest_filter=AttendanceDurabilityTest." + name });
    QByteArray output;
    // The line may arrive in pieces, so output is collected until it is complete or 60 seconds
    // pass without any.
    while (!output.contains(savedLine) && child.waitForReadyRead(60'000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains(savedLine)) << output.toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10'000));
    // On Unix, CrashExit means that a signal ended the process, which rules out a normal finish.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The next start finds the session where it was told saved: rows, day list and queue.
    useFilesIn(folder);
    EXPECT_EQ(database->attendance().count(Attendance::isSynced.equals(false)), marks);
    EXPECT_EQ(local.getAttendanceByDate(at(15)).size(), marks);
    ASSERT_EQ(sync->queue().pendingCount(), marks);
    EXPECT_EQ(sync->queue().operations().first().recordId, "m0");

    TestEnvironment::setOnline(true);
    await(SyncQueueRunner().run(*sync));
    EXPECT_EQ(backendIds().size(), marks);
    EXPECT_TRUE(sync->queue().operations().isEmpty());
    // A fresh connection reads the file itself, independent of what the running sync engine holds
    // in memory.
    AppDatabase reopened(folder + "/kestrova.sqlite");
    EXPECT_TRUE(SyncQueue(reopened).operations().isEmpty())
        << "the sent operations are gone from the disk too";
}
