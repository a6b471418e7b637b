/*
 * Pulls the registered kinds from the server one after another for the current centre, and reports
 * the pull to the engine only when all of them succeeded. Held pulls end the run quietly, while a
 * missing centre ends it by throwing, both before the engine is told that a pull began.
 */
#include "core/sync/sync_pull.h"

#include <QPointer>

#include <stdexcept>

#include "core/error/app_exceptions.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/sync/sync_table_registry.h"
#include "platform/console.h"

using BackendRequests::currentError;

QCoro::Task<> SyncPull::run(SyncService &engine)
{
    co_await _pullChanges(engine);
}

QCoro::Task<> SyncPull::_pullChanges(SyncService &engine)
{
    if (engine.arePullsHeld()) {
        Console::print(QStringLiteral("⏸️ Pull held: the sign-in settles the centre first"));
        co_return;
    }
    Console::print(QStringLiteral("📥 Pulling changes from server..."));
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    if (!centerId || centerId->isEmpty()) {
        Console::print(QStringLiteral("❌ Error pulling changes: Center ID not found"));
        throw NoCenterException(QStringLiteral("Center ID not found"));
    }
    // The engine may be destroyed while a kind is awaited; the QPointer then turns null, which the
    // plain reference could not show.
    QPointer<SyncService> alive(&engine);
    // This number goes back to the engine in notePulled; the task of the same name hides it only
    // inside the loop.
    const int pull = engine.beginPull();
    // Every kind is tried, so one that fails keeps no other from this machine; the pull as a whole
    // succeeds only when every kind was read and written.
    QStringList failed;
    try {
        const QList<PulledKind> kinds = engine.tables().pulls();
        for (const PulledKind &kind : kinds) {
            QCoro::Task<bool> pull = kind.pull(engine, *centerId);
            const bool pulled = co_await std::move(pull);
            if (!pulled)
                failed << kind.kind;
            if (!alive)
                break;
        }
    } catch (...) {
        Console::print(QStringLiteral("❌ Error pulling changes: ") + currentError());
        throw;
    }
    // With the engine gone the run ends without a verdict, even if some kinds had failed.
    if (!alive)
        co_return;
    if (!failed.isEmpty()) {
        const QString text
            = QStringLiteral("not every kind was pulled: ") + failed.join(QStringLiteral(", "));
        Console::print(QStringLiteral("❌ Error pulling changes: ") + text);
        throw std::runtime_error(text.toStdString());
    }
    engine.notePulled(*centerId, pull);
    Console::print(QStringLiteral("✅ Pull completed successfully"));
}
