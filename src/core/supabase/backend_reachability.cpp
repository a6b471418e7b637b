#include "core/supabase/backend_reachability.h"

BackendReachability &BackendReachability::instance()
{
    // Never destroyed: requests may still finish while the process's statics go away.
    static auto *reachability = new BackendReachability;
    return *reachability;
}
