/*
 * Passes the start to QProcess and returns its success flag.
 */
#include "platform/process.h"

#include <QProcess>

bool Process::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}
