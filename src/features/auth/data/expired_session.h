#pragma once

#include <QCoroTask>

#include <exception>

// An authentication error that says the refresh token is missing, invalid or already used means
// the session is over. Ending it is not a sign-out: the local data stays for the same user's next
// sign-in, so changes not yet synchronised survive (the sign-in's own checks wipe it when another
// user or centre comes).
namespace ExpiredSession {

// Whether the error is such a refresh-token failure.
bool isExpiredSessionError(std::exception_ptr error);

// Ends the session here without wiping anything; never fails.
QCoro::Task<> endSession();

} // namespace ExpiredSession
