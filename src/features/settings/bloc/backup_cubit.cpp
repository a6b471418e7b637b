/*
 * Runs backup and restore as coroutines over BackupService and reports each outcome by signal.
 * Both share the running flag, so one excludes the other. Choosing a file only announces its path;
 * the restore starts with a separate call to _performRestore.
 */
#include "features/settings/bloc/backup_cubit.h"

#include <QPointer>

#include "core/error/user_facing_error.h"
#include "core/services/backup_service.h"
#include "core/supabase/backend_requests.h"

using BackendRequests::currentError;

BackupCubit::BackupCubit(QObject *parent)
    : Cubit(BackupState {}, parent)
{
}

void BackupCubit::setRunning(bool running)
{
    emitState(BackupState { running });
}

// No co_await stands between the check and setRunning(true), so a second call on the same thread
// cannot slip in between.
QCoro::Task<> BackupCubit::_performBackup()
{
    if (state().isRunning)
        co_return;
    // The cubit may be destroyed while the task is suspended; the pointer then turns null, and no
    // member may be touched after the co_await without testing it.
    QPointer<BackupCubit> alive(this);
    setRunning(true);
    try {
        QCoro::Task<BackupExportResult> exporting = BackupService::instance().exportData();
        const BackupExportResult result = co_await std::move(exporting);
        if (!alive)
            co_return;
        // The flag is cleared before the signal, so a slot that starts another operation straight
        // away is not turned down.
        setRunning(false);
        emit backupCreated(result.path, result.unreadTables);
    } catch (...) {
        // The failure can also arrive after the cubit is gone, and is then dropped.
        if (!alive)
            co_return;
        setRunning(false);
        emit notice(backupFailedPrefix + UserFacingError::current(), SettingsNoticeKind::failure);
    }
}

// The running flag is neither read nor set while the user is choosing.
QCoro::Task<> BackupCubit::pickRestoreFile()
{
    QPointer<BackupCubit> alive(this);
    QCoro::Task<std::optional<QString>> picking = BackupService::instance().pickBackupFile();
    const std::optional<QString> path = co_await std::move(picking);
    if (!alive || !path)
        co_return;
    emit restoreFileChosen(*path);
}

// `path` is taken by value so that the coroutine keeps its own copy across the suspension.
QCoro::Task<> BackupCubit::_performRestore(QString path)
{
    if (state().isRunning)
        co_return;
    QPointer<BackupCubit> alive(this);
    setRunning(true);
    try {
        QCoro::Task<BackupRestoreResult> restoring = BackupService::instance().restoreData(path);
        const BackupRestoreResult result = co_await std::move(restoring);
        if (!alive)
            co_return;
        setRunning(false);
        // Tables whose rows were refused are written only in part: the user is told which.
        if (result.failedTables.isEmpty())
            emit notice(restoredMessage, SettingsNoticeKind::success);
        else
            emit notice(restoredWithErrorsPrefix + result.failedTables.join(QStringLiteral(", ")),
                SettingsNoticeKind::warning);
    } catch (...) {
        if (!alive)
            co_return;
        setRunning(false);
        emit notice(restoreFailedPrefix + UserFacingError::current(), SettingsNoticeKind::failure);
    }
}

// Runs without suspending, so it needs no lifetime check, and it leaves the running flag alone.
void BackupCubit::shareBackupFile(const QString &path)
{
    try {
        BackupService::instance().shareBackupFile(path);
    } catch (...) {
        emit notice(UserFacingError::current(), SettingsNoticeKind::failure);
    }
}
