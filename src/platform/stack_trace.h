#pragma once

#include <QString>

// The calling thread's stack as text, one frame a line ("#0 function (module)"), newest first.
// Taking it costs a walk of the stack and a name look-up per frame: take it where a failure is
// logged, never in a loop over rows.
namespace StackTrace {

// The frames of the caller and those below it; leading frames of the logger itself (functions of
// `AppLogger` and of this file) are left out, so the first line is where the failure was met.
QString current();

} // namespace StackTrace
