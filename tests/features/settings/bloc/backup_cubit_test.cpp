#include "features/settings/bloc/backup_cubit.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "platform/app_paths.h"
#include "support/await.h"

namespace {

// The backup's state holder while no centre is chosen on this machine nor named by a user.
class BackupCubitWithoutCentreTest : public ::testing::Test
{
protected:
    BackupCubit cubit;
    QSignalSpy notices { &cubit, &BackupCubit::notice };
    QSignalSpy created { &cubit, &BackupCubit::backupCreated };
};

TEST_F(BackupCubitWithoutCentreTest, ABackupFailsNamingTheMissingCentreAndWritesNothing)
{
    await(cubit._performBackup());

    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), "فشل النسخ الاحتياطي: Center ID not found");
    EXPECT_EQ(notices[0][1].value<SettingsNoticeKind>(), SettingsNoticeKind::failure);
    EXPECT_TRUE(created.isEmpty());
    EXPECT_FALSE(cubit.state().isRunning);
    EXPECT_TRUE(QDir(AppPaths::documents()).entryList(QDir::Files).isEmpty());
}

} // namespace
