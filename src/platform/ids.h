#pragma once

#include <QString>

// Random identifiers for records and queued operations.
namespace Ids {

// A random version-4 UUID as text without braces ("3f2b...-....").
QString newUuid();

} // namespace Ids
