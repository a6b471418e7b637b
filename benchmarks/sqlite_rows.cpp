/*
 * Runs one query over a read-only connection and folds each row's columns into a SHA-256 digest,
 * so two databases can be compared without holding their rows in memory.
 */
#include "sqlite_rows.h"

#include <QCryptographicHash>

#include <sqlite3.h>

SqliteRows SqliteRows::read(const QString &path, const char *sql)
{
    SqliteRows rows;
    sqlite3 *handle = nullptr;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK) {
        QCryptographicHash digest(QCryptographicHash::Sha256);
        qint64 count = 0;
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
                // A null and an empty text differ.
                digest.addData(text ? QByteArrayView(text) : QByteArrayView("\x01null"));
                // The zero byte ends each column, so "ab", "c" and "a", "bc" digest differently.
                digest.addData(QByteArrayView("\x00", 1));
            }
            ++count;
        }
        // Only a walk that reached the last row sets the result; a step that fails midway leaves
        // the count at -1.
        if (step == SQLITE_DONE) {
            rows.count = count;
            rows.digest = digest.result();
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return rows;
}
