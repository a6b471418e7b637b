#include "core/database/database_exception.h"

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

InvalidDataException::InvalidDataException(const QString &tableName, QStringList problems)
    : DatabaseException(
        QStringLiteral("Invalid data for \"%1\": %2").arg(tableName, problems.join(QStringLiteral("; "))))
    , m_problems(std::move(problems))
{
}
