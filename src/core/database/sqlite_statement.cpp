#include "core/database/sqlite_statement.h"

#include <sqlite3.h>

#include "core/database/database_exception.h"

namespace {

DatabaseException errorOf(sqlite3 *handle)
{
    return DatabaseException(QString::fromUtf8(sqlite3_errmsg(handle)), sqlite3_extended_errcode(handle));
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3 *handle, const QString &sql)
    : m_handle(handle)
    , m_sql(sql)
{
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    const int result = sqlite3_prepare_v3(
        m_handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &m_statement, &tail);
    if (result != SQLITE_OK)
        throw errorOf(m_handle);
    if (!m_statement)
        throw DatabaseException(QStringLiteral("No statement in \"%1\"").arg(sql));
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw DatabaseException(QStringLiteral("More than one statement in \"%1\"").arg(sql));
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

QList<ResultRow> SqliteStatement::query(const QList<SqlValue> &arguments)
{
    bind(arguments);
    QList<ResultRow> rows;
    try {
        std::shared_ptr<ResultRow::Names> names;
        while (step()) {
            const int count = sqlite3_column_count(m_statement);
            if (!names) {
                // Read per run: a cached "SELECT *" sees columns that an upgrade has added since.
                names = std::make_shared<ResultRow::Names>();
                for (int i = 0; i < count; ++i)
                    names->insert(QString::fromUtf8(sqlite3_column_name(m_statement, i)), i);
            }
            QList<SqlValue> values;
            values.reserve(count);
            for (int i = 0; i < count; ++i)
                values.append(column(i));
            rows.append(ResultRow(names, std::move(values)));
        }
    } catch (...) {
        reset();
        throw;
    }
    reset();
    return rows;
}

int SqliteStatement::execute(const QList<SqlValue> &arguments)
{
    bind(arguments);
    try {
        while (step()) { }
    } catch (...) {
        reset();
        throw;
    }
    reset();
    return sqlite3_changes(m_handle);
}

void SqliteStatement::bind(const QList<SqlValue> &arguments)
{
    const int expected = sqlite3_bind_parameter_count(m_statement);
    if (expected != arguments.size()) {
        throw DatabaseException(QStringLiteral("\"%1\" takes %2 values, %3 given")
                                    .arg(m_sql)
                                    .arg(expected)
                                    .arg(arguments.size()));
    }
    m_boundTexts.reserve(arguments.size());
    for (int i = 0; i < arguments.size(); ++i) {
        const SqlValue &value = arguments.at(i);
        int result = SQLITE_OK;
        switch (value.type()) {
        case SqlValue::Type::Null:
            result = sqlite3_bind_null(m_statement, i + 1);
            break;
        case SqlValue::Type::Integer:
            result = sqlite3_bind_int64(m_statement, i + 1, value.toInteger());
            break;
        case SqlValue::Type::Real:
            result = sqlite3_bind_double(m_statement, i + 1, value.toReal());
            break;
        case SqlValue::Type::Text: {
            const QByteArray text = value.toText().toUtf8();
            result
                = sqlite3_bind_text(m_statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (result != SQLITE_OK) {
            const DatabaseException error = errorOf(m_handle);
            reset();
            throw error;
        }
    }
}

bool SqliteStatement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    throw errorOf(m_handle);
}

SqlValue SqliteStatement::column(int index) const
{
    switch (sqlite3_column_type(m_statement, index)) {
    case SQLITE_NULL:
        return SqlValue();
    case SQLITE_INTEGER:
        return SqlValue(qint64(sqlite3_column_int64(m_statement, index)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(m_statement, index));
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
        return SqlValue(QString::fromUtf8(text, sqlite3_column_bytes(m_statement, index)));
    }
    }
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    m_boundTexts.clear();
}
