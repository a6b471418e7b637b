/*
 * Joins root, program-process and `sub` into one path and creates the missing folders: program
 * `screens` with process 42 and `sub` "a" gives `screens-42/a` under the root.
 */
#include "support/test_output.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString testOutputDir(const QString &sub)
{
    QString root = qEnvironmentVariable("KESTROVA_TEST_OUTPUT");
    if (root.isEmpty())
        root = QDir::temp().filePath(QStringLiteral("kestrova-test-output"));
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString run = QStringLiteral("%1-%2").arg(program).arg(QCoreApplication::applicationPid());
    QDir dir(QDir(root).filePath(run));
    dir.mkpath(sub);
    return dir.filePath(sub);
}
