/*
 * Pins the command lines the updater hands to Windows and the rule that decides which archive
 * entry names are accepted. The command tests compare whole ProcessCommand values, so a changed
 * switch, a reordered argument or a different quote makes them fail. Quoting is checked first by
 * itself, then inside the two PowerShell scripts that embed the quoted path.
 */
#include "features/updater/data/update_commands.h"

#include <gtest/gtest.h>

#include "features/updater/data/archive_entries.h"
#include "support/qt_printers.h"

TEST(UpdateCommands, TheInstallerRunsSilentlyWithExactlyItsSwitches)
{
    const ProcessCommand command
        = UpdateCommands::installer("C:\\Users\\مدير\\Temp\\updates\\kestrova-1.0.13.exe");
    EXPECT_EQ(command.program, "C:\\Users\\مدير\\Temp\\updates\\kestrova-1.0.13.exe");
    EXPECT_EQ(command.arguments,
        (QStringList { "/VERYSILENT", "/SUPPRESSMSGBOXES", "/SP-", "/CLOSEAPPLICATIONS", "/NORESTART",
            "/MERGETASKS=!desktopicon" }));
}

TEST(UpdateCommands, APathReachesPowerShellAsOneLiteralWhateverItHolds)
{
    // Within single quotes PowerShell expands nothing, so $( ), backticks and semicolons stay
    // plain text and just the quote itself needs doubling: O'Neil becomes O''Neil. PowerShell also
    // reads the typographic quote U+2019 as a single quote, which is why that one is doubled too.
    const struct
    {
        const char *path;
        const char *literal;
    } cases[] = {
        { "C:\\Temp\\updates\\k.zip", "'C:\\Temp\\updates\\k.zip'" },
        { "C:\\Users\\O'Neil\\k.zip", "'C:\\Users\\O''Neil\\k.zip'" },
        { "C:\\a\"b\\$(calc)\\`x`;rm -r\\k.zip", "'C:\\a\"b\\$(calc)\\`x`;rm -r\\k.zip'" },
        { "C:\\a\u2019b\\k.zip", "'C:\\a\u2019\u2019b\\k.zip'" },
        { "", "''" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromUtf8(c.path);
        const QString literal = QString::fromUtf8(c.literal);
        EXPECT_EQ(UpdateCommands::powerShellLiteral(path), literal);

        EXPECT_EQ(UpdateCommands::extraction(path, "C:\\Updates\\pending"),
            (ProcessCommand { "powershell.exe",
                { "-NoProfile", "-NonInteractive", "-Command",
                    "Expand-Archive -LiteralPath " + literal
                        + " -DestinationPath 'C:\\Updates\\pending' -Force" } }));
        // The order inside the script matters: the program is stopped and two seconds pass before
        // its files are overwritten, and it starts again after the unpacking.
        EXPECT_EQ(UpdateCommands::swap(
                      path, "C:\\Program Files\\Kestrova", "C:\\Program Files\\Kestrova\\kestrova.exe"),
            (ProcessCommand { "powershell.exe",
                { "-NoProfile", "-ExecutionPolicy", "Bypass", "-Command",
                    "Get-Process kestrova -ErrorAction SilentlyContinue | Stop-Process -Force; "
                    "Start-Sleep -Seconds 2; Expand-Archive -LiteralPath "
                        + literal
                        + " -DestinationPath 'C:\\Program Files\\Kestrova' -Force; "
                          "Start-Process -FilePath 'C:\\Program Files\\Kestrova\\kestrova.exe'" } }));
    }
}

TEST(ArchiveEntries, OnlyNamesThatStayInsideTheTargetFolderPass)
{
    // Dots climb only as a whole path component, so "notes..txt" passes while "a/../../x" goes
    // down one level and up two. "C:x" has no separator, yet Windows resolves it against the
    // current folder of drive C.
    const struct
    {
        const char *name;
        bool safe;
    } cases[] = {
        { "a/b.dll", true },
        { "kestrova.exe", true },
        { "data\\fonts\\cairo.ttf", true },
        { "notes..txt", true },
        { "../x", false },
        { "a/../../x", false },
        { "a\\..\\..\\x", false },
        { "..", false },
        { "/etc/x", false },
        { "\\Windows\\x", false },
        { "C:\\x", false },
        { "C:x", false },
        { "", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArchiveEntries::isSafe(QString::fromUtf8(c.name)), c.safe);
    }
}
