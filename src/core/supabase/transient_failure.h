#pragma once

#include <QString>

#include <exception>
#include <functional>

// A backend call either failed on the way (no answer, a time limit, no client, an overloaded or
// unauthorised gateway: worth sending again unchanged later) or was refused by the backend (a
// rule, a duplicate, a missing row: sending it again gives the same answer). Repositories queue a
// change for later only after a transient failure; a refusal goes to the caller.

// True for NetworkException, TimeoutException, SupabaseNotInitializedException and a
// BackendException with HTTP status 401, 408, 429 or 5xx, also when wrapped by
// rethrowWithPrefix; false for everything else.
bool isTransientFailure(std::exception_ptr error);

// Rethrows `cause` as the same kind of failure (backend codes and status kept) whose what() is
// `prefix` followed by the cause's text: "فشل في إضافة الطالب: " + cause.
[[noreturn]] void rethrowWithPrefix(const QString &prefix, std::exception_ptr cause);

// How a repository settles a backend write that failed after its local step: a refusal runs
// `undo` (which puts the local copy back) and is thrown on; a failure on the way is printed as
// `line` followed by its text and left for the caller to queue.
void settleWriteFailure(std::exception_ptr failure, const QString &line, const std::function<void()> &undo);
