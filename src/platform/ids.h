#pragma once

#include <QString>

// Random identifiers for records and queued operations, and initial passwords.
namespace Ids {

// A random version-4 UUID as text without braces ("3f2b...-....").
QString newUuid();

// Six letters and digits from the system's cryptographically secure random source, without the
// look-alikes 0/O, 1/l/I: the first password of a new staff account, read out to its owner once.
QString initialPassword();

} // namespace Ids
