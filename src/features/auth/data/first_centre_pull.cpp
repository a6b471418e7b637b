#include "features/auth/data/first_centre_pull.h"

#include <QPointer>

#include "core/sync/sync_service.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/service_locator.h"
#include "platform/signal_wait.h"

FirstCentrePull::FirstCentrePull()
{
    if (const std::shared_ptr<SyncService> engine = ServiceLocator::instance().find<SyncService>())
        m_heldPulls = engine->holdPulls();
}

void FirstCentrePull::pullOnce(const QString &centerId)
{
    m_heldPulls.reset();
    const std::shared_ptr<SyncService> engine = ServiceLocator::instance().find<SyncService>();
    if (!engine)
        return;
    // Not kept alive by this wait: an engine that goes first takes the run with it.
    Async::start([](QPointer<SyncService> engine, int pullsBefore, QString centerId) -> QCoro::Task<> {
        // An engine that goes, or a program that ends, before the run is over needs no other run.
        if (engine && engine->isRunning()
            && !co_await Async::untilSignal(engine.data(), &SyncService::runFinished))
            co_return;
        if (!engine)
            co_return;
        if (engine->hasPulledSince(pullsBefore, centerId)) {
            Console::print(QStringLiteral("ℹ️ [Auth] The centre was pulled once after the sign-in"));
            co_return;
        }
        co_await engine->syncAll();
    }(engine.get(), engine->pullsBegun(), centerId));
}
