#pragma once

#include <QString>
#include <QStringList>

// Starting other programs: the only way the program hands work to the operating system.
namespace Process {

// Starts `program` detached from this process; false when it could not be started.
bool startDetached(const QString &program, const QStringList &arguments);

} // namespace Process
