/*
 * Drives the log screen by copying the state, changing the copy and emitting it whole. The entries
 * are replaced only in refresh(), while the filter methods leave them alone.
 */
#include "features/reports/bloc/system_log_cubit.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

#include "core/monitoring/app_logger.h"

SystemLogCubit::SystemLogCubit(QObject *parent)
    : Cubit(SystemLogState {}, parent)
{
    refresh();
}

void SystemLogCubit::refresh()
{
    SystemLogState next = state();
    next.entries = AppLogger::getAllLogs();
    // shownEntries() keeps the order it finds, so the newest-first order has to be made here.
    std::reverse(next.entries.begin(), next.entries.end());
    emitState(std::move(next));
}

void SystemLogCubit::clearLogs()
{
    AppLogger::clearLogs();
    // Without a new copy the state would still hold the removed entries.
    refresh();
}

void SystemLogCubit::copyAll()
{
    QGuiApplication::clipboard()->setText(AppLogger::exportLogsAsText());
    emit copied(copiedMessage);
}

void SystemLogCubit::showAllTypes()
{
    SystemLogState next = state();
    next.typeFilter.reset();
    emitState(std::move(next));
}

void SystemLogCubit::toggleType(LogType type)
{
    SystemLogState next = state();
    // An unset filter equals no type, so the first press selects.
    if (next.typeFilter == type)
        next.typeFilter.reset();
    else
        next.typeFilter = type;
    emitState(std::move(next));
}
