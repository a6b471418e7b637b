/*
 * Checks a parsed backup from the outside in, first the file's version and centre, then the rows
 * of each table a restore would write, and stops at the first problem found.
 */
#include "core/services/backup_file.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace {

std::optional<QString> problemOfRows(const QJsonArray &rows, const QString &centerId)
{
    for (const QJsonValue &value : rows) {
        if (!value.isObject())
            return BackupFile::invalidFormat;
        const QJsonObject row = value.toObject();
        const QJsonValue id = row.value(QStringLiteral("id"));
        if (!id.isString() || id.toString().isEmpty())
            return BackupFile::invalidFormat;
        const QJsonValue rowCenter = row.value(QStringLiteral("center_id"));
        // A row that names no centre passes, since some tables' rows have none, such as
        // teacher_courses.
        if (rowCenter.isUndefined() || rowCenter.isNull())
            continue;
        if (!rowCenter.isString())
            return BackupFile::invalidFormat;
        if (rowCenter.toString() != centerId)
            return BackupFile::anotherCenter;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> BackupFile::problemOf(const QJsonDocument &document, const QString &centerId)
{
    if (!document.isObject())
        return invalidFormat;
    const QJsonObject file = document.object();
    // The version must be the text "3.0"; the number 3.0 is a different JSON type and is refused.
    if (file.value(QStringLiteral("version")) != QJsonValue(version))
        return invalidFormat;
    const QJsonValue fileCenter = file.value(QStringLiteral("center_id"));
    if (!fileCenter.isString())
        return invalidFormat;
    if (fileCenter.toString() != centerId)
        return anotherCenter;
    const QJsonValue data = file.value(QStringLiteral("data"));
    if (!data.isObject())
        return invalidFormat;
    const QJsonObject tables = data.toObject();
    // Members outside this list are not looked at, as a restore does not write them; an unknown
    // table does not make the file invalid.
    for (const QString &table : restoreOrder) {
        const QJsonValue member = tables.value(table);
        if (member.isUndefined() || member.isNull())
            continue;
        if (!member.isArray())
            return invalidFormat;
        if (std::optional<QString> problem = problemOfRows(member.toArray(), centerId))
            return problem;
    }
    return std::nullopt;
}
