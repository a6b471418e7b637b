#pragma once

#include <QString>

// The program's folder and the folders beside it while a release is installed: "<folder>.new"
// holds the unpacked release until the program is next started, and "<folder>.old" the files it
// replaced until the new version has started once. Each step is a rename of a whole folder, so
// a step cut short leaves either the old state or the new one.
class ProgramFolderSwap
{
public:
    // `updatesFolder` receives the failed-update status after a roll-back.
    ProgramFolderSwap(QString programFolder, QString updatesFolder);

    QString programFolder() const { return m_programFolder; }
    QString stagedFolder() const { return m_programFolder + QStringLiteral(".new"); }
    QString previousFolder() const { return m_programFolder + QStringLiteral(".old"); }

    // Unpacks the archive into the staged folder, replacing one staged before. Throws
    // UpdateException (nothing staged then) when the archive is unsafe, unreadable or does not
    // fit on the disk; the program's folder is never touched.
    void stage(const QString &zipPath) const;
    bool hasStaged() const;
    void discardStaged() const;

    // Moves the program's folder aside and the staged one in its place; false (and nothing moved)
    // when either rename fails.
    bool swapIn() const;
    // Whether a swapped-in version has not yet confirmed its first start.
    bool isOnTrial() const;
    // The new version has started: the old files go.
    void confirm() const;
    // The new version did not start: the old files go back and the status file says "FAILED".
    // The installed-version record stays: it names the release that failed here.
    void rollBack() const;

private:
    QString m_programFolder;
    QString m_updatesFolder;
};
