#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/database/condition.h"
#include "core/error/app_exceptions.h"
#include "core/utils/records_by_id.h"
#include "platform/console.h"

// The two places where a repository keeps its records on this machine: a cached list (what the
// screens read first) and a table of the local database. An offline-first write changes both,
// and a change the backend refuses is put back from the copy taken before it (undoFor).
template<typename Record, typename TableType> class LocalRecords final
{
public:
    using Row = typename TableType::Row;
    // Puts back rows linked to the record (deleting the current ones first); `hadRow` says whether
    // the record's own row existed when the copy was taken.
    using LinkedRestore = std::function<void(AppDatabase &, Batch &, bool hadRow)>;

    struct Access
    {
        std::function<QList<Record>()> readCache;
        std::function<void(const QList<Record> &)> writeCache;
        // The local database, or null when none is registered.
        std::function<std::shared_ptr<AppDatabase>()> database = {};
        // None when the records have no local table.
        TableType &(AppDatabase::*table)() = nullptr;
        std::function<Condition(const QString &id)> whereId = {};
        // Printed before the failure's text when a copy cannot be put back.
        QString restoreFailureLine = {};
        // Optional: reads the rows linked to a record, to put them back with it.
        std::function<LinkedRestore(AppDatabase &, const QString &id)> linked = {};
    };

    explicit LocalRecords(Access access)
        : m_access(std::move(access))
    {
    }

    // Replaces the cached record of the same id, or appends it.
    void put(const Record &record) const
    {
        QList<Record> records = m_access.readCache();
        RecordsById::put(records, record);
        m_access.writeCache(records);
    }

    // The same, but a record the list lacks goes in front.
    void putFirst(const Record &record) const
    {
        QList<Record> records = m_access.readCache();
        if (RecordsById::indexOf(records, record.id) < 0)
            records.prepend(record);
        else
            RecordsById::put(records, record);
        m_access.writeCache(records);
    }

    void removeFromCache(const QString &id) const
    {
        QList<Record> records = m_access.readCache();
        records.removeIf([&](const Record &record) { return record.id == id; });
        m_access.writeCache(records);
    }

    // Whether the cached list holds a record with `id`.
    std::optional<Record> cached(const QString &id) const
    {
        const QList<Record> records = m_access.readCache();
        const qsizetype index = RecordsById::indexOf(records, id);
        return index >= 0 ? std::optional<Record>(records.at(index)) : std::nullopt;
    }

    // What the cache and the table hold for `id` now, as the step that puts it back. A row that
    // cannot be read counts as absent; a failure to put back is printed, never thrown, since the
    // backend's refusal is what the caller must hear.
    std::function<void()> undoFor(const QString &id) const
    {
        Copy copy;
        copy.id = id;
        const QList<Record> records = m_access.readCache();
        copy.cachedIndex = RecordsById::indexOf(records, id);
        if (copy.cachedIndex >= 0)
            copy.cached = records.at(copy.cachedIndex);
        if (const std::shared_ptr<AppDatabase> db = m_access.table ? m_access.database() : nullptr) {
            try {
                copy.row = ((*db).*m_access.table)().selectOneOrNone(m_access.whereId(id));
                if (m_access.linked)
                    copy.linked = m_access.linked(*db, id);
            } catch (...) {
            }
        }
        return [access = m_access, copy] { restore(access, copy); };
    }

private:
    struct Copy
    {
        QString id;
        std::optional<Record> cached;
        qsizetype cachedIndex = -1;
        std::optional<Row> row;
        LinkedRestore linked;
    };

    static void restore(const Access &access, const Copy &copy)
    {
        try {
            QList<Record> records = access.readCache();
            RecordsById::restore(records, copy.id, copy.cached, copy.cachedIndex);
            access.writeCache(records);

            const std::shared_ptr<AppDatabase> db = access.table ? access.database() : nullptr;
            if (!db)
                return;
            TableType &table = ((*db).*access.table)();
            db->batch([&](Batch &batch) {
                if (copy.linked)
                    copy.linked(*db, batch, copy.row.has_value());
                batch.deleteWhere(table, access.whereId(copy.id));
                if (copy.row)
                    batch.insert(table, *copy.row);
            });
        } catch (...) {
            Console::print(access.restoreFailureLine + errorText(std::current_exception()));
        }
    }

    Access m_access;
};
