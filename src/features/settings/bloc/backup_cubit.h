#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include "features/settings/bloc/settings_state.h"
#include "platform/bloc.h"

// Whether a backup or a restore of the centre's cloud tables is under way (the settings screen
// takes no input meanwhile).
struct BackupState
{
    bool isRunning = false;

    bool operator==(const BackupState &) const = default;
};

// The settings' backup and restore: exports the centre to a file, hands the file to the desktop,
// asks for a file to restore and writes it back, each told to the user as it went, a table that
// could not be read or written included.
class BackupCubit final : public Cubit<BackupState>
{
    Q_OBJECT
public:
    static inline const QString backupFailedPrefix = QStringLiteral("فشل النسخ الاحتياطي: ");
    static inline const QString restoreFailedPrefix = QStringLiteral("خطأ في الاستعادة: ");
    static inline const QString restoredMessage = QStringLiteral("تم استعادة البيانات بنجاح!");
    static inline const QString restoredWithErrorsPrefix
        = QStringLiteral("⚠️ تمت الاستعادة مع أخطاء في: ");

    explicit BackupCubit(QObject *parent = nullptr);

    // Exports the current centre; ignored while a backup or a restore runs.
    QCoro::Task<> _performBackup();
    // Asks the user for a backup file; a chosen one is handed on with restoreFileChosen, nothing
    // happens when the user cancels.
    QCoro::Task<> pickRestoreFile();
    // Writes the file's tables back; ignored while a backup or a restore runs.
    QCoro::Task<> _performRestore(QString path);
    // Hands a written backup to the desktop; a failure is told.
    void shareBackupFile(const QString &path);

signals:
    // A backup was written at `path`; the tables in `unreadTables` stand in it empty.
    void backupCreated(const QString &path, const QStringList &unreadTables);
    // The user chose this file to restore; the restore waits for the user's word.
    void restoreFileChosen(const QString &path);
    void notice(const QString &message, SettingsNoticeKind kind);

private:
    void setRunning(bool running);
};
