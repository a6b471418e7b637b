#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <optional>

// What an export wrote: the file, and the tables that could not be read (they stand in the file as
// empty arrays).
struct BackupExportResult
{
    QString path;
    QStringList unreadTables;
};

// What a restore wrote: how many tables came back whole, and the tables of which some rows were
// refused (the rest of them was written).
struct BackupRestoreResult
{
    int restoredTables = 0;
    QStringList failedTables;
};

// Writes the centre's cloud tables to a JSON file in the documents folder, and writes such a file
// back into the backend. One instance per process; it keeps nothing between calls. Failures are
// MessageExceptions whose message starts with the operation's own words ("Failed to create
// backup: ") followed by the cause's text.
class BackupService final
{
public:
    static BackupService &instance();

    // Reads every table's rows of the current centre (BackupCentreRows), and writes
    // "kestrova_backup_<yyyyMMdd_HHmm>.json" for its owner only, replacing a file of the same minute. Fails,
    // writing nothing, when not one table could be read or the file cannot be written; without a
    // centre, with "Center ID not found" before anything is read.
    QCoro::Task<BackupExportResult> exportData();
    // Hands a backup file to the desktop.
    void shareBackupFile(const QString &path);
    // The ".json" file the user chose; none when the user cancels or the dialog fails.
    QCoro::Task<std::optional<QString>> pickBackupFile();
    // Checks the whole file against the current centre before writing anything, then upserts its
    // tables in the restore order. Fails when the file is missing or unfit; tables whose rows were
    // refused do not fail the call but are named in the result.
    QCoro::Task<BackupRestoreResult> restoreData(QString path);

    // Rows of one table go to the backend in batches of this many.
    static constexpr int restoreBatchSize = 50;

private:
    BackupService() = default;

    struct TableRead
    {
        QList<QJsonArray> pages;
        std::optional<QString> error; // set when the table could not be read
    };

    static QCoro::Task<TableRead> _fetchTable(QString table, QString centerId);
    static QCoro::Task<bool> _restoreTable(QString table, QJsonArray rows);
};
