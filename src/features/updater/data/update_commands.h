#pragma once

#include <QString>
#include <QStringList>

// A program and its arguments, each handed to the system as one argument.
struct ProcessCommand
{
    QString program;
    QStringList arguments;

    bool operator==(const ProcessCommand &) const = default;
};

// The commands that install a release. Only paths go in, and PowerShell receives each of them as a
// single-quoted literal, so no text can become part of a command.
namespace UpdateCommands {

// `text` as a PowerShell single-quoted string: every single quote (the typographic ones too, which
// PowerShell reads as quotes) doubled.
QString powerShellLiteral(const QString &text);

// The installer started silently, without a desktop icon.
ProcessCommand installer(const QString &installerPath);
// The archive unpacked into `targetFolder`, replacing what is there.
ProcessCommand extraction(const QString &zipPath, const QString &targetFolder);
// Stops the running program, unpacks the archive over its folder and starts it again.
ProcessCommand swap(const QString &zipPath, const QString &programFolder, const QString &programPath);

} // namespace UpdateCommands
