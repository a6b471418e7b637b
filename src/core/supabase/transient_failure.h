#pragma once

#include <QString>

#include <exception>

// A backend call either failed on the way (no answer, a time limit, no client, an overloaded or
// unauthorised gateway: worth sending again unchanged later) or was refused by the backend (a
// rule, a duplicate, a missing row: sending it again gives the same answer). Repositories queue a
// change for later only after a transient failure; a refusal goes to the caller.

// True for NetworkException, TimeoutException, SupabaseNotInitializedException and a
// BackendException with HTTP status 401, 408, 429 or 5xx, also when wrapped by
// rethrowWithPrefix; false for everything else.
bool isTransientFailure(std::exception_ptr error);

// True when the backend was not reached at all (no answer, a time limit, no client, a gateway's
// 502, 503 or 504), also when wrapped by rethrowWithPrefix: the same as being offline. False for
// every answer of the backend itself.
bool isUnreachableFailure(std::exception_ptr error);

// True when a write may have been carried out although no answer said so: the request left and
// no answer came (a time limit, a connection dropped after sending, a gateway's 502, 503 or 504),
// also when wrapped by rethrowWithPrefix. Such a write is never sent again blindly: the caller first
// finds out whether it was done. False when the outcome is known: the request never left (refused
// connection, unknown host, no client) or the backend itself answered, even with a refusal.
bool isUnknownOutcome(std::exception_ptr error);

// True for the backend's refusal of a duplicate key (code 23505).
bool isDuplicateKeyFailure(std::exception_ptr error);

// True when the backend has no procedure of that name taking the parameters sent (code PGRST202).
bool isMissingProcedureFailure(std::exception_ptr error);

// Rethrows `cause` as the same kind of failure (backend codes and status kept) whose what() is
// `prefix` followed by the cause's text: "فشل في إضافة الطالب: " + cause.
[[noreturn]] void rethrowWithPrefix(const QString &prefix, std::exception_ptr cause);
