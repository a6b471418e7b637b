#include "features/sync/data/sync_table_push.h"

#include <QPointer>

#include "core/database/app_database.h"
#include "core/error/app_exceptions.h"
#include "features/sync/data/queued_record.h"
#include "features/sync/data/record_push.h"
#include "features/sync/data/sync_center_guard.h"
#include "platform/console.h"

namespace {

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
    SyncCenterGuard::ensureLocalDataBelongsToRun(engine);
    Console::print(QStringLiteral("📤 Pushing changes to server..."));
    QPointer<SyncService> alive(&engine);
    try {
        co_await _pushStudents(engine);
        if (alive)
            co_await _pushSubjects(engine);
        if (alive)
            co_await _pushSessions(engine);
        if (alive)
            co_await _pushGroups(engine);
        if (alive)
            co_await _pushPayments(engine);
    } catch (...) {
        Console::print(QStringLiteral("❌ Error pushing changes: ") + errorText(std::current_exception()));
        throw;
    }
    Console::print(QStringLiteral("✅ Push completed successfully"));
}

QCoro::Task<> SyncTablePush::_pushStudents(SyncService &engine)
{
    const TableTexts texts{QStringLiteral("students"), QStringLiteral(" students..."),
                           QStringLiteral("Error pushing student "), QStringLiteral("Error in _pushStudents: ")};
    QStringList ids;
    try {
        ids = unsyncedIds(engine.database().students(), Students::isSynced);
    } catch (...) {
        Console::print(texts.tableFailure + errorText(std::current_exception()));
        throw;
    }
    co_await pushRows(engine, texts, ids, &RecordPush::student);
}

QCoro::Task<> SyncTablePush::_pushSubjects(SyncService &engine)
{
    const TableTexts texts{QStringLiteral("subjects"), QStringLiteral(" subjects..."),
                           QStringLiteral("Error pushing subject "), QStringLiteral("Error in _pushSubjects: ")};
    QStringList ids;
    try {
        ids = unsyncedIds(engine.database().subjects(), Subjects::isSynced);
    } catch (...) {
        Console::print(texts.tableFailure + errorText(std::current_exception()));
        throw;
    }
    co_await pushRows(engine, texts, ids, &RecordPush::subject);
}

QCoro::Task<> SyncTablePush::_pushSessions(SyncService &engine)
{
    const TableTexts texts{QStringLiteral("sessions"), QStringLiteral(" sessions..."),
                           QStringLiteral("Error pushing session "), QStringLiteral("Error in _pushSessions: ")};
    QStringList ids;
    try {
        ids = unsyncedIds(engine.database().sessions(), Sessions::isSynced);
    } catch (...) {
        Console::print(texts.tableFailure + errorText(std::current_exception()));
        throw;
    }
    co_await pushRows(engine, texts, ids, &RecordPush::session);
}

QCoro::Task<> SyncTablePush::_pushGroups(SyncService &engine)
{
    // A failure of the groups as a whole is only written: payments still go.
    const TableTexts texts{QStringLiteral("groups"), QStringLiteral(" groups..."),
                           QStringLiteral("⚠️ Failed to push group "), QStringLiteral("Error in _pushGroups: ")};
    QStringList ids;
    try {
        ids = unsyncedIds(engine.database().groups(), Groups::isSynced);
    } catch (...) {
        Console::print(texts.tableFailure + errorText(std::current_exception()));
        co_return;
    }
    co_await pushRows(engine, texts, ids, &RecordPush::group);
}

QCoro::Task<> SyncTablePush::_pushPayments(SyncService &engine)
{
    const TableTexts texts{QStringLiteral("payments"), QStringLiteral(" payments..."),
                           QStringLiteral("Error pushing payment "), QStringLiteral("Error in _pushPayments: ")};
    QStringList ids;
    try {
        ids = unsyncedIds(engine.database().payments(), Payments::isSynced);
    } catch (...) {
        Console::print(texts.tableFailure + errorText(std::current_exception()));
        throw;
    }
    co_await pushRows(engine, texts, ids, &RecordPush::payment);
}

QCoro::Task<> SyncTablePush::pushRows(SyncService &engine, TableTexts texts, QStringList ids, Send send)
{
    if (ids.isEmpty())
        co_return;
    Console::print(QStringLiteral("Pushing ") + QString::number(ids.size()) + texts.countLabel);
    QPointer<SyncService> alive(&engine);
    RecordPush push(engine.database());
    for (const QString &id : std::as_const(ids)) {
        std::exception_ptr failure;
        try {
            const std::optional<QJsonObject> record = QueuedRecord::newestRecord(engine.queue(), texts.tableName, id);
            co_await (push.*send)(id, record);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            co_return;
        if (failure)
            Console::print(texts.rowFailure + id + QStringLiteral(": ") + errorText(failure));
    }
}
