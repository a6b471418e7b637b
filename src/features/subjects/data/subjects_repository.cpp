/*
 * Decides where a read of the subjects gets its answer and keeps the cache and the local table
 * usable for it. A read tries a fresh cache, then the network, and falls back to local data when
 * offline or when the fetch fails. A fetched list is merged with unsynced local subjects before it
 * replaces the cache, since saving it alone would hide them. The save and delete helpers for the
 * local table serve the write operations and do nothing when no database is registered.
 */
#include "features/subjects/data/subjects_repository.h"

#include <QSet>

#include "core/database/app_database.h"
#include "core/error/app_exceptions.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/service_locator.h"

using BackendRequests::currentError;

namespace {

constexpr qint64 cacheLifetimeMs = 300'000;
// A slower answer counts as a failed fetch, so the screen gets local data after 30 seconds at the
// latest.
constexpr qint64 remoteTimeLimitMs = 30'000;

// The row has no student count or grade level, so those keep the defaults of Subject; a missing
// description becomes an empty text.
Subject subjectFromRow(const SubjectData &row)
{
    Subject s;
    s.id = row.id;
    s.name = row.name;
    s.description = row.description.value_or(QString());
    s.fee = row.monthlyFee;
    s.isActive = row.isActive;
    return s;
}

} // namespace

// The functions handed to m_records capture `this`, so they hold only while this object stays at
// its address. They use the same m_local as the reads, which keeps both on one cached list.
SubjectsRepository::SubjectsRepository(NetworkMonitor &network, std::shared_ptr<SubjectsRemoteSource> remote)
    : m_network(network)
    , m_remote(std::move(remote))
    , m_records({
          .readCache = [this] { return m_local.getSubjects(); },
          .writeCache = [this](const QList<Subject> &subjects) { m_local.saveSubjects(subjects); },
          .database = &SubjectsRepository::_localDatabase,
          .table = &AppDatabase::subjects,
          .whereId = [](const QString &id) { return Subjects::id.equals(id); },
          .restoreFailureLine = QStringLiteral("⚠️ [SubjectsRepo] Error saving to local database: "),
      })
{
}

std::shared_ptr<AppDatabase> SubjectsRepository::_localDatabase()
{
    ServiceLocator &locator = ServiceLocator::instance();
    return locator.isRegistered<AppDatabase>() ? locator.get<AppDatabase>() : nullptr;
}

QCoro::Task<QList<Subject>> SubjectsRepository::getSubjects()
{
    // A time stamp in the future (the clock was set back) still counts as fresh.
    const std::optional<QDateTime> cachedAt = m_local.getLastCacheTime();
    // The limit itself is already stale: a list written at 12:00:00 is used until just before
    // 12:05:00.
    if (cachedAt && cachedAt->msecsTo(Clock::instance().now()) < cacheLifetimeMs) {
        const QList<Subject> cached = m_local.getSubjects();
        // An empty list is not taken as an answer even when fresh, so the read goes on to the
        // backend or the local table.
        if (!cached.isEmpty()) {
            Console::print(QStringLiteral("⚡ [SubjectsRepo] Returning cached data (%1)").arg(cached.size()));
            co_return cached;
        }
    }

    if (!m_network.isOnline()) {
        Console::print(QStringLiteral("📴 [SubjectsRepo] Offline: Returning local data"));
        co_return getOfflineSubjects();
    }

    try {
        const QList<Subject> fetched
            = co_await Async::withTimeout(m_remote->getSubjects(), remoteTimeLimitMs);
        // The local data is read after the answer, so a subject written meanwhile is kept.
        const QList<Subject> merged = _appendUnsynced(fetched, getOfflineSubjects());
        // Saving also renews the time stamp, which starts the next five minutes.
        m_local.saveSubjects(merged);
        co_return merged;
    } catch (...) {
        // The failure ends here as a log line; the caller gets local data and cannot tell it from
        // a fetched list.
        Console::print(
            QStringLiteral("❌ [SubjectsRepo] Remote fetch failed or timed out: ") + currentError());
    }
    co_return getOfflineSubjects();
}

QList<Subject> SubjectsRepository::getOfflineSubjects()
{
    const QList<Subject> cached = m_local.getSubjects();
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    // The table is read only for an empty cache, because cached subjects carry fields its rows
    // lack.
    if (!cached.isEmpty() || !db)
        return cached;
    QList<Subject> subjects;
    for (const SubjectData &row : db->subjects().select())
        subjects.append(subjectFromRow(row));
    m_local.saveSubjects(subjects);
    return subjects;
}

QList<Subject> SubjectsRepository::_appendUnsynced(QList<Subject> fetched, const QList<Subject> &local) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return fetched;
    // With a and b fetched, unsynced rows b, c and d, and b and c in `local`, the result is a, b,
    // c: b is already listed and keeps the fetched values, and d has no full subject to append.
    QSet<QString> listed;
    for (const Subject &subject : std::as_const(fetched))
        listed.insert(subject.id);
    for (const SubjectData &row : db->subjects().select(Subjects::isSynced.equals(false))) {
        if (listed.contains(row.id))
            continue;
        for (const Subject &subject : local) {
            if (subject.id == row.id) {
                fetched.append(subject);
                // Recording the id keeps the list free of a second copy should the same id come up
                // again.
                listed.insert(subject.id);
                break;
            }
        }
    }
    return fetched;
}

void SubjectsRepository::_saveToDrift(const Subject &subject, bool synced)
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return;
    try {
        SubjectData row;
        row.id = subject.id;
        row.centerId = CenterScope::currentOrEmpty();
        row.name = subject.name;
        row.description = subject.description;
        row.monthlyFee = subject.fee;
        row.isActive = subject.isActive;
        // A false value marks the row for the sync push, which skips rows already marked true.
        row.isSynced = synced;
        row.updatedAt = Clock::instance().now();
        db->subjects().insertOrUpdate(row);
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [SubjectsRepo] Error saving to local database: ") + currentError());
    }
}

void SubjectsRepository::_deleteFromDrift(const QString &id)
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return;
    try {
        // The row goes without leaving a mark, so a delete made offline is known to the sync
        // engine only through the queued operation.
        db->subjects().deleteWhere(Subjects::id.equals(id));
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [SubjectsRepo] Error deleting from local database: ") + currentError());
    }
}
