#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <stdexcept>

#include "platform/local_storage_status.h"

// A statement of the local database failed, or the database could not be opened. `what()` is
// SQLite's own message followed by its result code, e.g. "no such table: teachers (code 1)".
class DatabaseException : public std::runtime_error
{
public:
    explicit DatabaseException(const QString &message, int code = 0);

    // SQLite's extended result code; 0 for failures found by this layer itself.
    int code() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }
    // Why the machine refused to keep the data (a read-only file or folder, a full or failing
    // disk); none when the statement itself was at fault.
    std::optional<LocalStorageStatus::Cause> storageCause() const;

private:
    int m_code = 0;
};

// A partial row was refused before any SQL ran: a column an insert needs is absent, or a column
// that may not be null is set to null. Names every failing member.
class InvalidDataException final : public DatabaseException
{
public:
    InvalidDataException(const QString &tableName, QStringList problems);

    const QStringList &problems() const { return m_problems; }

private:
    QStringList m_problems;
};

// Whether `error` is a DatabaseException with a storage cause: every later write would meet it too.
bool isLocalStorageFailure(const std::exception_ptr &error);
