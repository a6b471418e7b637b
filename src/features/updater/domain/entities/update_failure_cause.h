#pragma once

#include <exception>

#include "features/updater/domain/entities/update_failure_reason.h"

// What the user is told of why an updater step failed.
struct UpdateFailureCause
{
    UpdateFailureReason reason = UpdateFailureReason::unknown;
    // The status of a server that refused the file (serverRefusedFile), else 0.
    int serverStatus = 0;

    bool operator==(const UpdateFailureCause &) const = default;

    // The cause of what was thrown: the updater's own failures carry theirs; those of the backend
    // client and of the network are told apart by their kind and by the network's words.
    static UpdateFailureCause of(const std::exception_ptr &error);
};
