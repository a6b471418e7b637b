/*
 * Builds the program and argument lists for three ways of installing a release, and runs none of
 * them. The two archive commands share one Expand-Archive text, and each path put into a script
 * passes through powerShellLiteral first. The installer's path needs no quoting, as it is the
 * program itself and not script text.
 */
#include "features/updater/data/update_commands.h"

namespace {

const QString powerShell = QStringLiteral("powershell.exe");

QString expandArchive(const QString &zipPath, const QString &targetFolder)
{
    // The two-argument arg() fills both places in one pass, so a path that itself contains "%2"
    // stays as it is; chained calls would replace it.
    return QStringLiteral("Expand-Archive -LiteralPath %1 -DestinationPath %2 -Force")
        .arg(UpdateCommands::powerShellLiteral(zipPath), UpdateCommands::powerShellLiteral(targetFolder));
}

} // namespace

QString UpdateCommands::powerShellLiteral(const QString &text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(QLatin1Char('\''));
    for (const QChar c : text) {
        quoted.append(c);
        // A doubled quote stands for one quote inside the literal: it's becomes 'it''s'. Each
        // typographic quote is doubled with itself, not turned into a plain one.
        if (c == QLatin1Char('\'') || c == QChar(0x2018) || c == QChar(0x2019) || c == QChar(0x201A)
            || c == QChar(0x201B))
            quoted.append(c);
    }
    quoted.append(QLatin1Char('\''));
    return quoted;
}

ProcessCommand UpdateCommands::installer(const QString &installerPath)
{
    return { installerPath,
        { QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/SP-"),
            QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/NORESTART"),
            QStringLiteral("/MERGETASKS=!desktopicon") } };
}

ProcessCommand UpdateCommands::extraction(const QString &zipPath, const QString &targetFolder)
{
    return { powerShell,
        { QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"),
            expandArchive(zipPath, targetFolder) } };
}

ProcessCommand UpdateCommands::swap(
    const QString &zipPath, const QString &programFolder, const QString &programPath)
{
    // The script stops processes by name, so it has to run in a process of its own that outlives
    // the program. The pause gives the stopped processes time to let go of their files before
    // these are overwritten.
    const QString script
        = QStringLiteral("Get-Process kestrova -ErrorAction SilentlyContinue | Stop-Process -Force; "
                         "Start-Sleep -Seconds 2; %1; Start-Process -FilePath %2")
              .arg(expandArchive(zipPath, programFolder), powerShellLiteral(programPath));
    return { powerShell,
        { QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"),
            QStringLiteral("-Command"), script } };
}
