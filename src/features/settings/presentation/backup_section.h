#pragma once

#include <QWidget>

class BackupCubit;

// The settings' backup section: the automatic backup (not offered yet, so shown off and
// disabled), a backup made now with its result, and a restore from a file after the user's word.
// The work runs in the screen's holder, under the screen's busy layer.
class BackupSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackupSection)
public:
    // The holder outlives the section (the screen's).
    BackupSection(BackupCubit &cubit, bool dark, QWidget *parent = nullptr);

private:
    void _buildBackupSection(bool dark);
    void _showRestoreDialog();
    void showResult(const QString &path, const QStringList &unreadTables);
    void confirmRestore(const QString &path);

    BackupCubit &m_cubit;
};
