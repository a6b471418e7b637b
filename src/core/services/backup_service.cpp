/*
 * Exports the current centre's tables to one JSON file and writes such a file back to the backend.
 * An export first collects the pages of each table in memory, noting the tables that failed, then
 * writes them to disk through BackupWriter. A restore reads the file, checks it as a whole, and
 * then upserts table by table in batches, in the order that puts parents first. Both tolerate the
 * failure of single tables and report it in their result. The private helpers turn errors into
 * return values, while export, restore and share rethrow them as user-facing messages.
 */
#include "core/services/backup_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/error/message_exception.h"
#include "core/error/user_facing_error.h"
#include "core/providers/center_scope.h"
#include "core/services/backup_centre_rows.h"
#include "core/services/backup_file.h"
#include "core/supabase/backend_requests.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_picker.h"
#include "platform/private_files.h"
#include "platform/share_service.h"

using BackendRequests::currentError;

namespace {

// Columns the backend computes or joins in; writing them back would be refused.
const QStringList computedColumns {
    QStringLiteral("duration"),
    QStringLiteral("search_vector"),
    QStringLiteral("full_name"),
    QStringLiteral("student_name"),
    QStringLiteral("subject_name"),
    QStringLiteral("teacher_name"),
};

// A row as it goes back: a group's older "name" becomes "group_name", computed and null members go.
// A student's "full_name" is the student's own name, stored in its row: it stays.
QJsonObject cleanedRow(QJsonObject row, const QString &target)
{
    // The old key is removed as its value moves to the new one. A row holding both names keeps
    // both, so an existing "group_name" is not overwritten.
    if (target == QLatin1String("groups") && row.contains(QStringLiteral("name"))
        && !row.contains(QStringLiteral("group_name")))
        row.insert(QStringLiteral("group_name"), row.take(QStringLiteral("name")));
    const bool isStudent = target == QLatin1String("students");
    for (const QString &column : computedColumns) {
        if (!(isStudent && column == QLatin1String("full_name")))
            row.remove(column);
    }
    for (auto member = row.begin(); member != row.end();) {
        if (member->isNull())
            member = row.erase(member);
        else
            ++member;
    }
    return row;
}

// A value as JSON text.
QByteArray jsonText(const QJsonValue &value)
{
    // A JSON document holds just an array or an object, so a lone value is wrapped in an array and
    // its brackets are cut off: ["3.0"] is 7 bytes, and the 5 from the second on are "3.0" with
    // its quotes.
    const QByteArray inArray = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return inArray.mid(1, inArray.size() - 2);
}

// Writes the file member by member, so that its members keep their order (a JSON object of Qt's
// would sort them) and each page of rows is encoded on its own rather than the whole backup at once.
// Written whole or not at all: an earlier file of the same name stays until the new one is complete.
class BackupWriter final
{
public:
    // Opens a temporary file in place of the target; QSaveFile discards it if the writer is
    // destroyed before commit, as when a write throws.
    explicit BackupWriter(const QString &path)
        : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            fail();
    }

    void write(const QByteArray &text)
    {
        if (m_file.write(text) != text.size())
            fail();
    }

    // Each page is encoded as an array and loses its brackets, so the pages run on as one:
    // [{"id":"a"}] and [{"id":"b"}] become [{"id":"a"},{"id":"b"}]. A table without pages gives
    // [].
    void writeRows(const QList<QJsonArray> &pages)
    {
        write("[");
        bool first = true;
        for (const QJsonArray &page : pages) {
            const QByteArray encoded = QJsonDocument(page).toJson(QJsonDocument::Compact);
            if (!first)
                write(",");
            write(encoded.mid(1, encoded.size() - 2));
            first = false;
        }
        write("]");
    }

    void commit()
    {
        if (!m_file.commit())
            fail();
    }

private:
    [[noreturn]] void fail()
    {
        throw std::runtime_error(QStringLiteral("Could not write %1: %2")
                                     .arg(m_file.fileName(), m_file.errorString())
                                     .toStdString());
    }

    QSaveFile m_file;
};

} // namespace

BackupService &BackupService::instance()
{
    static BackupService service;
    return service;
}

QCoro::Task<BackupExportResult> BackupService::exportData()
{
    // Without a centre there is nothing to back up, and no backup is begun.
    const QString centerId
        = CenterScope::require(QStringLiteral("Center ID not found"), NoCenterException::Form::Message);
    Console::print(QStringLiteral("📦 [BackupService] Starting backup process for Center: ") + centerId
        + QStringLiteral("..."));
    // The centre is asked for before this block, so an exception from there leaves as it is, while
    // one from here on reaches the caller as a MessageException with the cause in user-facing
    // words.
    try {
        QList<QList<QJsonArray>> tables;
        BackupExportResult result;
        std::optional<QString> firstError;
        for (const QString &table : BackupFile::exportedTables) {
            QCoro::Task<TableRead> reading = _fetchTable(table, centerId);
            TableRead read = co_await std::move(reading);
            if (read.error) {
                result.unreadTables.append(table);
                if (!firstError)
                    firstError = read.error;
            }
            // Added for a failed table as well, with no pages, so that tables and exportedTables
            // share their indexes in the writing loop. The failed table is written as [], which a
            // restore passes over as having no data.
            tables.append(std::move(read.pages));
        }
        // One readable table is enough for a backup: with 11 tables, 10 failures still give a file
        // and a list of 10 unread tables. Only when all 11 fail is the first error raised.
        if (firstError && result.unreadTables.size() == BackupFile::exportedTables.size())
            throw MessageException(QStringLiteral("No table could be read: ") + *firstError);

        // The clock is read once, so the file name and the timestamp agree. The name goes down to
        // the minute: a second export within it replaces the first file.
        const QDateTime now = Clock::instance().now().toLocalTime();
        const QString documents = AppPaths::documents();
        QDir().mkpath(documents);
        result.path = documents + QStringLiteral("/kestrova_backup_")
            + now.toString(QStringLiteral("yyyyMMdd_HHmm")) + QStringLiteral(".json");
        // Noted before restrictFile touches the path, because the clean-up below may remove only a
        // file that was not there before; an earlier backup of the same minute is kept.
        const bool existed = QFileInfo::exists(result.path);
        // The file holds students' personal data: it is its owner's alone from the start.
        PrivateFiles::restrictFile(result.path);
        try {
            BackupWriter file(result.path);
            file.write("{\"version\":" + jsonText(BackupFile::version)
                + ",\"timestamp\":" + jsonText(now.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")))
                + ",\"center_id\":" + jsonText(centerId) + ",\"data\":{");
            for (qsizetype i = 0; i < tables.size(); ++i) {
                file.write((i == 0 ? "" : ",") + jsonText(BackupFile::exportedTables.at(i)) + ":");
                file.writeRows(tables.at(i));
            }
            file.write("}}");
            file.commit();
        } catch (...) {
            if (!existed)
                QFile::remove(result.path);
            throw;
        }
        // The commit moves the temporary file over the target, so the restriction is applied again
        // to the file now there.
        PrivateFiles::restrictFile(result.path);
        Console::print(QStringLiteral("✅ [BackupService] Backup created at: ") + result.path);
        co_return result;
    } catch (...) {
        const QString error = currentError();
        Console::print(QStringLiteral("❌ [BackupService] Backup failed: ") + error);
        throw MessageException(QStringLiteral("Failed to create backup: ") + UserFacingError::current());
    }
}

// A failed read does not throw: the error goes into the result and the export carries on with the
// next table.
QCoro::Task<BackupService::TableRead> BackupService::_fetchTable(QString table, QString centerId)
{
    Console::print(QStringLiteral("   Fetching ") + table + QStringLiteral("..."));
    TableRead read;
    try {
        QCoro::Task<QList<QJsonArray>> reading = BackupCentreRows::rowsOf(table, centerId);
        read.pages = co_await std::move(reading);
        qsizetype count = 0;
        for (const QJsonArray &page : std::as_const(read.pages))
            count += page.size();
        Console::print(QStringLiteral("   ✅ Fetched ") + QString::number(count)
            + QStringLiteral(" records from ") + table);
    } catch (...) {
        read.pages.clear();
        Console::print(QStringLiteral("⚠️ [BackupService] Failed to fetch table ") + table
            + QStringLiteral(" (Skipping): ") + currentError());
        read.error = UserFacingError::current();
    }
    co_return read;
}

void BackupService::shareBackupFile(const QString &path)
{
    try {
        if (!QFileInfo(path).isFile())
            throw MessageException(QStringLiteral("File not found"));
        ShareService::instance().shareFile(path);
    } catch (...) {
        const QString error = currentError();
        Console::print(QStringLiteral("❌ [BackupService] Share failed: ") + error);
        throw MessageException(QStringLiteral("Failed to share backup file: ") + UserFacingError::current());
    }
}

QCoro::Task<std::optional<QString>> BackupService::pickBackupFile()
{
    try {
        QCoro::Task<std::optional<QString>> picking
            = FilePicker::instance().pickFileToOpen(QStringLiteral("json"));
        co_return co_await std::move(picking);
    } catch (...) {
        Console::print(QStringLiteral("❌ Error picking file: ") + currentError());
        co_return std::nullopt;
    }
}

QCoro::Task<BackupRestoreResult> BackupService::restoreData(QString path)
{
    Console::print(QStringLiteral("📦 [BackupService] Starting restore process..."));
    try {
        if (!QFileInfo(path).isFile())
            throw MessageException(QStringLiteral("Backup file not found at ") + path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("Could not read %1: %2").arg(path, file.errorString()).toStdString());
        // Text that is not JSON gives a null document here, which problemOf then refuses as an
        // invalid format, so the parse error is not looked at separately.
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        file.close();
        // Nothing is written until the whole file has passed.
        const QString centerId
            = CenterScope::require(QStringLiteral("Center ID not found"), NoCenterException::Form::Message);
        if (const std::optional<QString> problem = BackupFile::problemOf(document, centerId))
            throw MessageException(*problem);

        const QJsonObject backup = document.object();
        Console::print(
            QStringLiteral("📄 Backup version: ") + backup.value(QStringLiteral("version")).toString());
        const QJsonObject data = backup.value(QStringLiteral("data")).toObject();
        BackupRestoreResult result;
        for (const QString &table : BackupFile::restoreOrder) {
            // After problemOf a member is absent, null or an array; toArray turns the first two
            // into an empty array, which ends up as no data.
            const QJsonArray rows = data.value(table).toArray();
            if (rows.isEmpty()) {
                Console::print(QStringLiteral("ℹ️ No data for: ") + table);
                continue;
            }
            QCoro::Task<bool> writing = _restoreTable(table, rows);
            if (co_await std::move(writing))
                ++result.restoredTables;
            else
                result.failedTables.append(table);
        }

        const QString rule(39, QChar(0x2550));
        Console::print(QString());
        Console::print(rule);
        Console::print(QStringLiteral("✅ Restore Summary:"));
        Console::print(QStringLiteral("   - Tables restored: ") + QString::number(result.restoredTables));
        Console::print(QStringLiteral("   - Tables skipped: 0"));
        if (!result.failedTables.isEmpty())
            Console::print(QStringLiteral("   - Failed: ") + result.failedTables.join(QStringLiteral(", ")));
        Console::print(rule);
        co_return result;
    } catch (...) {
        const QString error = currentError();
        Console::print(QStringLiteral("❌ [BackupService] Restore failed: ") + error);
        throw MessageException(QStringLiteral("Failed to restore data: ") + UserFacingError::current());
    }
}

QCoro::Task<bool> BackupService::_restoreTable(QString table, QJsonArray rows)
{
    // Only the backend table is renamed; the closing messages and the caller's result keep the
    // file's own name.
    const QString target = table == QLatin1String("rooms") ? QStringLiteral("classrooms") : table;
    Console::print(QStringLiteral("⏳ [Restore] Processing table: ") + target + QStringLiteral(" (")
        + QString::number(rows.size()) + QStringLiteral(" records)..."));
    try {
        // Cut into batches while cleaning, so each row is copied once.
        QList<QJsonArray> batches;
        for (const QJsonValue &value : rows) {
            if (!value.isObject())
                continue;
            // A full last batch, or none yet, starts a new one: with a batch size of 100, 250 rows
            // would make 100, 100 and 50.
            if (batches.isEmpty() || batches.constLast().size() == restoreBatchSize)
                batches.append(QJsonArray());
            batches.last().append(cleanedRow(value.toObject(), target));
        }
        if (batches.isEmpty())
            co_return true;

        qsizetype written = 0;
        qsizetype failed = 0;
        for (const QJsonArray &batch : std::as_const(batches)) {
            // Counts failed rows too, so the range is the position among the table's rows: after
            // 100 written and 50 failed, a batch of 20 shows as 151-170.
            const qsizetype first = written + failed + 1;
            Console::print(QStringLiteral("   ↳ Upserting ") + QString::number(first) + QStringLiteral("-")
                + QString::number(first + batch.size() - 1) + QStringLiteral("..."));
            // Each batch has its own catch, so a refused one costs its own rows alone and the next
            // is still sent.
            try {
                PostgrestBuilder upsert = BackendRequests::from(target);
                // Matching on id overwrites rows that are still there and adds the missing ones,
                // so the same file can be restored again after a partial failure.
                upsert.upsert(batch, QStringLiteral("id"));
                co_await upsert.execute();
                written += batch.size();
            } catch (...) {
                Console::print(QStringLiteral("   ⚠️ Batch error: ") + currentError());
                failed += batch.size();
            }
        }
        Console::print((failed == 0 ? QStringLiteral("✅") : QStringLiteral("⚠️")) + QStringLiteral(" ")
            + table + QStringLiteral(": ") + QString::number(written) + QStringLiteral(" ok, ")
            + QString::number(failed) + QStringLiteral(" failed"));
        // One failed batch marks the whole table as failed, even though the other batches stay
        // written.
        co_return failed == 0;
    } catch (...) {
        Console::print(
            QStringLiteral("❌ [Restore] Error in ") + table + QStringLiteral(": ") + currentError());
        co_return false;
    }
}
