/*
 * Checks that testOutputDir() gives an existing, writable folder, the same on each call, under a
 * parent named for this process.
 */
#include "support/test_output.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(TestOutput, EachRunOfATestProgramWritesIntoAFolderOfItsOwn)
{
    const QString dir = testOutputDir(QStringLiteral("renders"));
    ASSERT_TRUE(QFileInfo(dir).isDir());
    // Takes the parent folder's name: for process 4242 it must end in "-4242".
    const QString run = QFileInfo(QFileInfo(dir).path()).fileName();
    EXPECT_TRUE(run.endsWith(QStringLiteral("-%1").arg(QCoreApplication::applicationPid())))
        << run.toStdString();
    EXPECT_EQ(testOutputDir(QStringLiteral("renders")), dir) << "the same folder for the whole run";

    QFile file(dir + QStringLiteral("/probe.txt"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
}
