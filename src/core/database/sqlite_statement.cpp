/*
 * Runs one prepared statement again and again: each run binds the arguments, steps through the
 * result and resets. Queries go through forEachRow, which shows its visitor one StatementRow that
 * follows the statement from row to row; query copies those rows into a list, while execute steps
 * to the end without reading them. Text arguments are written into buffers owned by the statement,
 * which SQLite reads in place, so they must stay untouched between bind and reset. Failures leave
 * as DatabaseException after the statement has been reset.
 */
#include "core/database/sqlite_statement.h"

#include <QByteArrayView>
#include <QStringEncoder>

#include <sqlite3.h>

#include "core/database/database_exception.h"

namespace {

// A bound text's buffer past this size is let go at the reset rather than kept for the next run.
constexpr qsizetype kKeptTextBytes = 16 * 1024;

// The UTF-8 form of `text`, exactly as QString::toUtf8() gives it, written into `buffer`: the
// buffer is kept from run to run, so binding a text allocates nothing once it is large enough.
QByteArrayView utf8Into(QByteArray &buffer, const QString &text)
{
    // A null pointer would make sqlite3_bind_text bind NULL, so an empty text gets a real pointer
    // with length 0.
    if (text.isEmpty())
        return QByteArrayView("", 0);
    // toUtf8() writes a lone surrogate as '?', the encoder as U+FFFD: such a text takes toUtf8().
    if (!QStringView(text).isValidUtf16()) {
        buffer = text.toUtf8();
        return QByteArrayView(buffer.constData(), buffer.size());
    }
    // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its two
    // units; ten units therefore fit in 30 bytes.
    const qsizetype room = text.size() * 3;
    if (buffer.size() < room)
        buffer.resize(room);
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const char *end = encoder.appendToBuffer(buffer.data(), text);
    return QByteArrayView(buffer.constData(), end - buffer.constData());
}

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
    // SQLite prepares an empty text or a lone comment without an error but yields no statement.
    if (!m_statement)
        throw DatabaseException(QStringLiteral("No statement in \"%1\"").arg(sql));
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        // A constructor that throws never reaches the destructor, so the statement is finalised
        // here.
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
    QList<ResultRow> rows;
    std::shared_ptr<ResultRow::Names> names;
    forEachRow(arguments, [&](const StatementRow &row) {
        const int count = row.size();
        // The rows of one run share this map; it is made at the first row, so an empty result
        // builds none.
        if (!names) {
            // Read per run: a cached "SELECT *" sees columns that an upgrade has added since.
            names = std::make_shared<ResultRow::Names>();
            for (int i = 0; i < count; ++i)
                names->insert(row.nameAt(i), i);
        }
        QList<SqlValue> values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values.append(row.at(i));
        rows.append(ResultRow(names, std::move(values)));
    });
    return rows;
}

void SqliteStatement::forEachRow(
    const QList<SqlValue> &arguments, const std::function<void(const StatementRow &)> &visit)
{
    bind(arguments);
    try {
        const StatementRow row(m_statement);
        while (step())
            visit(row);
    } catch (...) {
        reset();
        throw;
    }
    reset();
}

int SqliteStatement::execute(const QList<SqlValue> &arguments)
{
    // Stands outside the try because bind resets the statement itself when a value is refused.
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
    // SQLite treats an unbound parameter as NULL, so without this check a short list would run and
    // give wrong results.
    const int expected = sqlite3_bind_parameter_count(m_statement);
    if (expected != arguments.size()) {
        throw DatabaseException(QStringLiteral("\"%1\" takes %2 values, %3 given")
                                    .arg(m_sql)
                                    .arg(expected)
                                    .arg(arguments.size()));
    }
    if (m_boundTexts.size() < size_t(arguments.size()))
        m_boundTexts.resize(arguments.size());
    for (int i = 0; i < arguments.size(); ++i) {
        const SqlValue &value = arguments.at(i);
        int result = SQLITE_OK;
        switch (value.type()) {
        case SqlValue::Type::Null:
            // SQLite numbers parameters from 1, the list from 0.
            result = sqlite3_bind_null(m_statement, i + 1);
            break;
        case SqlValue::Type::Integer:
            result = sqlite3_bind_int64(m_statement, i + 1, value.toInteger());
            break;
        case SqlValue::Type::Real:
            result = sqlite3_bind_double(m_statement, i + 1, value.toReal());
            break;
        case SqlValue::Type::Text: {
            const QByteArrayView text = utf8Into(m_boundTexts[size_t(i)], value.toText());
            // SQLITE_STATIC tells SQLite not to copy the bytes.
            result = sqlite3_bind_text(m_statement, i + 1, text.data(), int(text.size()), SQLITE_STATIC);
            break;
        }
        }
        if (result != SQLITE_OK) {
            // Taken before the reset, since a later SQLite call may replace the connection's
            // message.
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

void SqliteStatement::reset()
{
    // The result code is ignored: it only repeats a failure that step has already thrown.
    // Resetting is also what allows the next bind, which SQLite refuses in the middle of a run.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    // Runs after the bindings are cleared, so SQLite no longer points into a buffer that is freed.
    // The size tested is the room reserved: a text of 6,000 units reserved 18,000 bytes and is let
    // go, even if it filled only 6,000.
    for (QByteArray &text : m_boundTexts) {
        if (text.size() > kKeptTextBytes)
            text = QByteArray();
    }
}
