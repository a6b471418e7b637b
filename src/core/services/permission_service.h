#pragma once

#include "platform/change_notifier.h"

// The permission service the view tree provides; it holds no data of its own. One per process.
class PermissionService final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PermissionService)
public:
    static PermissionService &instance();

private:
    PermissionService() = default;
};
