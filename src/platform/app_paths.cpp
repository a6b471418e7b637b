/*
 * Answers the program's folders, either the system's or, while a root override is set, fixed
 * subfolders of that root. The override is read on each call, so changing it affects later calls
 * only.
 */
#include "platform/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString &rootOverride()
{
    static QString root;
    return root;
}

QString underRoot(const QString &name)
{
    const QString path = rootOverride() + QLatin1Char('/') + name;
    // mkpath also creates missing parents and accepts a folder that already exists.
    QDir().mkpath(path);
    return path;
}

} // namespace

QString AppPaths::documents()
{
    if (!rootOverride().isEmpty())
        return underRoot(QStringLiteral("documents"));
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString AppPaths::temporary()
{
    if (!rootOverride().isEmpty())
        return underRoot(QStringLiteral("tmp"));
    return QDir::tempPath();
}

QString AppPaths::appLocalData()
{
    if (!rootOverride().isEmpty())
        return underRoot(QStringLiteral("appdata"));
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

void AppPaths::setRootOverride(const QString &root)
{
    rootOverride() = root;
}
