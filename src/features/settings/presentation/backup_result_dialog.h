#pragma once

#include <QDialog>
#include <QStringList>

// Tells where a backup was written and, when some tables could not be read, which of them stand
// empty in it. Accepted by "مشاركة الملف" (the caller then shares the file), rejected by "إغلاق".
class BackupResultDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackupResultDialog)
public:
    static inline const QString unreadTablesPrefix
        = QStringLiteral("⚠️ تعذر قراءة الجداول: ");

    BackupResultDialog(const QString &path, const QStringList &unreadTables, QWidget *parent);
};
