#include "core/services/permission_service.h"

PermissionService &PermissionService::instance()
{
    // Never destroyed: it lives to the end of the process, past the application object.
    static auto *service = new PermissionService;
    return *service;
}
