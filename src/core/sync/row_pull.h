#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

#include "core/database/app_database.h"
#include "core/supabase/backend_requests.h"
#include "core/sync/synced_rows.h"
#include "platform/clock.h"
#include "platform/console.h"

// What the console calls the pull of one kind and its failures.
struct RowPullTexts
{
    QString kindFailure; // "Error in _pullSubjects: "
    QString countLabel; // " subjects from server...", after "Pulling <count>"
    QString rowFailure; // "Error pulling subject ", before the record's id
};

namespace SyncedRows {

// The pull of a kind written record by record: awaits `reading` (the backend's list), then writes
// each record with `write` (given the time of the write; it skips a record the pull must not write)
// in one transaction. A record that cannot be written writes its line and the others go on; a
// write the machine refused is thrown on. False when the list could not be read or a record could
// not be written.
template<typename Value>
QCoro::Task<bool> pullRows(AppDatabase &db, RowPullTexts texts, QCoro::Task<QList<Value>> reading,
    std::function<void(const Value &value, const QDateTime &now)> write)
{
    QList<Value> values;
    try {
        values = co_await std::move(reading);
    } catch (...) {
        Console::print(texts.kindFailure + BackendRequests::currentError());
        co_return false;
    }
    Console::print(QStringLiteral("Pulling ") + QString::number(values.size()) + texts.countLabel);
    bool allWritten = true;
    try {
        db.transaction([&] {
            const QDateTime now = Clock::instance().now();
            for (const Value &value : std::as_const(values)) {
                try {
                    write(value, now);
                } catch (...) {
                    Console::print(
                        texts.rowFailure + value.id + QStringLiteral(": ") + BackendRequests::currentError());
                    rethrowIfStorageFailure();
                    allWritten = false;
                }
            }
        });
    } catch (...) {
        Console::print(texts.kindFailure + BackendRequests::currentError());
        rethrowIfStorageFailure();
        allWritten = false;
    }
    co_return allWritten;
}

} // namespace SyncedRows
