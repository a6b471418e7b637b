/*
 * Builds the text of database errors and sorts their result codes into storage causes. The code
 * goes both into the text and into m_code, which storageCause reads and isLocalStorageFailure
 * relies on.
 */
#include "core/database/database_exception.h"

#include <sqlite3.h>

namespace {

std::string withCode(const QString &message, int code)
{
    if (code == 0)
        return message.toStdString();
    return QStringLiteral("%1 (code %2)").arg(message).arg(code).toStdString();
}

} // namespace

DatabaseException::DatabaseException(const QString &message, int code)
    : std::runtime_error(withCode(message, code))
    , m_code(code)
{
}

// The base class is built first, so the problems are joined into the message before they are moved
// into the member.
InvalidDataException::InvalidDataException(const QString &tableName, QStringList problems)
    : DatabaseException(
        QStringLiteral("Invalid data for \"%1\": %2").arg(tableName, problems.join(QStringLiteral("; "))))
    , m_problems(std::move(problems))
{
}

std::optional<LocalStorageStatus::Cause> DatabaseException::storageCause() const
{
    // The low byte of an extended code is its primary code: 778 (a failed write) & 0xFF = 10,
    // SQLITE_IOERR.
    switch (m_code & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN: // the journal beside the file could not be made: the folder is read-only
        return LocalStorageStatus::Cause::noPermission;
    case SQLITE_FULL:
        return LocalStorageStatus::Cause::diskFull;
    case SQLITE_IOERR:
        return LocalStorageStatus::Cause::diskError;
    default:
        return std::nullopt;
    }
}

bool isLocalStorageFailure(const std::exception_ptr &error)
{
    // Rethrowing is the way to look at the type behind an exception_ptr; the pointer must not be
    // null.
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseException &failure) {
        return failure.storageCause().has_value();
    } catch (...) {
        return false;
    }
}
