#include "platform/local_storage_status.h"

#include "platform/console.h"

LocalStorageStatus &LocalStorageStatus::instance()
{
    // Never destroyed: a write at the very end of the process may still report.
    static auto *status = new LocalStorageStatus;
    return *status;
}

void LocalStorageStatus::reset()
{
    instance().m_problem.reset();
}

void LocalStorageStatus::report(const Problem &problem)
{
    if (m_problem)
        return;
    m_problem = problem;
    Console::print(QStringLiteral("❌ [Storage] Changes cannot be saved on this machine (")
        + (problem.store == Store::database ? QStringLiteral("database") : QStringLiteral("preferences"))
        + QStringLiteral(" ") + problem.path + QStringLiteral("): ") + problem.detail);
    notifyListeners();
}
