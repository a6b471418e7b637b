/*
 * Reads the ids of the unsynced rows table by table and sends the rows one at a time through
 * RecordPush. Each table's method only describes its table: the console texts, how to read the ids
 * and which RecordPush method sends a row. pushTable then reads the ids and pushRows sends them,
 * the same way for all six. A failure that is thrown on skips the tables still to come, and the
 * engine is checked after each wait before it is used again.
 */
#include "features/sync/data/sync_table_push.h"

#include <QPointer>

#include "core/database/app_database.h"
#include "core/database/database_exception.h"
#include "core/error/app_exceptions.h"
#include "features/sync/data/queued_record.h"
#include "features/sync/data/record_push.h"
#include "features/sync/data/sync_center_guard.h"
#include "platform/console.h"

namespace {

// Takes the ids alone, as a snapshot: a row that turns unsynced after this read is not in the list
// and waits for a later run.
template<typename TableType, typename SyncedColumn>
QStringList unsyncedIds(const TableType &table, const SyncedColumn &isSynced)
{
    QStringList ids;
    for (const auto &row : table.select(isSynced.equals(false)))
        ids.append(row.id);
    return ids;
}

} // namespace

QCoro::Task<> SyncTablePush::run(SyncService &engine)
{
    co_await _pushChanges(engine);
}

QCoro::Task<> SyncTablePush::_pushChanges(SyncService &engine)
{
    // Comes before the first table is read, so a throw here ends the stage with nothing sent.
    SyncCenterGuard::ensureLocalDataBelongsToRun();
    Console::print(QStringLiteral("📤 Pushing changes to server..."));
    QPointer<SyncService> alive(&engine);
    try {
        // Students go before payments and attendance, whose rows carry a student id, and sessions
        // go before attendance, whose rows can carry a session id. Keep that order when adding a
        // table, so that a row follows the ones it names.
        co_await _pushStudents(engine);
        if (alive)
            co_await _pushSubjects(engine);
        if (alive)
            co_await _pushSessions(engine);
        if (alive)
            co_await _pushGroups(engine);
        if (alive)
            co_await _pushPayments(engine);
        if (alive)
            co_await _pushAttendance(engine);
    } catch (...) {
        Console::print(QStringLiteral("❌ Error pushing changes: ") + errorText(std::current_exception()));
        throw;
    }
    Console::print(QStringLiteral("✅ Push completed successfully"));
}

QCoro::Task<> SyncTablePush::_pushStudents(SyncService &engine)
{
    AppDatabase &db = engine.database();
    // The lambda may hold db by reference because pushTable calls it before its first co_await,
    // while this frame is still waiting. The last argument is a pointer to member, which pushRows
    // calls on its own RecordPush.
    co_await pushTable(engine,
                       {QStringLiteral("students"), QStringLiteral(" students..."), QStringLiteral("Error pushing student "),
                        QStringLiteral("Error in _pushStudents: "), true},
                       [&db] { return unsyncedIds(db.students(), Students::isSynced); }, &RecordPush::student);
}

QCoro::Task<> SyncTablePush::_pushSubjects(SyncService &engine)
{
    AppDatabase &db = engine.database();
    co_await pushTable(engine,
                       {QStringLiteral("subjects"), QStringLiteral(" subjects..."), QStringLiteral("Error pushing subject "),
                        QStringLiteral("Error in _pushSubjects: "), true},
                       [&db] { return unsyncedIds(db.subjects(), Subjects::isSynced); }, &RecordPush::subject);
}

QCoro::Task<> SyncTablePush::_pushSessions(SyncService &engine)
{
    AppDatabase &db = engine.database();
    co_await pushTable(engine,
                       {QStringLiteral("sessions"), QStringLiteral(" sessions..."), QStringLiteral("Error pushing session "),
                        QStringLiteral("Error in _pushSessions: "), true},
                       [&db] { return unsyncedIds(db.sessions(), Sessions::isSynced); }, &RecordPush::session);
}

QCoro::Task<> SyncTablePush::_pushGroups(SyncService &engine)
{
    // A failure of the groups as a whole is only written: payments still go.
    AppDatabase &db = engine.database();
    co_await pushTable(engine,
                       {QStringLiteral("groups"), QStringLiteral(" groups..."), QStringLiteral("⚠️ Failed to push group "),
                        QStringLiteral("Error in _pushGroups: "), false},
                       [&db] { return unsyncedIds(db.groups(), Groups::isSynced); }, &RecordPush::group);
}

QCoro::Task<> SyncTablePush::_pushPayments(SyncService &engine)
{
    AppDatabase &db = engine.database();
    co_await pushTable(engine,
                       {QStringLiteral("payments"), QStringLiteral(" payments..."), QStringLiteral("Error pushing payment "),
                        QStringLiteral("Error in _pushPayments: "), true},
                       [&db] { return unsyncedIds(db.payments(), Payments::isSynced); }, &RecordPush::payment);
}

QCoro::Task<> SyncTablePush::_pushAttendance(SyncService &engine)
{
    AppDatabase &db = engine.database();
    co_await pushTable(engine,
                       {QStringLiteral("attendance"), QStringLiteral(" attendance records..."),
                        QStringLiteral("Error pushing attendance "), QStringLiteral("Error in _pushAttendance: "), true},
                       [&db] { return unsyncedIds(db.attendance(), Attendance::isSynced); }, &RecordPush::attendance);
}

// failsThePush covers only the reading of the ids. For groups, an unreadable table is logged and
// the push goes on, but a failure thrown by pushRows is outside this try and still ends the stage.
QCoro::Task<> SyncTablePush::pushTable(SyncService &engine, TableTexts texts, std::function<QStringList()> readIds,
                                       Send send)
{
    QStringList ids;
    try {
        ids = readIds();
    } catch (...) {
        Console::print(texts.tableFailure + errorText(std::current_exception()));
        if (texts.failsThePush)
            throw;
        co_return;
    }
    co_await pushRows(engine, std::move(texts), std::move(ids), send);
}

QCoro::Task<> SyncTablePush::pushRows(SyncService &engine, TableTexts texts, QStringList ids, Send send)
{
    // A table with nothing to send returns before the count line, so it leaves no trace in the
    // console.
    if (ids.isEmpty())
        co_return;
    Console::print(QStringLiteral("Pushing ") + QString::number(ids.size()) + texts.countLabel);
    QPointer<SyncService> alive(&engine);
    RecordPush push(engine.database());
    for (const QString &id : std::as_const(ids)) {
        std::exception_ptr failure;
        try {
            // Inside the try, so trouble reading the queued copy is handled as a failure of this
            // row, like a failed send.
            const std::optional<QJsonObject> record = QueuedRecord::newestRecord(engine.queue(), texts.tableName, id);
            co_await (push.*send)(id, record);
        } catch (...) {
            failure = std::current_exception();
        }
        // The database and the queue are reached through the engine, so once it is gone the
        // remaining ids are dropped, and so is a failure caught just before.
        if (!alive)
            co_return;
        if (!failure)
            continue;
        // With five students of which the second is refused by the backend, one line is written
        // here, the other four are still sent and pushRows returns normally, so the next table
        // follows.
        Console::print(texts.rowFailure + id + QStringLiteral(": ") + errorText(failure));
        // The row reached the backend but this machine refused to mark it: every later row would
        // meet the same refusal.
        if (isLocalStorageFailure(failure))
            std::rethrow_exception(failure);
    }
}
