/*
 * Keeps one start-up service whose set-up coroutine finishes without suspending.
 */
#include "core/services/code_push_update_service.h"

CodePushUpdateService &CodePushUpdateService::instance()
{
    static CodePushUpdateService service;
    return service;
}

QCoro::Task<> CodePushUpdateService::initialize()
{
    co_return;
}
